/*
 * Builds the shared frame of the console's forms and the makers of their fields. The constructor
 * puts a scroll area holding the field layout campos_ and a free body corpo_ above an OK/Sair
 * button bar. Each field maker creates a widget with an object name and adds it as a row of the
 * current campos_, which ComecaColuna replaces with a new column. Values are read back by object
 * name through Valor, Texto and Escolhido. Button actions run through Guarda, which turns an
 * exception into log lines and an error box. TListaCadastrada and the two file helpers keep lists
 * of lines stored as Windows-1252 text.
 */
#include "console/forms/comum/formulario.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "components/enhedit.h"
#include "console/binding/auxiliar.h"
#include "console/forms/comum/disposicao.h"
#include "console/forms/comum/teclado.h"
#include "console/main/campo_cpf_cnpj.h"
#include "console/main/dialogos.h"
#include "console/main/principal.h"
#include "platform/codepage.h"

namespace belmora {

namespace {

QString Utf8(const char* t) {
    return QString::fromUtf8(t);
}

// Keeps a memo at most `limite` characters long, as typed or pasted.
void LimitaMemo(QPlainTextEdit* memo, int limite) {
    // Runs after the change is already in, so a paste past the limit is cut back. setPlainText
    // fires textChanged again, but the text is then within the limit and the handler returns at
    // once.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, limite] {
        const QString t = memo->toPlainText();
        if (t.size() <= limite) return;
        QTextCursor c = memo->textCursor();
        const int posicao = c.position();
        memo->setPlainText(t.left(limite));
        c = memo->textCursor();
        // The cursor keeps its place, clamped to the new end: with a limit of 10 and the cursor at
        // 12 after a paste, it lands at 10.
        c.setPosition(std::min(posicao, limite));
        memo->setTextCursor(c);
    });
}

// The layout of what a form scrolls. A label broken into lines would make the scroll area
// measure every row at its preferred height (a list or grid at its full 192 px) and scroll;
// measured by the rows' minimums instead, lists and grids give up height before the form
// scrolls, and the layout still gives a broken label the lines it needs.
class LayoutConteudo : public QVBoxLayout {
  public:
    using QVBoxLayout::QVBoxLayout;
    bool hasHeightForWidth() const override { return false; }
};

}  // namespace

TFormulario::TFormulario(const char* classe, const QString& titulo, QWidget* parent) : QWidget(parent) {
    setObjectName(Utf8(classe));
    setWindowTitle(titulo);
    auto* principal = new QVBoxLayout(this);
    // Narrow margins: a 1024x768 screen leaves a form little room.
    principal->setContentsMargins(6, 6, 6, 6);
    // The fields and the form's own body scroll when the form is taller or wider than its
    // place; the button bar below them stays in view.
    auto* rolagem = new QScrollArea(this);
    rolagem->setObjectName(QStringLiteral("rolagem"));
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setFocusPolicy(Qt::NoFocus);
    auto* conteudo = new QWidget(rolagem);
    conteudo->setObjectName(QStringLiteral("conteudo"));
    // interno_ stacks campos_ above corpo_; corpo_ gets stretch 1, so spare height goes to the
    // body and not between field rows.
    interno_ = new LayoutConteudo(conteudo);
    interno_->setContentsMargins(0, 0, 0, 0);
    campos_ = new QFormLayout();
    campos_->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // formas_ collects every field layout, the first one and each column, so MostraLinhas can find
    // a row in whichever layout holds it.
    formas_ << campos_;
    interno_->addLayout(campos_);
    corpo_ = new QVBoxLayout();
    interno_->addLayout(corpo_, 1);
    rolagem->setWidget(conteudo);
    principal->addWidget(rolagem, 1);
    auto* botoes = new QHBoxLayout();
    botoes_ = botoes;
    botoes->addStretch();
    btOK_ = new QPushButton(QStringLiteral("OK"), this);
    btOK_->setObjectName(QStringLiteral("btOK"));
    btSair_ = new QPushButton(QStringLiteral("Sair"), this);
    btSair_->setObjectName(QStringLiteral("btSair"));
    botoes->addWidget(btOK_);
    botoes->addWidget(btSair_);
    principal->addLayout(botoes);
    // OK runs Ok only after every visible, enabled CPF/CNPJ field passes its check. Both buttons
    // run through Guarda by way of Liga.
    Liga(btOK_, [this] {
        if (CamposConferidos()) Ok();
    });
    Liga(btSair_, [this] { Sair(); });
}

// --- field makers --------------------------------------------------------------------------------

void TFormulario::Linha(QWidget* w, const QString& rotulo) {
    // With no caption the widget takes the whole row; otherwise the label is made its buddy, so
    // the label's mnemonic moves focus to the field.
    if (rotulo.isEmpty()) {
        campos_->addRow(w);
    } else {
        auto* l = new QLabel(rotulo, this);
        l->setBuddy(w);
        campos_->addRow(l, w);
    }
}

void TFormulario::BotaoNaBarra(QAbstractButton* botao) {
    // Index 0 places the button before the stretch at the bar's left, so the button added last
    // ends up leftmost.
    botoes_->insertWidget(0, botao);
}

// The first call puts the row of columns just above corpo_, below the first field layout; later
// columns join the same row. From then on every field maker adds to the newest column.
void TFormulario::ComecaColuna(bool rotulosAcima) {
    QWidget* conteudo = corpo_->parentWidget();
    if (!colunas_) {
        colunas_ = new QHBoxLayout();
        interno_->insertLayout(interno_->indexOf(corpo_), colunas_);
    }
    // A widget of its own, so that the Tab path walks the column as one block.
    auto* coluna = new QWidget(conteudo);
    campos_ = new QFormLayout(coluna);
    campos_->setContentsMargins(0, 0, 0, 0);
    campos_->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    if (rotulosAcima) campos_->setRowWrapPolicy(QFormLayout::WrapAllRows);
    formas_ << campos_;
    colunas_->addWidget(coluna, 1, Qt::AlignTop);
}

void TFormulario::MostraLinhas(std::initializer_list<const char*> nomes, bool visiveis) {
    for (const char* n : nomes) {
        // A name that matches no widget is skipped, and a widget that belongs to no field layout
        // is left as it is.
        QWidget* w = findChild<QWidget*>(Utf8(n));
        if (!w) continue;
        for (QFormLayout* f : formas_)
            if (f->indexOf(w) >= 0) f->setRowVisible(w, visiveis);
    }
}

QLineEdit* TFormulario::CampoTexto(const char* nome, const QString& rotulo, int tamanho,
                                   const QString& inicial) {
    auto* e = new QLineEdit(this);
    e->setObjectName(Utf8(nome));
    // A tamanho of 0 or less keeps QLineEdit's default maximum length.
    if (tamanho > 0) e->setMaxLength(tamanho);
    e->setText(inicial);
    Linha(e, rotulo);
    return e;
}

tarvo::TEnhancedEdit* TFormulario::CampoNumerico(const char* nome, const QString& rotulo, int tamanho,
                                                 int casas, const QString& inicial) {
    auto* e = new tarvo::TEnhancedEdit(this);
    e->setObjectName(Utf8(nome));
    e->SetAcceptChars(false);
    e->SetDigits(casas);
    if (tamanho > 0) e->setMaxLength(tamanho);
    e->setText(inicial);
    Linha(e, rotulo);
    return e;
}

TCampoCpfCnpj* TFormulario::CampoCpfCnpj(const char* nome, const QString& rotulo, int tamanho) {
    auto* e = new TCampoCpfCnpj(this);
    e->setObjectName(Utf8(nome));
    e->setMaxLength(tamanho);
    Linha(e, rotulo);
    return e;
}

QComboBox* TFormulario::CampoLista(const char* nome, const QString& rotulo, const QStringList& itens,
                                   const QString& inicial) {
    auto* c = new QComboBox(this);
    c->setObjectName(Utf8(nome));
    // Editable with NoInsert: the user may type a value that is not in itens, and Valor returns
    // it, but it is never added to the list. inicial may also lie outside itens.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(itens);
    c->setEditText(inicial);
    Linha(c, rotulo);
    return c;
}

QPlainTextEdit* TFormulario::CampoMemo(const char* nome, const QString& rotulo, int limite) {
    auto* m = new QPlainTextEdit(this);
    m->setObjectName(Utf8(nome));
    m->setTabChangesFocus(true);
    // A limite of 0 or less leaves the memo unlimited.
    if (limite > 0) LimitaMemo(m, limite);
    Linha(m, rotulo);
    return m;
}

QDateEdit* TFormulario::CampoData(const char* nome, const QString& rotulo) {
    auto* d = new QDateEdit(QDate::currentDate(), this);
    d->setObjectName(Utf8(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    Linha(d, rotulo);
    return d;
}

QTimeEdit* TFormulario::CampoHora(const char* nome, const QString& rotulo) {
    auto* h = new QTimeEdit(QTime::currentTime(), this);
    h->setObjectName(Utf8(nome));
    h->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    Linha(h, rotulo);
    return h;
}

QGroupBox* TFormulario::GrupoRadios(const char* nome, const QString& titulo, const QStringList& itens,
                                    bool horizontal) {
    auto* g = new QGroupBox(titulo, this);
    g->setObjectName(Utf8(nome));
    QBoxLayout* l = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(g)) : new QVBoxLayout(g);
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens[i], g);
        // Each radio is named after the group plus its index (name0, name1, and so on), and
        // Escolhido relies on this to find them in order. The first one starts checked.
        r->setObjectName(Utf8(nome) + QString::number(i));
        r->setChecked(i == 0);
        l->addWidget(r);
    }
    Linha(g);
    return g;
}

QCheckBox* TFormulario::CaixaMarcacao(const char* nome, const QString& texto) {
    auto* c = new QCheckBox(texto, this);
    c->setObjectName(Utf8(nome));
    Linha(c);
    return c;
}

QLabel* TFormulario::Rotulo(const char* nome, const QString& texto) {
    auto* l = new QLabel(texto, this);
    l->setObjectName(Utf8(nome));
    l->setWordWrap(true);
    Linha(l);
    return l;
}

QLabel* TFormulario::Nota(const QString& texto) {
    auto* l = new QLabel(texto, this);
    l->setWordWrap(true);
    // Notes go into corpo_, below every field layout and column, not in a form row.
    corpo_->addWidget(l);
    return l;
}

// --- values ------------------------------------------------------------------------------------

QString TFormulario::Valor(const char* nome) const {
    // findChild returns the first descendant with that name, nested forms included. A name that
    // matches nothing gives an empty string.
    QWidget* w = findChild<QWidget*>(Utf8(nome));
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    // This is the displayed text, so dates come as dd/MM/yyyy and times as HH:mm:ss.
    if (auto* d = qobject_cast<QDateEdit*>(w)) return d->text();
    if (auto* h = qobject_cast<QTimeEdit*>(w)) return h->text();
    if (auto* k = qobject_cast<QCheckBox*>(w))
        return k->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // A radio group yields its chosen index as text, or "-1" when none is found.
    if (qobject_cast<QGroupBox*>(w)) return QString::number(Escolhido(nome));
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    return {};
}

std::string TFormulario::Cp1252(const QString& texto) {
    return plataforma::Utf8ParaCp1252(texto.toStdString());
}

QString TFormulario::DeCp1252(const std::string& texto) {
    return QString::fromStdString(plataforma::Cp1252ParaUtf8(texto));
}

std::string TFormulario::Texto(const char* nome) const {
    // The form's text converted to Windows-1252 bytes by way of a UTF-8 std::string.
    return Cp1252(Valor(nome));
}

int TFormulario::Escolhido(const char* nome) const {
    auto* g = findChild<QGroupBox*>(Utf8(nome));
    if (!g) return -1;
    // Walks the radios by name from index 0 and stops at the first missing one, so -1 means no
    // group, nothing checked, or a gap in the numbering.
    for (int i = 0;; ++i) {
        auto* r = g->findChild<QRadioButton*>(Utf8(nome) + QString::number(i));
        if (!r) return -1;
        if (r->isChecked()) return i;
    }
}

void TFormulario::DefineFoco(QWidget* campo) {
    // foco_ gets focus on the first show; the focus proxy also passes on any focus given to the
    // form itself to this field.
    foco_ = campo;
    setFocusProxy(campo);
}

int TFormulario::Tag() const {
    // 0 when the property is unset or not a number.
    return property("Tag").toInt();
}

void Log(const QString& linha) {
    AdicionaRetorno(linha.toStdString());
}

void LogDesfecho(bool ok) {
    AdicionaRetorno(std::string("<- ") + (ok ? kSucesso : kFalhou));
}

// --- running -------------------------------------------------------------------------------------

bool TFormulario::Executa(const QString& inicio, const std::function<int()>& chamada,
                          const QString& prefixo) {
    // Kept in scope until the return, so it spans the call and both log lines.
    TfrmVintaro::Operacao ocupada(frmVintaro());
    if (!inicio.isEmpty()) AdicionaRetorno(inicio.toStdString());
    // TrataRetorno decides from the driver's return code whether the call succeeded; the outcome
    // line that follows starts with prefixo.
    const bool ok = TrataRetorno(chamada());
    AdicionaRetorno((prefixo + Utf8(ok ? kSucesso : kFalhou)).toStdString());
    return ok;
}

// Any exception from acao, standard or not, becomes two log lines and a modal error box, and is
// not passed on.
void TFormulario::Guarda(const std::function<void()>& acao) {
    QString mensagem;
    try {
        acao();
        return;
    } catch (const std::exception& e) {
        mensagem = QString::fromUtf8(e.what());
    } catch (...) {
        mensagem = QStringLiteral("Erro inesperado.");
    }
    AdicionaRetorno(std::string("  <- ") + mensagem.toStdString());
    AdicionaRetorno(std::string("<- ") + kFalhou);
    QMessageBox caixa(QMessageBox::Critical, QStringLiteral("Erro"), mensagem, QMessageBox::Ok, this);
    caixa.exec();
}

void TFormulario::Liga(QAbstractButton* botao, const std::function<void()>& acao) {
    // acao is captured by copy, because the reference given to Liga does not outlive this call.
    connect(botao, &QAbstractButton::clicked, this, [this, acao] { Guarda(acao); });
}

bool TFormulario::CamposConferidos() {
    for (TCampoCpfCnpj* c : findChildren<TCampoCpfCnpj*>())
        if (c->isVisibleTo(this) && c->isEnabled() && !c->ConfereEAvisa()) return false;
    return true;
}

TFormulario* TFormulario::Externo() {
    TFormulario* externo = this;
    // The climb goes on after a match, so the outermost TFormulario wins.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* f = qobject_cast<TFormulario*>(p)) externo = f;
    return externo;
}

bool TFormulario::focusNextPrevChild(bool next) {
    // A form inside another (a tab of the equipment form) follows the outer form's path.
    TFormulario* externo = Externo();
    return MoveFoco(CaminhoTab(externo), next);
}

void TFormulario::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Runs on every show, because grids and tab bars may have been added since the last one, and
    // AjustaDisposicao changes nothing when repeated; focus and AoMostrar run only on the first
    // show.
    PreparaTeclado(this);
    AjustaDisposicao(this);
    if (mostrado_) return;
    mostrado_ = true;
    if (foco_) foco_->setFocus(Qt::OtherFocusReason);
    // Through Guarda, an error in AoMostrar shows a box instead of leaving the event handler.
    Guarda([this] { AoMostrar(); });
}

void TFormulario::Sair() {
    // A form hosted in the main window leaves through that window; a form on its own just closes.
    if (TfrmVintaro* janela = frmVintaro(); janela && janela->FormularioHospedado() == this) {
        janela->SaiFormulario(this);
        return;
    }
    close();
}

// --- stored lines --------------------------------------------------------------------------------

TListaCadastrada::TListaCadastrada(const char* nome, const GestosLista& gestos, TFormulario* formulario)
    : QListWidget(formulario), gestos_(gestos), formulario_(formulario) {
    setObjectName(Utf8(nome));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Each gesture is wired only when its flag is set, and deletion runs under Guarda so errors
    // are reported.
    if (gestos_.duploCliqueExclui)
        connect(this, &QListWidget::itemDoubleClicked, this,
                [this] { formulario_->Guarda([this] { ExcluiSelecionada(); }); });
    if (gestos_.menuExclui) {
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
            QMenu menu(this);
            QAction* excluir = menu.addAction(QStringLiteral("Excluir"));
            if (menu.exec(viewport()->mapToGlobal(p)) == excluir)
                formulario_->Guarda([this] { ExcluiSelecionada(); });
        });
    }
}

QStringList TListaCadastrada::Linhas() const {
    QStringList r;
    for (int i = 0; i < count(); ++i) r << item(i)->text();
    return r;
}

void TListaCadastrada::DefineLinhas(const QStringList& linhas) {
    clear();
    addItems(linhas);
}

QString TListaCadastrada::Selecionada(bool& ok) const {
    QListWidgetItem* i = currentItem();
    // A current item that is not selected counts as no selection.
    ok = i && i->isSelected();
    return ok ? i->text() : QString();
}

void TListaCadastrada::ExcluiSelecionada() {
    bool ok = false;
    Selecionada(ok);
    if (!ok) {
        Informa(formulario_, QStringLiteral("Belmora"), gestos_.semSelecao);
        return;
    }
    if (!Pergunta(formulario_, QStringLiteral("Belmora"), gestos_.pergunta)) return;
    // takeItem hands the item over to the caller, so deleting it here frees it.
    delete takeItem(currentRow());
}

QStringList LeLinhasCadastradas(const QString& arquivo) {
    QFile f(arquivo);
    // A missing file reads as an empty list rather than an error.
    if (!f.exists()) return {};
    if (!f.open(QIODevice::ReadOnly))
        throw ErroFormulario("Não foi possível ler o arquivo " + arquivo.toStdString() + ": " +
                             f.errorString().toStdString());
    const QByteArray bytes = f.readAll();
    QStringList linhas =
        QString::fromStdString(plataforma::Cp1252ParaUtf8(bytes.toStdString())).split(QLatin1Char('\n'));
    for (QString& l : linhas)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    // The line break after the last line starts no entry.
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}

void GravaLinhasCadastradas(const QString& arquivo, const QStringList& linhas) {
    std::string texto;
    // Every line, the last one included, ends in CR LF, and LeLinhasCadastradas reads that back
    // without an extra empty entry.
    for (const QString& l : linhas) texto += TFormulario::Cp1252(l) + "\r\n";
    QFile f(arquivo);
    // A failed open, a short write or a failed flush throws ErroFormulario with Qt's reason.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(texto.data(), static_cast<qint64>(texto.size())) != static_cast<qint64>(texto.size()) ||
        !f.flush())
        throw ErroFormulario("Não foi possível gravar o arquivo " + arquivo.toStdString() + ": " +
                             f.errorString().toStdString());
}

}  // namespace belmora
