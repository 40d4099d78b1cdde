// The programming forms against the printer emulator in technical intervention: what each
// edit sends (the daily call log), what comes back on the next capture, and the log lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include "console/binding/auxiliar.h"
#include "console/binding/log_dll.h"
#include "console/forms/programacao/programacao.h"
#include "console/forms/programacao/tabelas.h"
#include "console/programacao_comum.h"
#include "platform/codepage.h"
#ifdef BELMORA_COM_EMULADOR
#include "emulador/emulador.h"
#endif

#ifdef BELMORA_COM_EMULADOR
namespace {

using teste::Programacao;

// Rates: row r of the grid holds slot r-1, so row 1 is slot 0 at 18,00. The test checks that an
// untouched grid sends nothing, that each edited row becomes its own alter, insert or refusal
// line, and that a capture puts every value back in the row it was typed into.
TEST_F(Programacao, RatesSendOnlyTheEditedRowsAndComeBackWhereEdited) {
    auto f = Mostra<belmora::TfrmDefineAliquotas>();
    QTableWidget* g = f->Tabela();
    ASSERT_EQ(Celula(g, 1, 1), "18,00");
    // Calls made while the form loaded are dropped here, so the Tarvo_ExecutaComando check below
    // sees only what Cadastrar sends.
    EsqueceChamadas();
    log.clear();
    f->Cadastrar();  // nothing edited: nothing sent
    EXPECT_EQ(Linhas(),
              Linhas(QStringList({"-> Cadastrando alíquotas programáveis ...", "<- Operaçao finalizada."})));
    EXPECT_EQ(LogDLL().find("Tarvo_ExecutaComando"), std::string::npos) << LogDLL();

    log.clear();
    Escreve(g, 1, 3, "ISSQN");  // the kind alone
    Escreve(g, 3, 1, "07,00");
    Escreve(g, 3, 2, "T07");
    Escreve(g, 3, 3, "ICMS");
    // Row 4 is slot 3. A percentage of 00,00 is refused with the ZERO line instead of being sent,
    // which is why al[3] is still unprogrammed afterwards.
    Escreve(g, 4, 1, "00,00");
    f->Cadastrar();
    // Three rows were touched, so there are three detail lines. Row 1 changed only its kind, yet
    // it is logged as an alteration carrying its unchanged 18,00. Row 3 is the new slot 2.
    EXPECT_EQ(Linhas(),
              Linhas(QStringList({"-> Cadastrando alíquotas programáveis ...",
                                  " -> Alterando Alíquota 0 - 18,00", " -> Inserindo Alíquota 2 - 07,00",
                                  " -> Alíquota 3 não permitida (ZERO). Inclusão cancelada !",
                                  "<- Operaçao finalizada."})));
    // The emulator's own table is read, not the grid: slot 0 is no longer ICMS, and slot 2 is
    // programmed with percentage 700, the 07,00 that was typed.
    const auto al = impressora.Impressora().aliquotas;
    EXPECT_FALSE(al[0].icms);
    EXPECT_TRUE(al[2].programada);
    EXPECT_EQ(al[2].percentual, 700);
    EXPECT_FALSE(al[3].programada);

    f->BotaoCapturar()->click();
    EXPECT_EQ(Celula(g, 1, 3), "ISSQN");
    EXPECT_EQ(Celula(g, 3, 1), "07,00");
    EXPECT_EQ(Celula(g, 3, 2), "T07");
    // Row 4 comes back empty because the refused slot 3 was never programmed.
    EXPECT_EQ(Celula(g, 4, 1), "");

    // emptied percentage: the delete names the old percentage
    log.clear();
    Escreve(g, 3, 1, "");
    f->Cadastrar();
    EXPECT_TRUE(log.contains(" -> Excluindo Alíquota 2")) << log.join('\n').toStdString();
    EXPECT_FALSE(impressora.Impressora().aliquotas[2].programada);
}

// Payment methods: row 0 is the header and row r holds slot r-1, with the code in column 0, the
// name in column 1 and the linked flag in column 2. Edits must reach the slot of their row, and
// the capture must bring them back to that same row.
TEST_F(Programacao, PaymentMethodsKeepRowAndSlotTogether) {
    auto f = Mostra<belmora::TfrmDefMeioPgto>();
    QTableWidget* g = f->Tabela();
    ASSERT_EQ(Celula(g, 2, 0), "0");
    ASSERT_EQ(Celula(g, 2, 1), "Cartao");
    ASSERT_EQ(Celula(g, 2, 2), "Sim");
    EXPECT_EQ(Celula(g, 0, 2), "Vinculado?");
    // Drops the load's calls so that the unedited Cadastrar can be checked for sending no command.
    EsqueceChamadas();
    log.clear();
    f->Cadastrar();
    EXPECT_EQ(LogDLL().find("Tarvo_ExecutaComando"), std::string::npos) << LogDLL();

    Escreve(g, 3, 2, "Sim");      // "Cheque" linked: the linked column alone
    Escreve(g, 4, 1, "Crédito");  // a new method in slot 2, typed with an accent
    Escreve(g, 4, 2, "Não");
    log.clear();
    f->Cadastrar();
    EXPECT_EQ(
        Linhas(),
        Linhas(QStringList({"-> Cadastrando formas de pagamento ...", " -> Alterando Forma Pagto. 1 - Cheque",
                            " -> Inserindo Forma Pagto. 2 - Crédito", "-> Operaçao finalizada."})));
    // The accented name is sent in the byte form shown here and stored in the emulator the same
    // way. After the capture the cell shows the accented text again, so the conversion happens
    // once in each direction.
    EXPECT_NE(LogDLL().find("NomeMeioPagamento=\"Cr\\x82dito\""), std::string::npos) << LogDLL();
    const auto m = impressora.Impressora().meiosPagamento;
    EXPECT_TRUE(m[1].permiteVinculado);
    EXPECT_EQ(m[2].nome,
              "Cr\x82"
              "dito");

    f->BotaoCapturar()->click();
    EXPECT_EQ(Celula(g, 3, 2), "Sim");
    EXPECT_EQ(Celula(g, 4, 1), "Crédito");  // back in the row the operator edited

    // an emptied name deletes the method by its old name
    EsqueceChamadas();
    log.clear();
    // Row 2 is slot 0, Cartao. Emptying its name sends a delete whose NomeMeioPagamento is the
    // name read before the edit, not the empty cell.
    Escreve(g, 2, 1, "");
    f->Cadastrar();
    EXPECT_EQ(Linhas(), Linhas(QStringList({"-> Cadastrando formas de pagamento ...",
                                            " -> Excluindo Forma Pagto. 0", "-> Operaçao finalizada."})));
    EXPECT_NE(LogDLL().find("NomeMeioPagamento=\"Cartao\""), std::string::npos) << LogDLL();
    EXPECT_FALSE(impressora.Impressora().meiosPagamento[0].programado);
}

// Totalling mode: the emulator starts in truncation. Choosing rgOp0 and pressing btnDefinir sets
// its arredondamento to 0, and the next capture shows that as Arredondamento.
TEST_F(Programacao, TotallingModeIsReadAndSet) {
    auto f = Mostra<belmora::TfrmAlterarFormaTotalizacao>();
    auto* atual = f->findChild<QLineEdit*>("edtTotalizacaoAtual");
    EXPECT_EQ(atual->text(), "Truncamento");
    f->findChild<QRadioButton*>("rgOp0")->setChecked(true);
    log.clear();
    f->findChild<QPushButton*>("btnDefinir")->click();
    EXPECT_EQ(
        Linhas(),
        Linhas(QStringList({"-> Definindo forma de totalização", "<- Operação executada com Sucesso!"})));
    EXPECT_EQ(impressora.Impressora().arredondamento, 0);
    f->findChild<QPushButton*>("btnCapturar")->click();
    EXPECT_EQ(atual->text(), "Arredondamento");
}

}  // namespace
#endif

#ifdef BELMORA_COM_EMULADOR
namespace {

// Empties the emulator's non-fiscal totalisers, management reports and departments, then programs
// slot 0 of each, so every test below starts from one known entry per table.
class Tabelas : public Programacao {
  protected:
    void SetUp() override {
        Programacao::SetUp();
        impressora.Altera([](emulador::Impressora& p) {
            p.naoFiscais = {};
            p.naoFiscais[0] = {true, "SUPRIMENTO", "Suprimento de caixa", true};
            p.gerenciais = {};
            p.gerenciais[0] = {true, "GERAL"};
            p.departamentos = {};
            p.departamentos[0] = {true, "BEBIDAS"};
        });
    }
};

// Departments: row 1 holds code 0 and row 20 holds code 19. An unedited Cadastrar logs only the
// closing line and calls no Tarvo_Nomeia.
TEST_F(Tabelas, DepartmentsUseEveryRowAndTheirOwnCodes) {
    auto f = Mostra<belmora::TfrmDefDepartamento>();
    QTableWidget* g = f->Tabela();
    EXPECT_EQ(Celula(g, 0, 1), "Nome");
    ASSERT_EQ(Celula(g, 1, 0), "0");
    EXPECT_EQ(Celula(g, 1, 1), "BEBIDAS");  // code 0 in the row labelled 0
    EsqueceChamadas();
    log.clear();
    f->Cadastrar();
    EXPECT_EQ(Linhas(), Linhas(QStringList({"-> Operaçao finalizada."})));
    EXPECT_EQ(LogDLL().find("Tarvo_Nomeia"), std::string::npos) << LogDLL();

    Escreve(g, 1, 1, "FRIOS");     // the first row is sent too
    // Row 20 lands in departamentos[19], the last index checked, so both ends of the grid map to
    // their own codes.
    Escreve(g, 20, 1, "LIMPEZA");  // and the last
    f->Cadastrar();
    EXPECT_EQ(impressora.Impressora().departamentos[0].nome, "FRIOS");
    EXPECT_EQ(impressora.Impressora().departamentos[19].nome, "LIMPEZA");
    f->BotaoCapturar()->click();
    EXPECT_EQ(Celula(g, 1, 1), "FRIOS");
    EXPECT_EQ(Celula(g, 20, 1), "LIMPEZA");
}

// Non-fiscal totalisers: the type column is sent along with the name. A choice of Saída must be
// matched against the Saida that is read back, so choosing it again sends nothing.
TEST_F(Tabelas, TotalisersSendTheTypeAndCompareAccentsOnce) {
    auto f = Mostra<belmora::TfrmDefineNaoFiscal>();
    QTableWidget* g = f->Tabela();
    ASSERT_EQ(Celula(g, 1, 1), "SUPRIMENTO");
    EXPECT_EQ(Celula(g, 1, 3), "Entrada");
    Escreve(g, 2, 1, "SANGRIA");
    Escreve(g, 2, 2, "Retirada");
    Escreve(g, 2, 3, "Saída");
    log.clear();
    f->Cadastrar();
    EXPECT_EQ(Linhas(),
              Linhas(QStringList({"-> Cadastrando Totalizadores Não Fiscais",
                                  " -> Inserindo Totalizador 1 - SANGRIA", "-> Operaçao finalizada."})));
    const auto t = impressora.Impressora().naoFiscais[1];
    EXPECT_TRUE(t.programado);
    // Saída became entrada false in the emulator's slot 1, which row 2 holds.
    EXPECT_FALSE(t.entrada);
    f->BotaoCapturar()->click();
    EXPECT_EQ(Celula(g, 2, 3), "Saida");
    // chosen again as "Saída" while read back as "Saida": the same type, nothing sent
    Escreve(g, 2, 3, "Saída");
    EsqueceChamadas();
    log.clear();
    f->Cadastrar();
    EXPECT_EQ(LogDLL().find("Tarvo_ExecutaComando"), std::string::npos) << LogDLL();
}

TEST_F(Tabelas, ManagementReportsAndTheStatusForms) {
    auto f = Mostra<belmora::TfrmDefRelatorioGerencial>();
    QTableWidget* g = f->Tabela();
    ASSERT_EQ(Celula(g, 1, 1), "GERAL");
    // the free entries are empty slots, no failures: the success line closes the load
    EXPECT_EQ(log.count("<- Operação falhou!"), 0);
    EXPECT_TRUE(log.contains("<- Operação executada com Sucesso!"));
    // Emptying row 1 deletes slot 0 by its old name GERAL, and row 3 inserts slot 2. Both lines
    // come out in row order.
    Escreve(g, 1, 1, "");
    Escreve(g, 3, 1, "VENDAS");
    log.clear();
    f->Cadastrar();
    EXPECT_EQ(Linhas(),
              Linhas(QStringList({"-> Cadastrando Relatórios Gerenciais", " -> Excluindo Relatório 0",
                                  " -> Inserindo Relatório 2 - VENDAS", "-> Operaçao finalizada."})));
    EXPECT_NE(LogDLL().find("NomeGerencial=\"GERAL\""), std::string::npos) << LogDLL();
    EXPECT_FALSE(impressora.Impressora().gerenciais[0].programado);
    EXPECT_EQ(impressora.Impressora().gerenciais[2].nome, "VENDAS");

    // A status form over the same table, built outside the main window. The emulator then programs
    // every free slot i as Ri and empties slot 0, so row 20 shows R19 and row 3 keeps VENDAS from
    // the insert above.
    belmora::TfrmStatusTabela s("TfrmStatusRelatGerenciais", "x",
                                belmora::TfrmTabelaProgramavel::QualTabela::Gerenciais);
    impressora.Altera([](emulador::Impressora& p) {
        for (std::size_t i = 0; i < p.gerenciais.size(); ++i)
            if (!p.gerenciais[i].programado) p.gerenciais[i] = {true, "R" + std::to_string(i)};
        p.gerenciais[0] = {};
    });
    log.clear();
    // Showing the form loads the table. processEvents lets that load run before the log is
    // counted.
    s.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(log.count("<- Operação falhou!"), 0);
    EXPECT_TRUE(log.contains("<- Operação executada com Sucesso!"));
    EXPECT_EQ(Celula(s.Tabela(), 3, 1), "VENDAS");
    EXPECT_EQ(Celula(s.Tabela(), 20, 1), "R19");
    // Slot 0 is programmed again, so the reload done by btCapturar must end on the success line.
    impressora.Altera([](emulador::Impressora& p) { p.gerenciais[0] = {true, "GERAL"}; });
    log.clear();
    s.findChild<QPushButton*>("btCapturar")->click();
    EXPECT_EQ(log.last(), "<- Operação executada com Sucesso!");
}

}  // namespace
#endif

#ifdef BELMORA_COM_EMULADOR
namespace {

// Summer time: with the emulator's flag off and no open movement, opening the form reads the
// status and then the date and time. Each click of the button flips the emulator's flag, and the
// label and button text follow the new state.
TEST_F(Programacao, SummerTimeTogglesAndTheLabelsFollow) {
    impressora.Altera([](emulador::Impressora& p) {
        p.horarioVerao = false;
        p.movimentoAberto = false;
    });
    auto f = Mostra<belmora::TfrmProgramaHorarioVerao>();
    EXPECT_EQ(Linhas(),
              Linhas(QStringList({"-> Lendo Status de Horário de Verão", "  -> Status lido com sucesso!",
                                  "-> Lendo Data/Hora", "  -> Data / Hora lidos com sucesso!",
                                  "<- Operação executada com Sucesso!"})));
    EXPECT_EQ(f->Estado()->text(), "Desativado");
    EXPECT_EQ(f->BotaoPrograma()->text(), "Ativar");
    log.clear();
    f->BotaoPrograma()->click();
    EXPECT_EQ(log.value(0), "-> Programando Horário de Verão");
    EXPECT_TRUE(impressora.Impressora().horarioVerao);
    EXPECT_EQ(f->Estado()->text(), "Ativado");
    EXPECT_EQ(f->BotaoPrograma()->text(), "Desativar");
    f->BotaoPrograma()->click();
    EXPECT_FALSE(impressora.Impressora().horarioVerao);
    EXPECT_EQ(f->Estado()->text(), "Desativado");
}

}  // namespace
#endif

#ifdef BELMORA_COM_EMULADOR
namespace {

// The grid editor: read-only until Enter, a click not right after an arrow key or "Editar";
// the list over the special column; Delete empties the cell.
TEST_F(Programacao, GridEditsOnlyWhenAskedAndTheListWritesTheCell) {
    auto f = Mostra<belmora::TfrmDefineAliquotas>();
    QTableWidget* g = f->Tabela();
    g->setFocus();
    g->setCurrentCell(1, 1);
    // Centre of a cell in viewport coordinates, where the mouse clicks land.
    const auto centro = [g](int l, int c) { return g->visualRect(g->model()->index(l, c)).center(); };
    // Returns the visible line editor inside the viewport, or null when no cell is being edited.
    const auto editor = [g]() -> QLineEdit* {
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    };
    EXPECT_EQ(editor(), nullptr);
    QTest::keyClick(g, Qt::Key_Down);
    ASSERT_EQ(g->currentRow(), 2);
    // The first click follows the Down key directly, so it only selects. The second click on the
    // same cell opens the editor with the percentage mask.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centro(2, 1));
    EXPECT_EQ(editor(), nullptr);  // the click right after the arrow only selects
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centro(2, 1));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->inputMask(), "00,00;_");

    g->setCurrentCell(1, 3);  // a new selection leaves editing
    QCoreApplication::processEvents();
    EXPECT_EQ(editor(), nullptr);
    // Return on column 3, the kind column, opens the list instead of a line editor. The list
    // starts on the cell's current kind.
    QTest::keyClick(g, Qt::Key_Return);
    ASSERT_TRUE(f->Lista()->isVisible());
    EXPECT_EQ(f->Lista()->currentText(), "ICMS");
    // Index 1 is ISSQN. Return writes the choice into the cell and hides the list.
    f->Lista()->setCurrentIndex(1);
    QTest::keyClick(f->Lista(), Qt::Key_Return);
    EXPECT_FALSE(f->Lista()->isVisible());
    EXPECT_EQ(Celula(g, 1, 3), "ISSQN");

    g->setCurrentCell(1, 2);
    // Delete empties only the current cell; the percentage beside it is untouched.
    QTest::keyClick(g, Qt::Key_Delete);
    EXPECT_EQ(Celula(g, 1, 2), "");
    EXPECT_EQ(Celula(g, 1, 1), "18,00");
}

}  // namespace
#endif
