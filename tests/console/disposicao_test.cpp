// Every option of the main window on the screen the test runs on (a 1024x768 and a 1366x768
// screen, see CMakeLists.txt): each visible widget lies inside the visible area, no scroll
// area but the log needs its horizontal bar, and no caption is cut: the text as the font
// measures it against the room the style gives it (labels, buttons, group titles, tabs, grid
// headers and cells, the options). One row per option of the menu.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <climits>

#include "comum_formularios.h"
#include "console/main/menu.h"

namespace {

QString Nome(const QWidget* w) {
    const QString n = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty()) return p->objectName() + "/" + n;
    return n;
}

// The text as drawn: a mnemonic "&" is not drawn; rich text as plain.
QString Visivel(const QString& t, bool mnemonico) {
    if (Qt::mightBeRichText(t)) {
        QTextDocument d;
        d.setHtml(t);
        return d.toPlainText();
    }
    QString r = t;
    return mnemonico ? r.replace("&&", "\x01").remove('&').replace('\x01', '&') : r;
}

// The part of `w` (in its own coordinates) that its ancestors up to the window leave in view.
QRect EmVista(const QWidget* w) {
    QRect r = w->rect();
    QPoint deslocamento;
    for (const QWidget* p = w; !p->isWindow(); p = p->parentWidget()) {
        deslocamento += p->pos();
        r &= QRect(-deslocamento, p->parentWidget()->size());
    }
    return r;
}

// Inside a list, grid or text box (a cell editor): those scroll by design.
bool DentroDeVista(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) && !qobject_cast<const QScrollArea*>(p)) return true;
    return false;
}

// One caption: its text as drawn, the room the style gives it, whether it may wrap.
struct Legenda {
    QString texto;
    QRect espaco;
    bool quebra = false;
};

std::vector<Legenda> Legendas(QWidget* w) {
    std::vector<Legenda> l;
    QStyle* s = w->style();
    if (auto* r = qobject_cast<QLabel*>(w); r && !r->text().isEmpty()) {
        const int m = r->margin();
        l.push_back(
            {Visivel(r->text(), r->buddy()), r->contentsRect().adjusted(m, m, -m, -m), r->wordWrap()});
    } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
        QStyleOptionButton o;
        o.initFrom(b);
        o.text = b->text();
        const auto parte = qobject_cast<QCheckBox*>(b)      ? QStyle::SE_CheckBoxContents
                           : qobject_cast<QRadioButton*>(b) ? QStyle::SE_RadioButtonContents
                                                            : QStyle::SE_PushButtonContents;
        QRect espaco = s->subElementRect(parte, &o, b);
        if (!b->icon().isNull()) espaco.setLeft(espaco.left() + b->iconSize().width() + 4);
        l.push_back({Visivel(b->text(), true), espaco});
    } else if (auto* g = qobject_cast<QGroupBox*>(w); g && !g->title().isEmpty()) {
        QStyleOptionGroupBox o;
        o.initFrom(g);
        o.text = g->title();
        o.textAlignment = g->alignment();
        o.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        // The style measures the title by its ink: blanks around it take no room.
        l.push_back({Visivel(g->title(), true).trimmed(),
                     s->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g) & g->rect()});
    } else if (auto* b = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < b->count(); ++i) {
            QStyleOptionTab o;
            o.initFrom(b);
            o.rect = b->tabRect(i) & b->rect();
            o.text = b->tabText(i);
            o.shape = b->shape();
            l.push_back({Visivel(o.text, true), s->subElementRect(QStyle::SE_TabBarTabText, &o, b), true});
        }
    } else if (auto* h = qobject_cast<QHeaderView*>(w); h && h->orientation() == Qt::Horizontal) {
        const int m = s->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int c = 0; c < h->count(); ++c) {
            const QRect secao(h->sectionViewportPosition(c), 0, h->sectionSize(c), h->height());
            if (!h->isSectionHidden(c))
                l.push_back({h->model()->headerData(c, Qt::Horizontal).toString(),
                             (secao & h->viewport()->rect()).adjusted(m, 0, -m, 0)});
        }
    } else if (auto* v = qobject_cast<QListWidget*>(w); v && v->objectName() != "RetornoUsuario") {
        const int m = s->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1;
        for (int i = 0; i < v->count(); ++i) {
            QStyleOptionViewItem o;
            o.initFrom(v);
            // The option list shows every option of the group without scrolling; another list
            // only what is in view.
            o.rect = v->visualItemRect(v->item(i));
            if (v->objectName() == "Opcoes")
                o.rect &= v->viewport()->rect();
            else if (!o.rect.intersects(v->viewport()->rect()))
                continue;
            o.text = v->item(i)->text();
            o.icon = v->item(i)->icon();
            o.features = QStyleOptionViewItem::HasDisplay;
            if (!o.icon.isNull()) o.features |= QStyleOptionViewItem::HasDecoration;
            if (v->wordWrap()) o.features |= QStyleOptionViewItem::WrapText;
            o.decorationSize = v->iconSize().isValid() ? v->iconSize() : QSize(16, 16);
            o.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            l.push_back({o.text, s->subElementRect(QStyle::SE_ItemViewItemText, &o, v).adjusted(m, 0, -m, 0),
                         v->wordWrap()});
        }
    }
    return l;
}

// What is cut, outside the visible area or scrolled sideways under `raiz`, one line each.
QStringList Defeitos(QWidget* raiz) {
    QStringList d;
    QList<QWidget*> todos = raiz->findChildren<QWidget*>();
    todos.prepend(raiz);
    for (QWidget* w : todos) {
        if (!w->isVisible() || (w->isWindow() && w != raiz) || w->size().isEmpty() || DentroDeVista(w))
            continue;
        if (w != raiz && EmVista(w) != w->rect())
            d << QStringLiteral("%1: outside the visible area (%2x%3 of %4x%5 in view)")
                     .arg(Nome(w))
                     .arg(EmVista(w).width())
                     .arg(EmVista(w).height())
                     .arg(w->width())
                     .arg(w->height());
        if (auto* a = qobject_cast<QAbstractScrollArea*>(w);
            a && a->horizontalScrollBar()->isVisible() && a->objectName() != "RetornoUsuario")
            d << Nome(w) + ": horizontal scroll bar";
        for (const Legenda& l : Legendas(w)) {
            const QRect precisa =
                QFontMetrics(w->font()).boundingRect(QRect(0, 0, std::max(l.espaco.width(), 0), INT_MAX),
                                                     l.quebra ? Qt::TextWordWrap : 0, l.texto);
            if (precisa.width() > l.espaco.width() || precisa.height() > l.espaco.height())
                d << QStringLiteral("%1: \"%2\" needs %3x%4 px, has %5x%6")
                         .arg(Nome(w), l.texto)
                         .arg(precisa.width())
                         .arg(precisa.height())
                         .arg(l.espaco.width())
                         .arg(l.espaco.height());
        }
        // A grid's cells: each column as wide as its texts.
        if (auto* t = qobject_cast<QTableView*>(w); t && t->model())
            for (int c = 0; c < t->model()->columnCount(); ++c)
                if (!t->isColumnHidden(c) &&
                    static_cast<QAbstractItemView*>(t)->sizeHintForColumn(c) > t->columnWidth(c))
                    d << QStringLiteral("%1: column %2 needs %3 px, has %4")
                             .arg(Nome(w))
                             .arg(c)
                             .arg(static_cast<QAbstractItemView*>(t)->sizeHintForColumn(c))
                             .arg(t->columnWidth(c));
    }
    return d;
}

// Every option of the menu, in menu order: the rows of the table.
struct Caso {
    int grupo;
    int indice;
    const belmora::Opcao* opcao;
};

std::vector<Caso> Casos() {
    std::vector<Caso> casos;
    for (int g = 1; g <= belmora::kNumeroGrupos; ++g) {
        const std::vector<belmora::Opcao>& opcoes = belmora::GrupoMenu(g).opcoes;
        for (std::size_t i = 0; i < opcoes.size(); ++i) casos.push_back({g, static_cast<int>(i), &opcoes[i]});
    }
    return casos;
}

#ifdef BELMORA_COM_EMULADOR
// The main window taking the whole screen the test runs on, as it does maximised.
class Disposicao : public teste::NaJanelaComProduto {
  protected:
    void SetUp() override {
        NaJanelaComProduto::SetUp();
        if (HasFatalFailure()) return;
        janela->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        QApplication::processEvents();
    }
    // Checks the screen now; saves a picture of it when BELMORA_CAPTURA_DISPOSICAO names a
    // folder, to be looked at.
    void Confere(const QString& nome) {
        if (const QString pasta = qEnvironmentVariable("BELMORA_CAPTURA_DISPOSICAO"); !pasta.isEmpty())
            janela->grab().save(QStringLiteral("%1/%2x%3-%4.png")
                                    .arg(pasta)
                                    .arg(janela->width())
                                    .arg(janela->height())
                                    .arg(nome));
        const QStringList d = Defeitos(janela.get());
        EXPECT_TRUE(d.isEmpty()) << d.join('\n').toStdString();
    }
};

TEST_F(Disposicao, EveryFormFitsTheScreenWithNothingCut) {
    const QSize tela = QGuiApplication::primaryScreen()->availableGeometry().size();
    ASSERT_EQ(janela->size(), tela);
    std::printf("screen %dx%d\n", tela.width(), tela.height());
    auto* opcoes = janela->findChild<QListWidget*>("Opcoes");
    auto* direita = janela->findChild<QWidget*>("ClienteDireita");
    ASSERT_TRUE(opcoes && direita);
    Confere("principal");
    // Message boxes are closed: a direct action's question (answered no: nothing is called),
    // a form's word on a missing file.
    QTimer respondedor;
    QObject::connect(&respondedor, &QTimer::timeout, [] {
        if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) caixa->close();
    });
    respondedor.start(5);
    const std::vector<Caso> casos = Casos();
    ASSERT_GE(casos.size(), 60u);
    for (const Caso& c : casos) {
        const bool formulario = c.opcao->acao == belmora::Acao::Formulario;
        SCOPED_TRACE(std::string(formulario ? c.opcao->classe : "direct action") + " \"" + c.opcao->texto +
                     "\"");
        janela->EscolheGrupo(c.grupo);
        opcoes->setCurrentRow(c.indice);
        janela->OpcoesDblClick();
        QApplication::processEvents();
        EXPECT_EQ(janela->size(), tela);
        QWidget* f = janela->FormularioHospedado();
        const QString nome =
            QStringLiteral("%1-%2-%3").arg(c.grupo).arg(c.indice).arg(formulario ? c.opcao->classe : "");
        if (!formulario) {
            // Nothing hosted: the empty panel gives the log its place back.
            EXPECT_FALSE(f);
            EXPECT_FALSE(direita->isVisible());
            Confere(nome);
            continue;
        }
        ASSERT_TRUE(f);
        ASSERT_EQ(f->objectName(), c.opcao->classe);
        // Each page of a form with tabs.
        QTabWidget* abas = f->findChild<QTabWidget*>();
        for (int p = 0; p < (abas ? abas->count() : 1); ++p) {
            SCOPED_TRACE("page " + std::to_string(p));
            if (abas) abas->setCurrentIndex(p);
            QApplication::processEvents();
            Confere(nome + QStringLiteral("-%1").arg(p));
        }
        janela->SaiFormulario(f);
        QApplication::processEvents();
    }
}
#endif

}  // namespace
