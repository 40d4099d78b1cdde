// The RFD form inside the main window against the printer emulator on COM1: the text route by
// date and by Z through the library, the memory-dump route through our stand-ins of the
// outside libraries (and doubles of a reader that never starts), the folder question, the
// explore button, and the window kept live and busy while a run goes on.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <atomic>
#include <cstring>
#include <filesystem>

#include "comum/ambiente.h"
#include "comum/dia_rfd.h"
#include "comum_formularios.h"
#include "console/binding/log_dll.h"
#include "console/forms/rfd/gera_rfd.h"
#include "console/geracao/datas_rfd.h"
#include "console/geracao/execucao.h"
#include "console/geracao/externas.h"
#include "console/main/configuracao_console.h"
#include "console/main/formularios.h"
#include "console/main/principal.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/pastas.h"
#ifdef BELMORA_COM_EMULADOR
#include "emulador/emulador.h"
#endif

// GoogleTest uses these overloads to print QString and QStringList values in failure messages,
// which otherwise would appear as raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{' << l.join("\", \"").toStdString() << '}';
}

namespace {

namespace fs = std::filesystem;
using belmora::TGeraRFD;
using teste::Caixa;
using teste::Redigita;
using teste::Responde;

// Log lines of a run. The indented result lines sit between the start and finish lines, and the
// finish line closes every run, failed or not.
const QString kInicio = "-> Iniciando geração dos arquivos RFD!";
const QString kFim = "-> Geração dos arquivos RFD finalizada!";
const QString kSucesso = "  <- Operação executada com Sucesso!";
const QString kFalha = "  <- Operação falhou!";

TEST(GeraRFD, CaptionControlsAndDefaults) {
    TGeraRFD f;
    EXPECT_EQ(f.windowTitle(), "Gera Ato Cotepe");
    EXPECT_EQ(f.objectName(), "TGeraRFD");
    EXPECT_EQ(f.findChild<QGroupBox*>("rgIntervalo")->title(), "Intervalo de geração");
    EXPECT_EQ(f.findChild<QGroupBox*>("rgTipo")->title(), "Tipo de  geração");
    EXPECT_EQ(f.findChild<QRadioButton*>("rgIntervalo1")->text(), "por Redução Z");
    EXPECT_EQ(f.findChild<QRadioButton*>("rgTipo1")->text(), "pela Leitura Binária");
    // Escolhido gives the index of the checked button in a group: by date and by text are the
    // defaults.
    EXPECT_EQ(f.Escolhido("rgIntervalo"), 0);
    EXPECT_EQ(f.Escolhido("rgTipo"), 0);
    // By text: one file per day, and no choice.
    EXPECT_EQ(f.Escolhido("rgArquivo"), 1);
    EXPECT_FALSE(f.findChild<QGroupBox*>("rgArquivo")->isEnabled());
    EXPECT_EQ(f.findChild<QDateEdit*>("dtpInicio")->date(), QDate::currentDate().addMonths(-1));
    EXPECT_EQ(f.findChild<QDateEdit*>("dtpFim")->date(), QDate::currentDate());
    EXPECT_EQ(f.findChild<QLineEdit*>("edtInicio")->maxLength(), 6);
    // The progress label is hidden until a run starts.
    EXPECT_FALSE(f.findChild<QLabel*>("lblAndamento")->isVisibleTo(&f));

    f.show();
    EXPECT_TRUE(f.findChild<QDateEdit*>("dtpInicio")->isVisible());
    // By date shows the date pickers and hides the Z fields; choosing by Z swaps them.
    EXPECT_FALSE(f.findChild<QLineEdit*>("edtInicio")->isVisible());
    f.findChild<QRadioButton*>("rgIntervalo1")->setChecked(true);
    EXPECT_FALSE(f.findChild<QDateEdit*>("dtpInicio")->isVisible());
    EXPECT_TRUE(f.findChild<QLineEdit*>("edtInicio")->isVisible());

    f.findChild<QRadioButton*>("rgTipo1")->setChecked(true);
    EXPECT_TRUE(f.findChild<QGroupBox*>("rgArquivo")->isEnabled());
    f.findChild<QRadioButton*>("rgArquivo0")->setChecked(true);
    f.findChild<QRadioButton*>("rgTipo0")->setChecked(true);
    // Going back to the text route forces rgArquivo back to one file per day, whatever was chosen
    // under the binary route.
    EXPECT_EQ(f.Escolhido("rgArquivo"), 1);
}

#ifdef BELMORA_COM_EMULADOR

// A reader that never reports a start (it accepts the reading and stays at state 0).
std::atomic<int> g_conversoes{0};
// Accepts the reading request and reports success, yet it never starts a reading.
int SemInicioLe(const char*, const char*, const char*, int) {
    return 0;
}
// Status always reports state 0 with a message, so the wait for a start can end only through its
// time limit or a stop.
int SemInicioStatus(void* registro) {
    auto* r = static_cast<belmora::geracao::RegistroStatusLeitura*>(registro);
    r->situacao = 0;
    std::strcpy(r->mensagem, "Nenhuma leitura");
    return 0;
}
// Counts the conversions it is asked for; when the reading never starts, that count must stay 0.
int ContaGera(const char*, const char*, const char*, const char*, char, const char*, const char*) {
    ++g_conversoes;
    return 0;
}

// The RFD form open in the main window, the folders of the console and the library the same.
class GeraRFDNaJanela : public teste::NaJanela {
  protected:
    TGeraRFD* f = nullptr;
    std::string pastaRfd;

    // If the base setup failed fatally there is no window to open the form in.
    void SetUp() override {
        NaJanela::SetUp();
        if (HasFatalFailure()) return;
        // Opens the form with F6 followed by G and keeps it as a TGeraRFD; any other widget makes
        // the cast null.
        f = qobject_cast<TGeraRFD*>(Abre(Qt::Key_F6, Qt::Key_G));
        ASSERT_TRUE(f);
        // The library read PathRFD as it loaded, before the window set the console's folders:
        // the program folder. The console is pointed at the same folder.
        ASSERT_TRUE(plataforma::ArquivoIni::GravaChave(belmora::ArquivoIniConsole(), "Sistema", "PathRFD",
                                                       plataforma::PastaPrograma()));
        // The console's PathRFD, converted, must be the program folder that was just written;
        // otherwise the tests would look for files in a folder the library does not write to.
        pastaRfd = plataforma::ConvertePasta(belmora::PathRFD());
        ASSERT_EQ(pastaRfd, plataforma::PastaPrograma());
        // Every test of this program shares the folder: the files of an earlier one go.
        for (const std::string& a : ArquivosRfd()) fs::remove(pastaRfd + a);
        // Opening the form wrote log lines; each test sees only its own.
        log->clear();
    }
    void TearDown() override {
        belmora::geracao::DefineCarregadorExterno(nullptr);
        TGeraRFD::PrazosBinarios() = {};
        NaJanela::TearDown();
    }
    void Escolhe(const char* nome) { f->findChild<QRadioButton*>(nome)->setChecked(true); }
    // Starts a run through the stand-ins whose reader never starts, a wait no test outlasts:
    // only the stop ends it.
    void IniciaSemFim() {
        belmora::geracao::DefineCarregadorExterno([](belmora::geracao::EntradasExternas& e, std::string&) {
            e = {SemInicioLe, SemInicioStatus, nullptr, ContaGera};
            return true;
        });
        // 3600 * 1000 ms is one hour, longer than any timeout in these tests (at most 60 s), so
        // the run ends only when it is stopped.
        TGeraRFD::PrazosBinarios().inicioMs = 3600 * 1000;
        Escolhe("rgTipo1");
        f->findChild<QPushButton*>("btIniciar")->click();
    }
    // Starts the run and waits, with the event loop running, for its finishing line.
    void Roda() {
        f->findChild<QPushButton*>("btIniciar")->click();
        // QTRY keeps the event loop turning while it polls, which the worker's log lines and the
        // form's updates need. Ninety seconds bounds a real conversion.
        QTRY_VERIFY_WITH_TIMEOUT(Log().contains(kFim), 90000);
    }
    // A day of documents closed by its Z reduction.
    void Dia() {
        // An ASSERT inside the lambda leaves only the lambda, so callers check HasFatalFailure
        // afterwards.
        impressora.Altera([](emulador::Impressora& i) {
            for (const auto& [comando, parametros] : teste::DocumentosDoDiaRfd())
                ASSERT_EQ(i.Executa(comando, parametros).codigo, 0) << comando;
            ASSERT_EQ(i.Executa("EmiteReducaoZ", "").codigo, 0);
        });
    }
    // Lists files whose names begin with TV012345.; rfind at position 0 is a prefix test. The dump
    // TV010500000000012345.TDM therefore does not count.
    std::vector<std::string> ArquivosRfd() const {
        std::vector<std::string> r;
        for (const auto& a : fs::directory_iterator(pastaRfd))
            if (a.is_regular_file() && a.path().filename().string().rfind("TV012345.", 0) == 0)
                r.push_back(a.path().filename().string());
        return r;
    }
    // Counts occurrences of the name followed by an opening parenthesis in the DLL log.
    // RFD_ConvertedaMFD( therefore does not count RFD_ConvertedaMFDData( calls.
    int Chamadas(const std::string& funcao) {
        const std::string texto = teste::LeArquivo(teste::kLogDLL);
        int n = 0;
        for (std::size_t i = texto.find(funcao + "("); i != std::string::npos;
             i = texto.find(funcao + "(", i + 1))
            ++n;
        return n;
    }
};

TEST_F(GeraRFDNaJanela, ByDateThroughTheTextRouteWhileTheWindowStaysLiveAndBusy) {
    Dia();
    if (HasFatalFailure()) return;
    // These checks run right after the click with no event processing, so they show the state
    // while the worker is still running.
    f->findChild<QPushButton*>("btIniciar")->click();
    // The run goes on a worker: the form is disabled, the window busy, the label shown.
    EXPECT_FALSE(f->isEnabled());
    EXPECT_TRUE(f->EmAndamento());
    EXPECT_TRUE(janela->Ocupado());
    EXPECT_TRUE(f->findChild<QLabel*>("lblAndamento")->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(Log().contains(kFim), 90000);
    EXPECT_EQ(Log(), QStringList({kInicio, kSucesso, kFim}));
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->findChild<QPushButton*>("btIniciar")->isEnabled());
    EXPECT_TRUE(f->findChild<QPushButton*>("btExplorar")->isEnabled());
    EXPECT_FALSE(f->EmAndamento());
    EXPECT_FALSE(janela->Ocupado());
    EXPECT_FALSE(f->findChild<QLabel*>("lblAndamento")->isVisible());
    auto* barra = f->findChild<QProgressBar*>("ProgressBar1");
    // The bar ends at its maximum once the run finishes.
    EXPECT_EQ(barra->value(), barra->maximum());
    EXPECT_EQ(ArquivosRfd().size(), 1u);  // the day's one reduction
    EXPECT_EQ(Chamadas("RFD_ConvertedaMFDData"), 1);
}

TEST_F(GeraRFDNaJanela, ByZThroughTheTextRouteOneCounterIsOneCallAndAReversedRangeIsRefused) {
    Dia();
    if (HasFatalFailure()) return;
    Escolhe("rgIntervalo1");
    Redigita(f->findChild<QLineEdit*>("edtInicio"), "1");
    Redigita(f->findChild<QLineEdit*>("edtFim"), "1");
    Roda();
    EXPECT_EQ(Log(), QStringList({kInicio, kSucesso, kFim}));
    EXPECT_EQ(Chamadas("RFD_ConvertedaMFD"), 1);
    EXPECT_EQ(ArquivosRfd().size(), 1u);
    auto* barra = f->findChild<QProgressBar*>("ProgressBar1");
    // One counter, 1 to 1, still sets the bar to a range of 2, and the finished run reaches it.
    EXPECT_EQ(barra->maximum(), 2);
    EXPECT_EQ(barra->value(), 2);

    log->clear();
    Redigita(f->findChild<QLineEdit*>("edtInicio"), "2");
    Roda();
    // Start 2 and end 1 are refused before any conversion, so the call count stays at the 1 from
    // the first run.
    EXPECT_EQ(Log(), QStringList({kInicio, "  <- A redução Z inicial é maior que a final.", kFalha, kFim}));
    EXPECT_EQ(Chamadas("RFD_ConvertedaMFD"), 1);
}

TEST_F(GeraRFDNaJanela, OneFileThroughTheStandInsOfTheOutsideLibraries) {
    Dia();
    if (HasFatalFailure()) return;
    Escolhe("rgTipo1");
    Escolhe("rgArquivo0");
    Roda();
    const QStringList l = Log();
    EXPECT_EQ(l.first(), kInicio);
    EXPECT_TRUE(l.contains("  -> Aguardando início da leitura das Memórias")) << l.join(" | ").toStdString();
    EXPECT_TRUE(l.contains("  <- Leitura das memórias realizada com sucesso!"))
        << l.join(" | ").toStdString();
    // The last four lines name the single file, TV012345.txt. The E12 check shows the converted
    // dump reached the text file.
    EXPECT_EQ(l.mid(l.size() - 4),
              QStringList({"  -> Gerando arquivo RFD: TV012345.txt", "  -> Arquivo RFD gerado com sucesso!",
                           "  -> Geração do arquivo RFD terminada.", kFim}));
    EXPECT_TRUE(fs::exists(pastaRfd + "TV010500000000012345.TDM"));
    const std::string rfd = teste::LeArquivo(pastaRfd + "TV012345.txt");
    EXPECT_NE(rfd.find("E12"), std::string::npos);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_FALSE(janela->Ocupado());
}

TEST_F(GeraRFDNaJanela, ByZThroughTheStandInsTheCountersBecomeTheirReductionsDays) {
    Dia();
    if (HasFatalFailure()) return;
    Escolhe("rgIntervalo1");
    Escolhe("rgTipo1");
    Escolhe("rgArquivo1");
    Redigita(f->findChild<QLineEdit*>("edtInicio"), "1");
    Redigita(f->findChild<QLineEdit*>("edtFim"), "1");
    Roda();
    const QDate hoje = QDate::currentDate();
    // The one Z reduction is today's, so the only file carries today's day suffix.
    const std::string nome =
        "TV012345" + belmora::geracao::SufixoDoDia({hoje.year(), hoje.month(), hoje.day()});
    EXPECT_EQ(ArquivosRfd(), std::vector<std::string>{nome});
    const QStringList l = Log();
    EXPECT_EQ(l.mid(l.size() - 4),
              QStringList({QString::fromStdString("  -> Gerando arquivo RFD: " + nome),
                           QString::fromStdString("  -> Arquivo " + nome + " - gerado com sucesso."),
                           "  -> Geração do arquivo RFD terminada.", kFim}));
    EXPECT_EQ(Chamadas("Tarvo_DataReducao"), 2);
}

TEST_F(GeraRFDNaJanela, AOneFilePerDayRunMovesTheBarWithEachDayAndEndsAtItsMaximum) {
    Dia();
    if (HasFatalFailure()) return;
    constexpr int kDias = 5;
    Escolhe("rgTipo1");
    Escolhe("rgArquivo1");
    // Starting kDias - 1 = 4 days back and ending today covers 5 days, both ends included.
    f->findChild<QDateEdit*>("dtpInicio")->setDate(QDate::currentDate().addDays(1 - kDias));
    f->findChild<QDateEdit*>("dtpFim")->setDate(QDate::currentDate());
    auto* barra = f->findChild<QProgressBar*>("ProgressBar1");
    // The positions of the conversion phase, once its range is the count of days.
    std::vector<int> posicoes;
    // Records positions only while the bar's range is the day count, leaving out the reading
    // phase. The expected 1 to 5 means one step per day.
    QObject::connect(barra, &QProgressBar::valueChanged, f, [&](int v) {
        if (barra->maximum() == kDias && v > 0) posicoes.push_back(v);
    });
    Roda();
    EXPECT_EQ(ArquivosRfd().size(), static_cast<std::size_t>(kDias));
    EXPECT_EQ(barra->maximum(), kDias);
    EXPECT_EQ(barra->value(), kDias);
    EXPECT_EQ(posicoes, (std::vector<int>{1, 2, 3, 4, 5}));  // one step per day written
}

TEST_F(GeraRFDNaJanela, AReaderThatNeverStartsAndAMissingLibraryEndWithTheFailureLine) {
    g_conversoes = 0;
    belmora::geracao::DefineCarregadorExterno([](belmora::geracao::EntradasExternas& e, std::string&) {
        e = {SemInicioLe, SemInicioStatus, nullptr, ContaGera};
        return true;
    });
    // The start wait is cut to 2500 ms so that the never-starting reader fails quickly.
    TGeraRFD::PrazosBinarios().inicioMs = 2500;
    Escolhe("rgTipo1");
    f->findChild<QPushButton*>("btIniciar")->click();
    // The label moves every half second while the window waits.
    QSet<QString> vistos;
    auto* andamento = f->findChild<QLabel*>("lblAndamento");
    // Samples the label every 20 ms while the run lasts. At least two of its dot states must be
    // seen, which shows the window kept updating during the wait.
    while (f->EmAndamento()) {
        vistos << andamento->text();
        QTest::qWait(20);
    }
    EXPECT_TRUE(vistos.contains("Em Andamento.")) << QStringList(vistos.values()).join(" | ").toStdString();
    EXPECT_TRUE(vistos.contains("Em Andamento..")) << QStringList(vistos.values()).join(" | ").toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(Log().contains(kFim), 5000);
    EXPECT_EQ(Log(), QStringList({kInicio, "  -> Aguardando início da leitura das Memórias",
                                  "  <- A leitura das memórias não foi iniciada.", kFalha, kFim}));
    EXPECT_EQ(g_conversoes, 0);

    // The real loader is pointed at a library name that is not there. The run must end with the
    // not-found line and the failure line, four lines in all.
    belmora::geracao::DefineCarregadorExterno([](belmora::geracao::EntradasExternas& e, std::string& erro) {
        return belmora::geracao::CarregaEntradasExternas(e, erro, "Ausente.dll");
    });
    log->clear();
    Roda();
    ASSERT_EQ(Log().size(), 4);
    EXPECT_TRUE(Log()[1].startsWith("  <- Biblioteca Ausente.dll não encontrada")) << Log()[1].toStdString();
    EXPECT_EQ(Log()[2], kFalha);

    // The rest of the console goes on: the text route still runs.
    Escolhe("rgTipo0");
    log->clear();
    Roda();
    EXPECT_EQ(Log().first(), kInicio);
    EXPECT_EQ(Log().last(), kFim);
}

// No expectations: the window is destroyed while the run waits on a reader that never starts, and
// its thread must be stopped and joined. The deferred deletes are flushed so that destroying the
// window completes inside this test.
TEST_F(GeraRFDNaJanela, ClosingTheWindowDuringARunStopsAndJoinsItsThread) {
    IniciaSemFim();
    ASSERT_TRUE(f->EmAndamento());
    QTest::qWait(300);
    janela.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(GeraRFDNaJanela, ClosingDuringARunSaysSoStopsTheRunAndClosesWhenItEnds) {
    IniciaSemFim();
    ASSERT_TRUE(f->EmAndamento());
    // The window stays while the run goes on, says why, and closes once the run has stopped.
    EXPECT_FALSE(janela->close());
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->statusBar()->currentMessage(),
              "Aguarde: o Belmora será fechado assim que a operação em andamento terminar.");
    QTRY_VERIFY_WITH_TIMEOUT(!janela->isVisible(), 60000);
    EXPECT_FALSE(f->EmAndamento());
    EXPECT_EQ(Log().last(), kFim);
}

TEST_F(GeraRFDNaJanela, DecliningTheMissingFolderEndsTheRunAndExploreOpensTheFolder) {
    // PathRFD is saved and pointed at a folder that does not exist; it is restored at the end.
    const std::string ini = belmora::ArquivoIniConsole();
    const std::string antes = plataforma::ArquivoIni::LeChave(ini, "Sistema", "PathRFD", "");
    const std::string falta = plataforma::PastaPrograma() + "nao/existe/";
    ASSERT_TRUE(plataforma::ArquivoIni::GravaChave(ini, "Sistema", "PathRFD", falta));
    Caixa pergunta;
    Responde("Não", &pergunta);
    Roda();
    EXPECT_EQ(pergunta.texto, "Pasta de destino para o arquivo não existe. Deseja criá-la ?");
    EXPECT_EQ(pergunta.titulo, "Belmora");
    // Declining ends the run before its start line, so only the finish line is logged.
    EXPECT_EQ(Log(), QStringList({kFim}));
    EXPECT_FALSE(fs::exists(falta));
    EXPECT_TRUE(f->isEnabled());
    EXPECT_FALSE(janela->Ocupado());

    // Yes creates it, with its parents.
    log->clear();
    Escolhe("rgIntervalo1");
    // A reversed Z range ends this run right after the folder question, so all it does is answer
    // Yes and create the folder with its parents.
    Redigita(f->findChild<QLineEdit*>("edtInicio"), "3");
    Redigita(f->findChild<QLineEdit*>("edtFim"), "2");
    Responde("Sim", &pergunta);
    Roda();
    EXPECT_TRUE(fs::is_directory(falta));

    // Explore opens PathRFD; a failure says so.
    QString aberta;
    // The folder opener is replaced for the click and restored afterwards. Returning false makes
    // the form show its error box.
    auto antigo = TGeraRFD::AbridorDePasta();
    TGeraRFD::AbridorDePasta() = [&](const QString& p) {
        aberta = p;
        return false;
    };
    Caixa erro;
    Responde("OK", &erro);
    f->findChild<QPushButton*>("btExplorar")->click();
    TGeraRFD::AbridorDePasta() = antigo;
    EXPECT_EQ(aberta.toStdString(), falta);
    EXPECT_EQ(erro.texto, "Erro ao abrir pasta!");
    plataforma::ArquivoIni::GravaChave(ini, "Sistema", "PathRFD", antes);
}

#endif

}  // namespace
