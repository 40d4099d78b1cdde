// The sequence form and the parameter form, driven as the operator drives them: lists,
// parameters and their checks, saving and opening ".seq" files, and runs in step mode.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <deque>
#include <filesystem>

#include "comum/ambiente.h"
#include "comum_formularios.h"
#include "console/binding/auxiliar.h"
#include "console/forms/sequencias/sequencias.h"
#include "console/main/ajuda.h"
#include "console/main/formularios.h"
#include "console/main/principal.h"
#include "platform/codepage.h"
#include "platform/pastas.h"
#include "sequencias_teste.h"

namespace {

using teste::Itens;

// Uses one form instance throughout, so each step starts from the sequence and buttons the
// previous step left: two commands added, then moved, removed, checked for parameters and cleared.
TEST_F(FormSequencias, ShowsTheListsAndBuildsASequence) {
    auto f = Abre();
    auto* categorias = Lista(f.get(), "List_TipoComandos");
    // Only the first and last of the twelve categories are checked by text.
    ASSERT_EQ(categorias->count(), 12);
    EXPECT_EQ(categorias->item(0)->text(), "Funções de Impressão de Cheque");
    EXPECT_EQ(categorias->item(11)->text(), "Funções de Geração do Ato Cotepe");
    EXPECT_EQ(f->windowTitle(), "Scripts e Desenvolvimento");
    // The category list has the focus as soon as the form opens, before any click.
    EXPECT_EQ(QApplication::focusWidget(), categorias);
    // The list with the focus has its first category current, so selected and chosen.
    ASSERT_TRUE(categorias->currentItem());
    EXPECT_TRUE(categorias->currentItem()->isSelected());
    // With an empty sequence only the add button is enabled, because each of the other five acts
    // on commands already in the sequence.
    EXPECT_TRUE(Botao(f.get(), "btAdicionar")->isEnabled());
    for (const char* b : {"btRemover", "btParametros", "btLimpar", "btSobe", "btDesce"})
        EXPECT_FALSE(Botao(f.get(), b)->isEnabled()) << b;

    // Changing the category refills the command list; category 2 holds three receipt commands.
    categorias->setCurrentRow(2);
    EXPECT_TRUE(Botao(f.get(), "btAdicionar")->isEnabled());
    auto* comandos = Lista(f.get(), "List_Comandos");
    EXPECT_EQ(Itens(comandos), QStringList({"Tarvo_AbreCupom", "Tarvo_VendeItem", "Tarvo_CancelaCupom"}));

    // A command without parameters: the message, no parameter form.
    categorias->setCurrentRow(3);
    comandos->setCurrentRow(0);
    // The queued answers are taken in order by the message boxes the form raises, and each box is
    // recorded in caixas with its caption and text.
    operador.respostas = {"OK"};
    // The command is still appended after the message; the later size check of 2 counts it as the
    // first entry.
    Botao(f.get(), "btAdicionar")->click();
    ASSERT_EQ(operador.caixas.size(), 1u);
    EXPECT_EQ(operador.caixas[0].texto, "Esse comando não possui parâmetros!");
    // One command in the sequence enables these three buttons; up and down are not checked here.
    for (const char* b : {"btRemover", "btParametros", "btLimpar"})
        EXPECT_TRUE(Botao(f.get(), b)->isEnabled()) << b;

    // A receipt item: the decimals check, then the integer check, then saved.
    categorias->setCurrentRow(2);
    comandos->setCurrentRow(1);
    // Gets one entry per opening of the parameter form, which shows the form opened exactly once.
    std::vector<QStringList> grades;
    // Each queued handler runs when a parameter form is shown and drives it. This one saves four
    // times, and only the last filling passes the checks.
    operador.parametros.push_back([&](belmora::TfrmParametros* p) {
        auto* g = p->findChild<QTableWidget*>("grdParametros");
        grades.push_back(Celulas(g));
        EXPECT_EQ(p->windowTitle(), "Parâmetros do Comando");
        EXPECT_EQ(g->horizontalHeaderItem(0)->text(), "Parametro");
        EXPECT_EQ(g->horizontalHeaderItem(1)->text(), "Valor");
        EXPECT_EQ(g->columnWidth(0), 150);
        EXPECT_EQ(g->columnWidth(1), 293);
        EXPECT_FALSE(g->item(0, 0)->flags() & Qt::ItemIsEditable);
        // CasasDecimais is 2 but "10,5" has one decimal, so the decimals message is raised and
        // nothing is saved.
        Preenche(g, {"001", "ARROZ", "FF", "I", "1", "2", "10,5", "%", "0000"});
        Clica(p, "btSalvar");
        // "dois" is not an integer, so the integer check message is raised.
        Preenche(g, {"001", "ARROZ", "FF", "I", "1", "dois", "10,50", "%", "0000"});
        Clica(p, "btSalvar");
        // Three decimals against the two of "10,50" fails the decimals check again.
        Preenche(g, {"001", "ARROZ", "FF", "I", "1", "3", "10,50", "%", "0000"});
        Clica(p, "btSalvar");
        // Two decimals and "10,50" agree, so this save succeeds.
        Preenche(g, {"001", "ARROZ", "FF", "I", "1", "2", "10,50", "%", "0000"});
        Clica(p, "btSalvar");
    });
    operador.respostas = {"OK", "OK", "OK", "OK"};
    operador.caixas.clear();
    // Double-clicking a command adds it just as the add button does, and opens its parameter form.
    DuploClique(comandos, 1);
    ASSERT_EQ(grades.size(), 1u);
    // The grid is read row by row as name and value. The name cell carries "Name : type", integers
    // start at "0" and strings start empty.
    EXPECT_EQ(grades[0], QStringList({"Codigo : string", "", "Descricao : string", "", "Aliquota : string",
                                      "", "TipoQuantidade : string", "", "Quantidade : string", "",
                                      "CasasDecimais : integer", "0", "ValorUnitario : string", "",
                                      "TipoDesconto : string", "", "Desconto : string", ""}));
    // The line breaks are part of the message and are compared exactly.
    const QString casas =
        "Verifique se o número de casas decimais (2 ou 3) está igual ao \n"
        "número de casas decimais do valor unitário. Ou se está \n"
        "utilizando virgula para separar a parte inteira da decimal.";
    ASSERT_EQ(operador.caixas.size(), 4u);
    EXPECT_EQ(operador.caixas[0].texto, casas);
    EXPECT_EQ(operador.caixas[1].texto, "O valor do parâmetro \"CasasDecimais\" deve ser um número inteiro");
    EXPECT_EQ(operador.caixas[2].texto, casas);
    EXPECT_EQ(operador.caixas[3].texto, "Parâmetros Salvos com sucesso!");
    for (const auto& c : operador.caixas) EXPECT_EQ(c.titulo, "Belmora");

    // Entry 0 is the parameterless command added earlier; entry 1 is the receipt item just saved.
    ASSERT_EQ(f->Sequencia().size(), 2u);
    const seq::TComando& item = f->Sequencia()[1];
    // Quantidade is the number of parameters, nine here, matching the nine grid rows.
    EXPECT_EQ(item.Quantidade, 9);
    // Index 5 is CasasDecimais, kept as an integer; index 6 is ValorUnitario, kept as text and
    // marked filled.
    EXPECT_EQ(item.Parametros[5].ValorInteiro, 2);
    EXPECT_EQ(item.Parametros[6].ValorTexto, "10,50");
    EXPECT_TRUE(item.Parametros[6].Preenchido);

    // Moving: the list and the sequence together, the buttons after the selection.
    auto* atual = Lista(f.get(), "ListSequenciaAtual");
    EXPECT_EQ(Itens(atual), QStringList({"Tarvo_LeituraX", "Tarvo_VendeItem"}));
    // Row 1 is the last row, so it can move up but not down.
    atual->setCurrentRow(1);
    EXPECT_TRUE(Botao(f.get(), "btSobe")->isEnabled());
    EXPECT_FALSE(Botao(f.get(), "btDesce")->isEnabled());
    // Moving swaps the list rows and the sequence entries together, and the selection follows the
    // moved row to 0, which reverses the two buttons.
    Botao(f.get(), "btSobe")->click();
    EXPECT_EQ(Itens(atual), QStringList({"Tarvo_VendeItem", "Tarvo_LeituraX"}));
    EXPECT_EQ(f->Sequencia()[0].Nome, "Tarvo_VendeItem");
    EXPECT_EQ(atual->currentRow(), 0);
    EXPECT_FALSE(Botao(f.get(), "btSobe")->isEnabled());
    EXPECT_TRUE(Botao(f.get(), "btDesce")->isEnabled());

    // Removing asks; No keeps the command.
    operador.caixas.clear();
    // "Não" answers the first confirmation, so the sequence keeps 2 entries. "Sim" answers the
    // second, which removes the current row 0, the receipt item.
    operador.respostas = {"Não", "Sim"};
    Botao(f.get(), "btRemover")->click();
    EXPECT_EQ(f->Sequencia().size(), 2u);
    Botao(f.get(), "btRemover")->click();
    ASSERT_EQ(operador.caixas.size(), 2u);
    EXPECT_EQ(operador.caixas[1].texto, "Deseja realmente excluir o comando?");
    EXPECT_EQ(operador.caixas[1].titulo, "Belmora");
    EXPECT_EQ(Itens(atual), QStringList({"Tarvo_LeituraX"}));
    ASSERT_EQ(f->Sequencia().size(), 1u);

    // Parameters of a command without any, then without a selection.
    atual->setCurrentRow(0);
    operador.caixas.clear();
    // The first click gets the parameterless message. After clearSelection the same button gives
    // the selection message, so the form checks the selection.
    operador.respostas = {"OK", "OK"};
    Botao(f.get(), "btParametros")->click();
    atual->clearSelection();
    Botao(f.get(), "btParametros")->click();
    ASSERT_EQ(operador.caixas.size(), 2u);
    EXPECT_EQ(operador.caixas[0].texto, "Esse comando não possui parâmetros!");
    EXPECT_EQ(operador.caixas[1].texto, "Primeiro selecione um comando!");

    // Clearing empties both the list and the sequence, and every button that needs a command is
    // disabled again.
    Botao(f.get(), "btLimpar")->click();
    EXPECT_EQ(atual->count(), 0);
    EXPECT_TRUE(f->Sequencia().empty());
    for (const char* b : {"btRemover", "btParametros", "btLimpar", "btSobe", "btDesce"})
        EXPECT_FALSE(Botao(f.get(), b)->isEnabled()) << b;
}

// Covers an output parameter, the CNPJ check that runs on each cell change and again on saving,
// and the finish button, which keeps the stored values.
TEST_F(FormSequencias, ReturnVariablesAreReadOnlyAndTheOwnerNeedsAValidCnpj) {
    auto f = Abre();
    // The drawer state: a return variable, shown read-only and left unfilled.
    Lista(f.get(), "List_TipoComandos")->setCurrentRow(6);
    Lista(f.get(), "List_Comandos")->setCurrentRow(0);
    operador.parametros.push_back([&](belmora::TfrmParametros* p) {
        auto* g = p->findChild<QTableWidget*>("grdParametros");
        EXPECT_EQ(Celulas(g), QStringList({"EstadoGaveta : integer", "Variável de retorno de dados"}));
        EXPECT_FALSE(g->item(0, 1)->flags() & Qt::ItemIsEditable);
        Clica(p, "btSalvar");
    });
    operador.respostas = {"OK"};
    // This command has parameters, so adding it opens the parameter form instead of raising the
    // parameterless message.
    Botao(f.get(), "btAdicionar")->click();
    ASSERT_EQ(operador.caixas.size(), 1u);
    EXPECT_EQ(operador.caixas[0].texto, "Parâmetros Salvos com sucesso!");
    ASSERT_EQ(f->Sequencia().size(), 1u);
    // Entrada false marks the parameter as output, and it stays unfilled even after a successful
    // save.
    EXPECT_FALSE(f->Sequencia()[0].Parametros[0].Entrada);
    EXPECT_FALSE(f->Sequencia()[0].Parametros[0].Preenchido);

    // The owner: an invalid CNPJ is told when its cell changes and again at saving; the
    // label stays until a valid one is typed.
    Lista(f.get(), "List_TipoComandos")->setCurrentRow(9);
    Lista(f.get(), "List_Comandos")->setCurrentRow(0);
    bool rotuloVisivel = false, rotuloDepois = true;
    operador.parametros.push_back([&](belmora::TfrmParametros* p) {
        auto* g = p->findChild<QTableWidget*>("grdParametros");
        // Setting the text fires the cell-change check, which raises the first "Atenção!" box and
        // shows the label. Saving then raises the second box.
        g->item(0, 1)->setText("11.222.333/0001-80");
        rotuloVisivel = p->findChild<QLabel*>("lblCNPJInvalido")->isVisible();
        Clica(p, "btSalvar");
        // This value differs only in its last digit and passes, which hides the label; the save
        // after it succeeds.
        g->item(0, 1)->setText("11.222.333/0001-81");
        rotuloDepois = p->findChild<QLabel*>("lblCNPJInvalido")->isVisible();
        Clica(p, "btSalvar");
    });
    operador.caixas.clear();
    operador.respostas = {"OK", "OK", "OK"};
    Botao(f.get(), "btAdicionar")->click();
    ASSERT_EQ(operador.caixas.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_EQ(operador.caixas[i].titulo, "Atenção!");
        EXPECT_EQ(operador.caixas[i].texto, "CNPJ Inválido. Por favor, entre com um CNPJ válido");
    }
    EXPECT_EQ(operador.caixas[2].texto, "Parâmetros Salvos com sucesso!");
    EXPECT_TRUE(rotuloVisivel);
    EXPECT_FALSE(rotuloDepois);
    // The CNPJ command is entry 1 because the drawer command is entry 0.
    EXPECT_EQ(f->Sequencia()[1].Parametros[0].ValorTexto, "11.222.333/0001-81");

    // "Finalizar" copies nothing.
    Lista(f.get(), "ListSequenciaAtual")->setCurrentRow(1);
    operador.parametros.push_back([&](belmora::TfrmParametros* p) {
        p->findChild<QTableWidget*>("grdParametros")->item(0, 1)->setText("");
        Clica(p, "btFinalizar");
    });
    Botao(f.get(), "btParametros")->click();
    EXPECT_EQ(f->Sequencia()[1].Parametros[0].ValorTexto, "11.222.333/0001-81");
}

// Saving, listing, opening, merging and deleting ".seq" files in the Sequencias folder under the
// program folder, with the name field that the save button reveals.
TEST_F(FormSequencias, SavesOpensMergesAndDeletesSequences) {
    auto f = Abre();
    auto* salvas = Lista(f.get(), "List_SequenciasSalvas");
    auto* nome = f->findChild<QLineEdit*>("edtNomeArquivo");
    // The name field stays hidden until saving is asked for.
    EXPECT_FALSE(nome->isVisible());
    AcrescentaSemParametros(f.get(), 3, 0);  // Tarvo_LeituraX

    // Makes the form the active window, so the focus given to the name field is reported by
    // focusWidget.
    QApplication::setActiveWindow(f.get());
    // Pressing save only shows the name field; nothing is written until a name is confirmed.
    Botao(f.get(), "btSalvar")->click();
    EXPECT_TRUE(nome->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), nome);
    operador.caixas.clear();
    operador.respostas = {"OK", "OK", "OK", "OK"};
    // Return in the name field confirms it. A blank name is refused, "../fora" is refused for its
    // path characters, and "  x.seq " is trimmed and saved. Three boxes are raised and the fourth
    // answer is left over.
    teste::Redigita(nome, "   ");
    QTest::keyClick(nome, Qt::Key_Return);
    teste::Redigita(nome, "../fora");
    QTest::keyClick(nome, Qt::Key_Return);
    teste::Redigita(nome, "  x.seq ");
    QTest::keyClick(nome, Qt::Key_Return);
    ASSERT_EQ(operador.caixas.size(), 3u);
    EXPECT_EQ(operador.caixas[0].texto, "Digite o nome da sequência!");
    EXPECT_EQ(operador.caixas[1].texto, "O nome da sequência não pode conter \"/\", \"\\\" nem \"..\".");
    EXPECT_EQ(operador.caixas[2].texto, "Sequência salva com sucesso!");
    EXPECT_FALSE(nome->isVisible());
    // The refused relative name wrote nothing outside the Sequencias folder.
    EXPECT_FALSE(std::filesystem::exists(programa + "fora.seq"));
    // Each command is written as name, its parameters in parentheses, ";" and the count, ending in
    // CR LF. The ".seq" already typed is not doubled.
    EXPECT_EQ(teste::LeArquivo(programa + "Sequencias/x.seq"), "Tarvo_LeituraX();0\r\n");

    AcrescentaSemParametros(f.get(), 2, 2);  // Tarvo_CancelaCupom
    // When saving, "x.SEQ" does not count as having the extension, so ".seq" is appended. Listing
    // accepts any case, as A.Seq below shows.
    Botao(f.get(), "btSalvar")->click();
    teste::Redigita(nome, "x.SEQ");
    operador.respostas = {"OK"};
    // Clicking the confirm button saves just as Return does.
    QTest::mouseClick(f->findChild<QPushButton*>("btConfirmaSalvar"), Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::exists(programa + "Sequencias/x.SEQ.seq"));
    // A file of another spelling of the extension is listed too.
    teste::EscreveArquivo(programa + "Sequencias/A.Seq",
                          "Tarvo_AbreCupom(CPF:string:1;);1\r\nTarvo_X();2\r\n");
    // Reloads the saved list from the folder so the file written by the test appears.
    f->PegarSequencias();
    EXPECT_EQ(Itens(salvas), QStringList({"A.Seq", "x.seq", "x.SEQ.seq"}));

    // Opening without a selection, then merging (Yes) and replacing (No).
    operador.caixas.clear();
    // "OK" answers the no-selection message, "Sim" merges on the first open and "Não" replaces on
    // the second.
    operador.respostas = {"OK", "Sim", "Não"};
    salvas->clearSelection();
    Botao(f.get(), "btAbrir")->click();
    // Row 1 is x.seq. Merging appends its command after the two already in the sequence.
    salvas->setCurrentRow(1);
    Botao(f.get(), "btAbrir")->click();
    EXPECT_EQ(Itens(Lista(f.get(), "ListSequenciaAtual")),
              QStringList({"Tarvo_LeituraX", "Tarvo_CancelaCupom", "Tarvo_LeituraX"}));
    salvas->setCurrentRow(2);
    // The double-click opens row 2, and "Não" replaces the sequence with that file's two commands.
    // The file's name goes into the name field.
    DuploClique(salvas, 2);
    EXPECT_EQ(Itens(Lista(f.get(), "ListSequenciaAtual")),
              QStringList({"Tarvo_LeituraX", "Tarvo_CancelaCupom"}));
    EXPECT_EQ(nome->text(), "x.SEQ.seq");
    ASSERT_EQ(operador.caixas.size(), 3u);
    EXPECT_EQ(operador.caixas[0].texto, "Primeiro selecione uma sequência!");
    EXPECT_EQ(operador.caixas[1].texto, "Deseja mesclar comandos?");
    EXPECT_EQ(operador.caixas[1].titulo, "Belmora");

    // A line that disagrees with its count: the lines before it stay, with a message.
    operador.caixas.clear();
    // "Não" answers the merge question and "OK" the read error.
    operador.respostas = {"Não", "OK"};
    salvas->setCurrentRow(0);
    // Row 0 is A.Seq. Its first line loads and its second fails, so the sequence keeps only the
    // first command and the remove button becomes enabled.
    Botao(f.get(), "btAbrir")->click();
    EXPECT_EQ(Itens(Lista(f.get(), "ListSequenciaAtual")), QStringList({"Tarvo_AbreCupom"}));
    ASSERT_EQ(operador.caixas.size(), 2u);
    // The error names the file, the failing line and the count that line announces.
    EXPECT_EQ(operador.caixas[1].titulo, "Erro");
    EXPECT_TRUE(
        operador.caixas[1].texto.startsWith("Erro ao ler A.Seq. Linha 2: a linha anuncia 2 parâmetro(s)"))
        << operador.caixas[1].texto.toStdString();
    EXPECT_TRUE(Botao(f.get(), "btRemover")->isEnabled());

    // Deleting asks under its own caption.
    operador.caixas.clear();
    // "Não" keeps the file on the first delete, and "Sim" deletes it on the second; both
    // confirmations use the caption checked below.
    operador.respostas = {"Não", "Sim"};
    salvas->setCurrentRow(1);
    Botao(f.get(), "btExcluir")->click();
    EXPECT_TRUE(std::filesystem::exists(programa + "Sequencias/x.seq"));
    // Row 1 is still x.seq.
    salvas->setCurrentRow(1);
    Botao(f.get(), "btExcluir")->click();
    ASSERT_EQ(operador.caixas.size(), 2u);
    EXPECT_EQ(operador.caixas[1].titulo, "Vintaro Tarvo");
    EXPECT_EQ(operador.caixas[1].texto, "Deseja realmente excluir a sequência?");
    EXPECT_FALSE(std::filesystem::exists(programa + "Sequencias/x.seq"));
    // The list is refreshed after the delete.
    EXPECT_EQ(Itens(salvas), QStringList({"A.Seq", "x.SEQ.seq"}));
}

// Removes every category list file from the program folder, so the form opens from the lists it
// carries itself, and raises no message.
TEST_F(FormSequencias, WithoutListsInTheFolderTheShippedOnesAreRead) {
    // Those written at build time beside the program.
    for (const belmora::CategoriaFuncoes& c : belmora::kCategorias)
        std::filesystem::remove(programa + c.arquivo);
    auto f = Abre();
    EXPECT_TRUE(operador.caixas.empty());
    // Category 6 in the shipped lists holds the three drawer commands.
    Lista(f.get(), "List_TipoComandos")->setCurrentRow(6);
    EXPECT_EQ(
        Itens(Lista(f.get(), "List_Comandos")),
        QStringList({"Tarvo_AcionaGaveta", "Tarvo_VerificaEstadoGaveta", "Tarvo_VerificaEstadoGavetaStr"}));

    // The driver's command reference opens at its contents.
    Clica(f.get(), "btAjudaComandos");
    auto* ajuda = f->findChild<belmora::TfrmAjuda*>();
    ASSERT_NE(ajuda, nullptr);
    EXPECT_TRUE(ajuda->isVisible());
    EXPECT_TRUE(
        ajuda->Navegador()->source().toLocalFile().endsWith("Ajuda/HelpTarvoImpressorasFiscais.html"));
    EXPECT_EQ(f->property("HelpContext").toInt(), 10);
}

// Four confirmations, each answered in turn, give three executions: two in the first pass and one
// in the second.
TEST_F(FormSequencias, StepModeAsksBeforeEveryCommandButTheFirstOfTheRun) {
    auto f = Abre();
    std::filesystem::create_directories(programa + "Sequencias");
    teste::EscreveArquivo(programa + "Sequencias/passos.seq",
                          "Tarvo_Inexistente();0\r\nTarvo_Outro();0\r\nTarvo_Terceiro();0\r\n");
    f->PegarSequencias();
    Lista(f.get(), "List_SequenciasSalvas")->setCurrentRow(0);
    Botao(f.get(), "btAbrir")->click();
    f->findChild<QCheckBox*>("chkPassoAPasso")->setChecked(true);
    // The count field asks for two passes.
    teste::Redigita(f->findChild<QLineEdit*>("edtNumExecucoes"), "2");
    // Pass 1: the first at once, Yes before the second, No before the third ends the pass;
    // pass 2: Yes before its first, then No.
    operador.respostas = {"Sim", "Não", "Sim", "Não"};
    // Clears the log so only this run's lines are compared.
    log.clear();
    Botao(f.get(), "btExecutar")->click();
    ASSERT_EQ(operador.caixas.size(), 4u);
    for (const auto& c : operador.caixas) {
        EXPECT_EQ(c.titulo, "Belmora");
        EXPECT_EQ(c.texto, "Deseja executar o próximo comando?");
    }
    EXPECT_EQ(log, QStringList({"-> Executando Tarvo_Inexistente", "-> Executando Tarvo_Outro",
                                "-> Executando Tarvo_Inexistente"}));

    // Without step mode, a count that is not a number runs once; 0 runs nothing.
    f->findChild<QCheckBox*>("chkPassoAPasso")->setChecked(false);
    // A count that is not a number runs once: all three commands are logged and no confirmation is
    // raised.
    teste::Redigita(f->findChild<QLineEdit*>("edtNumExecucoes"), "x");
    operador.caixas.clear();
    log.clear();
    Botao(f.get(), "btExecutar")->click();
    EXPECT_EQ(log.size(), 3);
    EXPECT_TRUE(operador.caixas.empty());
    // Both zero and a negative count run nothing and raise one box that quotes the typed value.
    for (const char* vezes : {"0", "-2"}) {
        teste::Redigita(f->findChild<QLineEdit*>("edtNumExecucoes"), vezes);
        log.clear();
        operador.caixas.clear();
        Botao(f.get(), "btExecutar")->click();
        EXPECT_TRUE(log.isEmpty());
        ASSERT_EQ(operador.caixas.size(), 1u);
        EXPECT_EQ(operador.caixas[0].texto,
                  QStringLiteral("Núm. de Execuções é %1: nenhum comando foi executado.").arg(vezes));
    }
}

}  // namespace

// Drives the form by key presses, so the form is made the active window first for focus and key
// events to reach the widgets.
TEST_F(FormSequencias, AtTheKeyboardHomeSelectsACommandAndEnterEditsAParameterCell) {
    auto f = Abre();
    QApplication::setActiveWindow(f.get());
    Lista(f.get(), "List_TipoComandos")->setCurrentRow(2);
    // Entering the list makes its first row current; Home keeps it there, selected.
    QListWidget* comandos = Lista(f.get(), "List_Comandos");
    comandos->setFocus();
    // Home on the focused list leaves a current row that is also selected, which is what the add
    // button acts on.
    QTest::keyClick(comandos, Qt::Key_Home);
    EXPECT_TRUE(comandos->currentItem() && comandos->currentItem()->isSelected());

    // Enter in the value cell edits it; Enter in the editor keeps it and saves nothing.
    bool editou = false;
    // Starts at 99 so that a handler that never runs cannot meet the later check of 0.
    std::size_t caixasAntes = 99;
    operador.parametros.push_back([&](belmora::TfrmParametros* p) {
        auto* g = p->findChild<QTableWidget*>("grdParametros");
        g->setFocus();
        g->setCurrentCell(0, 1);
        // Return on the current value cell opens the grid's line editor inside the viewport.
        QTest::keyClick(g, Qt::Key_Return);
        auto* editor = g->viewport()->findChild<QLineEdit*>();
        editou = editor && editor->isVisible();
        if (editou) {
            editor->selectAll();
            // Replaces the text, commits it with Return, and lets the pending events finish the
            // commit before saving.
            QTest::keyClicks(editor, "52998224725");
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        // Counts the boxes before saving, to show that Return in the editor neither saved nor
        // raised a message.
        caixasAntes = operador.caixas.size();
        Clica(p, "btSalvar");
    });
    operador.respostas = {"OK"};
    // Space on the focused add button clicks it, which opens the parameter form and runs the
    // handler.
    QTest::keyClick(Botao(f.get(), "btAdicionar"), Qt::Key_Space);
    EXPECT_TRUE(editou);
    EXPECT_EQ(caixasAntes, 0u);
    ASSERT_EQ(f->Sequencia().size(), 1u);
    // The text typed into the editor is what the save stored.
    EXPECT_EQ(f->Sequencia()[0].Parametros[0].ValorTexto, "52998224725");
}
