// Every form the main window hosts, on the screen the program runs on (a 1024x768 and a
// 1366x768 screen, see CMakeLists.txt): each visible widget lies inside the visible area, no
// scroll area needs its horizontal bar, and no caption is cut (the text's width by the font's
// metrics against the room the widget gives it). One row per form option of the menu.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <climits>

#include "comum_formularios.h"
#include "console/main/menu.h"

namespace {

QString Nome(const QWidget* w) {
    QString n =
        w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty()) return p->objectName() + QStringLiteral("/") + n;
    return n;
}

// The text as drawn: a mnemonic "&" is not drawn, "&&" is one "&"; rich text as plain.
QString Visivel(QString t, bool mnemonico) {
    if (Qt::mightBeRichText(t)) {
        QTextDocument d;
        d.setHtml(t);
        return d.toPlainText();
    }
    if (mnemonico) t.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
    return t;
}

// The part of `w` (in its own coordinates) that its ancestors up to the window leave in view.
QRect EmVista(const QWidget* w) {
    QRect r = w->rect();
    QPoint deslocamento;
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        deslocamento += p->pos();
        const QWidget* pai = p->parentWidget();
        r &= QRect(-deslocamento, pai->size());
    }
    return r;
}

// Whether `w` lies inside a list, grid or text box (a cell editor): those scroll by design.
bool DentroDeVista(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p) ||
            (qobject_cast<const QAbstractScrollArea*>(p) && !qobject_cast<const QScrollArea*>(p)))
            return true;
    return false;
}

// The room a button's text has, from the style the button is drawn with.
int EspacoDoTexto(const QAbstractButton* b) {
    QStyleOptionButton o;
    o.initFrom(b);
    o.text = b->text();
    o.icon = b->icon();
    o.iconSize = b->iconSize();
    QStyle::SubElement parte = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(b))
        parte = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(b))
        parte = QStyle::SE_RadioButtonContents;
    else if (qobject_cast<const QToolButton*>(b))
        return b->width() - 2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, &o, b);
    int espaco = b->style()->subElementRect(parte, &o, b).width();
    if (!b->icon().isNull()) espaco -= b->iconSize().width() + 4;
    return espaco;
}

// The room an item's text has in a list: the item's place less its icon and the margins.
QRect TextoDoItem(const QListWidget* l, const QListWidgetItem* item) {
    QStyleOptionViewItem o;
    o.initFrom(l);
    o.rect = l->visualItemRect(item);
    o.text = item->text();
    o.icon = item->icon();
    o.features = QStyleOptionViewItem::HasDisplay;
    if (!o.icon.isNull()) o.features |= QStyleOptionViewItem::HasDecoration;
    if (l->wordWrap()) o.features |= QStyleOptionViewItem::WrapText;
    o.decorationSize = l->iconSize().isValid() ? l->iconSize() : QSize(16, 16);
    o.decorationPosition = QStyleOptionViewItem::Left;
    o.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const int margem = l->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, l) + 1;
    return l->style()->subElementRect(QStyle::SE_ItemViewItemText, &o, l).adjusted(margem, 0, -margem, 0);
}

// What is cut, outside the visible area or scrolled sideways under `raiz`, one line each.
QStringList Defeitos(QWidget* raiz) {
    QStringList d;
    auto cortado = [&](const QWidget* w, const QString& texto, int precisa, int tem) {
        d << QStringLiteral("%1: \"%2\" needs %3 px, has %4").arg(Nome(w), texto).arg(precisa).arg(tem);
    };
    QList<QWidget*> todos = raiz->findChildren<QWidget*>();
    todos.prepend(raiz);
    for (QWidget* w : todos) {
        if (!w->isVisible() || (w->isWindow() && w != raiz) || w->width() <= 0 || w->height() <= 0) continue;
        if (DentroDeVista(w)) continue;
        if (w != raiz && EmVista(w) != w->rect())
            d << QStringLiteral("%1: outside the visible area (%2x%3 of %4x%5 in view)")
                     .arg(Nome(w))
                     .arg(EmVista(w).width())
                     .arg(EmVista(w).height())
                     .arg(w->width())
                     .arg(w->height());
        const QFontMetrics fm(w->font());
        if (auto* a = qobject_cast<QAbstractScrollArea*>(w)) {
            if (a->horizontalScrollBar()->isVisible() && a->objectName() != QLatin1String("RetornoUsuario"))
                d << Nome(w) + QStringLiteral(": horizontal scroll bar");
        }
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
            const QString t = Visivel(l->text(), l->buddy() != nullptr);
            const QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            const int flags = l->wordWrap() ? Qt::TextWordWrap : 0;
            const QRect precisa = fm.boundingRect(QRect(0, 0, cr.width(), INT_MAX), flags, t);
            if (precisa.width() > cr.width()) cortado(w, t, precisa.width(), cr.width());
            if (precisa.height() > cr.height())
                d << QStringLiteral("%1: \"%2\" needs %3 px of height, has %4")
                         .arg(Nome(w), t)
                         .arg(precisa.height())
                         .arg(cr.height());
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
            const QString t = Visivel(b->text(), true);
            const int precisa = fm.horizontalAdvance(t);
            const int tem = EspacoDoTexto(b);
            if (precisa > tem) cortado(w, t, precisa, tem);
        }
        if (auto* g = qobject_cast<QGroupBox*>(w); g && !g->title().isEmpty()) {
            QStyleOptionGroupBox o;
            o.initFrom(g);
            o.text = g->title();
            o.textAlignment = g->alignment();
            o.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            if (g->isCheckable()) o.subControls |= QStyle::SC_GroupBoxCheckBox;
            const QRect rotulo =
                g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
            // The style measures the title by its ink: blanks around it take no room.
            const QString t = Visivel(g->title(), true).trimmed();
            const int precisa = fm.horizontalAdvance(t);
            if (precisa > rotulo.width() || !g->rect().contains(rotulo))
                cortado(w, t, precisa, std::min(rotulo.width(), g->width() - rotulo.left()));
        }
        if (auto* b = qobject_cast<QTabBar*>(w)) {
            // A caption may be drawn on two lines: what counts is the room the style gives it.
            for (int i = 0; i < b->count(); ++i) {
                QStyleOptionTab o;
                o.initFrom(b);
                o.rect = b->tabRect(i);
                o.text = b->tabText(i);
                o.shape = b->shape();
                const QString t = Visivel(b->tabText(i), true);
                if (!b->rect().contains(o.rect)) {
                    d << QStringLiteral("%1: tab \"%2\" outside the tab bar").arg(Nome(w), t);
                    continue;
                }
                const QRect texto = b->style()->subElementRect(QStyle::SE_TabBarTabText, &o, b);
                const QRect precisa = QFontMetrics(b->font()).boundingRect(
                    QRect(0, 0, texto.width(), INT_MAX), Qt::TextWordWrap, t);
                if (precisa.width() > texto.width() || precisa.height() > texto.height())
                    d << QStringLiteral("%1: \"%2\" needs %3x%4 px, has %5x%6")
                             .arg(Nome(w), t)
                             .arg(precisa.width())
                             .arg(precisa.height())
                             .arg(texto.width())
                             .arg(texto.height());
            }
        }
        if (auto* h = qobject_cast<QHeaderView*>(w); h && h->orientation() == Qt::Horizontal) {
            const int folga = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            for (int c = 0; c < h->count(); ++c) {
                if (h->isSectionHidden(c)) continue;
                const QString t = h->model()->headerData(c, Qt::Horizontal).toString();
                const int inicio = h->sectionViewportPosition(c);
                const int tem = std::min(inicio + h->sectionSize(c), h->viewport()->width()) - inicio - folga;
                const int precisa = fm.horizontalAdvance(t);
                if (!t.isEmpty() && precisa > tem) cortado(w, t, precisa, tem);
            }
        }
        if (auto* t = qobject_cast<QTableView*>(w); t && t->model()) {
            for (int c = 0; c < t->model()->columnCount(); ++c) {
                if (t->isColumnHidden(c)) continue;
                const int precisa = static_cast<QAbstractItemView*>(t)->sizeHintForColumn(c);
                const int tem = t->columnWidth(c);
                if (precisa > tem) cortado(w, QStringLiteral("column %1").arg(c), precisa, tem);
            }
        }
        if (auto* l = qobject_cast<QListWidget*>(w);
            l && l->objectName() != QLatin1String("RetornoUsuario")) {
            // The option list shows every option of the group without scrolling.
            const bool todos = l->objectName() == QLatin1String("Opcoes");
            for (int i = 0; i < l->count(); ++i) {
                const QRect r = l->visualItemRect(l->item(i));
                if (!r.isValid()) continue;
                if (todos && !l->viewport()->rect().contains(r))
                    d << QStringLiteral("%1: \"%2\" outside the list's view")
                             .arg(Nome(w), l->item(i)->text());
                const QString t = l->item(i)->text();
                const QRect texto = TextoDoItem(l, l->item(i));
                const int flags = l->wordWrap() ? Qt::TextWordWrap : 0;
                const QRect precisa = fm.boundingRect(QRect(0, 0, texto.width(), INT_MAX), flags, t);
                if (precisa.width() > texto.width()) cortado(w, t, precisa.width(), texto.width());
                if (precisa.height() > texto.height())
                    d << QStringLiteral("%1: \"%2\" needs %3 px of height, has %4")
                             .arg(Nome(w), t)
                             .arg(precisa.height())
                             .arg(texto.height());
            }
        }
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
    // Saves a picture of the window when BELMORA_CAPTURA_DISPOSICAO names a folder.
    void Captura(const QString& nome) {
        const QString pasta = qEnvironmentVariable("BELMORA_CAPTURA_DISPOSICAO");
        if (pasta.isEmpty()) return;
        const QSize tela = janela->size();
        janela->grab().save(
            QStringLiteral("%1/%2x%3-%4.png").arg(pasta).arg(tela.width()).arg(tela.height()).arg(nome));
    }
};

TEST_F(Disposicao, EveryFormFitsTheScreenWithNothingCut) {
    const QSize tela = QGuiApplication::primaryScreen()->availableGeometry().size();
    ASSERT_EQ(janela->size(), tela);
    std::printf("screen %dx%d\n", tela.width(), tela.height());
    auto* opcoes = janela->findChild<QListWidget*>("Opcoes");
    ASSERT_TRUE(opcoes);
    {
        SCOPED_TRACE("main window");
        const QStringList d = Defeitos(janela.get());
        EXPECT_TRUE(d.isEmpty()) << d.join('\n').toStdString();
        Captura(QStringLiteral("principal"));
    }
    // Message boxes are closed: a direct action's question (answered no: nothing is called),
    // a form's word on a missing file.
    QTimer respondedor;
    QObject::connect(&respondedor, &QTimer::timeout, [] {
        if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) caixa->close();
    });
    respondedor.start(5);
    auto* direita = janela->findChild<QWidget*>("ClienteDireita");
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
        if (!formulario) {
            // Nothing hosted: the empty panel gives the log its place back.
            EXPECT_FALSE(f);
            EXPECT_FALSE(direita->isVisible());
            const QStringList d = Defeitos(janela.get());
            EXPECT_TRUE(d.isEmpty()) << d.join('\n').toStdString();
            continue;
        }
        ASSERT_TRUE(f);
        ASSERT_EQ(f->objectName(), c.opcao->classe);
        // Each page of a form with tabs.
        QList<QTabWidget*> abas = f->findChildren<QTabWidget*>();
        const int paginas = abas.isEmpty() ? 1 : abas.first()->count();
        for (int p = 0; p < paginas; ++p) {
            if (!abas.isEmpty()) abas.first()->setCurrentIndex(p);
            QApplication::processEvents();
            SCOPED_TRACE("page " + std::to_string(p));
            const QStringList d = Defeitos(janela.get());
            EXPECT_TRUE(d.isEmpty()) << d.join('\n').toStdString();
            Captura(QStringLiteral("%1-%2-%3-%4").arg(c.grupo).arg(c.indice).arg(c.opcao->classe).arg(p));
        }
        janela->SaiFormulario(f);
        QApplication::processEvents();
    }
}
#endif

}  // namespace
