// The numeric-code printers (families 1 and 2) end to end: the real libtarvo.so against the
// numeric-code emulator on a pseudo-terminal. What goes on the wire byte for byte, what the
// printer does with it, and how replies, errors, odd frames and silence come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "comum/ambiente.h"
#include "comum/cenario.h"
#include "emulador/emulador.h"
#include "emulador/numerico.h"

namespace {

using emulador::EmuladorNumerico;
using emulador::FalhasNumericas;

// A request frame as the tests expect it on the wire: STX, ESC, '$', the command's digits, ETX.
// For example, Quadro("150") is "\x02\x1B$150\x03". Comparisons against Recebidos() use it, so a
// test fails on any byte sent outside such frames.
const std::string STX = "\x02", ETX = "\x03";
std::string Quadro(const std::string& comando) {
    return STX + "\x1B$" + comando + ETX;
}
// Sets the text to exactly `largura` characters. resize pads a short text with spaces and cuts a
// long one. For example, Preenche("SEGUNDA", 40) is the seven letters and 33 spaces, which is how
// one report line goes out on a 40-column printer.
std::string Preenche(std::string texto, int largura) {
    texto.resize(static_cast<std::size_t>(largura), ' ');
    return texto;
}

// Fixture for single-printer tests. It holds three temporary folders: home for TARVO.INI, dev for
// the COM1 link, and atual, where the scenario runs and LOG.DAT lands. TARVO_HOME and TARVO_DEVDIR
// point at home and dev for as long as the fixture lives.
class Numerico : public ::testing::Test {
  protected:
    teste::PastaTemporaria home, dev, atual;
    // These members are built in declaration order, so home and dev already exist when their paths
    // are read here. Moving v1 or v2 above the folders would read paths of unbuilt objects.
    teste::Variavel v1{"TARVO_HOME", home.Caminho()};
    teste::Variavel v2{"TARVO_DEVDIR", dev.Caminho()};
    // Stays null until Inicia runs. Every test that reads e, sets faults or alters the printer
    // calls Inicia first.
    std::unique_ptr<EmuladorNumerico> e;

    // The printer of `familia` on COM1, varying from reply to reply what the protocol leaves
    // open (a seed per family: the same replies each run); TARVO.INI chooses its model, cash
    // is form 1.
    void Inicia(int familia, const std::string& sistema = "") {
        // A new emulator for each call. The seed 5000 + familia (5001 or 5002) keeps the varied
        // replies the same on every run while still differing between the families.
        e = std::make_unique<EmuladorNumerico>(familia);
        e->Varia({static_cast<std::uint64_t>(5000 + familia)});
        // ASSERT_TRUE in a void helper returns from Inicia alone. The test then goes on with the
        // emulator unstarted and the INI unwritten, so later checks fail rather than the test
        // stopping here.
        ASSERT_TRUE(e->Inicia(dev.Caminho(), "COM1")) << e->Erro();
        // Family 2 gets model TARVO_SARTO and any other family TARVO_LISKO. DINHEIRO=1 makes form
        // 1 the cash form. `sistema` is appended as it stands, so callers pass whole lines ending
        // in "\r\n", as ThePortsOpeningIsLogged does with "Homologar=1\r\n".
        teste::EscreveArquivo(home / "TARVO.INI", std::string("[Sistema]\r\nPorta=COM1\r\nModeloImp=") +
                                                      (familia == 2 ? "TARVO_SARTO" : "TARVO_LISKO") +
                                                      "\r\nDINHEIRO=1\r\n" + sistema);
    }
    // Runs the body as a scenario with atual as its folder and returns what Cenario::Roda returns.
    // Every test compares that with "", treating an empty text as a run with no failures.
    std::string Roda(const std::function<void(teste::Cenario&)>& corpo) {
        return teste::Cenario::Roda(atual.Caminho(), corpo);
    }
    // Compares both the code and the text of the library's last error. A mismatch is reported
    // through the scenario with the obtained and the expected pair side by side, so one check
    // covers numeric and message regressions together.
    static void Erro(teste::Cenario& c, int codigo, const std::string& mensagem) {
        auto [obtido, texto] = c.t.UltimoErro();
        if (obtido != codigo || texto != mensagem)
            c.Falha("last error " + std::to_string(obtido) + " [" + texto + "], expected " +
                    std::to_string(codigo) + " [" + mensagem + "]");
    }
};

// Tests on this fixture run once for family 1 and once for family 2, as set by the instantiation
// below.
class AmbasFamilias : public Numerico, public ::testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(Familias, AmbasFamilias, ::testing::Values(1, 2));

// Only the two framed commands may reach the printer: "150" for the X reading and "160" for the Z.
// Any status poll or retry would add bytes to Recebidos. The Z leaves exactly one record in fiscal
// memory.
TEST_P(AmbasFamilias, XReadingAndZReductionGoOutByteForByte) {
    Inicia(GetParam());
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  PASSO(c, 1, Tarvo_LeituraX);
                  PASSO(c, 1, Tarvo_ReducaoZ, "01/01/2010", "10:00:00");
              }),
              "");
    EXPECT_EQ(e->Recebidos(), Quadro("150") + Quadro("160"));
    EXPECT_EQ(e->ImpressoraAtual().memoriaFiscal.size(), 1u);
}

TEST_P(AmbasFamilias, AReceiptSoldPaidInCashAndClosedWithItsMessage) {
    // The families frame quantities differently. Family 1 writes "-" and six digits. Family 2
    // writes a letter and seven digits, and in family 2 the letter G comes with a two-place price.
    // Both count thousandths: 2,5 is 002500 or 0002500, and 0,75 is 000750.
    const bool f2 = GetParam() == 2;
    Inicia(GetParam());
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  PASSO(c, 1, Tarvo_AbreCupom, "12345678909");
                  PASSO(c, 1, Tarvo_VendeItem, "7891234567890", "ARROZ", "01", "UN", "2,5", 2, "10,5", "$",
                        "0");
                  PASSO(c, 1, Tarvo_VendeItem, "42", "QUEIJO", "FF", "kg", "0,75", 2, "40,00", "$", "1,00");
                  PASSO(c, 1, Tarvo_IniciaFechamentoCupom, "D", "$", "0");
                  PASSO(c, 1, Tarvo_EfetuaFormaPagamento, "1", "20,00");
                  PASSO(c, 1, Tarvo_FechaCupom, "1", "", "", "", "", "OBRIG");
              }),
              "");
    const std::string q = f2 ? "G0002500" : "-002500";
    const std::string q2 = f2 ? "G0000750" : "-000750";
    // Traced command by command. The opening "10" carries the CPF, padded with 17 spaces, only on
    // family 2. 10,5 becomes the eleven-digit price 00000001050. "06" starts the closing with a
    // zero amount. "0701" pays form 01 with 2000 in fifteen digits. The closing's empty amount
    // sends fifteen zeros. "08S005OBRIG" carries the message with its length 005.
    EXPECT_EQ(e->Comandos(),
              (std::vector<std::string>{
                  f2 ? "10" + std::string("12345678909") + std::string(17, ' ') : "10",
                  "11" + q + "00000001050T01&000000000000000UN78912345678900ARROZ" + std::string(15, ' '),
                  "11" + q2 + "00000004000F00&000000000000100kg00000000000422QUEIJO" + std::string(32, ' ') +
                      "Peso (kg) X Preco(R$/kg)         Valor",
                  "06&000000000000000",
                  "07010000000000020001",
                  "0701" + std::string(15, '0') + "0",
                  "08S005OBRIG",
              }));
    // The emulator's state after the run. It shows what the printer made of the bytes, not only
    // what was sent.
    const emulador::Impressora p = e->ImpressoraAtual();
    EXPECT_EQ(p.aberto.tipo, emulador::TipoDocumento::Nenhum);
    EXPECT_EQ(p.contadores.ccf, 1);
    ASSERT_EQ(p.ultimo.doc.itens.size(), 2u);
    EXPECT_EQ(p.ultimo.doc.itens[0].quantidade, 2500);
    EXPECT_EQ(p.ultimo.doc.itens[0].valor, 2625);  // 2,5 x 10,50
    EXPECT_EQ(p.ultimo.doc.itens[1].valor, 3000);  // 0,75 x 40,00, less 1,00 off
    EXPECT_EQ(p.ultimo.doc.itens[1].desconto, 100);
    EXPECT_EQ(p.dia.dinheiro, 2625 + 2900);  // 20,00 paid, the rest settled at the closing
    EXPECT_NE(p.TextoFita().find("OBRIG"), std::string::npos);
}

// Each refusal here happens before the port is touched: Recebidos stays empty at the end. For
// example, 1000 units at three places is 1000000 thousandths, a seventh digit family 1's six-digit
// quantity field cannot hold, so the call returns 0 with error -6.
TEST_F(Numerico, FamilyOneRefusesASevenDigitQuantityAndSendsNothing) {
    Inicia(1);
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  PASSO(c, 0, Tarvo_VendeItem, "1", "ARROZ", "01", "UN", "1000", 2, "1,00", "$", "0");
                  Erro(c, -6, "Quantidade inv\xE1lida");
                  PASSO(c, 0, Tarvo_VendeItem, "1", "ARROZ", "01", "F", "1234567", 2, "1,00", "$", "0");
                  // Nor is any other field cut to its last digits.
                  PASSO(c, 0, Tarvo_VendeItem, "1", "ARROZ", "01", "UN", "1", 2, "1000000000,00", "$", "0");
                  Erro(c, -6, "Valor inv\xE1lido");
                  // An amount that can't be sent is a parameter error (-2), not a printer refusal
                  // (0 with -6). Erro pins both the code and the field named in the text.
                  PASSO(c, -2, Tarvo_EfetuaFormaPagamento, "1", "1000000000000,00");
                  Erro(c, -2, "Parametro invalido: Valor");
                  // Both an empty and an all-blank payment form count as missing.
                  for (const char* vazia : {"", "  "}) {
                      PASSO(c, -2, Tarvo_EfetuaFormaPagamento, vazia, "10,00");
                      Erro(c, -2, "Parametro invalido: FormaPagamento");
                  }
                  // These calls also return 0 and must send nothing. Their error texts are not
                  // checked.
                  PASSO(c, 0, Tarvo_CancelaItemGenerico, "1000");
                  PASSO(c, 0, Tarvo_LeituraMemoriaFiscalReducao, "1", "10000", "");
                  // "1,005" has three places where the call declares 2 decimals. It is rejected as
                  // a parameter (-2).
                  PASSO(c, -2, Tarvo_VendeItem, "1", "ARROZ", "01", "UN", "1", 2, "1,005", "$", "0");
                  PASSO(c, 0, Tarvo_FechaCupom, "1", "", "", "", "", std::string(1000, 'M').c_str());
                  // That family has no three-place price: one whose third place is not 0.
                  PASSO(c, 0, Tarvo_VendeItem, "1", "ARROZ", "01", "UN", "1", 3, "39,905", "$", "0");
                  Erro(c, -6, "Pre\xE7o com tr\xEAs casas decimais n\xE3o aceito por este modelo");
                  // A percentage these printers would take as an amount.
                  PASSO(c, 0, Tarvo_VendeItem, "1", "ARROZ", "01", "UN", "1", 2, "1,00", "%", "5,00");
                  Erro(c, -6,
                       "Acr\xE9scimo ou desconto percentual n\xE3o aceito por este modelo: informe o valor");
                  PASSO(c, 0, Tarvo_IniciaFechamentoCupom, "D", "%", "5,00");
              }),
              "");
    EXPECT_EQ(e->Recebidos(), "");
}

// Family 2 takes what family 1 refused: a seven-digit quantity and a price with three places.
TEST_F(Numerico, FamilyTwoSendsSevenQuantityDigitsAndThreePriceDecimals) {
    Inicia(2);
    // Fills slot 15, marked as the printer's own tax of 25,00%, so that the item's tax code "16"
    // has a slot to land on.
    e->Altera([](emulador::Impressora& i) { i.aliquotas[15] = {true, 2500, true, "ICMS 25"}; });
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  PASSO(c, 1, Tarvo_AbreCupom, "");
                  PASSO(c, 1, Tarvo_VendeItem, "1", "PREGO", "16", "UN", "1234,567", 3, "0,015", "$", "0");
              }),
              "");
    ASSERT_EQ(e->Comandos().size(), 2u);
    // 1234,567 goes as 1234567 thousandths after the letter H, where a two-place price gave G. The
    // price 0,015 goes as 15 in the eleven-digit field, so that field counts thousandths here.
    EXPECT_EQ(e->Comandos()[1],
              "11H123456700000000015T00&000000000000000UN00000000000010PREGO" + std::string(15, ' '));
    const emulador::Impressora p = e->ImpressoraAtual();
    ASSERT_EQ(p.aberto.itens.size(), 1u);
    EXPECT_EQ(p.aberto.itens[0].quantidade, 1234567);  // 1234,567 units
    EXPECT_EQ(p.aberto.itens[0].tributo.indice, 15);   // "16" is the 16th slot
}

TEST_F(Numerico, PaymentFormsCountFromTheConfiguredCashRegister) {
    // The INI is written again after Inicia, so DINHEIRO=3 holds for this run only. The results
    // are not checked; only the commands sent are.
    Inicia(1, "");
    teste::EscreveArquivo(home / "TARVO.INI",
                          "[Sistema]\r\nPorta=COM1\r\nModeloImp=TARVO_LISKO\r\nDINHEIRO=3\r\n");
    Roda([](teste::Cenario& c) {
        CHAMA(c, Tarvo_EfetuaFormaPagamento, "2", "10,00");
        CHAMA(c, Tarvo_EfetuaFormaPagamento, "Dinheiro", "10");
    });
    // With DINHEIRO=3, form "2" goes out as 2 + 3 - 1 = 04, and the name "Dinheiro" goes out as
    // 03, the cash form itself. The bare "10" has no comma and counts cents, so it goes as 10 in
    // fifteen digits.
    EXPECT_EQ(e->Comandos(), (std::vector<std::string>{"07040000000000010001", "07030000000000000101"}));
}

TEST_P(AmbasFamilias, CashInAndCashOutAlwaysCloseTheirDocument) {
    Inicia(GetParam());
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  PASSO(c, 1, Tarvo_Suprimento, "50,00", "0");
                  PASSO(c, 1, Tarvo_Sangria, "20");
              }),
              "");
    // Each operation is three commands: "22" opens, then "23" with slot 00 (cash-in) or 01
    // (cash-out), the fifteen-digit amount and "%0000", then "21" closes. "50,00" becomes 5000.
    // "20" has no comma, so it is 20 cents.
    EXPECT_EQ(e->Comandos(),
              (std::vector<std::string>{"22", "2300" + std::string(11, '0') + "5000%0000", "21", "22",
                                        "2301" + std::string(13, '0') + "20%0000", "21"}));
    EXPECT_EQ(e->ImpressoraAtual().dia.naoFiscal[0], 5000);
    EXPECT_EQ(e->ImpressoraAtual().dia.naoFiscal[1], 20);

    // Clears the command log so the next expectation sees only this run.
    e->LimpaRegistros();
    // The opening "22" is answered with error 23. The amount "23…" never goes out, yet "21" still
    // follows, so no document is left open after a refusal.
    e->ErroEm(22, "23", 1);
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  PASSO(c, 0, Tarvo_Suprimento, "50,00", "0");
                  Erro(c, 23, "Comando n\xE3o aceito durante cupom fiscal");
              }),
              "");
    EXPECT_EQ(e->Comandos(), (std::vector<std::string>{"22", "21"}));
}

// Status readings turn into numbers. An open receipt in summer time gives flags 1 + 4. After the
// cancel and the Z, it gives 8 + 4, with summer time still on. The drawer, paper-low and mode
// readings each give 1 from the altered state.
TEST_P(AmbasFamilias, StatusBytesBecomeFlagsDrawerPaperAndMode) {
    Inicia(GetParam());
    e->Altera([](emulador::Impressora& i) {
        i.horarioVerao = true;
        i.gavetaAberta = true;
        i.poucoPapel = true;
    });
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  int flags = -1, gaveta = -1;
                  char modo[2] = {}, papel[2] = {};
                  PASSO(c, 1, Tarvo_AbreCupom, "");
                  PASSO(c, 1, Tarvo_FlagsFiscais, &flags);
                  if (flags != 1 + 4)
                      c.Falha("flags with a receipt open in summer time: " + std::to_string(flags));
                  PASSO(c, 1, Tarvo_VerificaEstadoGaveta, &gaveta);
                  if (gaveta != 1) c.Falha("drawer: " + std::to_string(gaveta));
                  PASSO(c, 1, Tarvo_VerificaSensorPoucoPapelMFD, papel);
                  if (std::string(papel) != "1") c.Falha(std::string("paper low: ") + papel);
                  PASSO(c, 1, Tarvo_VerificaModoOperacao, modo);
                  if (std::string(modo) != "1") c.Falha(std::string("mode: ") + modo);
                  PASSO(c, 1, Tarvo_CancelaCupom);
                  PASSO(c, 1, Tarvo_ReducaoZ, "", "");
                  PASSO(c, 1, Tarvo_FlagsFiscais, &flags);
                  if (flags != 8 + 4) c.Falha("flags after the Z: " + std::to_string(flags));
              }),
              "");
    // The flags reading sends "32". It is the second command, after the opening "10".
    EXPECT_EQ(e->Comandos()[1], "32");
}

TEST_P(AmbasFamilias, TheRateListMarksServiceSlotsAndEmptyOnes) {
    Inicia(GetParam());
    // Empties slot 1, so the list shows "-0000" in the second position.
    e->Altera([](emulador::Impressora& i) { i.aliquotas[1] = {}; });
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  // 16 slots of five characters make 80, plus the terminator. This gives exactly
                  // 81.
                  char r[81] = {};
                  PASSO(c, 1, Tarvo_RetornoAliquotas, r);
                  std::string esperado = "T1800-0000T0700S0500";
                  for (int i = 0; i < 12; ++i) esperado += "-0000";
                  if (r != esperado) c.Falha(std::string("rates: ") + r);
              }),
              "");
    // The list takes two commands: "30", then "34M86".
    EXPECT_EQ(e->Comandos(), (std::vector<std::string>{"30", "34M86"}));
}

// Every reading must fit the caller's buffer and come back at its documented width. For example,
// the grand total is 18 zeros and the COO is six digits.
TEST_P(AmbasFamilias, RegistersAnswerWithinTheirBuffers) {
    Inicia(GetParam());
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  char b[64] = {};
                  PASSO(c, 1, Tarvo_NumeroSerie, b);
                  if (std::string(b) != "TV010500000000012345") c.Falha(std::string("serial: ") + b);
                  PASSO(c, 1, Tarvo_VersaoFirmware, b);
                  if (std::string(b) != "01.00.05") c.Falha(std::string("firmware: ") + b);
                  PASSO(c, 1, Tarvo_Suprimento, "12,34", "0");
                  PASSO(c, 1, Tarvo_GrandeTotal, b);
                  if (std::string(b) != std::string(18, '0')) c.Falha(std::string("GT: ") + b);
                  PASSO(c, 1, Tarvo_NumeroCupom, b);
                  if (std::string(b) != "000001") c.Falha(std::string("COO: ") + b);
                  PASSO(c, 1, Tarvo_ReducaoZ, "", "");
                  char data[13] = {}, hora[7] = {};
                  PASSO(c, 1, Tarvo_DataHoraReducao, data, hora);
                  // Before the Z is read, the 13-byte date buffer must hold 12 characters and the
                  // time buffer must stay empty.
                  if (std::string(data).size() != 12 || hora[0] != 0) c.Falha(std::string("Z date: ") + data);
                  // 256 characters is 16 names of 16 characters each, each name padded with
                  // spaces, as the first two show.
                  char formas[3016] = {};
                  PASSO(c, 1, Tarvo_VerificaFormasPagamento, formas);
                  std::string f = formas;
                  if (f.size() != 256 || f.substr(0, 16) != "Dinheiro        " ||
                      f.substr(16, 16) != "Cartao Credito  ")
                      c.Falha("forms: [" + f + "]");
              }),
              "");
}

TEST_P(AmbasFamilias, ReportsReadingsDrawerAndClock) {
    // Report lines are padded or cut to the printer's width: 48 columns on family 2 and 40 on
    // family 1.
    const int largura = GetParam() == 2 ? 48 : 40;
    Inicia(GetParam());
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  PASSO(c, 1, Tarvo_AbreRelatorioGerencial);
                  PASSO(c, 1, Tarvo_RelatorioGerencial, "PRIMEIRA LINHA");
                  PASSO(c, 1, Tarvo_UsaRelatorioGerencialMFD, nullptr);  // a null text is an empty line
                  // All of a text: one command a printed line, broken at its line ends.
                  const std::string longa(100, 'L');
                  // The 100 L's split into full lines and a remainder of 100 − 2 × width: 20 on
                  // family 1 and 4 on family 2. "\r\n", the two characters backslash and n, and a
                  // final "\n" each end a line. The final one adds no empty line.
                  PASSO(c, 1, Tarvo_RelatorioGerencial, (longa + "\r\nSEGUNDA\\nTERCEIRA\n").c_str());
                  PASSO(c, 1, Tarvo_FechaRelatorioGerencial);
                  PASSO(c, 1, Tarvo_AcionaGaveta);
                  PASSO(c, 1, Tarvo_ReducaoZ, "", "");
                  PASSO(c, 1, Tarvo_LeituraMemoriaFiscalData, "01/01/2010", "311299", "c");
                  PASSO(c, 1, Tarvo_LeituraMemoriaFiscalReducao, "1", "1", "c");
                  char data[7] = {}, hora[7] = {};
                  PASSO(c, 1, Tarvo_DataHoraImpressora, data, hora);
                  if (std::string(data).size() != 6 || std::string(hora).size() != 6)
                      c.Falha(std::string("clock: ") + data + " " + hora);
              }),
              "");
    // After "151" opens the report and "260" lines carry the text, "21" closes it. "240\x14P"
    // opens the drawer. "160" is the Z. Dates 01/01/2010 and 311299 go as "010110" and "311299".
    // Reductions 1 to 1 go as "0001" twice. "33" reads the clock.
    EXPECT_EQ(e->Comandos(),
              (std::vector<std::string>{
                  "151", "260" + Preenche("PRIMEIRA LINHA", largura), "260" + std::string(largura, ' '),
                  "260" + std::string(largura, 'L'), "260" + std::string(largura, 'L'),
                  "260" + Preenche(std::string(100 - 2 * largura, 'L'), largura),
                  "260" + Preenche("SEGUNDA", largura), "260" + Preenche("TERCEIRA", largura), "21",
                  std::string("240\x14P"), "160", "17010110311299", "1800010001", "33"}));
    const emulador::Impressora p = e->ImpressoraAtual();
    EXPECT_TRUE(p.gavetaAberta);
    EXPECT_NE(p.TextoFita().find("PRIMEIRA LINHA"), std::string::npos);
    EXPECT_NE(p.TextoFita().find("TERCEIRA"), std::string::npos);
}

// One receipt with a surcharge, a linked non-fiscal voucher and a numbered report. The subtotal is
// 2,0 × 10,00 = 2000 cents. The surcharge of 1,00 makes the gross sales and the payment 2100.
TEST_P(AmbasFamilias, EveryOtherCommandOfTheTableAnswers) {
    Inicia(GetParam());
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  char b[64] = {};
                  PASSO(c, 1, Tarvo_AbreCupomMFD, "", "", "");
                  PASSO(c, 1, Tarvo_VendeItem, "1", "A", "01", "UN", "2,0", 2, "10,00", "$", "0");
                  PASSO(c, 1, Tarvo_SubTotal, b);
                  if (std::string(b) != "00000000002000") c.Falha(std::string("subtotal: ") + b);
                  PASSO(c, 1, Tarvo_IniciaFechamentoCupom, "A", "$", "1,00");
                  PASSO(c, 1, Tarvo_EfetuaFormaPagamento, "2", "21,00");
                  PASSO(c, 1, Tarvo_FechaCupom, "2", "", "", "", "", "");
                  PASSO(c, 1, Tarvo_AbreComprovanteNaoFiscalVinculado, "2", "21,00", "");
                  PASSO(c, 1, Tarvo_UsaComprovanteNaoFiscalVinculado, "VIA DO CLIENTE");
                  PASSO(c, 1, Tarvo_FechaComprovanteNaoFiscalVinculado);
                  PASSO(c, 1, Tarvo_AbreRelatorioGerencialMFD, "1");
                  PASSO(c, 1, Tarvo_FechaRelatorioGerencial);
                  // Parsed as a number, since each family hands the surcharge back at its own
                  // width.
                  PASSO(c, 1, Tarvo_Acrescimos, b);
                  // The surcharges come back in the printer's own width.
                  if (std::stoll(b) != 100) c.Falha(std::string("surcharges: ") + b);
                  // For these five, only a result of 1 is checked. Their values vary with the
                  // family.
                  for (const char* nome : {"Tarvo_Descontos", "Tarvo_Cancelamentos", "Tarvo_NumeroReducoes",
                                           "Tarvo_NumeroCaixa", "Tarvo_DataMovimento"})
                      c.Verifica(nome, 1, c.t.Chama<int(char*)>(nome, b));
                  PASSO(c, 1, Tarvo_NumeroIntervencoes, b);
                  if (std::string(b) != "0001") c.Falha(std::string("CRO: ") + b);
                  PASSO(c, 1, Tarvo_VendaBruta, b);
                  if (std::string(b) != "00000000002100") c.Falha(std::string("gross sales: ") + b);
              }),
              "");
    const emulador::Impressora p = e->ImpressoraAtual();
    EXPECT_EQ(p.contadores.cdc, 1);
    EXPECT_NE(p.TextoFita().find("VIA DO CLIENTE"), std::string::npos);
    EXPECT_EQ(p.dia.meioPagamento[0], 2100);
}

// Every export these printers serve, once, in the order a day takes them, against a printer
// that varies what the protocol leaves open: each call's result and the value it hands back
// ("" where it hands back none).
TEST_P(AmbasFamilias, EveryExportOfTheCommandSetAnswersWithItsValue) {
    // The drawer starts closed. The drawer status reads "1" in the list only because AcionaGaveta
    // opened it a few calls earlier.
    Inicia(GetParam());
    e->Altera([](emulador::Impressora& i) { i.gavetaAberta = false; });
    using Chamada = std::function<std::string(teste::Cenario&, int&)>;
    struct Linha {
        const char* nome;
        int resultado;
        Chamada chama;
        std::string valor;
    };
    // Static, so the lambdas below can write to it without capturing anything. Every text call
    // clears it first, so a call that writes nothing returns "".
    static char b[4096];
    // A call with no output, one that fills the buffer, one that fills an integer.
    auto nada = [](auto f) -> Chamada {
        // The comma operator stores the call's result in r and returns an empty value. The row's
        // expected value is "" to match.
        return [f](teste::Cenario& c, int& r) { return r = f(c), std::string(); };
    };
    auto texto = [](const char* nome) -> Chamada {
        return [nome](teste::Cenario& c, int& r) {
            std::fill(std::begin(b), std::end(b), '\0');
            r = c.t.Chama<int(char*)>(nome, b);
            return std::string(b);
        };
    };
    auto inteiro = [](const char* nome) -> Chamada {
        return [nome](teste::Cenario& c, int& r) {
            // -1 stays in the value when the call writes no integer, so the failure shows that no
            // integer was written.
            int v = -1;
            r = c.t.Chama<int(int*)>(nome, &v);
            return std::to_string(v);
        };
    };
    // Strips leading zeros. An all-zero text becomes empty, because find_first_not_of gives npos
    // and min caps it at the size. For example, "000100" becomes "100" and "0000" becomes "".
    auto sem0 = [](std::string v) { return v.erase(0, std::min(v.find_first_not_of('0'), v.size())); };
    // A receipt of 20,00 with 1,00 on top, paid 10,00 by card and the rest in cash; its second
    // item (6,00 less 0,50) cancelled; a receipt of 7,00 cancelled: 34,00 sold, 12,50
    // cancelled, 0,50 of discount.
    const std::vector<Linha> linhas = {
        {"Tarvo_LeituraX", 1, nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_LeituraX); }), ""},
        {"Tarvo_AbreCupom", 1, nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_AbreCupom, ""); }), ""},
        {"Tarvo_VendeItem", 1, nada([](teste::Cenario& c) {
             return CHAMA(c, Tarvo_VendeItem, "1", "ARROZ", "01", "UN", "2", 2, "10,00", "$", "0");
         }),
         ""},
        {"Tarvo_VendeItem", 1, nada([](teste::Cenario& c) {
             // 1,5 kg at 4,000 is 6,00, less 0,50. The next row cancels this item, and its 5,50
             // with the later 7,00 receipt makes the 12,50 cancelled.
             return CHAMA(c, Tarvo_VendeItem, "2", "FEIJAO", "FF", "Kg", "1,5", 3, "4,000", "$", "0,50");
         }),
         ""},
        {"Tarvo_CancelaItemGenerico", 1,
         nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_CancelaItemGenerico, "2"); }), ""},
        {"Tarvo_SubTotal", 1, texto("Tarvo_SubTotal"), "00000000002000"},
        {"Tarvo_IniciaFechamentoCupom", 1,
         nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_IniciaFechamentoCupom, "A", "$", "1,00"); }), ""},
        {"Tarvo_EfetuaFormaPagamento", 1, nada([](teste::Cenario& c) {
             return CHAMA(c, Tarvo_EfetuaFormaPagamento, "Cartao Credito", "10,00");
         }),
         ""},
        {"Tarvo_FechaCupom", 1, nada([](teste::Cenario& c) {
             // With the surcharge, the receipt is 21,00. 10,00 went by card and the closing
             // settles the rest in cash.
             return CHAMA(c, Tarvo_FechaCupom, "Dinheiro", "", "", "", "", "VOLTE");
         }),
         ""},
        {"Tarvo_NumeroCupom", 1, texto("Tarvo_NumeroCupom"), "000002"},
        {"Tarvo_AbreComprovanteNaoFiscalVinculado", 1, nada([](teste::Cenario& c) {
             return CHAMA(c, Tarvo_AbreComprovanteNaoFiscalVinculado, "", "", "");
         }),
         ""},
        {"Tarvo_UsaComprovanteNaoFiscalVinculado", 1, nada([](teste::Cenario& c) {
             return CHAMA(c, Tarvo_UsaComprovanteNaoFiscalVinculado, "VIA DO CLIENTE\nASSINATURA");
         }),
         ""},
        {"Tarvo_FechaComprovanteNaoFiscalVinculado", 1,
         nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_FechaComprovanteNaoFiscalVinculado); }), ""},
        {"Tarvo_AbreRelatorioGerencial", 1,
         nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_AbreRelatorioGerencial); }), ""},
        {"Tarvo_RelatorioGerencial", 1,
         nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_RelatorioGerencial, "CAIXA ABERTO"); }), ""},
        {"Tarvo_FechaRelatorioGerencial", 1,
         nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_FechaRelatorioGerencial); }), ""},
        {"Tarvo_AbreRelatorioGerencialMFD", 1,
         nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_AbreRelatorioGerencialMFD, "1"); }), ""},
        {"Tarvo_UsaRelatorioGerencialMFD", 1,
         nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_UsaRelatorioGerencialMFD, "TROCO CONFERIDO"); }),
         ""},
        {"Tarvo_FechaRelatorioGerencial", 1,
         nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_FechaRelatorioGerencial); }), ""},
        {"Tarvo_Suprimento", 1,
         nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_Suprimento, "50,00", "0"); }), ""},
        {"Tarvo_Sangria", 1, nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_Sangria, "20,00"); }), ""},
        {"Tarvo_AcionaGaveta", 1, nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_AcionaGaveta); }), ""},
        {"Tarvo_VerificaEstadoGaveta", 1, inteiro("Tarvo_VerificaEstadoGaveta"), "1"},
        {"Tarvo_AbreCupomMFD", 1,
         nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_AbreCupomMFD, "", "", ""); }), ""},
        {"Tarvo_VendeItem", 1, nada([](teste::Cenario& c) {
             // "700" has no comma and counts cents, so this item is 7,00. The empty discount is
             // taken as none.
             return CHAMA(c, Tarvo_VendeItem, "3", "PAO", "01", "I", "1", 2, "700", "$", "");
         }),
         ""},
        {"Tarvo_FlagsFiscais", 1, inteiro("Tarvo_FlagsFiscais"), "1"},
        {"Tarvo_CancelaCupom", 1, nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_CancelaCupom); }), ""},
        {"Tarvo_Autenticacao", 1, nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_Autenticacao); }), ""},
        {"Tarvo_Descontos", 1, texto("Tarvo_Descontos"), "00000000000050"},
        {"Tarvo_Acrescimos", 1,
         [&](teste::Cenario& c, int& r) { return sem0(texto("Tarvo_Acrescimos")(c, r)); }, "100"},
        {"Tarvo_Cancelamentos", 1, texto("Tarvo_Cancelamentos"), "00000000001250"},
        {"Tarvo_VendaBruta", 1, texto("Tarvo_VendaBruta"), "00000000003400"},
        {"Tarvo_VendaLiquida", 1, texto("Tarvo_VendaLiquida"), "00000000002100"},
        {"Tarvo_GrandeTotal", 1, texto("Tarvo_GrandeTotal"), "000000000000003400"},
        {"Tarvo_NumeroReducoes", 1, texto("Tarvo_NumeroReducoes"), "0000"},
        {"Tarvo_NumeroIntervencoes", 1, texto("Tarvo_NumeroIntervencoes"), "0001"},
        {"Tarvo_NumeroCaixa", 1, texto("Tarvo_NumeroCaixa"), "0001"},
        {"Tarvo_NumeroSerie", 1, texto("Tarvo_NumeroSerie"), "TV010500000000012345"},
        {"Tarvo_VersaoFirmware", 1, texto("Tarvo_VersaoFirmware"), "01.00.05"},
        {"Tarvo_RetornoAliquotas", 1, texto("Tarvo_RetornoAliquotas"),
         "T1800T1200T0700S0500-0000-0000-0000-0000-0000-0000-0000-0000-0000-0000-0000-0000"},
        {"Tarvo_VerificaFormasPagamento", 1,
         [&](teste::Cenario& c, int& r) {
             return texto("Tarvo_VerificaFormasPagamento")(c, r).substr(0, 48);
         },
         "Dinheiro        Cartao Credito  Cartao Debito   "},
        {"Tarvo_VerificaModoOperacao", 1, texto("Tarvo_VerificaModoOperacao"), "1"},
        {"Tarvo_VerificaSensorPoucoPapelMFD", 1, texto("Tarvo_VerificaSensorPoucoPapelMFD"), "0"},
        {"Tarvo_DataHoraImpressora", 1,
         [](teste::Cenario& c, int& r) {
             char data[7] = {}, hora[7] = {};
             r = CHAMA(c, Tarvo_DataHoraImpressora, data, hora);
             // Compares only the lengths of the date and time, since the clock's values change
             // from run to run.
             return std::to_string(std::string(data).size()) + std::to_string(std::string(hora).size());
         },
         "66"},
        {"Tarvo_DataMovimento", 1,
         [&](teste::Cenario& c, int& r) {
             return sem0(texto("Tarvo_DataMovimento")(c, r)).empty() ? "zeros" : "data";
         },
         "data"},
        {"Tarvo_DataHoraReducao", 1, texto("Tarvo_DataHoraReducao"), "000000000000"},
        {"Tarvo_ReducaoZ", 1, nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_ReducaoZ, "", ""); }), ""},
        {"Tarvo_LeituraMemoriaFiscalData", 1, nada([](teste::Cenario& c) {
             return CHAMA(c, Tarvo_LeituraMemoriaFiscalData, "01/01/2000", "31/12/2099", "");
         }),
         ""},
        {"Tarvo_LeituraMemoriaFiscalReducao", 1,
         nada([](teste::Cenario& c) { return CHAMA(c, Tarvo_LeituraMemoriaFiscalReducao, "1", "1", ""); }),
         ""},
    };
    // Runs the rows in order in one scenario. Each row's printer state depends on the rows before
    // it.
    EXPECT_EQ(Roda([&](teste::Cenario& c) {
                  for (const Linha& l : linhas) {
                      int r = -99;
                      const std::string valor = l.chama(c, r);
                      c.Verifica(l.nome, l.resultado, r);
                      if (valor != l.valor)
                          c.Falha(std::string(l.nome) + ": [" + valor + "], esperado [" + l.valor + "]");
                  }
              }),
              "");
    const emulador::Impressora p = e->ImpressoraAtual();
    const std::string fita = p.TextoFita();
    for (const char* impresso :
         {"ARROZ", "VOLTE", "VIA DO CLIENTE", "ASSINATURA", "CAIXA ABERTO", "TROCO CONFERIDO"})
        EXPECT_NE(fita.find(impresso), std::string::npos) << impresso;
    // One Z in the whole day, and one linked voucher.
    EXPECT_EQ(p.memoriaFiscal.size(), 1u);
    EXPECT_EQ(p.contadores.cdc, 1);
}

// The same sale, payment and report on every fiscal family: the named-parameter printer
// (family 0) and both numeric-code ones. Each number of the caller's means one thing: the
// printer sells the same quantities at the same prices and takes the same totals.
class TresFamilias : public Numerico, public ::testing::WithParamInterface<int> {};
// Family 0 is the named-parameter printer on its own emulator. Families 1 and 2 use the
// numeric-code one.
INSTANTIATE_TEST_SUITE_P(Familias, TresFamilias, ::testing::Values(0, 1, 2));

TEST_P(TresFamilias, TheSameCallsSellTheSameQuantitiesPricesAndTotals) {
    const int familia = GetParam();
    std::unique_ptr<emulador::Emulador> e0;
    if (familia == 0) {
        e0 = std::make_unique<emulador::Emulador>();
        ASSERT_TRUE(e0->Inicia(dev.Caminho(), "COM1")) << e0->Erro();
        // Family 0's INI names no model and sets only the port and a command time-out. Inicia is
        // not called, so e stays null and the state is read from e0.
        teste::EscreveArquivo(home / "TARVO.INI",
                              std::string("[Sistema]\r\nPorta=COM1\r\nTimeOutComandos=5\r\n"));
    } else {
        Inicia(familia);
    }
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  PASSO(c, 1, Tarvo_Sangria, "12,5");
                  PASSO(c, 1, Tarvo_AbreRelatorioGerencial);
                  // The "\n" splits the report into two printed lines. The tape must hold both.
                  PASSO(c, 1, Tarvo_RelatorioGerencial, "FECHAMENTO\nCAIXA 01");
                  PASSO(c, 1, Tarvo_FechaRelatorioGerencial);
                  PASSO(c, 1, Tarvo_AbreCupom, "");
                  PASSO(c, 1, Tarvo_VendeItem, "1", "ARROZ", "FF", "UN", "1", 2, "10,00", "$", "0");
                  PASSO(c, 1, Tarvo_VendeItem, "2", "QUEIJO", "FF", "Kg", "2", 2, "5,00", "$", "0");
                  // "250" has no comma, so it is 2,50. Three of them are 7,50, less 0,50.
                  PASSO(c, 1, Tarvo_VendeItem, "3", "PILHA", "FF", "I", "3", 2, "250", "$", "0,50");
                  PASSO(c, 1, Tarvo_VendeItem, "4", "PRESUNTO", "FF", "Kg", "1,5", 3, "39,900", "$", "");
                  // The discount "1" has no comma, yet counts whole units. It is 1,00 off 0,5 ×
                  // 10,50 = 5,25, leaving 4,25.
                  PASSO(c, 1, Tarvo_VendeItem, "5", "BALA", "FF", "Un", "0,5", 2, "10,5", "$", "1");
                  PASSO(c, 1, Tarvo_IniciaFechamentoCupom, "D", "$", "0,10");
                  PASSO(c, 1, Tarvo_EfetuaFormaPagamento, "Cartao Credito", "50,00");
                  // "45" has no comma, so it is 45 cents. The lowercase "dinheiro" on the next
                  // line must be taken as the same cash form.
                  PASSO(c, 1, Tarvo_EfetuaFormaPagamento, "Dinheiro", "45");
                  PASSO(c, 1, Tarvo_EfetuaFormaPagamento, "dinheiro", "42,00");
                  PASSO(c, 1, Tarvo_TerminaFechamentoCupom, "OBRIGADO");
              }),
              "");
    const emulador::Impressora p = familia == 0 ? e0->Impressora() : e->ImpressoraAtual();
    const emulador::DocumentoAberto& d = p.ultimo.doc;  // the receipt
    struct Item {
        std::int64_t quantidade, preco, valor, desconto;
    } const esperados[] = {
        {1000, 10000, 1000, 0},  // 1 at 10,00
        {2000, 5000, 1000, 0},   // 2 kg at 5,00
        {3000, 2500, 750, 50},   // 3 at 2,50 (digits count cents), 0,50 off
        {1500, 39900, 5985, 0},  // 1,5 kg at 39,900
        {500, 10500, 525, 100},  // 0,5 at 10,50, 1,00 off (a discount's digits are whole units)
    };
    ASSERT_EQ(d.itens.size(), std::size(esperados));
    for (std::size_t i = 0; i < d.itens.size(); ++i) {
        EXPECT_EQ(d.itens[i].quantidade, esperados[i].quantidade) << "item " << i + 1;
        EXPECT_EQ(d.itens[i].preco, esperados[i].preco) << "item " << i + 1;
        EXPECT_EQ(d.itens[i].valor, esperados[i].valor) << "item " << i + 1;
        EXPECT_EQ(d.itens[i].desconto, esperados[i].desconto) << "item " << i + 1;
    }
    // The items' net values add up to 9110, and the 0,10 discount at the closing leaves 9100. The
    // payments of 5000 + 45 + 4200 = 9245 cover it.
    EXPECT_EQ(d.Total(), 1000 + 1000 + 700 + 5985 + 425 - 10);
    ASSERT_EQ(d.pagamentos.size(), 3u);
    EXPECT_EQ(d.pagamentos[0].nome, "Cartao Credito");
    EXPECT_EQ(d.pagamentos[0].valor, 5000);
    EXPECT_EQ(d.pagamentos[1].valor, 45);  // digits alone count cents
    EXPECT_EQ(d.pagamentos[2].valor, 4200);
    EXPECT_EQ(p.dia.meioPagamento[0], 5000);
    EXPECT_EQ(p.dia.naoFiscal[1], 1250);  // the cash-out
    const std::string fita = p.TextoFita();
    for (const char* impresso : {"OBRIGADO", "FECHAMENTO", "CAIXA 01"})
        EXPECT_NE(fita.find(impresso), std::string::npos) << impresso;
}

// 10,00 less 1,00 is sold and 4,00 is cancelled, so net sales are 900 in 14 digits.
TEST_F(Numerico, NetSalesAreGrossLessCancellationsAndDiscounts) {
    Inicia(1);
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  PASSO(c, 1, Tarvo_AbreCupom, "");
                  PASSO(c, 1, Tarvo_VendeItem, "1", "A", "01", "UN", "1,0", 2, "10,00", "$", "1,00");
                  PASSO(c, 1, Tarvo_VendeItem, "2", "B", "01", "UN", "1,0", 2, "4,00", "$", "0");
                  PASSO(c, 1, Tarvo_CancelaItemGenerico, "2");
                  PASSO(c, 1, Tarvo_FechaCupom, "1", "", "", "", "", "");
                  char b[15] = {};
                  PASSO(c, 1, Tarvo_VendaLiquida, b);
                  if (std::string(b) != "00000000000900") c.Falha(std::string("net sales: ") + b);
              }),
              "");
    // The fourth command cancels item 2 as "12" plus three digits.
    EXPECT_EQ(e->Comandos()[3], "12002");
}

TEST_F(Numerico, RepliesInPiecesWithTwoStxOrNoiseAfterTheEtxAreRead) {
    Inicia(1);
    // The reply comes in 4 pieces 30 ms apart, with a doubled STX and stray bytes after the ETX
    // that hold another STX.
    FalhasNumericas f;
    f.pedacos = 4;
    f.pausaMs = 30;
    f.doisStx = true;
    f.aposEtx = "\x15\x02+xyz";
    f.vezes = 1;
    e->DefineFalhas(f);
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  char b[8] = {};
                  // The read gives up at its time-out, so a success is a reply read on its
                  // bytes; a wait per piece, not a look every few milliseconds.
                  const long esperas = teste::EsperasDestaThread();
                  PASSO(c, 1, Tarvo_NumeroCupom, b);
                  const long feitas = teste::EsperasDestaThread() - esperas;
                  if (feitas > 50) c.Falha("waits while reading: " + std::to_string(feitas));
                  // Six zeros, as in RegistersAnswerWithinTheirBuffers' "000001" before any
                  // receipt was closed.
                  if (std::string(b) != "000000") c.Falha(std::string("COO: ") + b);
                  // The bytes left after the ETX are no reply to the next command.
                  PASSO(c, 1, Tarvo_AbreCupom, "");
                  // Code 0 with an empty text. Had the stray "+xyz" been read as the opening's
                  // reply, it would show here as an error, and the receipt below would not be
                  // open.
                  Erro(c, 0, "");
              }),
              "");
    EXPECT_EQ(e->ImpressoraAtual().aberto.tipo, emulador::TipoDocumento::CupomFiscal);
}

// With the printer silent, the call fails with -1. The cap of 50 waits stops the test from passing
// if the wait loops in short polls.
TEST_F(Numerico, SilenceIsACommunicationFailureAfterTenSecondsWithoutSpinning) {
    Inicia(1);
    FalhasNumericas silencio;
    silencio.silencio = true;
    e->DefineFalhas(silencio);
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  const long esperas = teste::EsperasDestaThread();
                  PASSO(c, 0, Tarvo_AbreCupom, "");
                  // One wait to the time-out, not a look every few milliseconds.
                  const long feitas = teste::EsperasDestaThread() - esperas;
                  if (feitas > 50) c.Falha("waits while waiting: " + std::to_string(feitas));
                  Erro(c, -1, "Falha de comunica\xE7\xE3o");
              }),
              "");
}

// The port's opening in the log, as on every printer line: the banner, then the line that
// names the device and the speed, opened or not.
TEST_F(Numerico, ThePortsOpeningIsLoggedInTheLinesOfEveryPrinterLine) {
    // Homologar=1 is set, and the log is read from LOG.DAT in atual. The first run opens COM1. The
    // second names COM7, which has no device, at BAUD 9600.
    Inicia(1, "Homologar=1\r\n");
    EXPECT_EQ(Roda([](teste::Cenario& c) { PASSO(c, 1, Tarvo_LeituraX); }), "");
    teste::EscreveArquivo(home / "TARVO.INI",
                          "[Sistema]\r\nPorta=COM7\r\nModeloImp=TARVO_LISKO\r\nHomologar=1\r\nBAUD=9600\r\n");
    // A port that fails to open gives -5.
    EXPECT_EQ(Roda([](teste::Cenario& c) { PASSO(c, -5, Tarvo_LeituraX); }), "");
    const std::string log = teste::LeArquivo(atual / "LOG.DAT");
    // Each text may sit anywhere in the log. The C++ literal "\\\\.\\COM1" is the text \\.\COM1.
    for (const char* linha :
         {"---------------[1.0.0.22]------------", "=><<Porta (\\\\.\\COM1)(", ") Aberta com sucesso>>",
          "=><<Falha na Abertura da Porta (\\\\.\\COM7) a 9600"})
        EXPECT_NE(log.find(linha), std::string::npos) << linha << "\n" << log;
}

// -5 must come without waiting out a time-out, which is checked by the count of waits this thread
// made.
TEST_F(Numerico, AMissingPortFailsAtOnce) {
    Inicia(2);
    teste::EscreveArquivo(home / "TARVO.INI", "[Sistema]\r\nPorta=COM7\r\nModeloImp=TARVO_SARTO\r\n");
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  const long esperas = teste::EsperasDestaThread();
                  PASSO(c, -5, Tarvo_LeituraX);
                  if (teste::EsperasDestaThread() - esperas > 50)
                      c.Falha("waited for a port that is not there");
                  Erro(c, -5, "Erro Abertura Porta Serial");
              }),
              "");
}

TEST_F(Numerico, ErrorRepliesBecomeTheirMessagesByteForByte) {
    Inicia(1);
    // Each command group answers one error: 15 is the X reading, 16 the Z, 14 the cancel, 21 the
    // report's closing, 20 the voucher's opening and 34 the COO reading. The codes come back as
    // numbers, so "09" is 9.
    e->ErroEm(15, "09", 1);
    e->ErroEm(16, "11", 1);
    e->ErroEm(14, "26", 1);
    e->ErroEm(21, "99", 1);
    e->ErroEm(20, "08", 1);
    e->ErroEm(34, "33", 1);
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  PASSO(c, 0, Tarvo_LeituraX);
                  Erro(c, 9, "A string \x93TOTAL\x94 n\xE3o \xE9 aceita");
                  PASSO(c, 0, Tarvo_ReducaoZ, "", "");
                  Erro(c, 11, "Excedeu o n\xBA m\xE1ximo de linhas permitidas pelo comando");
                  PASSO(c, 0, Tarvo_CancelaCupom);
                  Erro(c, 26, "O  rel\xF3gio j\xE1 est\xE1 em hor\xE1rio de ver\xE3o");
                  PASSO(c, 0, Tarvo_FechaRelatorioGerencial);
                  // Codes with no text of their own become "Erro retornado pelo ECF: " followed by
                  // the two digits.
                  Erro(c, 99, "Erro retornado pelo ECF: 99");
                  PASSO(c, 0, Tarvo_AbreComprovanteNaoFiscalVinculado, "", "", "");
                  Erro(c, 8, "Erro retornado pelo ECF: 08");
                  // A failed reading reports its own reply's code, and its output is empty.
                  char b[8] = "x";
                  PASSO(c, 0, Tarvo_NumeroCupom, b);
                  Erro(c, 33, "Detectado falta de papel");
                  // The "x" is overwritten: after the failure, the buffer reads as six zeros.
                  if (std::string(b) != "000000") c.Falha(std::string("COO after a failed reading: ") + b);
              }),
              "");
}

TEST_F(Numerico, AuthenticationPrintsAfterItsPreparation) {
    Inicia(1);
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  PASSO(c, 1, Tarvo_AbreCupom, "");
                  PASSO(c, 1, Tarvo_VendeItem, "1", "ARROZ", "01", "UN", "1,0", 2, "5,00", "$", "0");
                  PASSO(c, 1, Tarvo_FechaCupom, "1", "", "", "", "", "");
                  PASSO(c, 1, Tarvo_Autenticacao);
              }),
              "");
    std::vector<std::string> c = e->Comandos();
    ASSERT_GE(c.size(), 2u);
    // The authentication sends a preparation "01000" and then "03" with five spaces as its last
    // two commands. It leaves one sheet printed.
    EXPECT_EQ(c[c.size() - 2], "01000");
    EXPECT_EQ(c.back(), "03     ");
    EXPECT_EQ(e->ImpressoraAtual().folhas.size(), 1u);
}

// --- the exports these printers do not serve, from the export list ------------------------------

char gBuffer[8192];
// Shared dummy outputs for every generated call. Their contents are never checked.
int gInteiro;

// ARG turns one argument descriptor into a dummy value by its letter. s and c become "". o and r
// become gBuffer. i becomes 0. p becomes &gInteiro. n becomes nothing.
#define ARG(k, ...) TARVO_PP_CAT(ARG_, k)(__VA_ARGS__)
#define ARG_s(n, ...) ""
#define ARG_c(n) ""
#define ARG_o(n, max) gBuffer
#define ARG_r(n, max, modo, largura) gBuffer
#define ARG_i(n) 0
#define ARG_p(n) &gInteiro
#define ARG_n(...)
// Every dispatch kind but PARAMETROS_NUMNI expands to nothing. The list below holds only exports
// of that kind.
#define GERA_PROPRIO(...)
#define GERA_PARAMETROS(...)
#define GERA_KELT(...)
#define GERA_GEMEO(...)
#define GERA_PARAMETROS_NUM(...)
// Each PARAMETROS_NUMNI export becomes a row: its name and a lambda that calls it with ARG applied
// to its argument descriptors.
#define GERA_PARAMETROS_NUMNI(ret, nome, ...) \
    {#nome, [](teste::Cenario& c) { return CHAMA(c, nome, TARVO_MAP(ARG, __VA_ARGS__)); }},
// Each TARVO_EXPORT line in the included list picks its GERA_ macro by its third field.
#define TARVO_EXPORT(ret, nome, despacho, ...) TARVO_PP_CAT(GERA_, despacho)(ret, nome, __VA_ARGS__)
// The rows come from the export list, so a new export of that kind is checked here without
// changing this test.
const std::vector<std::pair<std::string, int (*)(teste::Cenario&)>> kNumericas = {
#include "tarvo_exports.def"
};
#undef TARVO_EXPORT

// Each generated call must return 0 with error -3 and a text naming the export, and the port must
// receive nothing. The count guards against a list that generated few or no rows.
TEST_F(Numerico, EveryExportWithoutACommandAnswersNotImplementedAndSendsNothing) {
    Inicia(2);
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  int n = 0;
                  for (const auto& [nome, chama] : kNumericas) {
                      ++n;
                      c.Verifica(nome.c_str(), 0, chama(c));
                      Erro(c, -3, "Nao Implementado:" + nome);
                  }
                  if (n < 100) c.Falha("only " + std::to_string(n) + " exports checked");
                  // The four that answer in words of their own.
                  char b[1024] = "x";
                  // These four have error texts other than "Nao Implementado:" plus the export's
                  // name. Dados Ultima Reducao also fills the buffer with eight spaces.
                  PASSO(c, 0, Tarvo_DadosUltimaReducao, b);
                  Erro(c, -3, "Nao Implementado:Dados Ultima Reducao");
                  if (std::string(b) != "        ") c.Falha(std::string("last reduction: [") + b + "]");
                  PASSO(c, 0, Tarvo_VerificaTotalizadoresParciaisMFD, b);
                  Erro(c, -3, "Nao Implementado:Tarvo_VerificaTotalizadoresParciais");
                  PASSO(c, 0, Tarvo_TotalDocTroco, b);
                  Erro(c, -2, "Comando Inexistente para este modelo:TARVOSARTO_TotalDocTroco");
                  PASSO(c, 0, Tarvo_TotalDiaTroco, b);
                  Erro(c, -2, "Comando Inexistente para este modelo:Tarvo_TotalDiaTroco");
              }),
              "");
    EXPECT_EQ(e->Recebidos(), "");
}

// Each malformed or missing number is refused with -2 before anything is sent. Only the last two
// calls reach the printer.
TEST_P(AmbasFamilias, TextsThatAreNoNumberAreRefusedAndNothingIsSentNumbersFillTheirFields) {
    Inicia(GetParam());
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  PASSO(c, -2, Tarvo_EfetuaFormaPagamento, "1", "-5,00");
                  Erro(c, -2, "Parametro invalido: Valor");
                  PASSO(c, -2, Tarvo_CancelaItemGenerico, "-1");
                  PASSO(c, -2, Tarvo_IniciaFechamentoCupom, "D", "$", "1,2,3");
                  PASSO(c, -2, Tarvo_VendeItem, "1", "A", "01", "UN", "abc", 2, "1,00", "$", "0");
                  PASSO(c, -2, Tarvo_VendeItem, "1", "A", "ZZ", "UN", "1", 2, "1,00", "$", "0");
                  PASSO(c, -2, Tarvo_Suprimento, "1\" X=\"1", "0");
                  // A negative payment form is refused too.
                  PASSO(c, -2, Tarvo_FechaCupom, "-1", "", "", "", "", "OK");
                  // An amount the call cannot do without, empty or blank.
                  PASSO(c, -2, Tarvo_Sangria, "");
                  PASSO(c, -2, Tarvo_Suprimento, " ", "0");
                  PASSO(c, -2, Tarvo_EfetuaFormaPagamento, "1", "");
                  PASSO(c, -2, Tarvo_VendeItem, "1", "A", "01", "UN", "1", 2, "", "$", "0");
                  PASSO(c, -2, Tarvo_VendeItem, "1", "A", "01", "UN", "", 2, "1,00", "$", "0");
                  Erro(c, -2, "Parametro invalido: Quantidade");
                  // The thousands dot is accepted: "1.234,56" goes as 123456 in fifteen digits to
                  // form 01. " 7 " is trimmed and goes as item 007.
                  CHAMA(c, Tarvo_EfetuaFormaPagamento, "1", "1.234,56");
                  CHAMA(c, Tarvo_CancelaItemGenerico, " 7 ");
              }),
              "");
    EXPECT_EQ(e->Comandos(), (std::vector<std::string>{"0701"
                                                       "000000000123456"
                                                       "1",
                                                       "12007"}));
}

TEST_P(AmbasFamilias, ASuccessWithACodeKeepsItAndABufferNotFilledStaysEmpty) {
    Inicia(GetParam());
    FalhasNumericas f;
    // The drawer command, group 24, succeeds but carries code 43. The call returns 1 and leaves 43
    // as the last error with an empty text.
    f.avisos[24] = "43";  // the drawer opened; the printer is still at it
    e->DefineFalhas(f);
    // Group 30, the first command of the rate list, fails with 02. This makes the rate list one of
    // the readings that return 0 below.
    e->ErroEm(30, "02");
    EXPECT_EQ(Roda([](teste::Cenario& c) {
                  PASSO(c, 1, Tarvo_AcionaGaveta);
                  Erro(c, 43, "");
                  char b[64], hora[7] = {}, ie[16] = {};
                  for (const char* nome :
                       {"Tarvo_TotalDocTroco", "Tarvo_TotalDiaTroco", "Tarvo_RetornoAliquotas"}) {
                      // The serial number fills b first, so b[0] == 0 afterwards shows that the
                      // failed call emptied the buffer rather than leaving it as it was.
                      PASSO(c, 1, Tarvo_NumeroSerie, b);
                      if (c.t.Chama<int(char*)>(nome, b) != 0 || b[0] != 0)
                          c.Falha(nome + std::string(": ") + b);
                  }
                  PASSO(c, 1, Tarvo_DataHoraImpressora, b, hora);
                  // Returns 0, yet the 16-byte buffer must come back as 15 spaces. The failure
                  // text names the time, which the previous call wrote.
                  PASSO(c, 0, Tarvo_CNPJ_IE, b, ie);
                  if (std::string(ie) != std::string(15, ' ')) c.Falha("the time stayed: " + std::string(ie));
              }),
              "");
}

}  // namespace
