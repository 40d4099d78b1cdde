// The final SINTEGRA file from the keyed lines of "SINT.TXT".
#include "driver/fiscalfiles/sintegra.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "comum/ambiente.h"
#include "driver/core/estado.h"
#include "driver/core/formatadores.h"
#include "fiscalfiles/pasta_rfd.h"

namespace {

using namespace tarvo;

// A record of `tipo` padded to 126 characters.
std::string Reg(const std::string& inicio) {
    // Final-file lines are compared with these whole, so every record built here has the full
    // width that each final line is later checked to have.
    return PreencheEspacosDireita(inicio, 126);
}

// Two equal eight-digit dates for the key of a keyed line. With the two-digit group before them
// and the two-digit record order after, the key is 20 characters, and the final file drops it.
const std::string kDatas = "2012022920120229";

// Each test writes keyed lines to SINT.TXT in the RFD temporary folder, calls the generator and
// reads SINTEGRA.TXT back from that same folder.
class ArquivoSintegra : public teste::PastaRfd {
  protected:
    ArquivoSintegra() {
        // The folder must exist before Sint writes into it, and the generator reads and writes its
        // files there.
        std::filesystem::create_directories(Rfdtemp());
        // With the flag clear, GravaArquivoSintegra leaves an existing SINTEGRA.TXT as it was, so
        // most tests need it set.
        Estado().GeraSintegraAtivo = true;
    }
    void Sint(const std::vector<std::string>& linhas) {
        teste::EscreveLinhasCrLf(Rfdtemp("SINT.TXT"), linhas);
    }
    // Reads the whole final file and splits it at CR LF, so each element is one record without its
    // line end.
    std::vector<std::string> Final() { return teste::LinhasCrLf(teste::LeArquivo(Rfdtemp("SINTEGRA.TXT"))); }
};

TEST_F(ArquivoSintegra, RecordsInKeyOrderWithoutKeysAndTheCountsInRecord90) {
    const std::string m = Reg("60M20120229SERIE"), a = Reg("60A20120229SERIE1800"),
                      i = Reg("60I20120229SERIE2D000010001PRODUTO"), d = Reg("60D20120229SERIEPRODUTO"),
                      r = Reg("60R022012PRODUTO"), v1 = Reg("752012022920120229PRODUTO1      X"),
                      v2 = Reg("752012022920120229PRODUTO1      Y"),  // same dates and product
        v3 = Reg("752012022920120229PRODUTO2      X");
    // The lines are given out of order. The output follows the keys: group 02 first, sorted by
    // record order 02 (60M), 03 (60A), 05 (60D) and 06 (60I), then group 03 (60R), then group 04
    // (75).
    Sint({"04" + kDatas + "07" + v1, "04" + kDatas + "07" + v2, std::string("032012022904") + r,
          "02" + kDatas + "06" + i, "02" + kDatas + "03" + a, "02" + kDatas + "02" + m,
          "02" + kDatas + "05" + d, "02" + kDatas + "03" + a,  // a repeated line goes once
          "04" + kDatas + "07" + v3});
    const std::string r10 = Reg("10CNPJ"), r11 = Reg("11RUA");
    // The last argument turns on the 60I records. The two strings after the 11 record open record
    // 90, while the 10 and 11 records are written as given.
    ContagemSintegra c = GravaArquivoSintegra(r10, r11, "12345678000199", "ISENTO", true);
    // Five type-60 records: 60M, 60A once despite its repeated line, 60D, 60I and 60R.
    EXPECT_EQ(c.tipo60, 5u);
    // v2 has v1's dates and product, so only v1 is kept and two 75 records remain.
    EXPECT_EQ(c.tipo75, 2u);
    const std::vector<std::string> esperado = {r10, r11, m, a, d, i, r, v1, v3};
    auto linhas = Final();
    // Ten lines: 10, 11, the seven records and record 90.
    ASSERT_EQ(linhas.size(), esperado.size() + 1);
    for (std::size_t k = 0; k < esperado.size(); ++k) EXPECT_EQ(linhas[k], esperado[k]) << k;
    for (const auto& l : linhas) EXPECT_EQ(l.size(), 126u) << l;
    // Record 90 traced: "90", the CNPJ, "ISENTO" padded to 14, then each type with an eight-digit
    // count. That is 60 with 5, 75 with 2, and 99 with 10, which counts every line of the file
    // including record 90 itself.
    EXPECT_EQ(linhas.back().substr(0, 60), "9012345678000199ISENTO        600000000575000000029900000010");
    EXPECT_EQ(linhas.back().back(), '1');
}

TEST_F(ArquivoSintegra, Without60IFlagThoseRecordsAreLeftOut) {
    Sint({"02" + kDatas + "06" + Reg("60I20120229A"), "02" + kDatas + "06" + Reg("60I20120229B"),
          "02" + kDatas + "02" + Reg("60M20120229")});
    // Without the flag both 60I lines are dropped from the file and from the 60 count, leaving 10,
    // 11, 60M and 90.
    ContagemSintegra c = GravaArquivoSintegra(Reg("10"), Reg("11"), "1", "", false);
    EXPECT_EQ(c.tipo60, 1u);
    auto linhas = Final();
    ASSERT_EQ(linhas.size(), 4u);
    EXPECT_EQ(linhas[2].substr(0, 3), "60M");
    // A CNPJ of "1" is zero-padded on the left to 14 digits after "90".
    EXPECT_EQ(linhas[3].substr(0, 16), "9000000000000001");
    // The empty second string is padded to 14, so the counts start at offset 30: 60 with 1, 75
    // with 0 (written even at zero) and 99 with 4.
    EXPECT_EQ(linhas[3].substr(30, 30), "600000000175000000009900000004");
}

TEST_F(ArquivoSintegra, NothingWhileSintegraIsOffAndAnOldFileIsReplaced) {
    Sint({"02" + kDatas + "02" + Reg("60M")});
    // Cleared only after SINT.TXT is written, so the flag is the only difference between the two
    // calls.
    Estado().GeraSintegraAtivo = false;
    teste::EscreveArquivo(Rfdtemp("SINTEGRA.TXT"), "velho\r\n");
    GravaArquivoSintegra(Reg("10"), Reg("11"), "1", "", true);
    // The old content stays byte for byte.
    EXPECT_EQ(teste::LeArquivo(Rfdtemp("SINTEGRA.TXT")), "velho\r\n");
    Estado().GeraSintegraAtivo = true;
    GravaArquivoSintegra(Reg("10"), Reg("11"), "1", "", true);
    // Back on, the old file is replaced, not appended to: 10, 11, 60M and 90.
    EXPECT_EQ(Final().size(), 4u);
    // Without "SINT.TXT" the file holds the informant's records and record 90.
    std::filesystem::remove(Rfdtemp("SINT.TXT"));
    GravaArquivoSintegra(Reg("10"), Reg("11"), "1", "", true);
    // Only 10, 11 and 90.
    EXPECT_EQ(Final().size(), 3u);
}

// A keyed 60I line of the reduction `datas` for a product, with its quantity, unit value,
// base, tax code and tax.
std::string Linha60I(const std::string& datas, const std::string& produto, const std::string& qtd,
                     const std::string& valor, const std::string& base, const std::string& codigo,
                     const std::string& imposto) {
    // The record after the 20-character key is 126 characters. It holds "60I", the second date of
    // `datas`, the series padded to 20, fixed fields and the product padded to 14. Then come the
    // quantity and value zero-padded to 13, the base to 12, the four-character `codigo`, the tax
    // to 12 and 16 spaces. A `codigo` of any other length would shift the tax.
    return "02" + datas + "06" + "60I" + datas.substr(8) + PreencheEspacosDireita("SERIE", 20) + "2D" +
           "000010" + "001" + PreencheEspacosDireita(produto, 14) + PreencheZerosEsquerda(qtd, 13) +
           PreencheZerosEsquerda(valor, 13) + PreencheZerosEsquerda(base, 12) + codigo +
           PreencheZerosEsquerda(imposto, 12) + std::string(16, ' ');
}

TEST_F(ArquivoSintegra, ItemsOfOneReductionAndProductMergeInto60D) {
    const std::string outro = "2012030120120301";
    Sint({Linha60I(kDatas, "ABCDEFGHIJKLM1", "1000", "250", "250", "1800", "45"),
          Linha60I(kDatas, "ABCDEFGHIJKLM2", "2000", "100", "100", "1800", "18"),  // 14th character differs
          Linha60I(kDatas, "ABCDEFGHIJKLM1", "3000", "2147483647", "999", "1800", "70"),
          Linha60I(kDatas, "ABCDEFGHIJKLM1", "1000", "300", "0", "CANC", "0"),  // no sale: apart
          Linha60I(outro, "ABCDEFGHIJKLM1", "1000", "5", "5", "F   ", "0"),
          "02" + kDatas + "02" + Reg("60M20120229")});
    // MontaRegistros60D writes its 60D lines into SINT.TXT, which is read back below, and returns
    // how many it wrote. Here that is M1 at 1800 merged, M2, M1 cancelled, and M1 of the other
    // date.
    EXPECT_EQ(MontaRegistros60D(), 4u);
    std::vector<std::string> d;
    for (const auto& l : teste::LinhasCrLf(teste::LeArquivo(Rfdtemp("SINT.TXT"))))
        if (l.substr(20, 3) == "60D") d.push_back(l);
    ASSERT_EQ(d.size(), 4u);
    for (const auto& l : d) EXPECT_EQ(l.size(), 20u + 126u);
    // Quantities, values (what the product sold for, above 32 bits), bases and taxes added.
    EXPECT_EQ(d[0].substr(0, 20), "02" + kDatas + "05");
    // Traced for M1 at 1800: quantities 1000 + 3000 = 4000, values 250 + 2147483647 = 2147483897
    // in 16 digits, bases 250 + 999 = 1249 and taxes 45 + 70 = 115. The key's record order becomes
    // 05. Widths: 3 + 8 + 20 + 14 + 13 + 16 + 16 + 4 + 13 + 19 = 126.
    EXPECT_EQ(d[0].substr(20), "60D20120229" + PreencheEspacosDireita("SERIE", 20) + "ABCDEFGHIJKLM1" +
                                   "0000000004000" + "0000002147483897" + "0000000000001249" + "1800" +
                                   "0000000000115" + std::string(19, ' '));
    EXPECT_EQ(d[1].substr(20 + 31, 14), "ABCDEFGHIJKLM2");
    // The cancelled item keeps a 60D of its own, with its code at offset 90 of the record.
    EXPECT_EQ(d[2].substr(20 + 90, 4), "CANC");
    // A product of the letter codes carries no base.
    EXPECT_EQ(d[3].substr(0, 18), "02" + outro);
    // Offset 74 is the base. The F item's line gave a base of 5, yet the 60D holds 16 zeros.
    EXPECT_EQ(d[3].substr(20 + 3 + 8 + 20 + 14 + 13 + 16, 16), std::string(16, '0'));
}

TEST_F(ArquivoSintegra, EachProductOfTheMonthGivesOne60RAndOneForItsCancelledItems) {
    const std::string dia1 = "2012020120120201", dia2 = "2012020220120202";
    Sint({Linha60I(dia2, "P1", "2000", "150", "300", "1800", "54"),  // 2 x 1,50
          Linha60I(dia1, "P1", "1500", "200", "300", "0700", "21"),  // 1,5 x 2,00
          Linha60I(dia1, "P1", "1000", "999", "999", "CANC", "0"),
          Linha60I(dia1, "P2", "1000", "100", "100", "F   ", "0")});
    // Three 60R: P1 sold on both days at different rates merged into one, P1's cancelled item
    // apart, and P2.
    EXPECT_EQ(MontaRegistros60R(), 3u);
    std::vector<std::string> r;
    for (const auto& l : teste::LinhasCrLf(teste::LeArquivo(Rfdtemp("SINT.TXT"))))
        if (l.substr(12, 3) == "60R") r.push_back(l);
    ASSERT_EQ(r.size(), 3u);
    const std::string fim(54, ' ');
    // Traced: key "03", the date 20120202 and "04", then the month 022012. Quantities are 2000 +
    // 1500 = 3500, values 150 + 200 = 350 and bases 300 + 300 = 600, under code 1800 and the date
    // of the dia2 line. Widths: 3 + 6 + 14 + 13 + 16 + 16 + 4 + 54 = 126.
    EXPECT_EQ(r[0],
              "032012020204"
              "60R"
              "022012" +
                  PreencheEspacosDireita("P1", 14) + "0000000003500" + "0000000000000350" +
                  "0000000000000600" + "1800" + fim);
    // The cancelled item keeps its value and base of 999 and the code CANC, under dia1's date.
    EXPECT_EQ(r[1],
              "032012020104"
              "60R"
              "022012" +
                  PreencheEspacosDireita("P1", 14) + "0000000001000" + "0000000000000999" +
                  "0000000000000999" + "CANC" + fim);
    // The record starts after the 12-character key, and its month and product follow "60R".
    EXPECT_EQ(r[2].substr(15, 6 + 14), "022012" + PreencheEspacosDireita("P2", 14));
    for (const auto& l : r) EXPECT_EQ(l.size(), 12u + 126u);
    // Through the final file they come after the 60 records of the reductions.
    GravaArquivoSintegra(Reg("10"), Reg("11"), "1", "", true);
    auto linhas = Final();
    // 10 and 11, the four 60I lines (the flag is on), the three 60R and record 90.
    ASSERT_EQ(linhas.size(), 2u + 4u + 3u + 1u);
    EXPECT_EQ(linhas[6].substr(0, 3), "60R");
    // Seven type-60 records, no 75 and ten lines.
    EXPECT_EQ(linhas[9].substr(30, 30), "600000000775000000009900000010");
}

TEST(ValoresSintegra, TaxInWholeNumbersAndA60IWhoseBaseAndTaxAgree) {
    // Value × rate / 10000, the rate in hundredths of a percent: 10000 × 1800 / 10000 = 1800.
    EXPECT_EQ(AjustaValorMonetario(10000, 1800), 1800);
    // 999999 × 18,50 % = 184999,8, truncated to 184999.
    EXPECT_EQ(AjustaValorMonetario(999999, 1850), 184999);
    EXPECT_EQ(AjustaValorMonetario(1000000, 1850), 180000);  // the rate's decimals dropped
    // A negative value keeps its sign: −5000 × 12 % = −600.
    EXPECT_EQ(AjustaValorMonetario(-5000, 1200), -600);
    // 9 × 10^17 × 1800 passes 64 bits, yet the result 1,62 × 10^17 comes out exact.
    EXPECT_EQ(AjustaValorMonetario(900000000000000000LL, 1800), 162000000000000000LL);
    // The 60I: the value the item sold for; base and tax only at a rate, and base x rate = tax.
    const struct {
        std::int64_t liquido;
        const char* codigo;
        std::int64_t base, imposto;
    } itens[] = {{1000, "CANC", 0, 0},    {1000, "F   ", 0, 0}, {1000, "ISS ", 0, 0},
                 {1000, "0000", 0, 0},    {1000, "ABCD", 0, 0}, {8200, "1800", 8200, 1476},
                 {600, "1800", 600, 108}, {3, "1800", 3, 1},    {6, "0700", 6, 0}};
    // Every code gives the value back unchanged. Letter codes, "0000" and an unknown code give
    // neither base nor tax. 8200 at 18 % gives 1476 and 600 gives 108, while 3 × 18 % = 0,54
    // rounds to 1 and 6 × 7 % = 0,42 rounds to 0.
    for (const auto& i : itens) {
        const Figuras60I f = CalculaFiguras60I(i.liquido, i.codigo);
        EXPECT_EQ(f.valor, i.liquido) << i.codigo;
        EXPECT_EQ(f.base, i.base) << i.liquido << " " << i.codigo;
        EXPECT_EQ(f.imposto, i.imposto) << i.liquido << " " << i.codigo;
    }
}

}  // namespace
