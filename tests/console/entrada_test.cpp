// One press is one operation, and the forms say what the printer's state means: operator input
// that arrives while a driver call waits is dropped (not run afterwards); the indicator
// captions against the emulator's state; the table loaders over empty slots; the printer
// detection over a silent line; closing the window while an operation runs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCursor>
#include <QPushButton>
#include <QRadioButton>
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
using teste::Redigita;

// How many times the call log records a call of `exportacao`.
int Chamadas(const std::string& log, const std::string& exportacao) {
    int n = 0;
    for (std::size_t p = log.find(" > " + exportacao + "("); p != std::string::npos;
         p = log.find(" > " + exportacao + "(", p + 1))
        ++n;
    return n;
}

// Runs `durante` once, on the window's thread, as soon as a driver call is waiting.
struct DuranteAChamada {
    explicit DuranteAChamada(std::function<void()> durante) : durante(std::move(durante)) {
        QObject::connect(&tique, &QTimer::timeout, [this] {
            if (feito || !belmora::EsperandoChamada()) return;
            feito = true;
            ocupada =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
            this->durante();
        });
        tique.start(5);
    }
    std::function<void()> durante;
    QTimer tique;
    bool feito = false, ocupada = false;
};

class Entrada : public teste::NaJanela {
  protected:
    QWidget* Foco() { return QApplication::focusWidget() ? QApplication::focusWidget() : janela.get(); }
};

// Each row: the operation started by one press, the export it calls, and what the operator
// does while that call waits. Every row must leave exactly one call of the export, also after
// the next, unrelated key.
TEST_F(Entrada, InputDuringACallIsDroppedOneCallPerPress) {
    struct Linha {
        const char* nome;
        bool silenciosa;
        std::function<void()> prepara;  // opens the form or answers the question
        std::function<void()> dispara;  // the one press
        const char* exportacao;
        std::function<void()> durante;  // the operator's input meanwhile
    };
    belmora::TFormulario* f = nullptr;
    auto ok = [&] { return f ? static_cast<QWidget*>(f->BotaoOK()) : nullptr; };
    auto abre = [&](Qt::Key grupo, Qt::Key letra) {
        f = Abre(grupo, letra);
        ASSERT_TRUE(f);
    };
    auto venda = [&] {
        ASSERT_EQ(dll::Tarvo_AbreCupomMFD("", "", ""), 1);
        abre(Qt::Key_F7, Qt::Key_V);
        Redigita(Campo(f, "edtCodProduto"), "001");
        Redigita(Campo(f, "edtDescricao"), "ARROZ");
        Redigita(Campo(f, "edtAliquota"), "FF");
        Redigita(Campo(f, "edtUnidade"), "UN");
        Redigita(Campo(f, "edtQuantidade"), "1");
        Redigita(Campo(f, "edtR"), "5,00");
    };
    teste::Caixa pergunta;
    const std::vector<Linha> linhas = {
        {"OK pressed again with Space", false, venda, [&] { Clica(ok()); }, "Tarvo_VendeItem",
         [&] { QTest::keyClick(ok(), Qt::Key_Space); }},
        {"OK clicked with the mouse", false, venda, [&] { Clica(ok()); }, "Tarvo_VendeItem",
         [&] { QTest::mouseClick(ok(), Qt::LeftButton); }},
        {"Enter and Space on a silent printer", true, [&] { abre(Qt::Key_F7, Qt::Key_A); },
         [&] { Clica(ok()); }, "Tarvo_AbreCupomMFD",
         [&] {
             QTest::keyClick(ok(), Qt::Key_Return);
             QTest::keyClick(ok(), Qt::Key_Space);
         }},
        {"F5 and Alt+I during a drawer wait", false,
         [&] {
             f = nullptr;
             QTest::keyClick(Foco(), Qt::Key_F1);
         },
         [&] {
             teste::Responde("Sim", &pergunta);
             QTest::keyClick(Foco(), Qt::Key_A, Qt::AltModifier);
         },
         "Tarvo_AcionaGaveta",
         [&] {
             QTest::keyClick(Foco(), Qt::Key_F5);
             QTest::keyClick(Foco(), Qt::Key_I, Qt::AltModifier);
         }},
        {"Alt+A and a click on a group picture", false, venda, [&] { Clica(ok()); }, "Tarvo_VendeItem",
         [&] {
             QTest::keyClick(Foco(), Qt::Key_A, Qt::AltModifier);
             QTest::mouseClick(janela->findChild<QWidget*>("Status"), Qt::LeftButton);
         }},
    };
    for (const Linha& l : linhas) {
        SCOPED_TRACE(l.nome);
        impressora.LimpaFalhas();
        impressora.Reinicia();
        teste::IniciaLogDLL();
        l.prepara();
        if (HasFatalFailure()) return;
        const int grupo = janela->GrupoAtual();
        QPointer<QWidget> hospedado = janela->FormularioHospedado();
        if (l.silenciosa)
            impressora.Silencia();
        else
            impressora.Atrasa(1500);
        DuranteAChamada durante(l.durante);
        l.dispara();
        impressora.LimpaFalhas();
        EXPECT_TRUE(durante.feito);
        EXPECT_TRUE(durante.ocupada) << "the busy cursor while the call waits";
        // Nothing of what was pressed meanwhile comes out later, at the next key.
        QTest::keyClick(Foco(), Qt::Key_Shift);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(Chamadas(LogDLL(), l.exportacao), 1) << LogDLL();
        EXPECT_EQ(janela->GrupoAtual(), grupo);
        EXPECT_EQ(janela->FormularioHospedado(), hospedado.data());
        EXPECT_EQ(Chamadas(LogDLL(), "Tarvo_VerificaEstadoImpressora"), 0);
    }
}

// Closing during a driver call: refused with a word, no further call of the operation starts
// (the cupom status form reads six values), and the window closes when the call is back.
TEST_F(Entrada, ClosingDuringACallClosesWhenTheCallEnds) {
    impressora.Atrasa(1500);
    bool fechou = true;
    DuranteAChamada durante([&] { fechou = janela->close(); });
    belmora::TFormulario* f = Abre(Qt::Key_F5, Qt::Key_F);
    ASSERT_TRUE(f);
    EXPECT_TRUE(durante.feito);
    EXPECT_FALSE(fechou);
    EXPECT_TRUE(janela->FechamentoPendente());
    EXPECT_EQ(janela->statusBar()->currentMessage(),
              "Aguarde: o Belmora será fechado assim que a operação em andamento terminar.");
    QTRY_VERIFY_WITH_TIMEOUT(!janela->isVisible(), 30000);
    const std::string log = LogDLL();
    EXPECT_EQ(Chamadas(log, "Tarvo_NumeroCaixa"), 1) << log;
    EXPECT_EQ(Chamadas(log, "Tarvo_NumeroCupom"), 0) << log;
}

using Indicadores = teste::FormasNoEmulador;

// The boxes of "Leitura de Indicadores" against what the emulator is in.
TEST_F(Indicadores, TheCaptionsSayThePrintersState) {
    const QStringList sempre = {"Inscrições Carregadas", "Clichê Carregado", "Impressora em linha"};
    const std::vector<std::tuple<const char*, std::function<void(emulador::Impressora&)>, QStringList>>
        linhas = {
            {"after a Z", [](emulador::Impressora& p) { p.Executa("EmiteReducaoZ", ""); }, {"Dia Fechado"}},
            {"paper low", [](emulador::Impressora& p) { p.poucoPapel = true; }, {}},
            {"drawer open", [](emulador::Impressora& p) { p.gavetaAberta = true; }, {}},
            {"receipt open",
             [](emulador::Impressora& p) { p.Executa("AbreCupomFiscal", ""); },
             {"Dia Aberto", "Documento Aberto"}},
            {"out of paper in intervention",
             [](emulador::Impressora& p) { p.semPapel = p.intervencaoTecnica = true; },
             {"Equipamento em Intervenção Técnica", "Sem Papel"}},
        };
    for (const auto& [nome, estado, esperadas] : linhas) {
        SCOPED_TRACE(nome);
        impressora.Reinicia();
        impressora.Altera(estado);
        auto f = Mostra<belmora::TfrmStatusLeituraIndicadores>();
        teste::Clica(f->BotaoOK());
        QStringList marcadas;
        for (QCheckBox* c : f->findChildren<QCheckBox*>())
            if (c->isChecked()) marcadas << c->text();
        QStringList todas = esperadas + sempre;
        // In the order of the boxes (their bits).
        for (const QString& m : marcadas) EXPECT_TRUE(todas.contains(m)) << m.toStdString();
        EXPECT_EQ(marcadas.size(), todas.size()) << marcadas.join(", ").toStdString();
    }
}

using CargaDeTabelas = teste::FormasNoEmulador;

// Tables with empty slots load as a success; a slot whose read fails for another reason
// still fails the load.
TEST_F(CargaDeTabelas, EmptySlotsAreNoFailure) {
    belmora::RegistraFormulariosDoConsole();
    const std::vector<std::tuple<const char*, const char*, int>> linhas = {
        {"TfrmAliquotas", "", 0},
        {"TfrmDefineAliquotas", "", 0},
        {"TfrmTotalizadoresNF", "", 0},
        {"TfrmStatusDepartamentos", "", 0},
        {"TfrmStatusRelatGerenciais", "", 0},
        {"TfrmAliquotas", "LeAliquota", 8000},
        {"TfrmStatusDepartamentos", "LeDepartamento", 8000},
    };
    for (const auto& [classe, comando, erro] : linhas) {
        SCOPED_TRACE(std::string(classe) + " " + comando);
        impressora.LimpaFalhas();
        if (erro) impressora.ErroEm(comando, erro, "Erro", "Erro provocado pelo teste", 1);
        log.clear();
        std::unique_ptr<QWidget> f(belmora::CriaFormulario(classe));
        ASSERT_TRUE(f);
        f->show();
        QCoreApplication::processEvents();
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.last(), erro ? "<- Operação falhou!" : "<- Operação executada com Sucesso!")
            << log.join("\n").toStdString();
    }
}

using Deteccao = teste::NaJanela;

// A line whose signal is on but whose printer says nothing: the box does not say connected,
// and the failure says why.
TEST_F(Deteccao, ASilentPrinterIsNotShownAsConnected) {
    impressora.Silencia();
    log->clear();
    janela->AtualizaStatusImpressora();
    const QStringList l = Log();
    EXPECT_FALSE(janela->findChild<QLabel*>("ConexaoImpressora")->isEnabled());
    const int i = static_cast<int>(l.indexOf("  -> Verificando Papel"));
    ASSERT_GE(i, 0) << l.join("\n").toStdString();
    ASSERT_GE(l.size(), i + 3);
    EXPECT_TRUE(l[i + 1].startsWith("  <- Erro nº: ")) << l[i + 1].toStdString();
    EXPECT_EQ(l[i + 2], "  <- Operação falhou!");
}

}  // namespace
#endif
