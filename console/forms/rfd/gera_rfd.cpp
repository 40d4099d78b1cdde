/*
 * Runs RFD file generation from a form, in one of three routes: text by date, text by Z counter
 * range, or a binary reading. Ok() disables the form, takes a busy mark on the main window and
 * confirms the target folder. It then starts one geracao worker thread, held in fio_; a non-null
 * fio_ means a run is under way. Workers report through the signals LinhaDoFio, BarraDoFio and
 * FimDoFio, which are queued onto this form's thread. FimDoFio leads to Conclui, which joins the
 * worker and logs the text routes' result, and then to Finaliza, which restores the cursor, timer
 * and buttons and drops the busy mark.
 */
#include "console/forms/rfd/gera_rfd.h"

#include <QApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>

#include "console/binding/auxiliar.h"
#include "console/binding/compostas.h"
#include "console/binding/ecf_dll.h"
#include "console/forms/comum/andamento.h"
#include "console/geracao/execucao.h"
#include "console/main/configuracao_console.h"
#include "console/main/dialogos.h"
#include "console/main/formularios.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/pastas.h"

namespace belmora {

namespace {

// Interval of the wait timer: during a by-date export the bar advances one step per second.
constexpr int kPassoEsperaMs = 1000;
// A thread whose end was told is joined at once; this only bounds the join.
constexpr int kJuntaMs = 10000;

// Converts UTF-8 text from the driver and generation layers into a QString.
QString U(const std::string& s) {
    return QString::fromUtf8(s);
}

// Converts a picker date into the year, month and day fields the generation threads take.
geracao::Data DaData(const QDate& d) {
    return {d.year(), d.month(), d.day()};
}

// A Z counter typed in an edit; false when it is no number.
bool Contador(const std::string& texto, int& n) {
    if (!EhInteiro(texto)) return false;
    n = std::stoi(texto);
    return true;
}

}  // namespace

// One function-local static shared by every instance of the form and passed to each binary thread.
// It is returned by reference so it can be changed before a run.
geracao::Prazos& TGeraRFD::PrazosBinarios() {
    static geracao::Prazos p;
    return p;
}

// Replaceable folder opener. By default it hands a local-file URL to QDesktopServices. Explorar
// reports an error whenever it returns false.
std::function<bool(const QString&)>& TGeraRFD::AbridorDePasta() {
    static std::function<bool(const QString&)> f = [](const QString& pasta) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(pasta));
    };
    return f;
}

TGeraRFD::TGeraRFD(QWidget* parent) : TFormulario("TGeraRFD", QStringLiteral("Gera Ato Cotepe"), parent) {
    QGroupBox* intervalo = GrupoRadios("rgIntervalo", QStringLiteral("Intervalo de geração"),
                                       {QStringLiteral("por Data"), QStringLiteral("por Redução Z")});
    QGroupBox* tipo = GrupoRadios("rgTipo", QStringLiteral("Tipo de  geração"),
                                  {QStringLiteral("por Texto"), QStringLiteral("pela Leitura Binária")});
    GrupoRadios("rgArquivo", QStringLiteral("Arquivo gerado"),
                {QStringLiteral("Arquivo único"), QStringLiteral("Um arquivo por dia")});
    CampoNumerico("edtInicio", QStringLiteral("Inicio:"), 6, 0);
    CampoNumerico("edtFim", QStringLiteral("Fim:"), 6, 0);
    // The pickers take the places of the two edits: a month back, and today.
    const QDate hoje = QDate::currentDate();
    CampoData("dtpInicio", QStringLiteral("Inicio:"))->setDate(hoje.addMonths(-1));
    CampoData("dtpFim", QStringLiteral("Fim:"))->setDate(hoje);

    // Starts at 0..100; the CRZ and binary workers replace the range through BarraDoFio.
    barra_ = new QProgressBar(this);
    barra_->setObjectName(QStringLiteral("ProgressBar1"));
    barra_->setRange(0, 100);
    barra_->setValue(0);
    Linha(barra_);
    // The progress label starts empty; Inicia and Finaliza start and stop it around each run.
    andamento_ = new TAndamento(Rotulo("lblAndamento", QString()));

    btIniciar_ = BotaoOK();
    btIniciar_->setText(QStringLiteral("&Iniciar"));
    btIniciar_->setObjectName(QStringLiteral("btIniciar"));
    btExplorar_ = new QPushButton(QStringLiteral("&Explorar"), this);
    btExplorar_->setObjectName(QStringLiteral("btExplorar"));
    auto* linhaExplorar = new QHBoxLayout();
    linhaExplorar->addWidget(btExplorar_);
    linhaExplorar->addStretch();
    Corpo()->addLayout(linhaExplorar);
    Corpo()->addStretch();
    Liga(btExplorar_, [this] { Explorar(); });

    // Only the by-date text route starts this timer; both Conclui and Finaliza stop it.
    espera_ = new QTimer(this);
    espera_->setInterval(kPassoEsperaMs);
    connect(espera_, &QTimer::timeout, this, [this] { PassoDaEspera(); });

    // What the workers report comes in on this thread, in the order they emitted it.
    connect(this, &TGeraRFD::LinhaDoFio, this, &TGeraRFD::Log, Qt::QueuedConnection);
    // Range is set before value, so a position outside the old range is not clamped.
    connect(
        this, &TGeraRFD::BarraDoFio, this,
        [this](int minimo, int maximo, int posicao) {
            barra_->setRange(minimo, maximo);
            barra_->setValue(posicao);
        },
        Qt::QueuedConnection);
    // A worker's end runs Conclui on this thread, wrapped in Guarda like the button actions.
    connect(
        this, &TGeraRFD::FimDoFio, this, [this] { Guarda([this] { Conclui(); }); }, Qt::QueuedConnection);

    // toggled fires for both the radio turned off and the one turned on, so MostraIntervalo runs
    // twice per switch; it only sets visibility, so repeating it is harmless.
    for (QRadioButton* r : intervalo->findChildren<QRadioButton*>())
        connect(r, &QRadioButton::toggled, this, [this] { MostraIntervalo(); });
    for (QRadioButton* r : tipo->findChildren<QRadioButton*>())
        connect(r, &QRadioButton::toggled, this, [this] { MostraTipo(); });
    // Sets the initial visibility, since no toggle has fired yet.
    MostraIntervalo();
    MostraTipo();
    DefineFoco(btIniciar_);
    // Closing the console during a run stops it at its next check (a call under way ends
    // first); the window closes once the run has ended.
    if (TfrmVintaro* janela = frmVintaro())
        connect(janela, &TfrmVintaro::FechamentoPedido, this, [this] {
            // Para only asks the worker to stop; the form is restored later, when FimDoFio
            // arrives.
            if (fio_) fio_->Para();
        });
}

// The worker's callbacks emit this form's signals, so it is stopped and joined before the members
// it reports to go away.
TGeraRFD::~TGeraRFD() {
    if (fio_) {
        fio_->Para();
        fio_.reset();  // joined: a reading is cancelled, a conversion stops after its file
    }
    // Balances the setOverrideCursor in Inicia when the form dies during a run.
    if (cursorTrocado_) QApplication::restoreOverrideCursor();
    // While the main window itself is being destroyed (it frees its forms last) the busy
    // mark must not reach back into it.
    if (ocupada_ && !frmVintaro()) ocupada_->EsqueceJanela();
}

// Index 1 is "por Redução Z"; any other index shows the date pickers.
void TGeraRFD::MostraIntervalo() {
    const bool data = Escolhido("rgIntervalo") != 1;
    MostraLinhas({"dtpInicio", "dtpFim"}, data);
    MostraLinhas({"edtInicio", "edtFim"}, !data);
}

// The file choice only applies to the binary route. The text routes lock the group and check the
// radio named rgArquivo1.
void TGeraRFD::MostraTipo() {
    auto* arquivo = findChild<QGroupBox*>(QStringLiteral("rgArquivo"));
    const bool binaria = Escolhido("rgTipo") == 1;
    arquivo->setEnabled(binaria);
    if (!binaria) findChild<QRadioButton*>(QStringLiteral("rgArquivo1"))->setChecked(true);
}

// Reads the folder from the console INI key Sistema/PathRFD, with "C:\" as the default. It is
// converted and taken from code page 1252 to UTF-8 before it is opened.
void TGeraRFD::Explorar() {
    const std::string pasta = plataforma::ConvertePasta(
        plataforma::ArquivoIni::LeChave(ArquivoIniConsole(), "Sistema", "PathRFD", "C:\\"));
    if (!AbridorDePasta()(U(plataforma::Cp1252ParaUtf8(pasta))))
        Informa(this, QStringLiteral("Belmora"), QStringLiteral("Erro ao abrir pasta!"));
}

// Cycles the bar: with the range 0..100, a value of 100 wraps back to 0.
void TGeraRFD::PassoDaEspera() {
    // The export by date says nothing until it returns: the bar only shows that it runs.
    barra_->setValue(barra_->value() >= barra_->maximum() ? barra_->minimum() : barra_->value() + 1);
}

void TGeraRFD::Log(const QString& linha) {
    AdicionaRetorno(linha.toStdString());
}

QDate TGeraRFD::DataDe(const char* nome) const {
    return findChild<QDateEdit*>(QString::fromUtf8(nome))->date();
}

// A second Ok during a run is ignored. If Inicia throws, any worker already made is dropped and
// the form is restored before the exception goes on to the caller.
void TGeraRFD::Ok() {
    if (fio_) return;
    try {
        Inicia();
    } catch (...) {
        fio_.reset();
        Finaliza();
        throw;
    }
}

// pasta receives the converted folder path; false means the user declined the destination.
bool TGeraRFD::PreparaPasta(QString& pasta) {
    pasta = U(plataforma::ConvertePasta(PathRFD()));
    // The form is disabled meanwhile: the box belongs to the main window when there is one.
    return ConfirmaPastaDestino(window() != this ? window() : nullptr, PathRFD());
}

// The form is disabled and the busy mark taken before the folder box opens, so nothing can start a
// second run meanwhile. A declined folder still passes through Finaliza, which logs the end line.
void TGeraRFD::Inicia() {
    btExplorar_->setEnabled(false);
    btIniciar_->setEnabled(false);
    setEnabled(false);
    ocupada_ = std::make_unique<TfrmVintaro::Operacao>(frmVintaro());
    QString pasta;
    if (!PreparaPasta(pasta)) {
        Finaliza();
        return;
    }
    andamento_->Inicia();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorTrocado_ = true;
    Log(QStringLiteral("-> Iniciando geração dos arquivos RFD!"));

    // The binary route reads the interval choice itself; for the text routes it selects between
    // date and Z.
    const bool porData = Escolhido("rgIntervalo") != 1;
    bool iniciado = false;
    if (Escolhido("rgTipo") == 1) {
        rota_ = Rota::Binaria;
        iniciado = IniciaBinaria(pasta.toStdString());
    } else if (porData) {
        rota_ = Rota::TextoData;
        iniciado = IniciaTextoPorData();
    } else {
        rota_ = Rota::TextoCRZ;
        iniciado = IniciaTextoPorCRZ();
    }
    // A route that refuses its input returns false without a worker, so the form is restored at
    // once.
    if (!iniciado) Finaliza();
}

// The by-date export gives no progress, so the bar is reset to 0..100 and moved by the timer.
bool TGeraRFD::IniciaTextoPorData() {
    auto fio =
        std::make_unique<geracao::TGeraRFDDataThread>(DaData(DataDe("dtpInicio")), DaData(DataDe("dtpFim")),
                                                      [](const std::string& inicio, const std::string& fim) {
                                                          return dll::RFD_ConvertedaMFDData(inicio, fim);
                                                      });
    fio->AoTerminar([this] { emit FimDoFio(); });
    barra_->setRange(0, 100);
    barra_->setValue(0);
    espera_->start();
    // fio_ is set before Resume, so a FimDoFio that arrives at once still finds the worker in
    // Conclui.
    fio_ = std::move(fio);
    fio_->Resume();
    return true;
}

// When either edit holds no number, the pair 0,0 is checked instead, so the refusal wording comes
// from the same check. An empty message means the range is accepted.
bool TGeraRFD::LeIntervaloZ(int& primeiro, int& ultimo) {
    std::string recusa;
    if (!Contador(Texto("edtInicio"), primeiro) || !Contador(Texto("edtFim"), ultimo))
        recusa = geracao::RecusaIntervaloZ(0, 0);
    else
        recusa = geracao::RecusaIntervaloZ(primeiro, ultimo);
    if (recusa.empty()) return true;
    Log(U(recusa));
    Log(QStringLiteral("  <- ") + QString::fromUtf8(kFalhou));
    return false;
}

// The CRZ worker converts one counter at a time through the driver and reports its position
// through BarraDoFio.
bool TGeraRFD::IniciaTextoPorCRZ() {
    int primeiro = 0, ultimo = 0;
    if (!LeIntervaloZ(primeiro, ultimo)) return false;
    auto fio = std::make_unique<geracao::TGeraRFDCRZThread>(
        primeiro, ultimo, [](int crz) { return dll::RFD_ConvertedaMFD(crz); },
        [this](int minimo, int maximo, int posicao) { emit BarraDoFio(minimo, maximo, posicao); });
    fio->AoTerminar([this] { emit FimDoFio(); });
    fio_ = std::move(fio);
    fio_->Resume();
    return true;
}

bool TGeraRFD::IniciaBinaria(const std::string& pasta) {
    geracao::ParametrosBinarios p;
    if (Escolhido("rgIntervalo") == 1) {
        // By Z: each counter becomes the date of its reduction.
        int primeiro = 0, ultimo = 0;
        if (!LeIntervaloZ(primeiro, ultimo)) return false;
        // The loop writes through the pointers into p.inicio and then p.fim. The first counter
        // whose date the driver or LeData rejects ends the route.
        for (auto [crz, data] : {std::pair{primeiro, &p.inicio}, std::pair{ultimo, &p.fim}}) {
            // A ten-character buffer that the driver call fills with the reduction's date text.
            std::string texto(10, ' ');
            if (!TrataRetorno(dll::Tarvo_DataReducao(crz, texto)) || !geracao::LeData(texto, *data)) {
                Log(QStringLiteral("  <- ") + QString::fromUtf8(kFalhou));
                return false;
            }
        }
    } else {
        p.inicio = DaData(DataDe("dtpInicio"));
        p.fim = DaData(DataDe("dtpFim"));
    }
    // A serial number that cannot be read stays empty, and the run refuses it.
    std::string serie(21, ' ');
    if (!TrataRetorno(dll::Tarvo_NumeroSerie(serie))) serie.clear();
    p.serie = geracao::AparaDireita(serie);
    p.porta = PortaAtual();
    p.pasta = pasta;
    // Index 0 of rgArquivo is "Arquivo único".
    p.arquivoUnico = Escolhido("rgArquivo") == 0;

    geracao::Eventos ev;
    // These callbacks run on the worker thread; they only emit signals, and the queued connections
    // carry them here.
    ev.log = [this](const std::string& linha) { emit LinhaDoFio(U(linha)); };
    ev.barra = [this](int minimo, int maximo, int posicao) { emit BarraDoFio(minimo, maximo, posicao); };
    auto fio = std::make_unique<geracao::TGeraRFDBinarioThread>(p, ev, PrazosBinarios());
    fio->AoTerminar([this] { emit FimDoFio(); });
    fio_ = std::move(fio);
    fio_->Resume();
    return true;
}

// Returns when no worker is left, as when the run has already been finished. Retorno is read
// before reset destroys the thread. The binary route's outcome is not logged here; its worker
// reports through ev.log.
void TGeraRFD::Conclui() {
    if (!fio_) return;
    fio_->EsperaFim(kJuntaMs);
    const int resultado = fio_->Retorno();
    fio_.reset();
    if (rota_ != Rota::Binaria) {
        espera_->stop();
        // The by-date bar only cycled, so a finished run shows it full.
        if (rota_ == Rota::TextoData) barra_->setValue(barra_->maximum());
        const bool ok = TrataRetorno(resultado);
        Log(QStringLiteral("  <- ") + QString::fromUtf8(ok ? kSucesso : kFalhou));
    }
    Finaliza();
}

// The flag keeps the cursor restore balanced when Finaliza runs more than once. Dropping ocupada_
// last frees the main window only after the form is usable again.
void TGeraRFD::Finaliza() {
    if (cursorTrocado_) {
        QApplication::restoreOverrideCursor();
        cursorTrocado_ = false;
    }
    andamento_->Para();
    espera_->stop();
    Log(QStringLiteral("-> Geração dos arquivos RFD finalizada!"));
    btExplorar_->setEnabled(true);
    btIniciar_->setEnabled(true);
    setEnabled(true);
    ocupada_.reset();
}

// Registers a factory under the form's class name so the console can create it by name.
void RegistraFormulariosDeRFD() {
    RegistraFormulario("TGeraRFD", []() -> QWidget* { return new TGeraRFD; });
}

}  // namespace belmora
