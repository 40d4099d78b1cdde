#include "console/forms/programacao/equipamento.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "console/binding/auxiliar.h"
#include "console/binding/compostas.h"
#include "console/binding/construtores.h"
#include "console/binding/ecf_dll.h"
#include "console/forms/comum/cabecalho.h"
#include "console/forms/programacao/programacao.h"
#include "console/forms/programacao/tabelas.h"
#include "console/main/configuracao_console.h"
#include "console/main/dialogos.h"
#include "console/main/formularios.h"
#include "console/main/principal.h"
#include "platform/codepage.h"

namespace belmora {

namespace {

// A read that fails stops the form's capture: TrataRetorno has logged the printer's error,
// the guard shows "Erro" and logs the failure line; the fields keep what they showed.
void Exige(int resultado) {
    if (!TrataRetorno(resultado)) throw ErroFormulario("Erro");
}

// Shared by the confirmation questions of the save buttons below.
const QString kConfirmacao = QStringLiteral("Confirmação!");
const QString kCnpjInvalido = QStringLiteral("CNPJ Inválido. Por favor, entre com um CNPJ válido");
const QString kCertifique = QStringLiteral(
    "Certifique-se que os dados estão corretos, após a execução desse comando não será possível alterar as "
    "informações.");

// The button is owned by pai, so Qt deletes it with pai; its object name is set from the UTF-8
// nome.
QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromUtf8(nome));
    return b;
}

// A tamanho of 0 or less leaves QLineEdit's default maximum length, which the password field
// relies on by passing 0.
QLineEdit* Edit(QWidget* pai, const char* nome, int tamanho) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromUtf8(nome));
    if (tamanho > 0) e->setMaxLength(tamanho);
    return e;
}

}  // namespace

// --- CNPJ edit -------------------------------------------------------------------------------------

QString AgrupaCnpj(const QString& texto) {
    // Keeps only ASCII digits and inserts the CNPJ punctuation before the 3rd, 6th, 9th and 13th
    // digit. For example, "11222333000181" counts 2 digits before the first '.', 5 before the
    // second, 8 before '/' and 12 before '-', giving "11.222.333/0001-81". Digits past the 14th
    // are appended with no further separator.
    QString r;
    int digitos = 0;
    for (QChar c : texto) {
        // QChar::isDigit also accepts non-Latin digits; the > 127 test keeps only '0'-'9'.
        if (!c.isDigit() || c.unicode() > 127) continue;
        if (digitos == 2 || digitos == 5) r += QLatin1Char('.');
        if (digitos == 8) r += QLatin1Char('/');
        if (digitos == 12) r += QLatin1Char('-');
        r += c;
        ++digitos;
    }
    return r;
}

TEditCnpj::TEditCnpj(QWidget* parent) : QLineEdit(parent) {
    // 18 = 14 digits + 2 dots + slash + hyphen, the exact length of a grouped CNPJ.
    setMaxLength(18);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        const QString agrupado = AgrupaCnpj(t);
        // setText emits textChanged again and re-enters this slot. The second pass finds the text
        // already grouped and does not call setText, which ends the recursion.
        if (agrupado != t) setText(agrupado);
        // Regrouping shifts character positions, so the cursor is always put at the end, including
        // after an edit in the middle of the text.
        setCursorPosition(static_cast<int>(text().size()));
    });
}

void TEditCnpj::keyPressEvent(QKeyEvent* e) {
    // Digits and backspace change the text (and Delete, which X11 gives the character 0x7F);
    // keys without a character (arrows, Tab) keep their usual work.
    const QString t = e->text();
    const bool digito = t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9');
    const bool apaga = e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete;
    // A key with text that is neither a digit nor a delete key is swallowed. Text that arrives by
    // any other route still passes through AgrupaCnpj via textChanged.
    if (!t.isEmpty() && !digito && !apaga) return;
    QLineEdit::keyPressEvent(e);
}

void TEditCnpj::focusOutEvent(QFocusEvent* e) {
    // The base handler runs first, so the normal focus-out work is done before listeners of
    // Deixado react.
    QLineEdit::focusOutEvent(e);
    // Another window taking the focus (a message box) is not the operator leaving the edit.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    emit Deixado();
}

void AbreDocsHomologacao(QWidget* dono) {
    // The help page path comes from ArquivoDoConsole; an empty path and a failed openUrl both end
    // in the same message.
    const std::string pagina = ArquivoDoConsole("Ajuda/homologacao.html");
    // fromLocalFile needs an absolute path, hence the QFileInfo step.
    if (!pagina.empty() && QDesktopServices::openUrl(QUrl::fromLocalFile(
                               QFileInfo(QString::fromStdString(pagina)).absoluteFilePath())))
        return;
    Informa(dono, QStringLiteral("Belmora"),
            QStringLiteral(
                "Não foi possível abrir a página dos documentos de homologação (Ajuda/homologacao.html)."));
}

// --- header ----------------------------------------------------------------------------------------

TfrmProgramaCabecalho::TfrmProgramaCabecalho(QWidget* parent)
    : TFormulario("TfrmProgramaCabecalho", QStringLiteral("Cadastro de dados do Cabeçalho"), parent) {
    // Shop and ECF numbers take 4 characters, the same size as the buffers Capturar reads them
    // into.
    loja_ = CampoTexto("edtLoja", QStringLiteral("Número da Loja:"), 4);
    ecf_ = CampoTexto("edtECF", QStringLiteral("Número do ECF:"), 4);
    auto* grupo = new QGroupBox(QStringLiteral("Cabeçalho"), this);
    auto* g = new QGridLayout(grupo);
    // Row i holds line edit i, its "Exp" checkbox and its count label; all three share the index
    // used by linhas_, exp_ and tamanhos_, and their object names are numbered 1 to 4.
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        linhas_[k] = new QLineEdit(grupo);
        linhas_[k]->setObjectName(QStringLiteral("edtLinha%1").arg(i + 1));
        QFont f = linhas_[k]->font();
        // 8 pt marks a normal line; Marca switches to 10 pt for an expanded one.
        f.setPointSize(8);
        linhas_[k]->setFont(f);
        // Lets eventFilter track which line last had focus and block typing past the line width.
        linhas_[k]->installEventFilter(this);
        exp_[k] = new QCheckBox(QStringLiteral("Exp"), grupo);
        exp_[k]->setObjectName(QStringLiteral("chkExpLinha%1").arg(i + 1));
        tamanhos_[k] = new QLabel(QStringLiteral("0"), grupo);
        tamanhos_[k]->setObjectName(QStringLiteral("lblTamanhoLinha%1").arg(i + 1));
        g->addWidget(linhas_[k], i, 0);
        g->addWidget(exp_[k], i, 1);
        g->addWidget(tamanhos_[k], i, 2);
        // i is captured by value, so each slot updates its own row.
        connect(linhas_[k], &QLineEdit::textChanged, this, [this, i] { Conta(i); });
        // clicked is emitted only on a user click, not by setChecked, so Marca's setChecked does
        // not loop back into Expande.
        connect(exp_[k], &QCheckBox::clicked, this, [this, i](bool ligada) { Expande(i, ligada); });
    }
    Linha(grupo);
    auto* formatacao = new QGroupBox(QStringLiteral("Formatação"), this);
    auto* f = new QHBoxLayout(formatacao);
    auto* abre = Botao(formatacao, "btnAbreNegrito", QStringLiteral("Abre &Negrito"));
    auto* fecha = Botao(formatacao, "btnFechaNegrito", QStringLiteral("Fecha Ne&grito"));
    auto* expandido = Botao(formatacao, "btnExpandido", QStringLiteral("&Expandido"));
    auto* centralizar = Botao(formatacao, "btnCentralizar", QStringLiteral("Cen&tralizar"));
    for (QPushButton* b : {abre, fecha, expandido, centralizar}) f->addWidget(b);
    Linha(formatacao);
    Rotulo("lblDica", QStringLiteral("Ao ativar formatação, atenção para o número de caracteres por linha. "
                                     "(48 normais / 18 expandidos)"));
    auto* botoes = new QHBoxLayout;
    auto* capturar = Botao(this, "btnCapturar", QStringLiteral("Capturar"));
    auto* gravar = Botao(this, "btnGravar", QStringLiteral("Gravar"));
    botoes->addWidget(capturar);
    botoes->addWidget(gravar);
    Corpo()->addLayout(botoes);
    // This form acts only through its own buttons.
    BotaoOK()->hide();
    Liga(abre, [this] { AbreNegrito(); });
    Liga(fecha, [this] { FechaNegrito(); });
    Liga(expandido, [this] { Expandido(); });
    Liga(centralizar, [this] { Centralizar(); });
    Liga(capturar, [this] { Capturar(); });
    Liga(gravar, [this] {
        if (Pergunta(this, kConfirmacao,
                     QStringLiteral("Você tem certeza que deseja realizar o cadastro do Cabeçalho do ECF?")))
            Gravar();
    });
}

// Maps a watched object to its row 0-3, or -1 for any other object, so eventFilter can ignore
// everything but the four lines.
int TfrmProgramaCabecalho::Indice(QObject* alvo) const {
    for (std::size_t i = 0; i < linhas_.size(); ++i)
        if (linhas_[i] == alvo) return static_cast<int>(i);
    return -1;
}

void TfrmProgramaCabecalho::Conta(int i) {
    const auto k = static_cast<std::size_t>(i);
    // Shows the count from TamanhoVisivel rather than the raw character count of the text.
    tamanhos_[k]->setText(QString::number(TamanhoVisivel(linhas_[k]->text())));
}

// Returns true only to swallow a key press on a full line; all other events go on to their target.
bool TfrmProgramaCabecalho::eventFilter(QObject* alvo, QEvent* evento) {
    const int i = Indice(alvo);
    if (i < 0) return false;
    const auto k = static_cast<std::size_t>(i);
    switch (evento->type()) {
        case QEvent::FocusIn:
            // ultima_ stays set after the focus moves to a formatting button, which is how those
            // buttons know which line to act on.
            ultima_ = i;
            Conta(i);
            break;
        case QEvent::FocusOut:
            Conta(i);
            break;
        case QEvent::KeyPress: {
            // A full line takes no more characters ("/" and backspace still go through, so
            // a closing tag can be typed and a character removed).
            const auto* tecla = static_cast<QKeyEvent*>(evento);
            const QString t = tecla->text();
            // Keys with no printable text and Ctrl or Alt combinations are never blocked, so
            // shortcuts and editing keys still work on a full line.
            if (t.isEmpty() || !t[0].isPrint() || t == QStringLiteral("/") ||
                (tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                break;
            // The limit follows the line's own checkbox, so checking "Exp" lowers how much the
            // line accepts.
            const int limite = exp_[k]->isChecked() ? kLarguraExpandida : kLarguraNormal;
            // The test is >=, so a line already at the limit takes no more characters.
            if (TamanhoVisivel(linhas_[k]->text()) >= limite) return true;
            break;
        }
        default:
            break;
    }
    return false;
}

// Sets the checkbox and font only and leaves the text alone; Capturar relies on this to show lines
// as read.
void TfrmProgramaCabecalho::Marca(int i, bool expandida) {
    const auto k = static_cast<std::size_t>(i);
    exp_[k]->setChecked(expandida);
    QFont f = linhas_[k]->font();
    f.setPointSize(expandida ? 10 : 8);
    linhas_[k]->setFont(f);
}

void TfrmProgramaCabecalho::Expande(int i, bool ligada) {
    Marca(i, ligada);
    const auto k = static_cast<std::size_t>(i);
    // Only turning expansion on cuts the text, using CortaVisivel with the expanded width; turning
    // it off keeps the text as it is.
    if (ligada) linhas_[k]->setText(CortaVisivel(linhas_[k]->text(), kLarguraExpandida));
}

void TfrmProgramaCabecalho::Expandido() {
    // Does nothing until a line has had the focus at least once.
    if (ultima_ < 0) return;
    Expande(ultima_, !exp_[static_cast<std::size_t>(ultima_)]->isChecked());
}

void TfrmProgramaCabecalho::InsereTag(const QString& tag) {
    if (ultima_ < 0) return;
    QLineEdit* e = linhas_[static_cast<std::size_t>(ultima_)];
    // The tag goes in at the cursor. For example, with text "ABC", the cursor at 1 and a tag of
    // length t, the result is "A" + tag + "BC" with the cursor at 1 + t.
    const int posicao = e->cursorPosition();
    QString t = e->text();
    t.insert(posicao, tag);
    e->setText(t);
    e->setFocus();
    // setText has already moved the cursor to the end, so the position is set again after the text
    // and the focus.
    e->setCursorPosition(posicao + static_cast<int>(tag.size()));
}

void TfrmProgramaCabecalho::AbreNegrito() {
    InsereTag(Tags().negritoLiga.mostra);
}

void TfrmProgramaCabecalho::FechaNegrito() {
    InsereTag(Tags().negritoDesliga.mostra);
}

void TfrmProgramaCabecalho::Centralizar() {
    // Each of the four lines is centred according to its own expanded state.
    for (std::size_t k = 0; k < linhas_.size(); ++k)
        linhas_[k]->setText(CentraLinha(linhas_[k]->text(), exp_[k]->isChecked()));
}

void TfrmProgramaCabecalho::Capturar() {
    // The guard object lives until the method returns. An Exige that throws stops the reads in
    // order, so a failing first read leaves the loja and ECF fields untouched as well.
    TfrmVintaro::Operacao ocupada(frmVintaro());
    Log(QStringLiteral("-> Obtendo Dados do Cabeçalho"));
    // The buffers are pre-filled with spaces to the sizes the reads fill: 255 for the header text
    // and 4 for each number.
    std::string cliche(255, ' '), loja(4, ' '), ecf(4, ' ');
    Exige(dll::Tarvo_ClicheProprietario(cliche));
    Exige(dll::Tarvo_NumeroLoja(loja));
    Exige(dll::Tarvo_NumeroCaixa(ecf));
    // A header with fewer than four lines yields an empty QString from value(i) for the missing
    // rows, which clears those edits.
    const QStringList lidas = LinhasDoCabecalho(DeCp1252(cliche));
    for (int i = 0; i < 4; ++i) {
        const LinhaCabecalho l = FormataLinhaCabecalho(lidas.value(i));
        // shown as read: a longer expanded line is not cut here
        Marca(i, l.expandida);
        linhas_[static_cast<std::size_t>(i)]->setText(l.texto);
        Conta(i);
    }
    // trimmed removes the space padding left in the buffers.
    loja_->setText(DeCp1252(loja).trimmed());
    ecf_->setText(DeCp1252(ecf).trimmed());
    LogDesfecho(true);
}

void TfrmProgramaCabecalho::Gravar() {
    // Each line is paired with its expanded flag; TextoDoCabecalho joins the four into the single
    // text sent to the printer.
    std::array<LinhaEditada, 4> l;
    for (std::size_t k = 0; k < l.size(); ++k) l[k] = {linhas_[k]->text(), exp_[k]->isChecked()};
    const std::string texto = Cp1252(TextoDoCabecalho(l));
    const std::string loja = Cp1252(loja_->text()), ecf = Cp1252(ecf_->text());
    Executa(QStringLiteral("-> Programando Cabeçalho ... "),
            [&] { return dll::DefineDadosCabecalho(texto, loja, ecf, "0", "0", "0"); });
}

// --- owner -------------------------------------------------------------------------------------------

TFormProprietario::TFormProprietario(const char* classe, const QString& titulo, QWidget* parent)
    : TFormulario(classe, titulo, parent) {}

void TFormProprietario::MontaCampos(QFormLayout* l, const QString& rotuloSerie) {
    // The fields belong to the layout's widget when it has one (the group box in
    // TfrmProgramarDasks); otherwise they belong to the form.
    QWidget* pai = l->parentWidget() ? l->parentWidget() : this;
    serie_ = Edit(pai, "edtNumSerie", 20);
    l->addRow(rotuloSerie, serie_);
    cnpj_ = new TEditCnpj(pai);
    cnpj_->setObjectName(QStringLiteral("edtCNPJ"));
    invalido_ = new QLabel(QStringLiteral("CNPJ Inválido"), pai);
    invalido_->setObjectName(QStringLiteral("lblCNPJInvalido"));
    invalido_->setStyleSheet(QStringLiteral("color: red"));
    invalido_->hide();
    auto* linhaCnpj = new QHBoxLayout;
    linhaCnpj->addWidget(cnpj_);
    linhaCnpj->addWidget(invalido_);
    l->addRow(QStringLiteral("CNPJ:"), linhaCnpj);
    ie_ = Edit(pai, "edtIE", 20);
    l->addRow(QStringLiteral("Inscrição Estadual:"), ie_);
    im_ = Edit(pai, "edtIM", 20);
    l->addRow(QStringLiteral("Inscrição Municipal:"), im_);
    senha_ = Edit(pai, "edtSenha", 0);
    l->addRow(QStringLiteral("Senha:"), senha_);
    // The red label is updated only when the operator leaves the edit; an empty CNPJ always hides
    // it.
    connect(cnpj_, &TEditCnpj::Deixado, this,
            [this] { invalido_->setVisible(!cnpj_->text().isEmpty() && !CnpjValido()); });

    auto* botoes = new QHBoxLayout;
    auto* capturar = Botao(this, "btnCapturar", QStringLiteral("Capturar"));
    auto* salvar = Botao(this, "btnSalvar", QStringLiteral("Salvar"));
    auto* docs = Botao(this, "btnHomologacao", QStringLiteral("Obter docs. de Homologação"));
    botoes->addWidget(capturar);
    botoes->addWidget(salvar);
    botoes->addWidget(docs);
    Corpo()->addLayout(botoes);
    BotaoOK()->hide();
    Liga(capturar, [this] { Capturar(); });
    Liga(salvar, [this] { Salvar(); });
    Liga(docs, [this] { AbreDocsHomologacao(this); });
}

bool TFormProprietario::CnpjValido() const {
    // The three separators added by AgrupaCnpj are stripped, so "11.222.333/0001-81" reaches
    // ValidaCNPJ as "11222333000181".
    QString t = cnpj_->text();
    t.remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));
    return ValidaCNPJ(t.toStdString());
}

void TFormProprietario::Avisa(QWidget* dono, const QString& texto) {
    // A modal warning with only OK; it blocks until closed.
    QMessageBox caixa(QMessageBox::Warning, QStringLiteral("Atenção!"), texto, QMessageBox::Ok, dono);
    caixa.exec();
}

void TFormProprietario::LeDadosProprietario() {
    TfrmVintaro::Operacao ocupada(frmVintaro());
    Log(QStringLiteral("-> Obtendo dados do proprietário ..."));
    // Buffer sizes: 18 for the CNPJ and 20 each for IE, IM and the serial number.
    std::string cnpj(18, ' '), ie(20, ' '), im(20, ' '), serie(20, ' ');
    Exige(dll::Tarvo_CGC_IE(cnpj, ie));
    Exige(dll::Tarvo_InscricaoMunicipalMFD(im));
    Exige(dll::Tarvo_NumeroSerie(serie));
    // A value the printer already holds cannot be typed over; an empty one is to be filled.
    const auto preenche = [](QLineEdit* e, const std::string& valor) {
        e->setText(DeCp1252(valor).trimmed());
        e->setEnabled(e->text().isEmpty());
    };
    preenche(cnpj_, cnpj);
    preenche(ie_, ie);
    preenche(im_, im);
    // Fields the printer already holds come back disabled; empty ones stay editable.
    preenche(serie_, serie);
    // The printer asks for the password at every programming of the owner, so it is always
    // typed, also when the other data are already programmed and locked.
    senha_->setEnabled(true);
    LogDesfecho(true);
}

void TFormProprietario::Capturar() {
    // The base capture reads the owner data only; TfrmProgramarDasks adds the MFD serial in its
    // own Capturar.
    LeDadosProprietario();
}

TfrmProgramaProprietario::TfrmProgramaProprietario(QWidget* parent)
    : TFormProprietario("TfrmProgramaProprietario", QStringLiteral("Programa dados do Proprietário"),
                        parent) {
    // Builds the shared fields into the form's Campos() layout.
    MontaCampos(Campos(), QStringLiteral("Número de Série:"));
}

void TfrmProgramaProprietario::Salvar() {
    const QString cnpj = cnpj_->text(), ie = ie_->text(), im = im_->text(), senha = senha_->text();
    // Inscrição Municipal is the only optional field here.
    if (cnpj.trimmed().isEmpty() || ie.trimmed().isEmpty() || senha.trimmed().isEmpty()) {
        Avisa(this,
              QStringLiteral("Os campos CNPJ, Inscrição Estadual e Senha são obrigatórios, por favor os "
                             "preencha antes de continuar."));
        return;
    }
    if (!Pergunta(this, kConfirmacao,
                  kCertifique + QStringLiteral("\n\nCNPJ: ") + cnpj +
                      QStringLiteral("\nInscrição Estadual: ") + ie +
                      QStringLiteral("\nInscrição Municipal: ") + im +
                      QStringLiteral("\n\nVocê deseja continuar?")))
        return;
    Log(QStringLiteral("-> Programando proprietário ..."));
    // Here the CNPJ is validated after the confirmation and after the log line, so an invalid CNPJ
    // is logged as a failed outcome. TfrmProgramarDasks::Salvar validates before asking and logs
    // nothing in that case.
    if (!CnpjValido()) {
        Avisa(this, kCnpjInvalido);
        invalido_->show();
        cnpj_->setFocus();
        LogDesfecho(false);
        return;
    }
    invalido_->hide();
    // An empty label is passed because the log line was already written above.
    Executa(QString(),
            [&] { return dll::DefineProprietario(Cp1252(cnpj), Cp1252(ie), Cp1252(im), Cp1252(senha)); });
}

TfrmProgramarDasks::TfrmProgramarDasks(QWidget* parent)
    : TFormProprietario("TfrmProgramarDasks", QStringLiteral("Programar Dask 200 e Dask 300"), parent) {
    auto* grupo = new QGroupBox(QStringLiteral("Dados de Lacração"), this);
    grupo->setObjectName(QStringLiteral("gbLacracao"));
    auto* l = new QFormLayout(grupo);
    serieMfd_ = Edit(grupo, "edtNumSerieMFD", 20);
    auto* rotulo = new QLabel(QStringLiteral("Número de Série da MFD:"), grupo);
    // The shared rows go into the group box's form layout, and the MFD row is inserted afterwards
    // at index 1, directly below the ECF serial number.
    MontaCampos(l, QStringLiteral("Número de Série do ECF:"));
    l->insertRow(1, rotulo, serieMfd_);
    Linha(grupo);
}

void TfrmProgramarDasks::Capturar() {
    // The owner read runs under its own guard, which ends before the guard below is made. If one
    // of its reads throws, the MFD read never runs.
    LeDadosProprietario();
    TfrmVintaro::Operacao ocupada(frmVintaro());
    Log(QStringLiteral("-> Lendo número de série da MFD ..."));
    // 21 characters for the MFD serial, one more than the ECF serial buffer.
    std::string serie(21, ' ');
    Exige(dll::Tarvo_NumeroSerieMemoriaMFD(serie));
    LogDesfecho(true);
    // The MFD field is filled only after a successful read; a throwing Exige skips it.
    serieMfd_->setText(DeCp1252(serie).trimmed());
}

void TfrmProgramarDasks::Salvar() {
    const QString serie = serieMfd_->text(), cnpj = cnpj_->text(), ie = ie_->text(), im = im_->text(),
                  senha = senha_->text();
    // Inscrição Municipal stays optional; the MFD serial is required in its place.
    if (serie.trimmed().isEmpty() || cnpj.trimmed().isEmpty() || ie.trimmed().isEmpty() ||
        senha.trimmed().isEmpty()) {
        Avisa(this, QStringLiteral("Os campos Número de Série MFD, CNPJ, Inscrição Estadual e Senha são "
                                   "obrigatórios, por favor os preencha antes de continuar."));
        return;
    }
    if (!CnpjValido()) {
        Avisa(this, kCnpjInvalido);
        invalido_->show();
        cnpj_->setFocus();
        return;
    }
    invalido_->hide();
    if (!Pergunta(this, kConfirmacao,
                  kCertifique + QStringLiteral("\n\nNº da série MFD: ") + serie + QStringLiteral("\nCNPJ: ") +
                      cnpj + QStringLiteral("\nInscrição Estadual: ") + ie +
                      QStringLiteral("\nInscrição Municipal: ") + im +
                      QStringLiteral("\n\nVocê deseja continuar?")))
        return;
    Executa(QStringLiteral("-> Programando proprietário ..."), [&] {
        // IniciaFitaDetalhe receives the MFD serial with the owner data; the ECF serial field is
        // not sent.
        return dll::IniciaFitaDetalhe(Cp1252(serie), Cp1252(cnpj), Cp1252(ie), Cp1252(im), Cp1252(senha));
    });
}

// --- clock ---------------------------------------------------------------------------------------------

namespace {
// HorarioVerao compares the state label against this exact string, so the text set in Capturar and
// this constant must stay equal.
const QString kForaVerao = QStringLiteral("Fora de Horário de Verão");
}

TfrmProgramaDataHora::TfrmProgramaDataHora(QWidget* parent)
    : TFormulario("TfrmProgramaDataHora", QStringLiteral("Programação de Data e Hora"), parent) {
    // These fields are found later by their object names edtData and edtHora.
    CampoData("edtData", QStringLiteral("Data:"));
    CampoHora("edtHora", QStringLiteral("Hora:"));
    estado_ = Rotulo("lblHorarioVerao", QString());
    auto* botoes = new QHBoxLayout;
    auto* capturar = Botao(this, "btnCapturar", QStringLiteral("Capturar"));
    auto* doPc = Botao(this, "btnCapturarPC", QStringLiteral("Capturar do PC"));
    auto* programa = Botao(this, "btnProgramaRelogio", QStringLiteral("Programa Relógio"));
    btVerao_ = Botao(this, "btnHorarioVerao", QStringLiteral("Ativar Horário de Verão"));
    for (QPushButton* b : {capturar, doPc, programa, btVerao_}) botoes->addWidget(b);
    Corpo()->addLayout(botoes);
    BotaoOK()->hide();
    Liga(capturar, [this] { Capturar(); });
    Liga(doPc, [this] { CapturarDoPC(); });
    Liga(programa, [this] { ProgramaRelogio(); });
    Liga(btVerao_, [this] { HorarioVerao(); });
}

void TfrmProgramaDataHora::Capturar() {
    TfrmVintaro::Operacao ocupada(frmVintaro());
    Log(QStringLiteral("-> Lendo data e hora da Impressora ..."));
    dll::FlagsFiscais flags;
    // A failed flag read stops here, before the label, the button or the date fields change.
    if (!TrataRetorno(dll::DecodificaFlagsFiscais(flags))) {
        LogDesfecho(false);
        return;
    }
    // bit4 of the fiscal flags drives both the state label and the button's wording.
    estado_->setText(flags.bit4 ? QStringLiteral("Em de Horário de Verão") : kForaVerao);
    btVerao_->setText(flags.bit4 ? QStringLiteral("Desativar Horário de Verão")
                                 : QStringLiteral("Ativar Horário de Verão"));
    std::string data(10, ' '), hora(10, ' ');
    const bool ok = TrataRetorno(dll::Tarvo_DataHoraImpressora(data, hora));
    QDate dia;
    QTime tempo;
    // The date fields change only if the read succeeded and both values parse; a read that
    // succeeds but does not parse still logs success.
    if (ok && DataHoraDaImpressora(data, hora, dia, tempo)) {
        findChild<QDateEdit*>(QStringLiteral("edtData"))->setDate(dia);
        findChild<QTimeEdit*>(QStringLiteral("edtHora"))->setTime(tempo);
    }
    LogDesfecho(ok);
}

void TfrmProgramaDataHora::CapturarDoPC() {
    // Date and time are taken from one QDateTime, so they come from the same instant.
    const QDateTime agora = QDateTime::currentDateTime();
    findChild<QDateEdit*>(QStringLiteral("edtData"))->setDate(agora.date());
    findChild<QTimeEdit*>(QStringLiteral("edtHora"))->setTime(agora.time());
}

void TfrmProgramaDataHora::ProgramaRelogio() {
    if (!Pergunta(this, kConfirmacao,
                  QStringLiteral(
                      "Você tem certeza que a Data e a Hora estão corretas? Caso estejam incorretas esta "
                      "operação poderá inutilizar o ECF.")))
        return;
    // The printer receives a two-digit year, "dd/MM/yy", and a 24-hour time, "HH:mm:ss".
    const std::string data =
        Cp1252(findChild<QDateEdit*>(QStringLiteral("edtData"))->date().toString(QStringLiteral("dd/MM/yy")));
    const std::string hora =
        Cp1252(findChild<QTimeEdit*>(QStringLiteral("edtHora"))->time().toString(QStringLiteral("HH:mm:ss")));
    Executa(QStringLiteral("-> Programando data e hora ..."),
            [&] { return dll::ProgramaRelogio(data, hora); });
}

void TfrmProgramaDataHora::HorarioVerao() {
    // The question depends on the label text. Before any capture the label is empty rather than
    // kForaVerao, so the "atrasará" wording is shown.
    const QString pergunta =
        estado_->text() == kForaVerao
            ? QStringLiteral("Essa operação adiantará o relógio do ECF em uma hora. Você deseja continuar?")
            : QStringLiteral("Essa operação atrasará o relógio do ECF em uma hora. Você deseja continuar?");
    if (!Pergunta(this, kConfirmacao, pergunta)) return;
    // A successful change is read back, so the label and the button show the new state.
    if (Executa(QStringLiteral("-> Programando horário de verão ..."),
                [] { return dll::Tarvo_ProgramaHorarioVerao(); }))
        Capturar();
}

// --- the page of tabs -------------------------------------------------------------------------------------

TfrmProgramarEquipamento::TfrmProgramarEquipamento(QWidget* parent)
    : TFormulario("TfrmProgramarEquipamento", QStringLiteral("Programar Equipamento"), parent) {
    abas_ = new QTabWidget(this);
    abas_->setObjectName(QStringLiteral("pgcProgramacao"));
    // One entry per tab, in tab order: a title and a factory for the form shown in it.
    const struct {
        const char* titulo;
        TFormulario* (*cria)();
    } kAbas[] = {
        {"Dados do Proprietário", []() -> TFormulario* { return new TfrmProgramaProprietario; }},
        {"Cabeçalho", []() -> TFormulario* { return new TfrmProgramaCabecalho; }},
        {"Relógio", []() -> TFormulario* { return new TfrmProgramaDataHora; }},
        {"Alíquotas", []() -> TFormulario* { return new TfrmDefineAliquotas; }},
        {"Formas de Pagamento", []() -> TFormulario* { return new TfrmDefMeioPgto; }},
        {"Totalizadores Não Fiscais", []() -> TFormulario* { return new TfrmDefineNaoFiscal; }},
        {"Relatórios Gerenciais", []() -> TFormulario* { return new TfrmDefRelatorioGerencial; }},
    };
    for (const auto& a : kAbas) {
        auto* pagina = new QWidget;
        auto* l = new QVBoxLayout(pagina);
        l->setContentsMargins(0, 0, 0, 0);
        // Each form reads the printer when its tab is first shown, under its own guard: a tab
        // whose reading fails shows its error and the other tabs go on working. The page's
        // own "Sair" closes them all.
        TFormulario* f = a.cria();
        // The tab bar keeps the focus when a tab is first shown: a form that would take it
        // to its own field would stop the arrow keys from walking the tabs.
        f->DefineFoco(nullptr);
        // The form becomes a child of the page, and the page becomes a tab of abas_, so the tab
        // widget owns both.
        f->setParent(pagina);
        // Hiding each form's own OK and Sair leaves the page's buttons as the only ones.
        f->BotaoOK()->hide();
        f->BotaoSair()->hide();
        l->addWidget(f);
        abas_->addTab(pagina, QString::fromUtf8(a.titulo));
        // A widget given a parent by setParent becomes hidden, so it must be shown again.
        f->show();
    }
    Corpo()->addWidget(abas_);
    BotaoOK()->hide();
    DefineFoco(abas_);
}

TFormulario* TfrmProgramarEquipamento::FormularioDaAba(int i) const {
    // widget(i) gives null for an index out of range, which is passed on as null; otherwise the
    // form is the page's direct child.
    QWidget* pagina = abas_->widget(i);
    return pagina ? pagina->findChild<TFormulario*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void RegistraFormulariosDeEquipamento() {
    // Registers each form under its class name; TfrmProgramarDasks is registered here but has no
    // tab on the page.
    RegistraFormulario("TfrmProgramaCabecalho", []() -> QWidget* { return new TfrmProgramaCabecalho; });
    RegistraFormulario("TfrmProgramaProprietario", []() -> QWidget* { return new TfrmProgramaProprietario; });
    RegistraFormulario("TfrmProgramaDataHora", []() -> QWidget* { return new TfrmProgramaDataHora; });
    RegistraFormulario("TfrmProgramarDasks", []() -> QWidget* { return new TfrmProgramarDasks; });
    RegistraFormulario("TfrmProgramarEquipamento", []() -> QWidget* { return new TfrmProgramarEquipamento; });
}

}  // namespace belmora
