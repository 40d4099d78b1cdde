// SPED block C records from ATO lines: fields, totals, merges, attributions, profiles, the
// checks of the call and the file the exports write.
#include "driver/fiscalfiles/sped.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <locale>
#include <map>

#include "comum/ambiente.h"
#include "driver/core/configuracao.h"
#include "driver/core/registro.h"
#include "driver/fiscalfiles/campo_ato.h"
#include "fiscalfiles/pasta_rfd.h"
#include "fiscalfiles/rfd_emulador.h"
#include "fiscalfiles/sped_ato.h"
#include "tarvo.h"

namespace {

using namespace tarvo;
using namespace teste::sped;
using Linhas = std::vector<std::vector<std::string>>;

// What one generation gave: Conclui's code and error text and, on success, the written lines split
// into fields.
struct Resultado {
    int codigo = 0;
    std::string erro;
    Linhas linhas;
    // The lines of one record type, in the order they were written.
    Linhas De(const std::string& registro) const {
        Linhas r;
        for (const auto& l : linhas)
            if (!l.empty() && l[0] == registro) r.push_back(l);
        return r;
    }
};

// Every ATO line is fed before Conclui, and Grava runs only when Conclui returns 1, so a failed
// run has no lines.
Resultado Gera(const std::vector<std::string>& ato, const std::string& perfil = "T",
               const std::string& cfop = "5102") {
    RegistrosSped r(cfop);
    for (const auto& l : ato) r.Linha(l);
    Resultado res;
    res.codigo = r.Conclui(res.erro);
    if (res.codigo == 1) r.Grava(perfil, [&](const std::string& l) { res.linhas.push_back(Campos(l)); });
    return res;
}

// Two reductions: COO 1-3 on the 1st (Z at COO 4), COO 5-6 on the 2nd (Z at COO 7).
std::vector<std::string> DoisDias() {
    // Amounts are in cents. E11 leaves a GT of 1500,00 after reduction 2 (COO 7), reduction 1 sold
    // 100,00 and reduction 2 sold 50,00. Reduction 1's totalizers are 80,00 at 18 %, 20,00 under
    // F1 and an N1 of zero.
    std::vector<std::string> l = {E01(),
                                  E02("0"),  // a fresh printer's registration
                                  E11(2, 7, "150000"),
                                  E12(1, 4, "20100301", "10000"),
                                  E12(2, 7, "20100302", "5000"),
                                  E13(1, "01T1800", "8000"),
                                  E13(1, "F1", "2000"),
                                  E13(1, "N1", "0"),
                                  E13(2, "01T1800", "5000")};
    // Receipts: 80,00 to a named buyer, 20,00, a cancelled 9,00, and 50,00 on day 2.
    Documento d1{.coo = 1, .subtotal = "8000", .total = "8000", .nome = "JOSE", .cpfCnpj = "12345678909"};
    Documento d2{.coo = 2, .subtotal = "2000", .total = "2000"};
    Documento d3{.coo = 3, .subtotal = "900", .total = "900", .cancelado = "S"};
    Documento d5{.coo = 5, .data = "20100302", .subtotal = "5000", .total = "5000"};
    for (const auto& d : {d1, d2, d3, d5}) l.push_back(E14(d));
    // Items: A 2 × 20,00 = 40,00 and 1 × 20,00, a cancelled C of 7,00, B under F1, D in the
    // cancelled receipt, and A 2,5 × 20,00 = 50,00 on day 2.
    l.push_back(E15({.coo = 1, .numero = 1, .codigo = "A", .quantidade = "2000", .unitario = "2000"}));
    l.push_back(E15({.coo = 1, .numero = 2, .codigo = "A", .quantidade = "1000", .unitario = "2000"}));
    l.push_back(E15({.coo = 1, .numero = 3, .codigo = "C", .unitario = "700", .cancelado = "S"}));
    l.push_back(E15({.coo = 2, .numero = 1, .codigo = "B", .unitario = "2000", .totalizador = "F1"}));
    l.push_back(E15({.coo = 3, .numero = 1, .codigo = "D", .unitario = "900"}));
    l.push_back(E15({.coo = 5, .numero = 1, .codigo = "A", .quantidade = "2500", .unitario = "2000"}));
    // EAD closes the file; one test drops it to check the last E15 still counts.
    l.push_back("EAD0123456789");
    return l;
}

TEST(SpedRegistros, EveryLineHasItsRegistersFieldCountUnderEachProfile) {
    for (const std::string perfil : {"A", "B", "T"}) {
        SCOPED_TRACE(perfil);
        Resultado r = Gera(DoisDias(), perfil);
        ASSERT_EQ(r.codigo, 1) << r.erro;
        std::map<std::string, int> contagem;
        for (const auto& l : r.linhas) {
            ASSERT_FALSE(l.empty());
            ASSERT_TRUE(kCampos.count(l[0])) << l[0];
            EXPECT_EQ(l.size(), kCampos.at(l[0])) << l[0];
            ++contagem[l[0]];
        }
        // One C400 for the printer and one C405 for each E12.
        EXPECT_EQ(contagem["C400"], 1);
        EXPECT_EQ(contagem["C405"], 2);
        // Profile A leaves out C425, profile B the receipts and their items, and only T writes
        // C495; every profile writes C490.
        EXPECT_EQ(contagem["C425"] > 0, perfil != "A");
        EXPECT_EQ(contagem["C460"] > 0, perfil != "B");
        EXPECT_EQ(contagem["C470"] > 0, perfil != "B");
        EXPECT_EQ(contagem["C495"] > 0, perfil == "T");
        EXPECT_GT(contagem["C490"], 0);
    }
}

TEST(SpedRegistros, TheFileIsWrittenInTheWritersOrder) {
    Resultado r = Gera(DoisDias(), "T");
    ASSERT_EQ(r.codigo, 1);
    std::vector<std::string> ordem;
    for (const auto& l : r.linhas)
        ordem.push_back(l[0] + (l[0] == "C420" ? ":" + l[1] : l[0] == "C460" ? ":" + l[3] : ""));
    // Within each reduction come the C405, each C420 followed by its C425, each C460 followed by
    // its C470, then the C490. The C495 come after the last reduction, and cancelled receipt 3 has
    // no C470.
    const std::vector<std::string> esperado = {
        "C400", "C405",        "C420:T1800", "C425",        "C420:F1", "C425", "C460:000001", "C470",
        "C470", "C460:000002", "C470",       "C460:000003", "C490",    "C490", "C405",        "C420:T1800",
        "C425", "C460:000005", "C470",       "C490",        "C495",    "C495"};
    EXPECT_EQ(ordem, esperado);
    EXPECT_EQ(r.linhas[0], (std::vector<std::string>{"C400", "2D", "RIX 4000", kSerie, "007"}));
}

TEST(SpedRegistros, FinalGrandTotalsComeFromTheE11GrandTotalLessLaterGrossSales) {
    Resultado r = Gera(DoisDias());
    ASSERT_EQ(r.codigo, 1);
    auto z = r.De("C405");
    ASSERT_EQ(z.size(), 2u);
    // Reduction 1's GT is 1500,00 less the 50,00 sold in reduction 2, giving 1450,00. The date is
    // written day-month-year, the CRO in three digits, and the CRZ and COO in six.
    EXPECT_EQ(z[0],
              (std::vector<std::string>{"C405", "01032010", "001", "000001", "000004", "1450,00", "100,00"}));
    // The last reduction's GT is the E11's own, 1500,00.
    EXPECT_EQ(z[1],
              (std::vector<std::string>{"C405", "02032010", "001", "000002", "000007", "1500,00", "50,00"}));
}

TEST(SpedRegistros, TwoReductionsOfAThousandGrandTotal) {
    Resultado r = Gera({E01(), E02("0"), E11(2, 2, "100000"), E12(1, 1, "20100301", "10000"),
                        E12(2, 2, "20100302", "5000")});
    ASSERT_EQ(r.codigo, 1) << r.erro;
    auto z = r.De("C405");
    ASSERT_EQ(z.size(), 2u);
    // 1000,00 − 50,00 = 950,00.
    EXPECT_EQ(z[0][5], "950,00");
    EXPECT_EQ(z[1][5], "1000,00");
}

// A fresh printer whose GT is the period's sales, a "|" in a code or a buyer's name and a tab
// in a code: no negative total, no field split in two, no line broken.
TEST(SpedRegistros, NoRecordGetsANegativeGrandTotalOrAFieldSplitBySeparator) {
    Resultado r = Gera({E01(), E02("0"), E11(2, 6, "15000"), E12(1, 3, "20100301", "10000"),
                        E12(2, 6, "20100302", "5000"),
                        E14({.coo = 1, .subtotal = "200", .total = "200", .nome = "ANA|BIA"}),
                        E15({.coo = 1, .codigo = "AB|CD", .unitario = "200"}),
                        E15({.coo = 1, .numero = 2, .codigo = "X\tY", .unitario = "100"})});
    ASSERT_EQ(r.codigo, 1) << r.erro;
    auto z = r.De("C405");
    ASSERT_EQ(z.size(), 2u);
    // The E11's 150,00 equals the period's sales, so day 1 gets 150,00 − 50,00 = 100,00 and no
    // total goes below zero.
    EXPECT_EQ(z[0][5], "100,00");
    EXPECT_EQ(z[1][5], "150,00");
    for (const auto& l : r.linhas) EXPECT_EQ(l.size(), kCampos.at(l.at(0))) << l[0];
    ASSERT_EQ(r.De("C470").size(), 2u);
    // The "|" and the tab become spaces, so every line keeps its field count.
    EXPECT_EQ(r.De("C470")[0][1], "AB CD");
    EXPECT_EQ(r.De("C470")[1][1], "X Y");
    EXPECT_EQ(r.De("C460")[0][9], "ANA BIA");
}

TEST(SpedRegistros, TotalizerCodesAndNumbersOfC420) {
    Resultado r = Gera(DoisDias());
    auto t = r.De("C420");
    ASSERT_EQ(t.size(), 3u);  // the N1 of value zero is left out
    // The rate's code loses its "01", which goes to the fourth field; F1 has no such number.
    EXPECT_EQ(t[0], (std::vector<std::string>{"C420", "T1800", "80,00", "01", ""}));
    EXPECT_EQ(t[1], (std::vector<std::string>{"C420", "F1", "20,00", "", ""}));
}

TEST(SpedRegistros, C425MergesAReductionsItemsAndFollowsItsTotalizer) {
    Resultado r = Gera(DoisDias(), "T");
    auto c = r.De("C425");
    // Day 1: A (2 + 1 units of 20,00), B under F1; day 2: A again, its own reduction. The
    // cancelled item C and the item D of a cancelled receipt were not sold.
    ASSERT_EQ(c.size(), 3u);
    // Day 1's two A lines merge: 2 + 1 units and 40,00 + 20,00. Day 2's A stays under its own
    // reduction.
    EXPECT_EQ(c[0], (std::vector<std::string>{"C425", "A", "3,000", "UN", "60,00", "", ""}));
    EXPECT_EQ(c[1], (std::vector<std::string>{"C425", "B", "1,000", "UN", "20,00", "", ""}));
    EXPECT_EQ(c[2], (std::vector<std::string>{"C425", "A", "2,500", "UN", "50,00", "", ""}));
}

TEST(SpedRegistros, CancelledDocumentAndItemGiveNoItemLinesAndNoTotals) {
    Resultado r = Gera(DoisDias(), "T");
    auto docs = r.De("C460");
    ASSERT_EQ(docs.size(), 4u);
    // A cancelled receipt gives situation "02" and only its COO.
    EXPECT_EQ(docs[2], (std::vector<std::string>{"C460", "2D", "02", "000003", "", "", "", "", "", ""}));
    // An active one has "00", the date day-month-year, the net total, two "0" fields, then the
    // buyer's CPF and name.
    EXPECT_EQ(docs[0], (std::vector<std::string>{"C460", "2D", "00", "000001", "01032010", "80,00", "0", "0",
                                                 "12345678909", "JOSE"}));
    auto itens = r.De("C470");
    ASSERT_EQ(itens.size(), 4u);  // C (cancelled) and D (cancelled document) are not written
    for (const auto& i : itens) EXPECT_TRUE(i[1] == "A" || i[1] == "B") << i[1];
    // Item fields: code, quantity, cancelled quantity, unit, value, the CST of the totalizer, the
    // call's CFOP, the rate and two "0" fields.
    EXPECT_EQ(itens[0], (std::vector<std::string>{"C470", "A", "2,000", "0,000", "UN", "40,00", "000", "5102",
                                                  "18,00", "0", "0"}));
    // B, under F1, gets CST 060.
    EXPECT_EQ(itens[2][6], "060");
    auto c490 = r.De("C490");
    ASSERT_EQ(c490.size(), 3u);
    // 60,00 of A taxed at 18 %: 10,80; B (substitution) has no base. COD_OBS is empty.
    EXPECT_EQ(c490[0],
              (std::vector<std::string>{"C490", "000", "5102", "18,00", "60,00", "60,00", "10,80", ""}));
    EXPECT_EQ(c490[1],
              (std::vector<std::string>{"C490", "060", "5102", "0,00", "20,00", "0,00", "0,00", ""}));
    EXPECT_EQ(c490[2],
              (std::vector<std::string>{"C490", "000", "5102", "18,00", "50,00", "50,00", "9,00", ""}));
}

TEST(SpedRegistros, C495MergesByItemAndTotalizerAndFillsTheKindColumns) {
    // One reduction with one receipt, and the E02 and E11 carry the same GT.
    std::vector<std::string> l = {E01(), E02("100000"), E11(1, 9, "100000"), E12(1, 9, "20100301", "100000"),
                                  E14({.coo = 1, .subtotal = "3000", .total = "3000"})};
    l.push_back(E15({.coo = 1, .numero = 1, .codigo = "X", .quantidade = "1000", .unitario = "1000"}));
    // 1,5 units of 10,00 with a discount of 0,10, half a unit of which was cancelled for 5,00.
    l.push_back(E15({.coo = 1,
                     .numero = 2,
                     .codigo = "X",
                     .quantidade = "1500",
                     .unitario = "1000",
                     .desconto = "10",
                     .quantidadeCancelada = "500",
                     .valorCancelado = "500"}));
    l.push_back(E15({.coo = 1, .numero = 3, .codigo = "Y", .unitario = "500", .totalizador = "N1"}));
    l.push_back(E15({.coo = 1, .numero = 4, .codigo = "Z", .unitario = "300", .totalizador = "F1"}));
    l.push_back(E15({.coo = 1, .numero = 5, .codigo = "W", .unitario = "300", .totalizador = "I1"}));
    // 2,50 (2 decimals) x 1,234 (3 decimals) = 3,085: the line's own decimals count.
    l.push_back(E15({.coo = 1,
                     .numero = 6,
                     .codigo = "V",
                     .quantidade = "250",
                     .unitario = "1234",
                     .decQuantidade = "2",
                     .decUnitario = "3"}));
    Resultado r = Gera(l);
    ASSERT_EQ(r.codigo, 1) << r.erro;
    auto c = r.De("C495");
    // Five C495, one per item code in the order the items came: X merged, Y, Z, W and V.
    ASSERT_EQ(c.size(), 5u);
    // V's 250 at two decimals is 2,50, written with three decimals; 2,50 × 1,234 = 3,085, which
    // rounds to 3,09.
    EXPECT_EQ(c[4][3], "2,500");
    EXPECT_EQ(c[4][6], "3,09");
    EXPECT_EQ(c[4][11], "0,56");  // 18 % of 3,09
    // 2,500 x 10,00 = 25,00; the tax column is 18 % of it.
    EXPECT_EQ(c[0], (std::vector<std::string>{"C495", "18,00", "X", "2,500", "0,500", "UN", "25,00", "0,10",
                                              "5,00", "0", "25,00", "4,50", "0", "0", "0"}));
    // Index 10 repeats each item's value. Y under N1 has rate "0" and also puts its 5,00 at index
    // 13.
    EXPECT_EQ(c[1], (std::vector<std::string>{"C495", "0", "Y", "1,000", "0", "UN", "5,00", "0", "0", "0",
                                              "5,00", "0", "0", "5,00", "0"}));
    // Z under F1 fills none of indexes 11 to 14.
    EXPECT_EQ(c[2], (std::vector<std::string>{"C495", "0", "Z", "1,000", "0", "UN", "3,00", "0", "0", "0",
                                              "3,00", "0", "0", "0", "0"}));
    // W under I1 puts its 3,00 at index 12.
    EXPECT_EQ(c[3][12], "3,00");  // exempt
}

// Service items (ISSQN) are none of the ICMS records, whatever their totalizer (the twins FS1,
// IS1 and NS1 of the letter codes, an ISSQN rate): no C470, C490 or C495, while the ICMS items
// beside them keep theirs; every C490 is the sum of its reduction's C470 of its CST, CFOP and
// rate.
TEST(SpedRegistros, ServiceItemsAreInNoIcmsRecordAndEachC490IsTheSumOfItsC470) {
    struct Caso {
        const char* totalizador;
        const char* cst;  // of an ICMS item; nullptr: a service
    };
    // Twelve items, each 1,00 × its number, so their totals of 1,00 to 12,00 add up to the 78,00
    // of the E12 and E14.
    const Caso casos[] = {{"01T1800", "000"}, {"F1", "060"},      {"I1", "040"},        {"N1", "041"},
                          {"FS1", nullptr},   {"IS1", nullptr},   {"NS1", nullptr},     {"02S0500", nullptr},
                          {"01T1800", "000"}, {"03T0700", "000"}, {"02S0500", nullptr}, {"F1", "060"}};
    std::vector<std::string> l = {E01(1, 1), E02("0"), E11(1, 9, "7800"), E12(1, 9, "20100301", "7800"),
                                  E14({.coo = 1, .subtotal = "7800", .total = "7800"})};
    for (std::size_t i = 0; i < std::size(casos); ++i)
        l.push_back(E15({.coo = 1,
                         .numero = static_cast<int>(i + 1),
                         .codigo = "P" + std::to_string(i),
                         .unitario = std::to_string(100 * (i + 1)),
                         .totalizador = casos[i].totalizador}));
    Resultado r = Gera(l);
    ASSERT_EQ(r.codigo, 1) << r.erro;
    std::map<std::string, std::int64_t> c470, c490;
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const std::string codigo = "P" + std::to_string(i);
        auto tem = [&](const char* registro, std::size_t campo) {
            for (const auto& x : r.De(registro))
                if (x[campo] == codigo) return true;
            return false;
        };
        // A service item has neither a C470 nor a C495, and an ICMS item has both.
        EXPECT_EQ(tem("C470", 1), casos[i].cst != nullptr) << casos[i].totalizador;
        EXPECT_EQ(tem("C495", 2), casos[i].cst != nullptr) << casos[i].totalizador;
    }
    for (const auto& x : r.De("C470")) {
        // CST 090, which CstTotalizador gives for S rates and empty codes, never reaches a C470.
        EXPECT_NE(x[6], "090") << x[1];
        c470[x[6] + "|" + x[7] + "|" + x[8]] += teste::Centavos(x[5]);
    }
    for (const auto& x : r.De("C490"))
        EXPECT_TRUE(c490.emplace(x[1] + "|" + x[2] + "|" + x[3], teste::Centavos(x[4])).second) << x[1];
    EXPECT_EQ(c490, c470);
    // Items 1 and 9 share 000 at 18,00, and items 2 and 12 share 060.
    EXPECT_EQ(c490.size(), 5u);  // 000 at 18,00 and at 7,00, 060, 040, 041
}

TEST(SpedRegistros, SubtotalAdjustmentsAreSharedAmongTheItemsToTheCent) {
    // A subtotal of 3,00 with a discount of 1,00 and items of 1,00 and 2,00; another document
    // with a surcharge of 0,50 on 2,00; a third with a discount of 10,00 % (kind "P" holds
    // the percentage) on 2,99 that the printer made 0,30 (its net total 2,69).
    std::vector<std::string> l = {
        E01(),
        E02("100000"),
        E11(1, 9, "100000"),
        E12(1, 9, "20100301", "100000"),
        E14({.coo = 1, .subtotal = "300", .desconto = "100", .total = "200"}),
        E14({.coo = 2, .subtotal = "200", .acrescimo = "50", .total = "250"}),
        E14({.coo = 3, .subtotal = "299", .desconto = "1000", .tipoDesconto = "P", .total = "269"})};
    l.push_back(E15({.coo = 1, .numero = 1, .codigo = "A", .unitario = "100"}));
    l.push_back(E15({.coo = 1, .numero = 2, .codigo = "B", .unitario = "200"}));
    l.push_back(E15({.coo = 2, .numero = 1, .codigo = "C", .unitario = "200"}));
    l.push_back(E15({.coo = 3, .numero = 1, .codigo = "D", .unitario = "200"}));
    // 0,333 x 1,50 = 0,4995: 0,50 after rounding half up, 0,49 when the printer truncated.
    l.push_back(E15({.coo = 3, .numero = 2, .codigo = "E", .quantidade = "333", .unitario = "150"}));
    l.push_back(E15({.coo = 3,
                     .numero = 3,
                     .codigo = "F",
                     .quantidade = "333",
                     .unitario = "150",
                     .arredondamento = "T"}));
    Resultado r = Gera(l);
    ASSERT_EQ(r.codigo, 1) << r.erro;
    auto i = r.De("C470");
    ASSERT_EQ(i.size(), 6u);
    // A's 1,00 of the 3,00 subtotal takes a third of the 1,00 discount, 0,33.
    EXPECT_EQ(i[0][5], "0,67");  // 1,00 - 0,33
    EXPECT_EQ(i[1][5], "1,33");  // 2,00 - 0,67: the cent left over to the larger fraction
    // The whole 0,50 surcharge goes to the single item C.
    EXPECT_EQ(i[2][5], "2,50");
    // 0,30 over 2,00, 0,50 and 0,49: 0,20, 0,05 and 0,04 cut, the cent left to the last.
    EXPECT_EQ(i[3][5], "1,80");
    // The 0,30 shared is 2,99 less the net 2,69. D gets 2,00 − 0,20 = 1,80 and E gets 0,50 − 0,05
    // = 0,45. F, truncated to 0,49, takes 0,04 plus the leftover cent, giving 0,44.
    EXPECT_EQ(i[4][5], "0,45");
    // The quantity 333 is read with three decimals.
    EXPECT_EQ(i[4][2], "0,333");
    EXPECT_EQ(i[5][5], "0,44");
    // Each document's items add up to its net total.
    auto c490 = r.De("C490");
    ASSERT_EQ(c490.size(), 1u);
    // All items are under 01T1800, so they form one group.
    EXPECT_EQ(c490[0][4], "7,19");  // 2,00 + 2,50 + 2,69
}

// Each receipt with its items and its C490 under the reduction that closed it, also when the COO
// went round past 999999 between two reductions; a receipt after the file's last reduction is
// under none (its day is not closed).
TEST(SpedRegistros, ItemsGoToTheReductionThatHoldsThem) {
    struct Caso {
        const char* nome;
        std::vector<std::pair<int, int>> reducoes;  // CRZ, COO
        std::vector<int> recibos;                   // COO
        std::vector<std::string> ordem;
    } casos[] = {
        {"rising COOs",
         {{1, 3}, {2, 6}, {3, 9}},
         {1, 4, 5, 7, 10},
         {"C405:000001", "C460:000001", "C490:1,00", "C405:000002", "C460:000004", "C460:000005", "C490:2,00",
          "C405:000003", "C460:000007", "C490:1,00"}},
        {"a COO that went round",
         {{1, 999990}, {2, 20}},
         {999980, 999995, 5},
         {"C405:000001", "C460:999980", "C490:1,00", "C405:000002", "C460:999995", "C460:000005",
          "C490:2,00"}},
    };
    for (const Caso& c : casos) {
        std::vector<std::string> l = {E01(1, static_cast<int>(c.reducoes.size())), E02("100000"),
                                      E11(c.reducoes.back().first, c.reducoes.back().second, "600")};
        for (const auto& [crz, coo] : c.reducoes)
            l.push_back(E12(crz, coo, "2010030" + std::to_string(crz), std::to_string(100 * crz)));
        for (int coo : c.recibos) {
            l.push_back(E14({.coo = coo, .subtotal = "100", .total = "100"}));
            // Each receipt is 1,00 with one item, so a C490 shows 1,00 per receipt of its
            // reduction.
            l.push_back(E15({.coo = coo, .codigo = "A", .unitario = "100"}));
        }
        Resultado r = Gera(l, "T");
        ASSERT_EQ(r.codigo, 1) << c.nome << ": " << r.erro;
        std::vector<std::string> ordem;
        for (const auto& x : r.linhas)
            if (x[0] == "C405" || x[0] == "C460" || x[0] == "C490")
                ordem.push_back(x[0] + ":" + x[x[0] == "C490" ? 4 : 3]);
        // Receipt 10 follows the last Z and is written nowhere. In the wrapped case, 999995 and 5
        // fall between COO 999990 and 20, so both go to reduction 2.
        EXPECT_EQ(ordem, c.ordem) << c.nome;
    }
}

TEST(SpedRegistros, IncompleteFilesAreClearFailures) {
    std::string erro;
    {
        RegistrosSped r("5102");
        // Without an E12 the file fails, and the error names E12.
        for (const auto& l : {E01(), E02("1"), E14({.coo = 1}), E15({.coo = 1})}) r.Linha(l);
        EXPECT_EQ(r.Conclui(erro), SpedArquivoInconsistente);
        EXPECT_NE(erro.find("E12"), std::string::npos);
    }
    {
        RegistrosSped r("5102");
        // The E15 of COO 2 has no E14, and the error names it.
        for (const auto& l : {E01(), E02("1"), E11(1, 5, "1"), E12(1, 5, "20100301", "1"), E15({.coo = 2})})
            r.Linha(l);
        EXPECT_EQ(r.Conclui(erro), SpedArquivoInconsistente);
        EXPECT_NE(erro.find("E14"), std::string::npos);
    }
    {
        RegistrosSped r("5102");
        // An empty file fails too.
        EXPECT_EQ(r.Conclui(erro), SpedArquivoInconsistente);
    }
    // Short and damaged lines are read as far as they go.
    RegistrosSped r("5102");
    // Damaged lines are fed without an exception.
    for (const auto& l :
         {E01(), std::string("E02"), std::string("E12"), std::string("E1"), std::string("E15xx")})
        r.Linha(l);
    EXPECT_EQ(r.Conclui(erro), SpedArquivoInconsistente);  // the E15 has no document
}

TEST(SpedRegistros, AFileWithoutEadKeepsItsLastRecord) {
    std::vector<std::string> l = DoisDias();
    l.pop_back();  // no EAD: the last E15 is the last line
    Resultado r = Gera(l);
    ASSERT_EQ(r.codigo, 1);
    // 2,500 is day 2's A, the last E15 of the file.
    EXPECT_EQ(r.De("C470").back()[2], "2,500");
}

TEST(SpedRegistros, AmountsKeepTheCommaWhateverTheLocale) {
    // The current C locale is kept to be restored after the run.
    const std::string antes = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");  // decimal point "."
    std::locale antigo = std::locale::global(std::locale::classic());
    Resultado r = Gera(DoisDias());
    // Both locales are back before the checks, so a failing check cannot leave them changed.
    std::locale::global(antigo);
    std::setlocale(LC_ALL, antes.c_str());
    ASSERT_EQ(r.codigo, 1);
    EXPECT_EQ(r.De("C405")[0][5], "1450,00");
    // Not a single "." in any field.
    for (const auto& l : r.linhas)
        for (const auto& c : l) EXPECT_EQ(c.find('.'), std::string::npos) << l[0] << " " << c;
}

TEST(SpedPecas, CstOfTheTotalizer) {
    // T rates give 000, F1 060, I1 040, NS1 041, and S rates and an empty code 090.
    EXPECT_EQ(CstTotalizador("01T1800"), "000");
    EXPECT_EQ(CstTotalizador("F1"), "060");
    EXPECT_EQ(CstTotalizador("I1"), "040");
    EXPECT_EQ(CstTotalizador("NS1"), "041");
    EXPECT_EQ(CstTotalizador("01S0500"), "090");
    EXPECT_EQ(CstTotalizador(""), "090");
}

TEST(SpedPecas, CpfAndCnpjOfTheBuyer) {
    // 12345678909 has valid check digits and 12345678900 does not; eleven equal digits and a
    // twelve-digit string are refused.
    EXPECT_TRUE(CpfValido("12345678909"));
    EXPECT_FALSE(CpfValido("12345678900"));
    EXPECT_FALSE(CpfValido("11111111111"));
    EXPECT_FALSE(CpfValido("123456789090"));
    EXPECT_TRUE(CnpjValido("11222333000181"));
    // Punctuation is accepted only in the usual places; a dash where the dot belongs is refused.
    EXPECT_TRUE(CnpjValido("11.222.333/0001-81"));
    EXPECT_FALSE(CnpjValido("11222333000182"));
    EXPECT_FALSE(CnpjValido("11-222.333/0001-81"));
    EXPECT_FALSE(CnpjValido("00000000000000"));

    EXPECT_EQ(LimpaCpfCnpj("00012345678909"), "12345678909");  // a CPF in the 14-digit field
    // A CPF with wrong check digits gives an empty string, as do zeros and blanks.
    EXPECT_EQ(LimpaCpfCnpj("00012345678900"), "");
    EXPECT_EQ(LimpaCpfCnpj("11222333000181"), "11222333000181");
    EXPECT_EQ(LimpaCpfCnpj("11222333000180"), "");
    EXPECT_EQ(LimpaCpfCnpj("00000000000000"), "");
    EXPECT_EQ(LimpaCpfCnpj("              "), "");
    EXPECT_EQ(LimpaCpfCnpj("00000000000191"), "00000000191");     // three zeros or more: a CPF
    EXPECT_EQ(LimpaCpfCnpj("01234567000195"), "01234567000195");  // one zero: all 14 kept
    // A CNPJ beginning with "00" is a valid CNPJ, not twelve digits of nothing.
    EXPECT_EQ(LimpaCpfCnpj("00123456000149"), "00123456000149");
    EXPECT_EQ(LimpaCpfCnpj("00123456000148"), "");
}

TEST(SpedPecas, FixedNotationAndRounding) {
    // Amounts are written with a comma and a leading zero: 5 at two decimals is 0,05, and with no
    // decimals there is no comma.
    EXPECT_EQ(FormataFixo(0, 2), "0,00");
    EXPECT_EQ(FormataFixo(5, 2), "0,05");
    EXPECT_EQ(FormataFixo(-150, 2), "-1,50");
    EXPECT_EQ(FormataFixo(123456789012345678, 2), "1234567890123456,78");
    EXPECT_EQ(FormataFixo(7, 0), "7");
    // a × b / c, rounded half away from zero: 499,5 becomes 500 and −499,5 becomes −500. A zero
    // divisor gives 0.
    EXPECT_EQ(DivideArredonda(4995, 1, 10), 500);
    EXPECT_EQ(DivideArredonda(4994, 1, 10), 499);
    EXPECT_EQ(DivideArredonda(-4995, 1, 10), -500);
    EXPECT_EQ(DivideArredonda(1, 1, 0), 0);
    // A product beyond 64 bits is still divided exactly.
    EXPECT_EQ(DivideArredonda(9000000000000000000, 10, 100), 900000000000000000);
    // A quotient beyond 64 bits is an error, never a wrapped figure.
    EXPECT_THROW(DivideArredonda(9000000000000000000, 10, 1), ErroArquivoFiscal);
    // −2 is shared by weights 1, 0, 1, 1: the zero weight gets nothing and the two cents go to the
    // first two nonzero weights.
    EXPECT_EQ(RateiaValor(-2, {1, 0, 1, 1}), (std::vector<std::int64_t>{-1, 0, -1, 0}));
}

// The GT at a reduction's end only from an E11 read with nothing sold after the file's last
// reduction: a later reading of the printer (COO moved by readings, same CCF) is one.
TEST(SpedRegistros, TheGrandTotalNeedsAnE11OfTheLastReduction) {
    struct Caso {
        const char* nome;
        std::vector<std::string> e11;
        const char* gtFinal;  // of the last C405; nullptr: no file
    };
    // Rewrites the six digits at offset 68, the CCF, which E11 alone leaves at zero.
    auto e11Ccf = [](int crz, int coo, int ccf, const char* gt) {
        std::string l = E11(crz, coo, gt);
        return l.replace(68, 6, tarvo::PreencheZerosEsquerda(std::to_string(ccf), 6));
    };
    // An E11 of reduction 1 is refused, and so is one whose CCF 4 passes receipt 3's. With CCF 3
    // and only the COO moved it is accepted.
    const Caso casos[] = {
        {"no E11", {}, nullptr},
        {"an E11 of another reduction", {E11(1, 4, "100000")}, nullptr},
        {"an E11 of the last reduction", {E11(2, 4, "100000")}, "1000,00"},
        {"an E11 after readings", {e11Ccf(2, 6, 3, "100000")}, "1000,00"},
        {"an E11 after a later receipt", {e11Ccf(2, 6, 4, "100000")}, nullptr},
    };
    for (const Caso& c : casos) {
        std::vector<std::string> l = {E01(), E02("0"), E12(1, 2, "20100301", "100"),
                                      E12(2, 4, "20100302", "200")};
        l.insert(l.end(), c.e11.begin(), c.e11.end());
        l.push_back(E14({.coo = 3, .subtotal = "200", .total = "200"}));  // CCF 3, after the last Z
        Resultado r = Gera(l);
        if (!c.gtFinal) {
            // Each refused case fails with an error naming E11.
            EXPECT_EQ(r.codigo, SpedArquivoInconsistente) << c.nome;
            EXPECT_NE(r.erro.find("E11"), std::string::npos) << c.nome << ": " << r.erro;
            continue;
        }
        ASSERT_EQ(r.codigo, 1) << c.nome << ": " << r.erro;
        EXPECT_EQ(r.De("C405").back()[5], c.gtFinal) << c.nome;
        // The first reduction's GT is 1000,00 less reduction 2's 2,00.
        EXPECT_EQ(r.De("C405").front()[5], "998,00") << c.nome;
    }
}

// --- the call --------------------------------------------------------------------------------

class SpedChamada : public teste::PastaRfd {
  protected:
    // Both files live in the fixture's home folder; SetUp writes the two-day ATO lines there with
    // CR LF ends.
    std::string ato = home / "ato.txt";
    std::string saida = home / "sped.txt";
    void SetUp() override { teste::EscreveLinhasCrLf(ato, DoisDias()); }
    ParametrosSped Parametros() const {
        // The ATO file's path is given twice, the flag is set as in a TDM call with 1, and "1,5"
        // uses a comma.
        return {ato, saida, "01/03/2010", "31/03/2010", "T", "5102", "obs", "0", "1,5", true, ato};
    }
};

TEST_F(SpedChamada, TheChecksOfTheCall) {
    ParametrosSped p = Parametros();
    EXPECT_EQ(ValidaParametrosSped(p), 1);
    // A short year, no separators and dashes are all accepted.
    for (std::string d : {"010310", "01032010", "01-03-2010"}) {
        p.inicio = d;
        EXPECT_EQ(ValidaParametrosSped(p), 1) << d;
    }
    // Empty, day 32, 29 February 2010 (not a leap year), month 13, letters and nine digits are all
    // refused.
    for (std::string d : {"", "32/03/2010", "29/02/2010", "01/13/2010", "abc", "123456789"}) {
        p = Parametros();
        p.fim = d;
        EXPECT_EQ(ValidaParametrosSped(p), SpedParametrosInvalidos) << d;
    }
    p = Parametros();
    p.perfil = "a";
    EXPECT_EQ(ValidaParametrosSped(p), SpedPerfilInvalido);
    p.inicio = "99/99/9999";
    EXPECT_EQ(ValidaParametrosSped(p), SpedParametrosInvalidos);  // the dates are checked first
    for (auto campo : {&ParametrosSped::cfop, &ParametrosSped::valor1, &ParametrosSped::valor2}) {
        p = Parametros();
        // A value that is not a number is refused.
        p.*campo = "1x";
        EXPECT_EQ(ValidaParametrosSped(p), SpedParametrosInvalidos);
    }
    p = Parametros();
    p.arquivo = home / "nenhum";
    // An ATO file that does not exist is refused at the checks.
    EXPECT_EQ(ValidaParametrosSped(p), SpedParametrosInvalidos);
}

TEST_F(SpedChamada, TheTdmExportWritesTheFileOfTheAtoFile) {
    teste::EscreveArquivo(saida, "antigo\r\n");
    // The blanks around the profile are ignored.
    ASSERT_EQ(Tarvo_GeraRegistrosSpedTDM(ato.c_str(), saida.c_str(), "01/03/2010", "31/03/2010", " T ",
                                         "5102", "x", "1", "2", 1, ato.c_str()),
              1);
    std::string texto = teste::LeArquivo(saida);
    auto linhas = teste::LinhasCrLf(texto);
    // The same 22 lines as the order test.
    ASSERT_EQ(linhas.size(), 22u);
    EXPECT_EQ(linhas[0], "|C400|2D|RIX 4000|" + kSerie + "|007|");
    for (const auto& l : linhas) EXPECT_EQ(Campos(l).size(), kCampos.at(Campos(l).at(0))) << l;
    // No ".tmp" file is left beside the output.
    EXPECT_FALSE(std::filesystem::exists(saida + ".tmp"));
    // Success sets the last return to 0, while the export itself returns 1.
    EXPECT_EQ(Erro().UltimoRetorno, 0);

    // A profile in lower case is no profile; a missing ATO file is the ATO failure.
    EXPECT_EQ(Tarvo_GeraRegistrosSpedTDM(ato.c_str(), saida.c_str(), "01/03/2010", "31/03/2010", "a", "5102",
                                         "", "1", "2", 1, ato.c_str()),
              0);
    EXPECT_EQ(Erro().UltimoRetorno, SpedPerfilInvalido);
    const std::string nenhum = home / "nenhum.txt";
    EXPECT_EQ(Tarvo_GeraRegistrosSpedTDM(ato.c_str(), saida.c_str(), "01/03/2010", "31/03/2010", "A", "5102",
                                         "", "1", "2", 1, nenhum.c_str()),
              0);
    EXPECT_EQ(Erro().UltimoRetorno, SpedErroArquivoAto);
    // Each failing call returns 0 with its code in UltimoRetorno, and the output file is
    // unchanged.
    EXPECT_EQ(teste::LeArquivo(saida), texto);  // the earlier output stays whole
}

TEST_F(SpedChamada, TheLogNamesTheCallAndTheResultWithItsText) {
    teste::PastaTemporaria atual;
    const auto antes = std::filesystem::current_path();
    // LOG.DAT is read from the current folder, so the call runs in a temporary one with Homologar
    // set, and both are restored afterwards.
    std::filesystem::current_path(atual.Caminho());
    Config().Homologar = true;
    // The blanks of " x " are gone from the logged parameters, and the lower-case profile makes
    // the call fail with -5.
    Tarvo_GeraRegistrosSpedMFD(" x ", "s.txt", "01/03/2010", "31/03/2010", "a", "5102", "obs", "1", "2");
    Config().Homologar = false;
    std::filesystem::current_path(antes);
    std::string log = teste::LeArquivo(atual / "LOG.DAT");
    for (const char* linha :
         {"=>Chamando Tarvo_GeraRegistrosSpedMFD...\r\n",
          "=>Tarvo_GeraRegistrosSpedMFD(x;s.txt;01/03/2010;31/03/2010;a;5102;obs;1;2)\r\n",
          "=>Gerando Sped...\r\n",
          "=>Retorno da fun\xE7\xE3o Tarvo_GeraRegistrosSpedMFD:-5 - Parametros utilizados na fun\xE7\xE3o "
          "est\xE3o incorretos\r\n"})
        EXPECT_NE(log.find(linha), std::string::npos) << linha;
    EXPECT_EQ(TextoCodigoSped(SpedErroArquivoAto),
              "Erro na gera\xE7\xE3"
              "do Arquivo do ato cotepe, verifique se a impressora esta conectado ao pc "
              "corretamente");
}

TEST_F(SpedChamada, LinesOfAnyLengthAndEndAreRead) {
    // A huge line of something else, LF and CR LF ends, and a last line without its end.
    std::string texto = std::string(100000, 'x') + "\n";
    auto l = DoisDias();
    for (std::size_t i = 0; i < l.size(); ++i)
        texto += l[i] + (i + 1 == l.size() ? "" : i % 2 ? "\n" : "\r\n");
    teste::EscreveArquivo(ato, texto);
    // The result equals feeding the same lines directly, so the long line is skipped and no line
    // is joined or split.
    ASSERT_EQ(GeraRegistrosSped(Parametros()), SpedSucesso);
    std::vector<std::string> esperado;
    RegistrosSped r("5102");
    for (const auto& x : l) r.Linha(x);
    std::string erro;
    ASSERT_EQ(r.Conclui(erro), 1);
    r.Grava("T", [&](const std::string& x) { esperado.push_back(x); });
    EXPECT_EQ(teste::LinhasCrLf(teste::LeArquivo(saida)), esperado);
}

TEST_F(SpedChamada, AFileThatCannotBeWrittenIsAFailureAndLeavesNothing) {
    ParametrosSped p = Parametros();
    // The folder is missing, so the call fails and does not create it.
    p.saida = home / "semPasta/sped.txt";
    EXPECT_EQ(GeraRegistrosSped(p), SpedErroGravacao);
    EXPECT_FALSE(std::filesystem::exists(home / "semPasta"));
    // An ATO file without reductions: a failure, no file.
    teste::EscreveArquivo(ato, E01() + "\r\n" + E02("1") + "\r\n");
    p = Parametros();
    EXPECT_EQ(GeraRegistrosSped(p), SpedArquivoInconsistente);
    EXPECT_FALSE(std::filesystem::exists(saida));
}

TEST_F(SpedChamada, TheDumpPathFailsClearlyUntilTheDumpReadingIsThereAndUsesItsFileThen) {
    EXPECT_EQ(Tarvo_GeraRegistrosSpedMFD(ato.c_str(), saida.c_str(), "01/03/2010", "31/03/2010", "T", "5102",
                                         "", "1", "2"),
              0);
    EXPECT_EQ(Erro().UltimoRetorno, SpedErroArquivoAto);
    // Without a reading installed the MFD export fails with SpedErroArquivoAto and writes nothing.
    EXPECT_FALSE(std::filesystem::exists(saida));
    // The TDM export with the flag clear takes the same path.
    EXPECT_EQ(Tarvo_GeraRegistrosSpedTDM(ato.c_str(), saida.c_str(), "01/03/2010", "31/03/2010", "T", "5102",
                                         "", "1", "2", 0, ato.c_str()),
              0);

    std::vector<std::string> pedidos;
    InstalaGeradorAtoMemoria([&](const std::string& inicio, const std::string& fim, std::string& arquivo) {
        pedidos.push_back(inicio + "-" + fim);
        arquivo = ato;
        return 1;
    });
    // Profile B, so the file written has no C460 or C470; this is checked at the end.
    EXPECT_EQ(Tarvo_GeraRegistrosSpedMFD(ato.c_str(), saida.c_str(), "01/03/2010", "31/03/2010", "B", "5102",
                                         "", "1", "2"),
              1);
    // Eight digits are day, month and year: the reading gets them as such.
    EXPECT_EQ(Tarvo_GeraRegistrosSpedMFD(ato.c_str(), saida.c_str(), "01032010", "31032010", "B", "5102", "",
                                         "1", "2"),
              1);
    // A date the export cannot read is refused before anything is asked, and the last error says so.
    for (const char* data : {"20100399", "31/02/2010", "01/03/2010x"}) {
        EXPECT_EQ(Tarvo_GeraRegistrosSpedMFD(ato.c_str(), saida.c_str(), data, "31/03/2010", "B", "5102", "",
                                             "1", "2"),
                  0)
            << data;
        // Each bad date gives -2, and the message quotes it.
        EXPECT_EQ(Erro().UltimoRetorno, -2) << data;
        EXPECT_EQ(Erro().UltimaMensagem, std::string("Data inv\xE1lida: \"") + data + "\"");
    }
    // A reading that fails makes the export return 0.
    InstalaGeradorAtoMemoria([](const std::string&, const std::string&, std::string&) { return -2; });
    EXPECT_EQ(Tarvo_GeraRegistrosSpedMFD(ato.c_str(), saida.c_str(), "01/03/2010", "31/03/2010", "B", "5102",
                                         "", "1", "2"),
              0);
    InstalaGeradorAtoMemoria(nullptr);
    // Two requests, both with slashes: the eight-digit call was converted, and the bad dates and
    // the failing reading added none.
    EXPECT_EQ(pedidos, (std::vector<std::string>{"01/03/2010-31/03/2010", "01/03/2010-31/03/2010"}));
    auto linhas = teste::LinhasCrLf(teste::LeArquivo(saida));
    // The file is still the one profile B wrote.
    for (const auto& l : linhas) EXPECT_TRUE(l.rfind("|C460", 0) != 0 && l.rfind("|C470", 0) != 0) << l;
}

}  // namespace
