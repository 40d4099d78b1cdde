/*
 * Builds the console's main window and routes the operator's choices through it. A group picture
 * or F1 to F9 calls EscolheGrupo, which closes any hosted form, resets the right-hand panel and
 * refills the option list. An option (click, Enter or Alt+letter) goes through OpcoesDblClick to
 * DecideFuncao. That either hosts a form in the right-hand panel (AbreFormulario, then
 * MostraSubTitulo) or runs a driver call from kAcoesDiretas. The shared flags menuValido_,
 * ocupado_ and bombeando_ block every group, option and key input while work runs, and hospedado_
 * holds the one hosted form. An application-wide event filter takes the window's keys and clicks
 * on the printer box, and a close asked for during work waits on a polling timer.
 */
#include "console/main/principal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "console/binding/auxiliar.h"
#include "console/binding/ecf_dll.h"
#include "console/main/ajuda.h"
#include "console/main/desenhos.h"
#include "console/main/dialogos.h"
#include "console/main/formularios.h"
#include "console/main/splash.h"
#include "platform/pastas.h"

namespace belmora {

namespace {

// The window that frmVintaro() returns. The constructor sets it; the destructor clears it only
// while it still points at that window, so destroying an older window does not unregister a newer
// one.
TfrmVintaro* g_janela = nullptr;

const char* const kTitulo = "Belmora - Gerenciador de ECF Tarvo";
// Every group picture is scaled to this size, and the menu column is fixed at its width plus 4,
// that is 180 px.
constexpr QSize kTamanhoBotao(176, 44);
// The group titles are drawn 260 px wide; the option column is at least that wide and at most
// 340 px, a quarter of the window in between, so that a 1024 px screen leaves a form the rest.
constexpr QSize kTamanhoTitulo(260, 40);
constexpr int kColunaMinima = 260, kColunaMaxima = 340;

// Both overloads read the bytes as UTF-8, so accented Portuguese literals and driver text come out
// right.
QString U(const std::string& t) {
    return QString::fromStdString(t);
}
QString U(const char* t) {
    return QString::fromUtf8(t);
}

// The direct actions: question, start line, the wrapper they call, and whether a failure
// adds "<- Operação falhou!" after the driver's error line.
struct AcaoDireta {
    // The option action this entry answers; ExecutaAcaoDireta finds the entry by comparing this
    // field.
    Acao acao;
    const char* pergunta;
    const char* inicio;
    // A plain function pointer: the captureless lambdas in kAcoesDiretas convert to it. Its int
    // result goes to TrataRetorno, which decides success.
    int (*executa)();
    bool linhaDeFalha;
};

// Searched in order, and the first match wins. An action with no entry here runs nothing, but
// ExecutaAcaoDireta still revalidates the menu. Connecting and disconnecting add no failure line
// of their own.
const AcaoDireta kAcoesDiretas[] = {
    {Acao::Conectar, "Deseja realmente conectar o ECF?", "-> Conectando ECF",
     [] { return dll::Tarvo_AbrePortaSerial(); }, false},
    {Acao::Desconectar, "Deseja realmente desconectar o ECF?", "-> Desconectando ECF",
     [] { return dll::Tarvo_FechaPortaSerial(); }, false},
    {Acao::AbrirGaveta, "Deseja realmente acionar gaveta?", "-> Acionando Gaveta",
     [] { return dll::Tarvo_AcionaGaveta(); }, true},
    {Acao::CancelarCupom, "Deseja realmente cancelar o cupom?", "-> Cancelando Cupom",
     [] { return dll::Tarvo_CancelaCupom(); }, true},
    {Acao::SegundaVia, "Deseja emitir segunda via?", "-> Emitindo segunda via de cupom não fiscal vinculado",
     [] { return dll::Tarvo_SegundaViaNaoFiscalVinculadoMFD(); }, true},
};

// The label belongs to `pai` and is deleted with it; the object name is the only other thing set.
QLabel* Rotulo(const char* nome, const char* texto, QWidget* pai) {
    auto* l = new QLabel(U(texto), pai);
    l->setObjectName(U(nome));
    return l;
}

}  // namespace

TfrmVintaro* frmVintaro() {
    return g_janela;
}

// The base handler runs first. Clicado fires only for a left-button release inside the label, so
// pressing and then dragging out of the picture cancels the click.
void TImage::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit Clicado();
}

// Each live Operacao adds one to ocupado_, so nested ones keep Ocupado() true until the last one
// is gone. For example, the window's own Operacao in OpcoesDblClick and a form's Operacao can be
// alive together.
TfrmVintaro::Operacao::Operacao(TfrmVintaro* janela) : janela_(janela) {
    if (janela_) ++janela_->ocupado_;
}

// janela_ is a QPointer: if the window is destroyed first, it is null here and the counter is not
// touched.
TfrmVintaro::Operacao::~Operacao() {
    if (janela_) --janela_->ocupado_;
}

TfrmVintaro::TfrmVintaro(bool comSplash, QWidget* parent) : QMainWindow(parent), comSplash_(comSplash) {
    // Set before anything else, so code run from this constructor can already reach the window
    // through frmVintaro().
    g_janela = this;
    setObjectName(QStringLiteral("frmVintaro"));
    setWindowTitle(U(kTitulo));
    // The widgets must exist before the log callback, the event filter or PreencheOpcoes touch
    // them.
    MontaJanela();
    // Lines from a worker thread reach the list on the window's own thread.
    DefineLogOperador([this](const std::string& linha) {
        // On another thread the text is converted there and captured by value, so the std::string
        // may die before the queued call runs on the window's thread.
        if (QThread::currentThread() == thread())
            AdicionaRetorno(U(linha));
        else
            QMetaObject::invokeMethod(
                this, [this, texto = U(linha)] { AdicionaRetorno(texto); }, Qt::QueuedConnection);
    });
    // Filtering the whole application lets the window see F keys, Alt+letters and printer-box
    // clicks before whichever child has focus, including a hosted form.
    qApp->installEventFilter(this);

    // Configuration, then group 1.
    configuracao_ = LeConfiguracaoConsole();
    // Group 1 shows its selected picture. The -1 values below mean no option has run yet, so the
    // first choice always runs.
    CarregaImagemGrupo(1, Imagem::Selecionada);
    grupoAtual_ = 1;
    ultimaOpcao_ = -1;
    ultimoGrupo_ = -1;
    PreencheOpcoes();
    CarregaImagemGrupo(1, Imagem::Titulo);
}

TfrmVintaro::~TfrmVintaro() {
    // Removed first, so no event reaches the window while its members are being destroyed.
    qApp->removeEventFilter(this);
    EncerraChamadas(false);
    // Later log lines from any thread no longer reach this window.
    DefineLogOperador(nullptr);
    if (g_janela == this) g_janela = nullptr;
}

// --- layout ------------------------------------------------------------------------------

void TfrmVintaro::MontaJanela() {
    // The top strip sits above everything; the middle row holds the menu, the option column and
    // the right-hand column.
    auto* central = new QWidget(this);
    auto* principal = new QVBoxLayout(central);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(4);
    principal->addWidget(MontaTopo());

    auto* meio = new QHBoxLayout();
    meio->setContentsMargins(6, 0, 6, 0);
    meio->addWidget(MontaMenu());

    // The option column: the group's title, its options, the printer box and, while the
    // right-hand panel is open, the operator log. Its width follows the window's (resizeEvent).
    coluna_ = new QWidget(central);
    coluna_->setObjectName(QStringLiteral("ColunaOpcoes"));
    colunaOpcoes_ = new QVBoxLayout(coluna_);
    colunaOpcoes_->setContentsMargins(0, 0, 0, 0);
    tituloOperacao_ = new QLabel(coluna_);
    tituloOperacao_->setObjectName(QStringLiteral("TituloOperacao"));
    tituloOperacao_->setFixedHeight(kTamanhoTitulo.height());
    tituloOperacao_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    colunaOpcoes_->addWidget(tituloOperacao_);
    opcoes_ = new QListWidget(coluna_);
    opcoes_->setObjectName(QStringLiteral("Opcoes"));
    opcoes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    opcoes_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A narrow column wraps a long option on to a second line instead of cutting it.
    opcoes_->setWordWrap(true);
    // Adjust re-lays the items out on every resize, which is what lets wrapped options reflow to
    // the new width.
    opcoes_->setResizeMode(QListView::Adjust);
    opcoes_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A single click runs the option. Clicking the option already open does nothing, through the
    // check in OpcoesDblClick.
    connect(opcoes_, &QListWidget::itemClicked, this, [this] { OpcoesDblClick(); });
    colunaOpcoes_->addWidget(opcoes_, 1);
    colunaOpcoes_->addWidget(MontaInformacoes());
    meio->addWidget(coluna_);

    clienteDireita_ = new QFrame(central);
    clienteDireita_->setObjectName(QStringLiteral("ClienteDireita"));
    // clienteDireita_ is stored as a QWidget but was created as a QFrame just above, so the cast
    // matches the real type.
    static_cast<QFrame*>(clienteDireita_)->setFrameShape(QFrame::StyledPanel);
    auto* direita = new QVBoxLayout(clienteDireita_);
    direita->setContentsMargins(3, 3, 3, 3);
    direita->setSpacing(2);
    clienteDireitaTitulo_ = new QWidget(clienteDireita_);
    clienteDireitaTitulo_->setObjectName(QStringLiteral("ClienteDireitaTitulo"));
    auto* titulo = new QHBoxLayout(clienteDireitaTitulo_);
    titulo->setContentsMargins(4, 2, 4, 2);
    iconSubMenu_ = new QLabel(clienteDireitaTitulo_);
    iconSubMenu_->setObjectName(QStringLiteral("Icon_SubMenu"));
    iconSubMenu_->setPixmap(IconeSubMenu());
    tituloSubMenu_ = new QLabel(clienteDireitaTitulo_);
    tituloSubMenu_->setObjectName(QStringLiteral("TituloSub_Menu"));
    QFont f = tituloSubMenu_->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    tituloSubMenu_->setFont(f);
    // A caption longer than the panel goes on to a second line.
    tituloSubMenu_->setWordWrap(true);
    titulo->addWidget(iconSubMenu_);
    titulo->addWidget(tituloSubMenu_, 1);
    // Hidden until MostraSubTitulo shows the hosted form's title.
    clienteDireitaTitulo_->hide();
    direita->addWidget(clienteDireitaTitulo_);
    clienteDireitaConteudo_ = new QWidget(clienteDireita_);
    clienteDireitaConteudo_->setObjectName(QStringLiteral("ClienteDireitaConteudo"));
    auto* conteudo = new QGridLayout(clienteDireitaConteudo_);
    conteudo->setContentsMargins(0, 0, 0, 0);
    // The busy label takes grid cell 0,0; AbreFormulario puts each form in the same cell and hides
    // the label.
    lblOcupado_ = Rotulo("lblOcupado", "Por Favor Aguarde...", clienteDireitaConteudo_);
    lblOcupado_->setAlignment(Qt::AlignCenter);
    QFont fo = lblOcupado_->font();
    fo.setPointSize(fo.pointSize() + 4);
    fo.setBold(true);
    lblOcupado_->setFont(fo);
    lblOcupado_->hide();
    conteudo->addWidget(lblOcupado_, 0, 0);
    direita->addWidget(clienteDireitaConteudo_, 1);
    // The panel starts hidden, so at first the operator log fills the right-hand column.
    clienteDireita_->hide();
    // Has no parent yet; it becomes owned when it is added to the middle row below.
    colunaDireita_ = new QVBoxLayout();
    colunaDireita_->addWidget(clienteDireita_, 1);

    // Operator log with its buttons: on the right while no panel is open there, else in the
    // option column below the printer box, so that a form has the whole height
    // (MostraClienteDireita).
    painelLog_ = new QWidget(central);
    painelLog_->setObjectName(QStringLiteral("PainelLog"));
    // A QBoxLayout rather than a fixed horizontal one, so that MostraClienteDireita can turn it
    // vertical when the log moves.
    logLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, painelLog_);
    logLayout_->setContentsMargins(0, 0, 0, 4);
    retornoUsuario_ = new QListWidget(painelLog_);
    retornoUsuario_->setObjectName(QStringLiteral("RetornoUsuario"));
    retornoUsuario_->setToolTip(QStringLiteral("Duplo Clique para Limpar"));
    retornoUsuario_->setMinimumHeight(110);
    // While the newest line is the current one, it stays in view however the list's height
    // changes (the right-hand panel opening takes room from it).
    connect(retornoUsuario_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        // The scroll follows only while the last line is current; if the operator selected an
        // older line, the view stays put.
        if (retornoUsuario_->currentRow() == retornoUsuario_->count() - 1) retornoUsuario_->scrollToBottom();
    });
    // The hint promises it, so a double click clears the log as "Limpar" does.
    connect(retornoUsuario_, &QListWidget::itemDoubleClicked, this, [this] { btLimparClick(); });
    logLayout_->addWidget(retornoUsuario_, 1);
    // The buttons stand in a column beside the list, and become a row under it when the log moves
    // to the option column.
    botoesLog_ = new QBoxLayout(QBoxLayout::TopToBottom);
    auto* btSalvar = new QPushButton(QStringLiteral("Salvar"), painelLog_);
    btSalvar->setObjectName(QStringLiteral("btSalvar"));
    connect(btSalvar, &QPushButton::clicked, this, [this] { btSalvarClick(); });
    auto* btLimpar = new QPushButton(QStringLiteral("Limpar"), painelLog_);
    btLimpar->setObjectName(QStringLiteral("btLimpar"));
    connect(btLimpar, &QPushButton::clicked, this, [this] { btLimparClick(); });
    auto* btAjuda = new QToolButton(painelLog_);
    btAjuda->setObjectName(QStringLiteral("btAjuda"));
    btAjuda->setText(QStringLiteral("?"));
    connect(btAjuda, &QToolButton::clicked, this, [this] { btAjudaClick(); });
    botoesLog_->addWidget(btSalvar);
    botoesLog_->addWidget(btLimpar);
    botoesLog_->addWidget(btAjuda);
    botoesLog_->addStretch();
    logLayout_->addLayout(botoesLog_);
    // The right-hand column holds either the open panel or the log: MostraClienteDireita moves the
    // log out while the panel shows.
    colunaDireita_->addWidget(painelLog_, 1);
    meio->addLayout(colunaDireita_, 1);
    principal->addLayout(meio, 1);
    setCentralWidget(central);

    // Status bar: "Status:", the printer's status, the date.
    statusTitulo_ = new QLabel(QStringLiteral("Status:"), this);
    // Fixed widths keep the printer status at the same place in the status bar whatever its text;
    // the date takes what remains.
    statusTitulo_->setFixedWidth(50);
    statusImpressora_ = new QLabel(this);
    statusImpressora_->setObjectName(QStringLiteral("StatusImpressora"));
    statusImpressora_->setFixedWidth(600);
    statusData_ = new QLabel(this);
    statusData_->setObjectName(QStringLiteral("StatusData"));
    statusData_->setMinimumWidth(50);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(statusTitulo_);
    statusBar()->addWidget(statusImpressora_);
    statusBar()->addWidget(statusData_);
}

QWidget* TfrmVintaro::MontaTopo() {
    auto* topo = new QWidget(this);
    topo->setObjectName(QStringLiteral("Topo"));
    // A fixed 60 px strip; the background widget takes the width left after the logo and the
    // version.
    topo->setFixedHeight(60);
    auto* l = new QHBoxLayout(topo);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* logo = new QLabel(topo);
    logo->setObjectName(QStringLiteral("Logo"));
    logo->setPixmap(Logotipo());
    logo->setAutoFillBackground(true);
    logo->setContentsMargins(8, 4, 8, 4);
    auto* versao = Rotulo("Label16", "BETA 04.13", topo);
    versao->setContentsMargins(4, 0, 12, 0);
    l->addWidget(logo);
    l->addWidget(versao);
    l->addWidget(CriaFundoTopo(topo), 1);
    return topo;
}

QWidget* TfrmVintaro::MontaMenu() {
    menu_ = new QWidget(this);
    menu_->setObjectName(QStringLiteral("Menu"));
    auto* l = new QVBoxLayout(menu_);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(3);
    // Group numbers are 1-based everywhere; grupos_ holds group n at index n - 1. Each click
    // handler captures its own n.
    for (int n = 1; n <= kNumeroGrupos; ++n) {
        auto* img = new TImage(menu_);
        img->setObjectName(U(GrupoMenu(n).nome));
        img->setFixedSize(kTamanhoBotao);
        img->setCursor(Qt::PointingHandCursor);
        connect(img, &TImage::Clicado, this, [this, n] { EscolheGrupo(n); });
        // Must be stored before the next line, since CarregaImagemGrupo sets the picture through
        // grupos_.
        grupos_[static_cast<std::size_t>(n - 1)] = img;
        CarregaImagemGrupo(n, Imagem::Normal);
        l->addWidget(img);
    }
    auto* atalhos = new QGroupBox(QStringLiteral("Atalhos"), menu_);
    atalhos->setObjectName(QStringLiteral("grpAtalhos"));
    auto* la = new QVBoxLayout(atalhos);
    la->setSpacing(1);
    // Only texts. The keys themselves are handled by TeclaDaJanela and ExecutaTecla.
    const char* const textos[] = {"F1 = ECF",
                                  "F2 = Operações",
                                  "F3 = Intervenção Técnica",
                                  "F4 = Programações",
                                  "F5 = Status",
                                  "F6 = Relatórios",
                                  "F7 = Cupom Fiscal",
                                  "F8 = Cupom Não Fiscal",
                                  "F9 = Comandos ECF 2E",
                                  "F12 = Ajuda",
                                  "Alt+<Letra> = Op Menu Atual"};
    for (const char* t : textos) {
        auto* rotulo = new QLabel(U(t), atalhos);
        QFont fa = rotulo->font();
        fa.setPointSizeF(fa.pointSizeF() - 1);
        rotulo->setFont(fa);
        // A text wider than the menu goes on to a second line instead of being cut.
        rotulo->setWordWrap(true);
        la->addWidget(rotulo);
    }
    l->addWidget(atalhos);
    l->addStretch();
    menu_->setFixedWidth(kTamanhoBotao.width() + 4);
    return menu_;
}

QWidget* TfrmVintaro::MontaInformacoes() {
    // Created with the window as parent; it moves into the option column when MontaJanela adds it
    // there.
    groupBox1_ = new QGroupBox(QStringLiteral(" Informações da Impressora "), this);
    groupBox1_->setObjectName(QStringLiteral("GroupBox1"));
    groupBox1_->setToolTip(QStringLiteral("Clique aqui para atualizar o status da impressora"));
    auto* g = new QGridLayout(groupBox1_);
    conexaoImpressora_ = Rotulo("ConexaoImpressora", "Impressora conectada", groupBox1_);
    sensorPapel_ = Rotulo("SensorPapel", "Sem papel", groupBox1_);
    statusCupom_ = Rotulo("StatusCupom", "Cupom Aberto", groupBox1_);
    statusRedZ_ = Rotulo("StatusRedZ", "Z Pendente", groupBox1_);
    statusIntervencao_ = Rotulo("StatusIntervencao", "Intervenção", groupBox1_);
    strStatusMFD_ = Rotulo("strStatusMFD", "Status MFD:", groupBox1_);
    // The sizes read from the printer may need a second line in a narrow column.
    strStatusMFD_->setWordWrap(true);
    statusMFD_ = new QProgressBar(groupBox1_);
    statusMFD_->setObjectName(QStringLiteral("StatusMFD"));
    statusMFD_->setTextVisible(false);
    statusMFD_->setMaximumHeight(12);
    statusMFD_->setValue(0);
    g->addWidget(conexaoImpressora_, 0, 0);
    g->addWidget(sensorPapel_, 0, 1);
    g->addWidget(statusCupom_, 1, 0);
    g->addWidget(statusRedZ_, 1, 1);
    g->addWidget(statusIntervencao_, 2, 0);
    g->addWidget(strStatusMFD_, 3, 0, 1, 2);
    g->addWidget(statusMFD_, 4, 0, 1, 2);
    // These labels show a state by being enabled. Disabled ones are drawn in the gray set below,
    // so at start every indicator reads as off.
    for (QLabel* l : {conexaoImpressora_, sensorPapel_, statusCupom_, statusRedZ_, statusIntervencao_}) {
        l->setEnabled(false);
    }
    QPalette cinza = groupBox1_->palette();
    cinza.setColor(QPalette::Disabled, QPalette::WindowText, QColor(164, 170, 180));
    groupBox1_->setPalette(cinza);
    // findChildren is recursive by default, so hovering anywhere in the box shows the same hint.
    for (QWidget* w : groupBox1_->findChildren<QWidget*>()) w->setToolTip(groupBox1_->toolTip());
    return groupBox1_;
}

// `n` must be a group number from 1 to kNumeroGrupos. A Titulo picture goes to the option column's
// title; any other kind goes to that group's button.
void TfrmVintaro::CarregaImagemGrupo(int n, Imagem qual) {
    const Grupo& g = GrupoMenu(n);
    if (qual == Imagem::Titulo) {
        imagemTitulo_ = CarregaImagem(ArquivoImagem(n, qual), U(g.nome), kTamanhoTitulo);
        MostraTitulo();
    } else {
        grupos_[static_cast<std::size_t>(n - 1)]->setPixmap(
            CarregaImagem(ArquivoImagem(n, qual), U(g.nome), kTamanhoBotao));
    }
}

// --- groups and options --------------------------------------------------------------------

void TfrmVintaro::PreencheOpcoes() {
    // letras_ is rebuilt in the same order as the rows, so letras_[i] is the letter of row i.
    // ExecutaTecla relies on this: two options with one letter reach only the first of them.
    opcoes_->clear();
    letras_.clear();
    const Grupo& g = GrupoMenu(grupoAtual_);
    for (const Opcao& o : g.opcoes) {
        opcoes_->addItem(new QListWidgetItem(IconeOpcao(), U(o.texto)));
        letras_ += o.letra;
    }
    // btAjudaClick reads this help context when no form is hosted.
    menu_->setProperty("HelpContext", g.ajudaMenu);
    AjustaAlturaOpcoes();
}

void TfrmVintaro::AjustaAlturaOpcoes() {
    // The list is never shorter than its options (each maybe on two lines): the log below it
    // takes the rest of the column.
    int altura = 2 * opcoes_->frameWidth();
    for (int i = 0; i < opcoes_->count(); ++i) altura += opcoes_->visualItemRect(opcoes_->item(i)).height();
    // Setting the minimum height causes a relayout and a new Resize event, which calls back here.
    // Setting it only on a change ends that loop.
    if (opcoes_->minimumHeight() != altura) opcoes_->setMinimumHeight(altura);
}

void TfrmVintaro::EscolheGrupo(int n) {
    // F1 to F9 and the pictures only give 1 to kNumeroGrupos; choosing the current group again
    // does nothing.
    if (n < 1 || n > kNumeroGrupos || n == grupoAtual_) return;
    if (!menuValido_ || Ocupado()) return;
    // Must run before grupoAtual_ changes: it closes the form and resets the old group's picture,
    // which it finds through grupoAtual_.
    AtualizaMenu();
    CarregaImagemGrupo(n, Imagem::Selecionada);
    grupoAtual_ = n;
    PreencheOpcoes();
    CarregaImagemGrupo(n, Imagem::Titulo);
}

void TfrmVintaro::AtualizaMenu() {
    FechaFormulario();
    QThread::yieldCurrentThread();
    clienteDireitaTitulo_->hide();
    MostraClienteDireita(false);
    // Forgetting the last option lets the same option run again after the panel closes.
    ultimaOpcao_ = -1;
    CarregaImagemGrupo(grupoAtual_, Imagem::Normal);
}

void TfrmVintaro::FechaFormulario() {
    // hospedado_ is cleared before close(). A SaiFormulario reached from the close handlers then
    // no longer matches this form and returns.
    if (!hospedado_) return;
    QWidget* f = hospedado_;
    hospedado_ = nullptr;
    f->close();
    f->hide();
    // Freed when control is back in the event loop: never under a handler of its own.
    f->deleteLater();
}

void TfrmVintaro::SaiFormulario(QWidget* formulario) {
    // Only the hosted form may leave, and not while an operation runs. Otherwise a form could be
    // freed while its own work is still on the stack.
    if (!formulario || formulario != hospedado_ || Ocupado()) return;
    FechaFormulario();
    clienteDireitaTitulo_->hide();
    MostraClienteDireita(false);
    ultimaOpcao_ = -1;
    opcoes_->setFocus();
}

void TfrmVintaro::MostraClienteDireita(bool visivel) {
    clienteDireita_->setVisible(visivel);
    // The log gives the open panel the whole height: it goes to the option column, its
    // buttons in a row below it, and comes back when the panel closes.
    QVBoxLayout* de = visivel ? colunaDireita_ : colunaOpcoes_;
    QVBoxLayout* para = visivel ? colunaOpcoes_ : colunaDireita_;
    // If the log is already in the target layout, nothing moves. Calling this twice with the same
    // value only sets the visibility again.
    if (de->indexOf(painelLog_) < 0) return;
    de->removeWidget(painelLog_);
    para->addWidget(painelLog_, 1);
    // With the panel open the options give up their stretch, so the moved log takes the extra
    // height; closed, the options stretch again.
    colunaOpcoes_->setStretchFactor(opcoes_, visivel ? 0 : 1);
    logLayout_->setDirection(visivel ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    botoesLog_->setDirection(visivel ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void TfrmVintaro::resizeEvent(QResizeEvent* evento) {
    QMainWindow::resizeEvent(evento);
    // For example, a 1024 px window gives 256, raised to 260; 1200 gives 300; 1600 gives 400, cut
    // to 340.
    const int largura = std::clamp(width() / 4, kColunaMinima, kColunaMaxima);
    // After setFixedWidth the maximum width equals the fixed width, so an unchanged width skips
    // the title redraw.
    if (coluna_->maximumWidth() == largura) return;
    coluna_->setFixedWidth(largura);
    MostraTitulo();
}

void TfrmVintaro::MostraTitulo() {
    // A column wider than the picture goes on with the picture's last column of pixels, so
    // that its strip and the line below it reach the column's edge.
    const int largura = std::max(coluna_->maximumWidth() < QWIDGETSIZE_MAX ? coluna_->maximumWidth() : 0,
                                 imagemTitulo_.width());
    if (largura <= imagemTitulo_.width()) {
        tituloOperacao_->setPixmap(imagemTitulo_);
        return;
    }
    // Both draws below cover the whole pixmap. For example, with a 300 px column and a 260 px
    // picture, the strip from x = 260 to 299 repeats column 259.
    QPixmap estendida(largura, imagemTitulo_.height());
    QPainter p(&estendida);
    p.drawPixmap(0, 0, imagemTitulo_);
    const int ultima = imagemTitulo_.width() - 1;
    p.drawPixmap(QRect(imagemTitulo_.width(), 0, largura - imagemTitulo_.width(), imagemTitulo_.height()),
                 imagemTitulo_, QRect(ultima, 0, 1, imagemTitulo_.height()));
    p.end();
    tituloOperacao_->setPixmap(estendida);
}

// While false, option, group and key input is ignored. OpcoesDblClick sets it false;
// MostraSubTitulo or ExecutaAcaoDireta set it back.
void TfrmVintaro::InvalidaMenu() {
    menuValido_ = false;
}

void TfrmVintaro::ReValidaMenu() {
    menuValido_ = true;
}

void TfrmVintaro::DestacaOpcao() {
    // Puts the selection back on the running option, but only when that option belongs to the
    // group now shown.
    if (ultimoGrupo_ == grupoAtual_ && ultimaOpcao_ >= 0 && ultimaOpcao_ < opcoes_->count())
        opcoes_->setCurrentRow(ultimaOpcao_);
}

void TfrmVintaro::OpcoesDblClick() {
    // A click refused while busy would still move the selection; DestacaOpcao moves it back.
    if (!menuValido_ || Ocupado()) {
        DestacaOpcao();
        return;
    }
    int indice = opcoes_->currentRow();
    if (indice < 0) return;
    if (indice == ultimaOpcao_ && grupoAtual_ == ultimoGrupo_) return;
    // Lives until this function returns, so the form's creation, or the direct action's question
    // and driver call, all count as busy.
    Operacao operacao(this);
    FechaFormulario();
    clienteDireitaTitulo_->hide();
    // The panel and its busy label are shown before the work starts, so the operator sees them
    // during it.
    MostraClienteDireita(true);
    lblOcupado_->show();
    lblOcupado_->raise();
    InvalidaMenu();
    // Recorded before DecideFuncao, which reads ultimaOpcao_ to find the option.
    ultimoGrupo_ = grupoAtual_;
    ultimaOpcao_ = indice;
    DecideFuncao();
}

void TfrmVintaro::DecideFuncao() {
    // at() throws on a bad index. ultimaOpcao_ comes from currentRow of the list built from this
    // same group.
    const Opcao& o = GrupoMenu(grupoAtual_).opcoes.at(static_cast<std::size_t>(ultimaOpcao_));
    if (o.acao == Acao::Formulario) {
        AbreFormulario(o);
        return;
    }
    ExecutaAcaoDireta(o.acao);
    // A direct action hosts nothing: the empty panel gives the operator log its place back.
    MostraClienteDireita(false);
}

void TfrmVintaro::AbreFormulario(const Opcao& o) {
    QWidget* f = CriaFormulario(o.classe);
    // A class that CriaFormulario does not make gives null; the placeholder form then takes its
    // place, with the option's title.
    if (!f) f = new TfrmIndisponivel(U(TituloDaOpcao(o)));
    f->setParent(clienteDireitaConteudo_);
    // Qt::Widget makes a form built as a top-level window into a child embedded in the panel.
    f->setWindowFlags(Qt::Widget);
    static_cast<QGridLayout*>(clienteDireitaConteudo_->layout())->addWidget(f, 0, 0);
    // The Tag is set only for tags >= 0, and the help context only when it is non-zero.
    if (o.tag >= 0) f->setProperty("Tag", o.tag);
    if (o.ajuda) f->setProperty("HelpContext", o.ajuda);
    // An option title overrides the form's own title; otherwise the form's title stays, unless it
    // is empty.
    if (o.titulo || f->windowTitle().isEmpty()) f->setWindowTitle(U(TituloDaOpcao(o)));
    f->show();
    f->raise();
    // The form takes the panel: the busy label must not stay drawn underneath it.
    lblOcupado_->hide();
    hospedado_ = f;
    MostraSubTitulo();
}

void TfrmVintaro::MostraSubTitulo() {
    if (!hospedado_) return;
    QString titulo = hospedado_->windowTitle();
    tituloSubMenu_->setText(QStringLiteral(" ") + titulo);
    tituloSubMenu_->setToolTip(titulo);
    iconSubMenu_->setToolTip(titulo);
    clienteDireitaTitulo_->show();
    // The repaint may let events run, so hospedado_, a QPointer, is checked again before focusing,
    // in case the form is already gone.
    RepintaComPortaoFechado();
    // The menu becomes valid only once the form is up; the Operacao in OpcoesDblClick still keeps
    // Ocupado() true until it returns.
    ReValidaMenu();
    DestacaOpcao();
    if (hospedado_) hospedado_->setFocus();
}

void TfrmVintaro::ExecutaAcaoDireta(Acao acao) {
    clienteDireitaTitulo_->hide();
    for (const AcaoDireta& d : kAcoesDiretas) {
        if (d.acao != acao) continue;
        // A declined question logs nothing and calls no driver; the code after the loop still
        // restores the menu.
        if (Pergunta(this, QStringLiteral("Belmora"), U(d.pergunta))) {
            AdicionaRetorno(U(d.inicio));
            if (TrataRetorno(d.executa())) {
                AdicionaRetorno(QStringLiteral("<- ") + U(kSucesso));
                // The port is closed: the box no longer says the printer is connected.
                if (acao == Acao::Desconectar) conexaoImpressora_->setEnabled(false);
            } else if (d.linhaDeFalha) {
                AdicionaRetorno(QStringLiteral("<- ") + U(kFalhou));
            }
        }
        break;
    }
    // Runs on every path (declined, failed or no matching entry), so the menu never stays locked
    // after a direct action.
    ReValidaMenu();
    lblOcupado_->hide();
    DestacaOpcao();
}

// --- the operator log ----------------------------------------------------------------------

void TfrmVintaro::AdicionaRetorno(const QString& texto) {
    retornoUsuario_->addItem(texto);
    // Making the new line current is what lets the rangeChanged handler keep it in view as the
    // list's height changes.
    retornoUsuario_->setCurrentRow(retornoUsuario_->count() - 1);
    // Lines beginning "<-" close an operation, for example "<- " followed by kSucesso, so the busy
    // label goes.
    if (texto.contains(QStringLiteral("<-"))) lblOcupado_->hide();
    // Repaint now. Operator input that arrives meanwhile belongs to no operation: it is
    // discarded, not delivered once the operation is over.
    ++bombeando_;
    RepintaComPortaoFechado();
    --bombeando_;
}

void TfrmVintaro::btSalvarClick() {
    std::vector<std::string> linhas;
    // The lines are copied in log order. An empty name from SalvaLogOperador means the file was
    // not written.
    for (int i = 0; i < retornoUsuario_->count(); ++i)
        linhas.push_back(retornoUsuario_->item(i)->text().toStdString());
    std::string arquivo = SalvaLogOperador(linhas, plataforma::PastaPrograma(), plataforma::Agora());
    if (arquivo.empty())
        Informa(this, U(kTitulo), QStringLiteral("Não foi possível salvar o log."));
    else
        Informa(this, U(kTitulo), QStringLiteral("Salvo com sucesso!"));
}

void TfrmVintaro::btLimparClick() {
    retornoUsuario_->clear();
}

void TfrmVintaro::btAjudaClick() {
    // A missing property gives an invalid QVariant, whose toInt() is 0, the topic shown as none in
    // the message below.
    int contexto = 0;
    if (hospedado_)
        contexto = hospedado_->property("HelpContext").toInt();
    else
        contexto = menu_->property("HelpContext").toInt();
    const std::string pagina = ArquivoDoConsole(PaginaDeAjuda(contexto));
    // An empty path means the help page file was not found. The message names the topic only when
    // it is non-zero.
    if (pagina.empty()) {
        Informa(this, U(kTitulo),
                QStringLiteral("Arquivo de ajuda Belmora.HLP não encontrado") +
                    (contexto ? QStringLiteral(" (tópico %1).").arg(contexto) : QStringLiteral(".")));
        return;
    }
    // Created once and reused. ajuda_ is a QPointer, so if that window is destroyed a new one is
    // made.
    if (!ajuda_) ajuda_ = new TfrmAjuda(this);
    ajuda_->Mostra(QString::fromStdString(pagina));
}

// --- keys (the window sees them before its controls) -----------------------------------------

void TfrmVintaro::ExecutaTecla(int k) {
    // Qt's F1 to F9 codes are consecutive: F3 gives 3 - 1 + 1 = 3, the third group.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F9) {
        EscolheGrupo(k - Qt::Key_F1 + 1);
        opcoes_->setFocus();
    } else if (k == Qt::Key_F12) {
        btAjudaClick();
    } else if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        OpcoesDblClick();
    } else if (k >= Qt::Key_A && k <= Qt::Key_Z) {
        // Qt's key codes for A to Z are consecutive: Alt+C gives 'C', which selects the first row
        // whose letter in letras_ is 'C'.
        auto p = letras_.find(static_cast<char>('A' + (k - Qt::Key_A)));
        if (p != std::string::npos) {
            opcoes_->setCurrentRow(static_cast<int>(p));
            opcoes_->setFocus();
            OpcoesDblClick();
        }
    }
}

bool TfrmVintaro::TeclaDaJanela(QObject* objeto, QKeyEvent* tecla) {
    auto* w = qobject_cast<QWidget*>(objeto);
    // Only widgets in this window count, so keys in dialogs and other top-level windows pass
    // through untouched.
    if (!w || w->window() != this) return false;
    int k = tecla->key();
    // F keys and F12 count only with no modifier, and letters only with exactly Alt.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F9) return tecla->modifiers() == Qt::NoModifier;
    if (k == Qt::Key_F12) return tecla->modifiers() == Qt::NoModifier;
    if (tecla->modifiers() == Qt::AltModifier && k >= Qt::Key_A && k <= Qt::Key_Z) return true;
    // Enter counts only in the option list, so Enter inside a hosted form's field stays with the
    // form.
    if (w == opcoes_ && (k == Qt::Key_Return || k == Qt::Key_Enter)) return true;
    return false;
}

bool TfrmVintaro::eventFilter(QObject* objeto, QEvent* evento) {
    switch (evento->type()) {
        case QEvent::Resize:
            // A new width wraps the options anew.
            if (objeto == opcoes_) AjustaAlturaOpcoes();
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto* tecla = static_cast<QKeyEvent*>(evento);
            if (!TeclaDaJanela(objeto, tecla)) break;
            // Accepting ShortcutOverride makes Qt send the key as a KeyPress instead of firing a
            // widget's shortcut. That KeyPress then comes back through this filter.
            if (evento->type() == QEvent::ShortcutOverride) {
                evento->accept();
                return true;
            }
            // Pressed while an operation runs: it belongs to none, and is dropped.
            if (!menuValido_ || Ocupado()) return true;
            ExecutaTecla(tecla->key());
            // Consumed, so the focused widget never sees a key the window acted on.
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* w = qobject_cast<QWidget*>(objeto);
            // Labels in the box's grid are direct children of groupBox1_. A click on the box or on
            // them refreshes the status, except on the MFD bar, and the release is consumed.
            if (w && (w == groupBox1_ || w->parentWidget() == groupBox1_) && w != statusMFD_ && !Ocupado()) {
                AtualizaStatusImpressora();
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QMainWindow::eventFilter(objeto, evento);
}

// --- showing ------------------------------------------------------------------------------

void TfrmVintaro::showEvent(QShowEvent* evento) {
    QMainWindow::showEvent(evento);
    // Only the first show does this work; the window being shown again later repeats none of it.
    if (jaMostrada_) return;
    jaMostrada_ = true;
    // The date is written in the Brazilian short format.
    statusData_->setText(
        QLocale(QLocale::Portuguese, QLocale::Brazil).toString(QDate::currentDate(), QLocale::ShortFormat));
    // A setting that could not be stored is said once, in the log and in a box.
    if (const std::string aviso = AvisoConfiguracaoNaoGravada(configuracao_); !aviso.empty())
        QTimer::singleShot(0, this, [this, aviso] {
            AdicionaRetorno(QStringLiteral("<- ") + U(aviso));
            Informa(this, U(kTitulo), U(aviso));
        });
    // Also deferred, so the splash's modal loop does not run inside showEvent.
    if (comSplash_) QTimer::singleShot(0, this, [this] { MostraSplash(); });
}

void TfrmVintaro::closeEvent(QCloseEvent* evento) {
    // Close is refused while a driver call waits or an operation runs; FechaAoFim closes the
    // window later instead.
    if (EsperandoChamada() || Ocupado()) {
        evento->ignore();
        FechaAoFim();
        return;
    }
    QMainWindow::closeEvent(evento);
}

void TfrmVintaro::FechaAoFim() {
    // Repeated close attempts set this up only once: one message, one signal, one timer.
    if (fechamentoPedido_) return;
    fechamentoPedido_ = true;
    // The call under way is the last: the operation ends with it instead of going on with
    // more calls, each of which could wait for its whole time-out.
    EncerraChamadas(true);
    statusBar()->showMessage(
        QStringLiteral("Aguarde: o Belmora será fechado assim que a operação em andamento terminar."));
    emit FechamentoPedido();
    // Checks every 50 ms. When idle, it stops and frees itself, then calls close(), which now
    // passes the check in closeEvent.
    auto* vigia = new QTimer(this);
    vigia->setInterval(50);
    connect(vigia, &QTimer::timeout, this, [this, vigia] {
        if (EsperandoChamada() || Ocupado()) return;
        vigia->stop();
        vigia->deleteLater();
        close();
    });
    vigia->start();
}

void TfrmVintaro::MostraSplash() {
    // The dialog lives on the stack and is destroyed when this returns. splash_ points at it only
    // while its modal loop runs.
    TformSplash splash(this);
    splash_ = &splash;
    splash.exec();
    splash_ = nullptr;
}

}  // namespace belmora
