/*
 * Checks how a fiscal printer's printed text becomes RFD, SPED and SINTEGRA files. It starts with
 * the text helpers (quantities, dates, serials, folder-safe names, line order), then the
 * converters for a reduction, a receipt and the fiscal-memory reading. It then covers the two-step
 * path: LeEntradaRfd asks a printer for registers and printed readings and fills an EntradaRfd,
 * and ConverteRfd writes the file from that struct alone. LeiturasDeTexto plays the printer from
 * tables and logs each request, so cases can assert what was or was not asked. The global state
 * (Config, Estado, Registros, PeriodoBuscaSintegra, Erro) is shared across calls, so fixtures
 * reset it and cases set it before each call.
 */
#include "driver/fiscalfiles/rfd_texto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "driver/core/configuracao.h"
#include "driver/core/estado.h"
#include "driver/core/formatadores.h"
#include "driver/core/registro.h"
#include "driver/fiscalfiles/leituras_fiscais.h"
#include "driver/fiscalfiles/rfd_conversao.h"
#include "fiscalfiles/pasta_rfd.h"
#include "fiscalfiles/sped_ato.h"
#include "tarvo.h"

namespace {

using namespace tarvo;

// Each EXPECT pins one parsing rule by a worked input, so a change in any helper shows up here by
// name.
TEST(TextoRfd, QuantitiesDatesAndSerials) {
    // Joins quantity and unit with "|" so one comparison checks both parts of the split.
    auto q = [](const char* t) {
        Quantidade r = SeparaQuantidade(t);
        return r.quantidade + "|" + r.unidade;
    };
    // Quantities come back in thousandths: 2,5 becomes 2500 and the unit is the trailing letters.
    EXPECT_EQ(q("2,5UN"), "2500|UN");
    EXPECT_EQ(q("3KG"), "3000|KG");
    // An all-zero quantity reads as one unit, 1000, with no unit.
    EXPECT_EQ(q("000"), "1000|");
    EXPECT_EQ(q("2,500KG"), "2500|KG");
    // Only three decimals are kept: 1,23456 gives 1234, and the leftover digits "56" stay in front
    // of the unit.
    EXPECT_EQ(q("1,23456L"), "1234|56L");
    // The dot is a thousands separator: 1.000,5 is 1000.5, so 1000500 thousandths.
    EXPECT_EQ(q("1.000,5M"), "1000500|M");

    // The window keeps the recent lines, and the last one added is the current line; the searches
    // below look in the earlier ones.
    JanelaTexto j;
    j.Adiciona("EPWSEIW127YL0P7XRNUC12OZA00 15/03/2010 10:22:33");
    j.Adiciona("1/2 DUZIA 10/05/2010");
    EXPECT_EQ(DataHoraNoTexto('/', j), "15/03/2010");  // the current line's first "/" is no date
    EXPECT_EQ(DataHoraNoTexto(':', j), "10:22:33");
    // "linha" is added after this one so the GRG line is no longer current and can be searched.
    j.Adiciona("GRG:000001 GNF:000002 CDC:0003");
    j.Adiciona("linha");
    // The value is the text after the label up to the next space.
    EXPECT_EQ(ValorAposRotulo("GNF:", j), "000002");
    EXPECT_EQ(ValorAposRotulo("linha", j), "");  // the current line is not searched

    // The run of spaces and the trailing "BR" are not part of the serial.
    EXPECT_EQ(SeparaNumeroFabricacao("FAB:TV010500000000012345                      BR").serie,
              "TV010500000000012345");
    // When the serial ends in a digit the letter field is a single space.
    EXPECT_EQ(SeparaNumeroFabricacao("FAB:TV010500000000012345                      BR").letra, " ");
    // A trailing letter is split off: the 20 characters give a 19-character serial plus the letter
    // A.
    NumeroFabricacao mfa = SeparaNumeroFabricacao("FAB:TV01050000000001234A");
    EXPECT_EQ(mfa.serie + "|" + mfa.letra, "TV01050000000001234|A");
    // A name from printer data stays in its folder; a serial is letters and digits.
    EXPECT_EQ(NomeNaPasta("../x_20100315_101010.TXT"), "..x_20100315_101010.TXT");
    // Slashes are removed and dots kept, so "/../../" collapses to "...." and the name cannot
    // leave its folder.
    EXPECT_EQ(NomeNaPasta("DET_/../../1.TXT"), "DET_....1.TXT");
    // A bare ".." gets "_" appended, and an empty name becomes "_", so neither is read as a path
    // of its own.
    EXPECT_EQ(NomeNaPasta(".."), ".._");
    EXPECT_EQ(NomeNaPasta(""), "_");
    // A serial is valid only when it is non-empty and made only of letters and digits; a space, a
    // dot, a slash or a backslash rejects it.
    EXPECT_TRUE(SerieValida("TV010500000000012345"));
    for (const char* serie : {"", "TV0105 000", "../x", "TV01\\05"})
        EXPECT_FALSE(SerieValida(serie)) << serie;
    // dd/mm/yyyy becomes yyyymmdd.
    EXPECT_EQ(DataParaAAAAMMDD("15/03/2010"), "20100315");
    // Increments keep three digits with the carry ("009" to "010"); a non-number restarts at
    // "001".
    EXPECT_EQ(IncrementaTresDigitos("009"), "010");
    EXPECT_EQ(IncrementaTresDigitos("x"), "001");
    // A consumer's CPF line counts whether it names the consumer or the buyer; the issuer's bare
    // CNPJ line does not.
    EXPECT_TRUE(EhLinhaConsumidor("CNPJ/CPF consumidor: 123"));
    EXPECT_TRUE(EhLinhaConsumidor("CPF do adquirente: 1"));
    EXPECT_FALSE(EhLinhaConsumidor("CNPJ:11.222.333/0001-81"));
    // A rate line is a tax letter and slot followed by "=" and a percent; a total line is not.
    EXPECT_TRUE(EhLinhaAliquota("T00=18,00%  12,47"));
    EXPECT_FALSE(EhLinhaAliquota("TOTAL R$ 10,00"));
}

// Merges newly produced lines with an earlier output's lines and sorts the result by record type.
TEST(TextoRfd, OlderOutputLinesJoinOnlyWhenNoNewLineEqualsThem) {
    std::vector<std::string> novas = {"E21 pagamento", "E21 pagamento", "E00 cabeca", "e14 caixa baixa"};
    std::vector<std::string> antigas = {"E21 pagamento", "E15 item antigo", "E11 contadores", "E02 usuario"};
    // The old "E21 pagamento" is dropped because a new line equals it, while both new copies stay.
    // Old E11 and E02 are also left out, and "e14" sorts between E00 and E15, which a plain byte
    // comparison would not do.
    EXPECT_EQ(OrdenaLinhasRfd(novas, antigas, true),
              (std::vector<std::string>{"E00 cabeca", "e14 caixa baixa", "E15 item antigo", "E21 pagamento",
                                        "E21 pagamento"}));
    // With the flag false and no old lines, E11, E05 and EAD are dropped, leaving E02 then E12.
    EXPECT_EQ(OrdenaLinhasRfd({"E11 x", "EAD assinatura", "E05 y", "E12 z", "E02 u"}, {}, false),
              (std::vector<std::string>{"E02 u", "E12 z"}));
}

// Gives these tests the RFD folder fixture, with Rfdtemp paths and file helpers.
class TextoNaPasta : public teste::PastaRfd {};

TEST_F(TextoNaPasta, ShortCounterLineOfTheHostIsPaddedNotReadPast) {
    std::string linha = "x";
    // With no counter file the call still returns 1 and leaves the line empty.
    EXPECT_EQ(LeRegistroE11(linha, "7"), 1);
    EXPECT_EQ(linha, "");
    CriaDiretorioTemporarioRFD();
    // A six-character line is padded to the full 92-character record instead of being read past
    // its end.
    teste::EscreveArquivo(Rfdtemp("E11_0007.TXT"), "123456\r\n");
    EXPECT_EQ(LeRegistroE11(linha, "7"), 1);
    EXPECT_EQ(linha.size(), 92u);
    EXPECT_EQ(linha.substr(0, 6), "123456");
    std::string completa;
    // Builds 74 letters, starting at 'B' since i starts at 1, so every column is recognisable in
    // the result.
    for (int i = 1; i <= 74; ++i) completa += static_cast<char>('A' + i % 26);
    teste::EscreveArquivo(Rfdtemp("E11_0007.TXT"), completa + "\r\n");
    LeRegistroE11(linha, "7");
    // Returns columns de to ate of the 74-character line, counted from 1 and both included.
    auto c = [&](int de, int ate) {
        return completa.substr(static_cast<std::size_t>(de - 1), static_cast<std::size_t>(ate - de + 1));
    };
    // Zeros are inserted after columns 30 and 36. Columns 61-68 come back as 65-68, then 63-64,
    // then 61-62. The total is 30+12+6+6+24+4+2+2+6 = 92.
    EXPECT_EQ(linha, c(1, 30) + "000000000000" + c(31, 36) + "000000" + c(37, 60) + c(65, 68) + c(63, 64) +
                         c(61, 62) + c(69, 74));
}

// A 48-column head line of a document.
std::string Cabeca(const std::string& meio, const std::string& coo) {
    // The date, time and padding take 27 columns; the middle text is cut or padded to column 38,
    // and "COO:" plus six digits makes 48.
    std::string l = "15/03/2010 10:22:33        " + meio;
    l.resize(38, ' ');
    return l + "COO:" + coo;
}
std::string L48(const std::string& rotulo, const std::string& valor) {
    // Right-aligns the value so label and value fill exactly 48 columns.
    return rotulo + std::string(48 - rotulo.size() - valor.size(), ' ') + valor;
}
// With grg true the GRG/GNF/CDC counter line comes first; the model line, version line, timestamp
// line and FAB serial line follow.
std::vector<std::string> Rodape(bool grg) {
    std::vector<std::string> r;
    if (grg) r.push_back("GRG:000000 GNF:000002 CDC:0000");
    r.insert(r.end(), {"TARVO      RIX 4000 ECF-IF", "VERS\xC3O:01.00.05 ECF:001 LJ:0001",
                       "EPWSEIW127YL0P7XRNUC12OZA00 15/03/2010 10:25:01",
                       "FAB:TV010500000000012345                      BR"});
    return r;
}

// The text of a Z reduction of 15/03/2010 (CRZ 7, COO 10), rates T18 and S05, its foot.
std::vector<std::string> TextoReducao() {
    // The rate lines follow the order of the slots the conversion assigns: T18 first, S05 second.
    std::vector<std::string> texto = {
        Cabeca("", "000010"),
        "                   REDU\xC7\xC3O  Z",
        "MOVIMENTO DO DIA: 15/03/2010",
        L48("Contador de Rein\xA1"
            "cio de Opera\x87\xE3o:",
            "000002"),
        L48("Contador de Redu\x87\xE3o Z:", "000007"),
        L48("TOTALIZADOR GERAL:", "1.021,97"),
        L48("VENDA BRUTA DI\xC1RIA:", "21,97"),
        L48("T18,00%", "12,47"),
        L48("S05,00%", "3,00"),
        L48("DESCONTO ISSQN:", "1,00"),
        L48("ACR\xC9SCIMO ISSQN:", "0,50"),
    };
    for (const auto& l : Rodape(true)) texto.push_back(l);
    return texto;
}

TEST_F(TextoNaPasta, ReductionLabelsInMixedCaseRatesByPositionAndIssAdjustments) {
    // Turns on SINTEGRA output so SINT.TXT is written; it is turned off again at the end because
    // Estado is shared.
    Estado().GeraSintegraAtivo = true;
    std::vector<std::string> texto = TextoReducao();
    IdentificacaoEcfRfd id;
    ConversorDetalhe conversor(id, false);
    // LeCabecalho takes the movement date from the text as yyyymmdd and fills the model from the
    // footer.
    Registros().DataMovimento = conversor.LeCabecalho(texto).DataMovimento;
    EXPECT_EQ(Registros().DataMovimento, "20100315");
    EXPECT_EQ(id.Modelo, "RIX 4000");
    // Every slot starts as an unused "T0000", so the rates printed in the text decide the slots.
    std::array<std::string, 16> aliquotas;
    aliquotas.fill("T0000");
    // The last argument is the day's first COO, which shows up in the 60M record as 000003.
    conversor.LeDocumentos(texto, aliquotas, false, "3");

    // The day's output is named after the reduction's COO, 10.
    std::vector<std::string> dia = teste::LinhasCrLf(teste::LeArquivo(Rfdtemp("RFD000010.F3A")));
    // Six lines: the day line, one per rate, the ISSQN discount and increase, and the E16 line.
    ASSERT_EQ(dia.size(), 6u);
    EXPECT_EQ(dia[0].substr(46, 18), "000007000010000002");  // CRZ, COO, CRO
    // Movement date, issue date, then 10:25:01 taken from the footer's timestamp line.
    EXPECT_EQ(dia[0].substr(64, 22), "2010031520100315102501");
    // Gross sales 21,97 become 2197 cents padded to 14 digits.
    EXPECT_EQ(dia[0].substr(86, 15), "00000000002197N");
    EXPECT_EQ(dia[1].substr(52, 7), "01T1800");  // slots numbered from 1 when entry 0 is unused
    EXPECT_EQ(dia[2].substr(52, 7), "02S0500");
    // The ISSQN discount 1,00 becomes 100 cents in a 13-digit field after the code.
    EXPECT_EQ(dia[3].substr(52, 20), "DS     0000000000100");
    EXPECT_EQ(dia[4].substr(52, 20), "AS     0000000000050");
    EXPECT_EQ(dia[5].substr(0, 3), "E16");
    EXPECT_EQ(dia[5].substr(46, 44),
              "000010"
              "000002"
              "000000"
              "0000"
              "000007"
              "RZ"
              "20100315"
              "102501");
    // The increase gives no 60A; the discount does, as DESC.
    std::vector<std::string> sint = teste::LinhasCrLf(teste::LeArquivo(Rfdtemp("SINT.TXT")));
    ASSERT_EQ(sint.size(), 4u);
    EXPECT_EQ(sint[0].substr(20, 3), "60M");
    EXPECT_EQ(sint[0].substr(20 + 36, 6), "000003");             // the day's first COO
    // GT 1.021,97 becomes 102197 padded to 16 digits.
    EXPECT_EQ(sint[0].substr(20 + 73, 16), "0000000000102197");  // the GT the Z printed
    EXPECT_EQ(sint[3].substr(20 + 31, 4), "DESC");
    Estado().GeraSintegraAtivo = false;
}

// A receipt whose items carry one rate that has a slot in the table and one that does not.
TEST_F(TextoNaPasta, ReceiptWithoutSubtotalAndATaxWordOutsideTheTable) {
    std::vector<std::string> texto = {
        Cabeca("CCF:000045", "000011"),
        "                  CUPOM FISCAL",
        L48("001 123 ARROZ 1Un X 5,00 T16 A", "5,00\xB0"),
        L48("002 456 FEIJAO 2Un X 1,50 T01 T", "3,00\xB0"),
        L48("TOTAL R$", "8,00"),
        L48("Dinheiro", "10,00"),
        L48("TROCO R$", "2,00"),
        std::string(48, '-'),
    };
    for (const auto& l : Rodape(false)) texto.push_back(l);
    IdentificacaoEcfRfd id;
    ConversorDetalhe conversor(id, false);
    Registros().DataMovimento = "20100315";
    std::array<std::string, 16> aliquotas;
    aliquotas.fill("T0000");
    // Only slot 1 has a real rate, so the item taxed T01 resolves to it.
    aliquotas[1] = "T1200";
    conversor.LeCabecalho(texto);
    conversor.LeDocumentos(texto, aliquotas, false, "1");

    std::vector<std::string> dia = teste::LinhasCrLf(teste::LeArquivo(Rfdtemp("RFD000011.F3A")));
    // A header line, one line per item and one payment line.
    ASSERT_EQ(dia.size(), 4u);
    EXPECT_EQ(dia[0].substr(46, 12), "000045000011");
    EXPECT_EQ(dia[0].substr(66, 14), "00000000000800");   // subtotal from the total
    EXPECT_EQ(dia[0].substr(108, 14), "00000000000800");  // net total not recomputed to zero
    // The product code is padded to 14 columns before the description.
    EXPECT_EQ(dia[1].substr(61, 19), "123           ARROZ");
    EXPECT_EQ(dia[1].substr(223, 7), "T16    ");  // the word itself: the table has no slot 16
    EXPECT_EQ(dia[1].substr(264, 3), "A32");
    EXPECT_EQ(dia[2].substr(223, 7), "01T1200");
    // The payment name is padded to 15 columns and 10,00 becomes 1000 in 13 digits.
    EXPECT_EQ(dia[3].substr(64, 15 + 13), "Dinheiro       0000000001000");
}

// Fills E02 from the users section and emits E10 and GT-code lines from a simplified fiscal-memory
// reading.
TEST_F(TextoNaPasta, FiscalMemoryLinesAndTheUsersGrandTotalOnlyInsideItsSection) {
    RegistroE02& e02 = Registros().E02;
    e02.NumeroSerie.Define("TV010500000000012345");
    e02.Modelo.Define("RIX 4000");
    e02.GT.Define("2197");  // from the reduction's text
    const std::string separador(48, '-');
    std::vector<std::string> leitura = {
        "                    USU\xC1RIOS",
        "Usuario:02 CRO: 003  05/01/2010  09:00:00",
        "CNPJ:11.222.333/0001-81",
        "IE:123.456.789.012",
        separador,
        "                CODIFICA\xC7\xC3O GT:",
        "0123456789 = TARVOBELMX a partir de 05/01/2010",
        separador,
        "             IMPRESS\xC3O FITA DETALHE",
        "DATA: 07/02/2010 CNPJ:11.222.333/0001-81",
        separador,
    };
    std::vector<std::string> linhas;
    // Adds lines to linhas and writes the user's fields into the shared Registros().E02.
    LinhasMemoriaFiscal(leitura, linhas);
    // A simplified reading has no list of reductions: no E02 line.
    ASSERT_EQ(linhas.size(), 2u);
    // The GT code is followed by its start date 05/01/2010 as 20100105.
    EXPECT_EQ(linhas[0].substr(44), "TARVOBELMX20100105");
    // Serial, model padded to 20, the detail-tape date 07/02/2010 as 20100207, and the CNPJ digits
    // alone.
    EXPECT_EQ(linhas[1], "E10TV010500000000012345 RIX 4000            2010020711222333000181");
    EXPECT_EQ(e02.GT.Texto(), "2197");  // "CODIFICAÇÃO GT:" is no grand total
    EXPECT_EQ(e02.NumeroUsuario.Texto(), "02");
    EXPECT_EQ(e02.CRO.Texto(), "003");
    // The IE keeps only its digits.
    EXPECT_EQ(e02.IEUsuario.Texto(), "123456789012");

    // linhas is not cleared, so a reductions heading appends a third line: the full E02 record.
    LinhasMemoriaFiscal({"                REDU\xC7\xD5"
                         "ES DI\xC1RIAS"},
                        linhas);
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[2].size(), 272u);
    EXPECT_EQ(linhas[2].substr(0, 3), "E02");
}

// A receipt (COO 9) of one item, its value line and value, and the reduction that closes its day.
std::vector<std::string> ReciboEReducao(const std::string& ccf, const std::string& item,
                                        const std::string& valor) {
    // The receipt uses COO 9 and the reduction text, with its own foot, follows it.
    std::vector<std::string> texto = {Cabeca("CCF:" + ccf, "000009"), "                  CUPOM FISCAL",
                                      L48(item, valor + "\xB0"),      L48("TOTAL R$", valor),
                                      L48("Dinheiro", valor),         std::string(48, '-')};
    for (const auto& l : Rodape(false)) texto.push_back(l);
    for (const auto& l : TextoReducao()) texto.push_back(l);
    return texto;
}

// A printer's answers without a printer: registers from a table (a name missing fails with
// 8005), the printed readings from texts; every reading asked is recorded.
class LeiturasDeTexto final : public LeiturasFiscais {
  public:
    // Register name to value; Le answers 8005 when a name is missing, which lets cases make single
    // registers fail.
    std::map<std::string, std::string> registros;
    // A service at slot 1 ("S01").
    std::vector<std::string> fita = ReciboEReducao("000009", "001 9 CORTE 1Un X 3,00 S01 A", "3,00"),
                             leituraX = {"LOJA DO TESTE", "RUA A, 1"}, memoria;
    // Every request in the order asked, so cases can check what the reading step did and did not
    // ask.
    std::vector<std::string> pedidos;

    int LeInteiro(const std::string& n, std::string& v) override { return Le(n, v); }
    int LeData(const std::string& n, std::string& v) override { return Le(n, v); }
    int LeMoeda(const std::string& n, std::string& v) override { return Le(n, v); }
    int LeIndicador(const std::string& n, std::string& v) override { return Le(n, v); }
    int LeRegistrador(int n, std::string& v) override { return Le("R" + std::to_string(n), v); }
    int LeDataAtual(std::string& v) override { return Le("Data", v); }
    int LeHoraAtual(std::string& v) override { return Le("Hora", v); }
    // Logs the request through the comma operator and always reports that ISSQN is not allowed.
    bool PermiteIss() override { return pedidos.push_back("PermiteISS"), false; }
    int FitaDetalhe(const std::string& de, const std::string& ate, const std::string&,
                    const std::string& texto, std::vector<std::string>& linhas,
                    std::vector<std::string>& comoTexto) override {
        // Logs the COO range as "Fita de-ate", which is how cases check the range asked.
        pedidos.push_back("Fita " + de + "-" + ate);
        // Hands the same tape back as lines and as text, and also writes it to the file named by
        // texto.
        linhas = comoTexto = fita;
        return Escreve(texto, fita);
    }
    int LeituraXTexto(const std::string& texto) override {
        return pedidos.push_back("X"), Escreve(texto, leituraX);
    }
    int LeituraMemoriaFiscalTexto(const std::string&, const std::string&, const std::string& texto,
                                  int& captura) override {
        pedidos.push_back("MF");
        // Reports a capture so the caller reads the written file.
        captura = 1;
        return Escreve(texto, memoria);
    }
    void DataHoraSoftwareBasico(const std::string&, std::string& data, std::string& hora) override {
        data = "010203";
        hora = "040506";
    }
    int NumeroSerie(std::string& serie) override {
        serie = "TV0105";
        return 1;
    }

    bool Pediu(const std::string& pedido) const {
        return std::find(pedidos.begin(), pedidos.end(), pedido) != pedidos.end();
    }

  private:
    // Logs the name before the lookup, so failed reads also count as asked.
    int Le(const std::string& nome, std::string& valor) {
        pedidos.push_back(nome);
        auto it = registros.find(nome);
        if (it == registros.end()) return 8005;
        valor = it->second;
        return 1;
    }
    // Writes the lines with CRLF endings to the requested file and reports success.
    static int Escreve(const std::string& nome, const std::vector<std::string>& linhas) {
        teste::EscreveLinhasCrLf(nome, linhas);
        return 1;
    }
};

class EntradaRfdNaPasta : public TextoNaPasta {
  protected:
    // Resets the shared globals before each test and roots Config at the fixture's home folder.
    void SetUp() override {
        Config() = {};
        Config().Path = home.Caminho();
        Estado() = {};
        PeriodoBuscaSintegra() = {};
    }
    // Resets them again so later tests do not inherit flags or periods.
    void TearDown() override {
        Config() = {};
        Estado() = {};
        PeriodoBuscaSintegra() = {};
    }
    // The registers of reductions 1 to 3 (COO 10, 20, 30), the rates of `n`: T18,00 and S05,00.
    static std::map<std::string, std::string> RegistrosDa(const std::string& n) {
        // Reduction n closes with COO 10·n, so reduction 3 covers COOs 21 to 30.
        std::map<std::string, std::string> r = {
            {"COOReducao[3]", "30"}, {"COOReducao[2]", "20"}, {"COOReducao[1]", "10"}};
        for (int i = 0; i < 16; ++i) {
            const std::string ii = PreencheZerosEsquerda(std::to_string(i), 2);
            // Slot 1 gets flag "10" and the rest "11"; with slot 0 at 1800 and slot 1 at 500, the
            // reading step yields T1800 and S0500.
            r["Aliquota" + ii + "ICMSReducao[" + n + "]"] = i == 1 ? "10" : "11";
            r["Aliquota" + ii + "Reducao[" + n + "]"] = i == 0 ? "1800" : i == 1 ? "500" : "0";
        }
        // Each counter register answers its own number.
        for (int n : {9, 10, 6, 7, 55, 54, 56, 3}) r["R" + std::to_string(n)] = std::to_string(n);
        r["Data"] = "16/03/2010";
        r["Hora"] = "101112";
        return r;
    }
};

TEST_F(EntradaRfdNaPasta, TheReadingStepAsksThePrinterOnlyWhatTheConversionNeeds) {
    struct Caso {
        const char* nome;
        std::string reducao;
        std::vector<std::string> semRegistro;  // registers the printer fails to read
        bool tdm, foraDoPeriodo;
        int resultado;
        std::vector<std::string> pedidos, naoPedidos;
        // The COO after the previous reduction's COO: reduction 3 follows COO 20, so 21; the first
        // reduction starts at 1 without asking for reduction 0.
        std::string primeiroCoo;
    } casos[] = {
        {"a day's reduction: the rates its text names (slot 1 of the service, slot 0 for rates "
         "numbered by position)",
         "3",
         {},
         false,
         false,
         1,
         {"Fita 21-30", "PermiteISS", "X", "MF", "Aliquota00Reducao[3]", "Aliquota01ICMSReducao[3]"},
         {"R9", "Aliquota02Reducao[3]", "Aliquota15ICMSReducao[3]"},
         "21"},
        {"the first reduction", "1", {}, false, false, 1, {"Fita 1-10"}, {"COOReducao[0]"}, "1"},
        {"its COO unread", "3", {"COOReducao[3]"}, false, false, 8005, {}, {"Fita 21-30", "X", "MF"}, ""},
        {"a rate its text names, unread",
         "3",
         {"Aliquota01Reducao[3]"},
         false,
         false,
         8005,
         {},
         {"Aliquota02ICMSReducao[3]", "X"},
         ""},
        {"a rate its text does not name, unread",
         "3",
         {"Aliquota05Reducao[3]"},
         false,
         false,
         1,
         {},
         {},
         "21"},
        {"outside the period", "3", {}, false, true, 1, {"Fita 21-30"}, {"X", "MF"}, "21"},
        {"with counters", "3", {}, true, false, 1, {"R9", "Hora"}, {}, "21"},
        {"a counter unread", "3", {"R55"}, true, false, 8005, {"R55"}, {"R54", "Data"}, "21"},
    };
    // A fresh printer per case keeps request logs and missing registers from leaking between
    // cases.
    for (const Caso& c : casos) {
        LeiturasDeTexto leituras;
        leituras.registros = RegistrosDa(c.reducao);
        // Erasing a register makes the printer answer 8005 for it.
        for (const auto& nome : c.semRegistro) leituras.registros.erase(nome);
        Estado().FlagTDM = c.tdm;
        // An April period leaves the March reduction outside it, so the X reading and fiscal
        // memory are not asked.
        PeriodoBuscaSintegra() =
            c.foraDoPeriodo ? PeriodoSintegra{"01/04/2010", "30/04/2010"} : PeriodoSintegra{};
        // Removed so no case starts with a file an earlier case wrote.
        ApagaArquivo(Rfdtemp("LEITMF.TXT"));
        EntradaRfd e;
        int captura = 0;
        EXPECT_EQ(LeEntradaRfd(c.reducao, leituras, e, captura), c.resultado) << c.nome;
        for (const auto& p : c.pedidos) EXPECT_TRUE(leituras.Pediu(p)) << c.nome << ": " << p;
        for (const auto& p : c.naoPedidos) EXPECT_FALSE(leituras.Pediu(p)) << c.nome << ": " << p;
        // Failed and out-of-period cases only check requests; the gathered fields are not
        // compared.
        if (c.resultado != 1 || c.foraDoPeriodo) continue;
        EXPECT_EQ(e.primeiroCoo, c.primeiroCoo) << c.nome;
        EXPECT_EQ(e.detalhe, leituras.fita) << c.nome;
        EXPECT_EQ(e.aliquotas[0] + e.aliquotas[1] + e.aliquotas[2], "T1800S0500T0000") << c.nome;
        EXPECT_FALSE(e.permiteIss) << c.nome;
        EXPECT_EQ(e.leituraX, leituras.leituraX) << c.nome;
        EXPECT_EQ(e.dataSoftwareBasico + e.horaSoftwareBasico, "010203040506") << c.nome;
        // Counters are gathered only when the TDM flag is set.
        EXPECT_EQ(e.contadores.empty(), !c.tdm) << c.nome;
        if (c.tdm) {
            // The counters end with the current date and time: 16/03/2010 and 101112 give
            // 20100316101112.
            EXPECT_EQ(e.contadores.substr(e.contadores.size() - 14), "20100316101112") << c.nome;
        }
    }
}

TEST_F(EntradaRfdNaPasta, ARunOfReductionsReadsOnceWhatIsNotAReductions) {
    LeiturasDeTexto leituras;
    leituras.registros = RegistrosDa("2");
    // Registers of reductions 2 and 3 are merged so both calls can be answered by one printer.
    for (const auto& [nome, valor] : RegistrosDa("3")) leituras.registros[nome] = valor;
    Estado().FlagTDM = true;
    struct Caso {
        const char* nome;
        bool corrida;
        std::vector<std::string> pedidosNaSegunda, naoPedidosNaSegunda;
    } casos[] = {
        {"one reduction after another, each alone",
         false,
         {"X", "PermiteISS", "R9", "Hora", "COOReducao[2]"},
         {}},
        {"a run: the user, the ISSQN parameter, the counters and the COO the first one closed with are not "
         "asked again",
         true,
         {"COOReducao[3]", "Fita 21-30", "Aliquota00Reducao[3]"},
         {"X", "PermiteISS", "R9", "Hora", "COOReducao[2]"}},
    };
    for (const Caso& c : casos) {
        // A period covering March makes the two calls one run; an empty period makes each call
        // stand alone.
        PeriodoBuscaSintegra() = c.corrida ? PeriodoSintegra{"01/03/2010", "31/03/2010"} : PeriodoSintegra{};
        ApagaArquivo(Rfdtemp("LEITMF.TXT"));
        EntradaRfd primeira, segunda;
        int captura = 0;
        ASSERT_EQ(LeEntradaRfd("2", leituras, primeira, captura), 1) << c.nome;
        // Clears the log so only the second call's requests are checked.
        leituras.pedidos.clear();
        ASSERT_EQ(LeEntradaRfd("3", leituras, segunda, captura), 1) << c.nome;
        for (const auto& p : c.pedidosNaSegunda) EXPECT_TRUE(leituras.Pediu(p)) << c.nome << ": " << p;
        for (const auto& p : c.naoPedidosNaSegunda) EXPECT_FALSE(leituras.Pediu(p)) << c.nome << ": " << p;
        // The same answers either way.
        EXPECT_EQ(segunda.primeiroCoo, "21") << c.nome;
        EXPECT_EQ(segunda.leituraX, primeira.leituraX) << c.nome;
        EXPECT_EQ(segunda.contadores, primeira.contadores) << c.nome;
        EXPECT_FALSE(segunda.contadores.empty()) << c.nome;
    }
}

TEST_F(EntradaRfdNaPasta, TheConversionStepWritesTheFileFromItsInputsAlone) {
    const std::string pasta = home.Caminho() + "rfd/";
    std::filesystem::create_directory(pasta);
    // Returns the first line whose three-character type matches, or an empty string.
    auto linhaDoTipo = [](const std::vector<std::string>& linhas, const std::string& tipo) {
        for (const auto& l : linhas)
            if (l.compare(0, 3, tipo) == 0) return l;
        return std::string();
    };
    struct Caso {
        const char* nome;
        bool tdm;
        std::string contadores, pastaRfd;
        bool foraDoPeriodo;
        int resultado;
        std::string arquivo;  // its name's start; empty: no file
    } casos[] = {
        {"the MFD file", false, "", pasta, false, 1, "TV010500000000012345_20100315_"},
        {"the TDM file with counters", true, std::string(92, '7'), pasta, false, 1, "TV012345."},
        {"outside the period", false, "", pasta, true, 1, ""},
        {"a folder it cannot reach", false, "", home.Caminho() + "falta/", false, -8, ""},
    };
    for (const Caso& c : casos) {
        // Clears the output folder and RFDTEMP so each case sees only the files it writes.
        std::filesystem::remove_all(pasta);
        std::filesystem::create_directory(pasta);
        std::filesystem::remove_all(Rfdtemp());
        PeriodoBuscaSintegra() =
            c.foraDoPeriodo ? PeriodoSintegra{"01/04/2010", "30/04/2010"} : PeriodoSintegra{};
        EntradaRfd e;
        e.reducao = "7";
        e.detalhe = TextoReducao();
        e.aliquotas[0] = "T1800";
        e.aliquotas[1] = "S0500";
        e.primeiroCoo = "3";
        e.leituraX = {"LOJA DO TESTE", "RUA A, 1"};
        e.memoriaFiscal =
            "                REDU\xC7\xD5"
            "ES DI\xC1RIAS\r\n";
        e.dataSoftwareBasico = "010203";
        e.horaSoftwareBasico = "040506";
        e.contadores = c.contadores;
        e.tdm = c.tdm;
        e.pastaRfd = c.pastaRfd;
        // An unreachable folder gives -8 and an out-of-period reduction gives 1 with no file.
        EXPECT_EQ(ConverteRfd(e), c.resultado) << c.nome;
        std::vector<std::string> nomes;
        // Lists the folder, which must hold exactly one file when a name start is expected.
        for (const auto& f : std::filesystem::directory_iterator(pasta)) nomes.push_back(f.path().filename());
        ASSERT_EQ(nomes.size(), c.arquivo.empty() ? 0u : 1u) << c.nome;
        if (c.arquivo.empty()) continue;
        EXPECT_EQ(nomes[0].compare(0, c.arquivo.size(), c.arquivo), 0) << c.nome << ": " << nomes[0];
        const auto linhas = teste::LinhasCrLf(teste::LeArquivo(pasta + nomes[0]));
        EXPECT_NE(linhaDoTipo(linhas, "E02").find("LOJA DO TESTE"), std::string::npos) << c.nome;
        const std::string e01 = linhaDoTipo(linhas, "E01");
        EXPECT_NE(e01.find(c.tdm ? "TDM" : "MFD"), std::string::npos) << c.nome;
        // The software date 010203 and time 040506 appear in E01 as 20030201040506.
        EXPECT_NE(e01.find("20030201040506"), std::string::npos) << c.nome;
        const std::string e11 = linhaDoTipo(linhas, "E11");
        EXPECT_EQ(e11.empty(), c.contadores.empty()) << c.nome;
        if (!e11.empty()) {
            // The last 92 columns of E11 are the counters exactly as given.
            EXPECT_EQ(e11.substr(e11.size() - 92), c.contadores) << c.nome;
        }
        EXPECT_NE(linhaDoTipo(linhas, "E12"), "") << c.nome;
    }
}

// Inputs the fiscal files cannot stand on: a detail-tape text torn or without its serial number,
// an ATO file cut short or spanning two months. Each gives 0 and a last error naming what is
// missing, or keeps to what it can stand for; no earlier file is touched, nothing is written
// outside its folder.
TEST_F(EntradaRfdNaPasta, BadInputsNameWhatIsMissingAndLeaveTheEarlierFilesAsTheyWere) {
    namespace fs = std::filesystem;
    using namespace teste::sped;
    const std::string pasta = home.Caminho() + "rfd/", spedSaida = home / "sped.txt",
                      sintegraSaida = home / "sintegra.txt", ato = home / "ato.txt";
    fs::create_directory(pasta);
    // A receipt of 8,00 and the reduction that closes its day.
    std::vector<std::string> dia = ReciboEReducao("000045", "001 123 ARROZ 1Un X 8,00 T00 A", "8,00");
    // Builds a TDM input for reduction 7 from a text; only the text and reduction number vary
    // between cases.
    auto entrada = [&](std::vector<std::string> texto, const char* reducao = "7") {
        EntradaRfd e;
        e.reducao = reducao;
        e.detalhe = std::move(texto);
        e.aliquotas[0] = "T1800";
        e.primeiroCoo = "9";
        e.leituraX = {"LOJA DO TESTE", "RUA A, 1"};
        e.tdm = true;
        e.pastaRfd = pasta;
        return e;
    };
    // Replaces the FAB line at index de, counted from 0, since de only counts down on FAB lines.
    // dia has two of them, so 1 is the reduction's footer.
    auto troca = [&](std::size_t de, std::vector<std::string> texto, const std::string& por) {
        for (auto& l : texto)
            if (l.compare(0, 4, "FAB:") == 0 && de-- == 0) l = por;
        return texto;
    };
    // Keeps the lines of dia before the first one starting with inicio; "VENDA BRUTA" occurs only
    // in the reduction.
    auto ateLinha = [&](const char* inicio) {
        std::vector<std::string> t;
        for (const auto& l : dia) {
            if (l.compare(0, std::strlen(inicio), inicio) == 0) break;
            t.push_back(l);
        }
        return t;
    };
    // An ATO file of two days, the second of April: a receipt each, closed by its reduction;
    // `muda` changes its lines before it is written.
    auto atoCom = [&](const std::function<void(std::vector<std::string>&)>& muda) {
        std::vector<std::string> l = {E01(),
                                      E02("5000"),
                                      E11(2, 4, "5000"),
                                      E12(1, 2, "20100331", "1000"),
                                      E12(2, 4, "20100401", "2000"),
                                      E13(1, "01T1800", "1000"),
                                      E13(2, "01T1800", "2000")};
        l.push_back(E14({.coo = 1, .data = "20100331", .subtotal = "1000", .total = "1000"}));
        l.push_back(E14({.coo = 3, .data = "20100401", .subtotal = "2000", .total = "2000"}));
        l.push_back(E15({.coo = 1, .codigo = "MARCO", .unitario = "1000"}));
        l.push_back(E15({.coo = 3, .codigo = "ABRIL", .unitario = "2000"}));
        l.push_back(teste::kLinhaEad);
        muda(l);
        teste::EscreveLinhasCrLf(ato, l);
        return ato;
    };
    // The file cut inside its last item, or with `serie` in place of the serial number of line `n`.
    auto atoDe = [&](bool cortado, const std::string& serie, std::size_t n = 0) {
        // Cutting drops the EAD line and shortens the last E15 to 100 characters; a serial
        // overwrites columns 4 to 23 of line n.
        return atoCom([&](std::vector<std::string>& l) {
            if (cortado) {
                l.pop_back();
                l.back().resize(100);
            }
            if (!serie.empty()) l[n].replace(3, 20, PreencheEspacosDireita(serie, 20));
        });
    };
    // Byte `c` at column `coluna` (from 1) of line `n` (from 1).
    auto byteEm = [&](std::size_t n, std::size_t coluna, char c) {
        // at() makes an out-of-range line or column throw instead of writing past the record.
        return atoCom([=](std::vector<std::string>& l) { l.at(n - 1).at(coluna - 1) = c; });
    };
    auto ate = [&](std::size_t linhas) {
        // Keeps only the first lines, cutting the file after whole records.
        return atoCom([=](std::vector<std::string>& l) { l.resize(linhas); });
    };
    auto sped = [&](const std::string& arquivo) {
        return Tarvo_GeraRegistrosSpedTDM(arquivo.c_str(), spedSaida.c_str(), "01/03/2010", "30/04/2010", "T",
                                          "5102", "", "0", "0", 1, arquivo.c_str());
    };
    auto sintegra = [&](const std::string& arquivo) {
        return Tarvo_RelatorioSintegraMFDBinario(8, arquivo.c_str(), sintegraSaida.c_str(), "EMPRESA", "RUA",
                                                 "1", "", "CENTRO", "CIDADE", "01234567", "1155551234", "",
                                                 "MARIA");
    };

    // The earlier files: the reduction's RFD, the SPED and the SINTEGRA of a whole file.
    ASSERT_EQ(ConverteRfd(entrada(dia)), 1) << Erro().UltimaMensagem;
    ASSERT_EQ(sped(atoDe(false, "")), 1) << Erro().UltimaMensagem;
    ASSERT_EQ(sintegra(ato), 1) << Erro().UltimaMensagem;
    // Maps each regular file directly in raiz to its content; subfolders such as RFDTEMP are
    // skipped.
    auto conteudo = [&](const std::string& raiz) {
        std::map<std::string, std::string> r;
        for (const auto& a : fs::directory_iterator(raiz))
            if (a.is_regular_file()) r[a.path().string()] = teste::LeArquivo(a.path().string());
        return r;
    };
    // Snapshots taken before the bad cases; each case must leave the same contents.
    const auto rfd = conteudo(pasta), casa = conteudo(home.Caminho());
    const std::string gerado = teste::LeArquivo(sintegraSaida);

    struct Caso {
        std::string nome;
        std::function<int()> chama;
        int resultado;
        std::string erro;  // what the last error names
    };
    std::vector<Caso> casos = {
        {"a last line cut inside the serial number",
         [&] { return ConverteRfd(entrada(troca(1, dia, "FAB:TV0105"))); }, 0, "TV0105"},
        {"the reduction's foot missing",
         [&] {
             // Dropping the last line removes the reduction footer's FAB line.
             return ConverteRfd(entrada({dia.begin(), dia.end() - 1}));
         },
         0, "Redu\xE7\xE3o Z 7 ausente ou incompleta"},
        {"a text cut inside the reduction", [&] { return ConverteRfd(entrada(ateLinha("VENDA BRUTA"))); }, 0,
         "ausente ou incompleta"},
        {"a text of another reduction", [&] { return ConverteRfd(entrada(dia, "8")); }, 0,
         "Redu\xE7\xE3o Z 8 ausente"},
        {"a blank serial number",
         [&] {
             // Both FAB lines are blanked, so no footer can supply the serial.
             return ConverteRfd(entrada(troca(1, troca(0, dia, "FAB:" + std::string(42, ' ') + "BR"),
                                              "FAB:" + std::string(42, ' ') + "BR")));
         },
         0, "n\xFAmero de fabrica\xE7\xE3o"},
        {"a serial number that names another folder",
         [&] { return ConverteRfd(entrada(troca(1, troca(0, dia, "FAB:../x"), "FAB:../x"))); }, 0,
         "n\xFAmero de fabrica\xE7\xE3o"},
        {"an ATO file cut inside its items, to SPED", [&] { return sped(atoDe(true, "")); }, 0,
         "registro E15 incompleto na linha 11"},
        {"an ATO file cut inside its items, to SINTEGRA", [&] { return sintegra(atoDe(true, "")); }, 0,
         "registro E15 incompleto na linha 11"},
        {"an ATO file cut after its reductions' E12 lines", [&] { return sped(ate(5)); }, 0,
         "sem o registro E13 da Redu\xE7\xE3o Z 000001"},
        {"an ATO file cut before its reductions", [&] { return sintegra(ate(3)); }, 0,
         "sem o registro E12 da Redu\xE7\xE3o Z 000001"},
        {"an ATO file with a NUL inside a date, to SPED", [&] { return sped(byteEm(8, 60, '\0')); }, 0,
         "caractere de controle na linha 8"},
        {"an ATO file with a NUL inside a date, to SINTEGRA", [&] { return sintegra(byteEm(8, 60, '\0')); },
         0, "caractere de controle na linha 8"},
        {"an ATO file with 0xFF inside a date, to SPED", [&] { return sped(byteEm(9, 61, '\xFF')); }, 0,
         "campo DataInicio do registro E14 fora do leiaute na linha 9"},
        {"an ATO file with 0xFF inside a date, to SINTEGRA", [&] { return sintegra(byteEm(9, 61, '\xFF')); },
         0, "campo DataInicio do registro E14 fora do leiaute na linha 9"},
        {"an ATO file with a letter in an amount", [&] { return sintegra(byteEm(4, 90, 'X')); }, 0,
         "campo VendaBrutaDiaria do registro E12 fora do leiaute na linha 4"},
        {"an ATO file with a record longer than its layout",
         [&] { return sped(atoCom([](std::vector<std::string>& l) { l[9] += "123"; })); }, 0,
         "registro E15 com 270 caracteres na linha 10"},
        {"an ATO file whose reduction has a blank serial number",
         [&] { return sintegra(atoDe(false, " ", 3)); }, 0, "outro n\xFAmero de s\xE9rie na linha 4"},
        {"an ATO file without a serial number", [&] { return sped(atoDe(false, " ")); }, 0,
         "E01 sem n\xFAmero de s\xE9rie"},
    };
    // Dates that do not exist, or not in a form the exports read, in each date argument of every
    // export that takes a date: refused before anything is asked or written, naming the date.
    const std::string fita = pasta + "fita.tdm", saidaAto = pasta + "ato17.txt";
    // Every export that takes a date range, each wrapped to take only its two dates.
    const std::vector<std::pair<const char*, std::function<int(const char*, const char*)>>> exportacoes = {
        {"Tarvo_GeraRFDBinario",
         [&](const char* a, const char* b) {
             char nome[256] = {};
             return Tarvo_GeraRFDBinario(a, b, 0, 0, nome);
         }},
        {"Tarvo_GeraRFDBinarioRJ",
         [&](const char* a, const char* b) { return Tarvo_GeraRFDBinarioRJ(a, b, 1); }},
        {"Tarvo_GeraArquivoATO17Binario",
         [&](const char* a, const char* b) {
             return Tarvo_GeraArquivoATO17Binario(fita.c_str(), saidaAto.c_str(), a, b, 'D', "01", "TDM");
         }},
        {"RFD_ConvertedaMFDData", [&](const char* a, const char* b) { return RFD_ConvertedaMFDData(a, b); }},
        {"Tarvo_GeraRegistrosSpedMFD",
         [&](const char* a, const char* b) {
             return Tarvo_GeraRegistrosSpedMFD(ato.c_str(), spedSaida.c_str(), a, b, "T", "5102", "", "0",
                                               "0");
         }},
        {"Tarvo_GeraRegistrosSpedTDM",
         [&](const char* a, const char* b) {
             return Tarvo_GeraRegistrosSpedTDM(ato.c_str(), spedSaida.c_str(), a, b, "T", "5102", "", "0",
                                               "0", 1, ato.c_str());
         }},
    };
    // Impossible days, a zero day and two unread forms; the 2027 dates keep every check about the
    // calendar itself.
    for (const char* data : {"31/02/2027", "29/02/2027", "00/03/2027", "2027-02-20", "31042027"})
        for (const auto& [nome, chama] : exportacoes)
            for (bool inicial : {true, false}) {
                const std::string d = data;
                casos.push_back(
                    {std::string(nome) + " with " + d + (inicial ? " as its start" : " as its end"),
                     [d, inicial, &chama] {
                         // The other bound is a real date, so only the date under test can be
                         // refused.
                         return inicial ? chama(d.c_str(), "28/02/2027") : chama("01/02/2027", d.c_str());
                     },
                     0, "Data inv\xE1lida: \"" + d + "\""});
            }
    for (const Caso& c : casos) {
        // Cleared so each case's message and return code are its own.
        Erro() = {};
        EXPECT_EQ(c.chama(), c.resultado) << c.nome;
        EXPECT_NE(Erro().UltimaMensagem.find(c.erro), std::string::npos)
            << c.nome << ": " << Erro().UltimaMensagem;
        // A refused date also sets the last return code to -2.
        if (c.erro.starts_with("Data inv")) {
            EXPECT_EQ(Erro().UltimoRetorno, -2) << c.nome;
        }
        EXPECT_EQ(conteudo(pasta), rfd) << c.nome;
        auto agora = conteudo(home.Caminho());
        // ato is rewritten by the cases themselves, so it is left out of the comparison.
        agora.erase(ato);
        auto antes = casa;
        antes.erase(ato);
        EXPECT_EQ(agora, antes) << c.nome;  // nothing new beside RFDTEMP, the earlier outputs whole
    }

    // A file of two months gives the SINTEGRA file of the month it starts in, every record of it
    // dated in that month: April's reduction, sale and totals are April's file's.
    ASSERT_EQ(sintegra(atoDe(false, "")), 1) << Erro().UltimaMensagem;
    int registros = 0;
    for (const auto& l : teste::LinhasCrLf(teste::LeArquivo(sintegraSaida))) {
        // Counts every 60 record except 60R and checks that its date columns hold March 2010.
        if (l.compare(0, 2, "60") == 0 && l.compare(0, 3, "60R") != 0) {
            ++registros;
            EXPECT_EQ(l.substr(3, 6), "201003") << l;
        } else if (l.compare(0, 2, "75") == 0) {
            // 75 product records must also be dated in March 2010.
            EXPECT_EQ(l.substr(2, 6), "201003") << l;
        }
    }
    EXPECT_EQ(registros, 3);  // 60M, 60A and 60I of the 31st
}

}  // namespace
