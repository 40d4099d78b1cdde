// One press is one operation: input that arrives while a driver call waits is dropped, a close
// waits for the call; the indicator captions against the emulator's state; the table loaders
// over empty slots; a silent printer's detection.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCursor>
#include <QPushButton>
#include <QStatusBar>
#include <functional>

#include "comum_formularios.h"
#include "console/binding/ecf_dll.h"
#include "console/forms/documentos/documentos.h"
#include "console/main/formularios.h"

#ifdef BELMORA_COM_EMULADOR
namespace {

using teste::Campo;
using teste::Clica;

// Counts the calls of one export in the driver log by finding its " > " call marker again and
// again, each search starting one character past the previous hit; two records of Tarvo_VendeItem
// give 2, and a log without any gives 0.
int Chamadas(const std::string& log, const std::string& exportacao) {
    int n = 0;
    for (auto p = log.find(" > " + exportacao + "("); p != std::string::npos;
         p = log.find(" > " + exportacao, p + 1))
        ++n;
    return n;
}

// Runs `durante` once, as soon as a driver call waits; notes the busy cursor then.
struct DuranteAChamada {
    explicit DuranteAChamada(std::function<void()> f) {
        QObject::connect(&tique, &QTimer::timeout, [this, f] {
            // The feito flag makes `f` run once, and ticks are skipped until a driver call is
            // actually waiting, so `f` acts as input that arrives mid-call.
            if (feito || !belmora::EsperandoChamada()) return;
            feito = true;
            // The cursor is read before `f` runs, at the moment the call waits, so the test can
            // check that the busy cursor was already shown during the call.
            ocupada =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
            f();
        });
        // A 5 ms period lets the callback fire well inside the 1500 ms delay that the tests give
        // the printer.
        tique.start(5);
    }
    QTimer tique;
    bool feito = false, ocupada = false;
};

class Entrada : public teste::NaJanela {
  protected:
    // Keys go to the focused widget, or to the window when nothing has focus, so they land where a
    // user's keystroke would.
    QWidget* Foco() { return QApplication::focusWidget() ? QApplication::focusWidget() : janela.get(); }
};

// Rows: what opens the operation, the one press, its export, the input while it waits (slow
// printer, or silent). Each leaves one call of the export, also after the next unrelated key.
TEST_F(Entrada, InputDuringACallIsDroppedOneCallPerPress) {
    belmora::TFormulario* f = nullptr;
    // The opened form is stored in `f`, which `ok` and the rows' `durante` lambdas read later by
    // reference.
    auto abre = [&](Qt::Key g, Qt::Key l) { f = Abre(g, l); };
    auto venda = [&] {
        // A receipt is opened in the driver before the sale form opens; a failed ASSERT here
        // leaves only this lambda, which is why the loop checks HasFatalFailure.
        ASSERT_EQ(dll::Tarvo_AbreCupomMFD("", "", ""), 1);
        abre(Qt::Key_F7, Qt::Key_V);
        const char* campos[][2] = {{"edtCodProduto", "001"}, {"edtDescricao", "ARROZ"}, {"edtAliquota", "FF"},
                                   {"edtUnidade", "UN"},     {"edtQuantidade", "1"},    {"edtR", "5,00"}};
        for (auto& [c, v] : campos) teste::Redigita(Campo(f, c), v);
    };
    auto ok = [&] { Clica(f->BotaoOK()); };
    auto tecla = [&](Qt::Key k, Qt::KeyboardModifiers m = {}) {
        // Returns a callable instead of pressing now, so the rows can hold key presses and run
        // them later.
        return [=, this] { QTest::keyClick(Foco(), k, m); };
    };
    teste::Caixa pergunta;
    const std::vector<std::tuple<const char*, bool, std::function<void()>, std::function<void()>, const char*,
                                 std::function<void()>>>
        linhas = {
            {"Space on OK", false, venda, ok, "Tarvo_VendeItem",
             [&] { QTest::keyClick(f->BotaoOK(), Qt::Key_Space); }},
            {"a click on OK", false, venda, ok, "Tarvo_VendeItem",
             [&] { QTest::mouseClick(f->BotaoOK(), Qt::LeftButton); }},
            {"Enter and Space, silent printer", true, [&] { abre(Qt::Key_F7, Qt::Key_A); }, ok,
             "Tarvo_AbreCupomMFD",
             [&] {
                 QTest::keyClick(f->BotaoOK(), Qt::Key_Return);
                 QTest::keyClick(f->BotaoOK(), Qt::Key_Space);
             }},
            {"F5 and Alt+I, drawer", false, tecla(Qt::Key_F1),
             [&] {
                 teste::Responde("Sim", &pergunta);
                 tecla(Qt::Key_A, Qt::AltModifier)();
             },
             "Tarvo_AcionaGaveta",
             [&] {
                 tecla(Qt::Key_F5)();
                 tecla(Qt::Key_I, Qt::AltModifier)();
             }},
            {"Alt+A and a group picture", false, venda, ok, "Tarvo_VendeItem",
             [&] {
                 tecla(Qt::Key_A, Qt::AltModifier)();
                 QTest::mouseClick(janela->findChild<QWidget*>("Status"), Qt::LeftButton);
             }},
        };
    for (const auto& [nome, silenciosa, prepara, dispara, exportacao, durante] : linhas) {
        SCOPED_TRACE(nome);
        // Resetting the printer and restarting the driver log makes each row's call counts start
        // from zero.
        impressora.Reinicia();
        teste::IniciaLogDLL();
        prepara();
        // ASSERT failures inside `prepara` return only from the lambda; this stops the test
        // instead of running the press on a half-built form.
        if (HasFatalFailure()) return;
        // The group and the hosted form are recorded so the test can show that input during the
        // wait switched neither of them.
        const int grupo = janela->GrupoAtual();
        QWidget* hospedado = janela->FormularioHospedado();
        silenciosa ? impressora.Silencia() : impressora.Atrasa(1500);
        // Built before `dispara` so its timer is already ticking when the press blocks in the
        // driver call.
        DuranteAChamada quando(durante);
        dispara();
        impressora.LimpaFalhas();
        EXPECT_TRUE(quando.feito && quando.ocupada);
        // An unrelated key, followed by a few event-loop passes, flushes any input that was queued
        // instead of dropped; a replayed press would then show up as a second call.
        tecla(Qt::Key_Shift)();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(Chamadas(LogDLL(), exportacao), 1) << LogDLL();
        // Input that arrived during the wait must not have started a printer status check either.
        EXPECT_EQ(Chamadas(LogDLL(), "Tarvo_VerificaEstadoImpressora"), 0);
        EXPECT_EQ(janela->GrupoAtual(), grupo);
        EXPECT_EQ(janela->FormularioHospedado(), hospedado);
    }
}

// A close during the first of the six reads of "Status Cupom": refused with a word, no
// further read, and the window closes when the call is back.
TEST_F(Entrada, ClosingDuringACallClosesWhenTheCallEnds) {
    impressora.Atrasa(1500);
    // Starts true so that a close attempt that never ran fails the EXPECT_FALSE below instead of
    // passing silently.
    bool fechou = true;
    DuranteAChamada quando([&] { fechou = janela->close(); });
    ASSERT_TRUE(Abre(Qt::Key_F5, Qt::Key_F));
    EXPECT_TRUE(quando.feito);
    EXPECT_FALSE(fechou);
    EXPECT_EQ(janela->statusBar()->currentMessage(),
              "Aguarde: o Belmora será fechado assim que a operação em andamento terminar.");
    // Up to 30 s for the delayed call to return and the deferred close to take effect.
    QTRY_VERIFY_WITH_TIMEOUT(!janela->isVisible(), 30000);
    // The read that was waiting ran once, and the read after it never started.
    EXPECT_EQ(Chamadas(LogDLL(), "Tarvo_NumeroCaixa"), 1);
    EXPECT_EQ(Chamadas(LogDLL(), "Tarvo_NumeroCupom"), 0);
}

using Indicadores = teste::FormasNoEmulador;

TEST_F(Indicadores, TheCaptionsSayThePrintersState) {
    // These three captions are expected as checked in every row, whatever state the row sets.
    const QStringList sempre = {"Inscrições Carregadas", "Clichê Carregado", "Impressora em linha"};
    // The rows with an empty list (paper low, drawer open) expect only the three constant captions
    // to be checked.
    const std::vector<std::tuple<const char*, std::function<void(emulador::Impressora&)>, QStringList>>
        linhas = {
            {"after a Z", [](emulador::Impressora& p) { p.Executa("EmiteReducaoZ", ""); }, {"Dia Fechado"}},
            {"paper low", [](emulador::Impressora& p) { p.poucoPapel = true; }, {}},
            {"drawer open", [](emulador::Impressora& p) { p.gavetaAberta = true; }, {}},
            {"receipt open",
             [](emulador::Impressora& p) { p.Executa("AbreCupomFiscal", ""); },
             {"Dia Aberto", "Documento Aberto"}},
            {"no paper, intervention",
             [](emulador::Impressora& p) { p.semPapel = p.intervencaoTecnica = true; },
             {"Equipamento em Intervenção Técnica", "Sem Papel"}},
        };
    for (const auto& [nome, estado, esperadas] : linhas) {
        SCOPED_TRACE(nome);
        impressora.Reinicia();
        impressora.Altera(estado);
        auto f = Mostra<belmora::TfrmStatusLeituraIndicadores>();
        // Pressing OK reads the emulator's state into the form's check boxes.
        Clica(f->BotaoOK());
        QStringList marcadas;
        for (QCheckBox* c : f->findChildren<QCheckBox*>())
            if (c->isChecked()) marcadas << c->text();
        // Both lists are sorted, so the order of the check boxes in the form does not matter;
        // after a Z the expected list is "Dia Fechado" plus the three constant captions.
        marcadas.sort();
        QStringList todas = esperadas + sempre;
        todas.sort();
        EXPECT_EQ(marcadas, todas);
    }
}

using CargaDeTabelas = teste::FormasNoEmulador;

// Empty slots end no load as a failure; a read refused for another reason still does.
TEST_F(CargaDeTabelas, EmptySlotsAreNoFailure) {
    // Registration is needed so that CriaFormulario can build a form from its class name.
    belmora::RegistraFormulariosDoConsole();
    const std::vector<std::tuple<const char*, const char*>> linhas = {
        {"TfrmAliquotas", ""},
        {"TfrmDefineAliquotas", ""},
        {"TfrmTotalizadoresNF", ""},
        {"TfrmStatusDepartamentos", ""},
        {"TfrmStatusRelatGerenciais", ""},
        {"TfrmAliquotas", "LeAliquota"},
        {"TfrmStatusDepartamentos", "LeDepartamento"}};
    for (const auto& [classe, recusado] : linhas) {
        SCOPED_TRACE(std::string(classe) + recusado);
        impressora.LimpaFalhas();
        // An empty name marks a row with no refusal; otherwise a refusal is injected into the
        // named read.
        if (*recusado) impressora.ErroEm(recusado, 8000, "Erro", "Erro", 1);
        // Clearing the log makes its last line belong to this form's load.
        log.clear();
        std::unique_ptr<QWidget> f(belmora::CriaFormulario(classe));
        f->show();
        QCoreApplication::processEvents();
        // value() gives an empty string when the log is empty, so a load that logged nothing fails
        // the comparison instead of reading out of range.
        EXPECT_EQ(log.value(log.size() - 1),
                  *recusado ? "<- Operação falhou!" : "<- Operação executada com Sucesso!");
    }
}

// A line whose signal is on but whose printer says nothing: not shown as connected, and
// the failure says why.
TEST_F(Entrada, ASilentPrinterIsNotShownAsConnected) {
    impressora.Silencia();
    log->clear();
    // The status refresh runs against the silenced printer and writes its steps to a freshly
    // cleared log.
    janela->AtualizaStatusImpressora();
    const QStringList l = Log();
    EXPECT_FALSE(janela->findChild<QLabel*>("ConexaoImpressora")->isEnabled());
    // The paper check is located first; its error line and its failure line must be the next two
    // lines of the log.
    const auto i = l.indexOf("  -> Verificando Papel");
    ASSERT_TRUE(i >= 0 && l.size() > i + 2) << l.join("\n").toStdString();
    EXPECT_TRUE(l[i + 1].startsWith("  <- Erro nº: ")) << l[i + 1].toStdString();
    EXPECT_EQ(l[i + 2], "  <- Operação falhou!");
}

}  // namespace
#endif
