// The one reading of a caller's numbers: what each written form counts, as an amount, a
// three-place price and a quantity, and what is refused.
#include "driver/core/valores.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "driver/core/recusa.h"

namespace {

using namespace tarvo;

// -1 marks a refusal. No expected reading in the table is negative, so the marker cannot be
// mistaken for a value.
constexpr std::int64_t kRecusado = -1;

// Turns a thrown TextoRecusado into kRecusado, and on the way checks that the message names the
// parameter "V".
std::int64_t Valor(const std::string& t, int casas, bool exigido = true) {
    try {
        return LeValor(t, casas, "V", exigido);
    } catch (const TextoRecusado& e) {
        EXPECT_STREQ(e.what(), "Parametro invalido: V");
        return kRecusado;
    }
}
// Adds two places to a plain integer: "1050" counts 105000, while "10,5" counts 1050.
std::int64_t Completado(const std::string& t) {
    try {
        return LeValorCompletado(t, 2, "V", true);
    } catch (const TextoRecusado&) {
        return kRecusado;
    }
}
// By default a plain integer counts whole units ("2" gives 2000 thousandths). With milesimos true
// it is already in thousandths ("2" gives 2).
std::int64_t Quantidade(const std::string& t, bool milesimos = false) {
    try {
        return LeQuantidade(t, "Q", milesimos);
    } catch (const TextoRecusado&) {
        return kRecusado;
    }
}

TEST(Valores, EachWrittenFormCountsOneThing) {
    struct Caso {
        const char* texto;
        // One column per reading: two places, three places, quantity, quantity as thousandths, and
        // amount with places added.
        std::int64_t duasCasas, tresCasas, quantidade, milesimos, completado;
    } casos[] = {
        {"10,5", 1050, 10500, 10500, 10500, 1050},
        {"10.5", 1050, 10500, 10500, 10500, 1050},
        {"1050", 1050, 1050, 1050000, 1050, 105000},
        {"1,5", 150, 1500, 1500, 1500, 150},
        {" 2 ", 2, 2, 2000, 2, 200},
        {"0,45", 45, 450, 450, 450, 45},
        {"1.234,56", 123456, 1234560, 1234560, 1234560, 123456},
        {"1,230", 123, 1230, 1230, 1230, 123},  // a zero in a place the amount lacks
        {"1,235", kRecusado, 1235, 1235, 1235, kRecusado},
        {"1,2345", kRecusado, kRecusado, kRecusado, kRecusado, kRecusado},
        {"10,", 1000, 10000, 10000, 10000, 1000},
        {",5", 50, 500, 500, 500, 50},
        {"00000000000000000000012,34", 1234, 12340, 12340, 12340, 1234},
        {"99999999999999", 99999999999999, 99999999999999, kRecusado, 99999999999999, kRecusado},
        {"100000000000000", kRecusado, kRecusado, kRecusado, kRecusado, kRecusado},
        {"-5", kRecusado, kRecusado, kRecusado, kRecusado, kRecusado},
        {"+5", kRecusado, kRecusado, kRecusado, kRecusado, kRecusado},
        {"1,2,3", kRecusado, kRecusado, kRecusado, kRecusado, kRecusado},
        {"1.234.5", kRecusado, kRecusado, kRecusado, kRecusado, kRecusado},
        {"12.34,5", kRecusado, kRecusado, kRecusado, kRecusado, kRecusado},
        {"abc", kRecusado, kRecusado, kRecusado, kRecusado, kRecusado},
        {"1\" X=\"1", kRecusado, kRecusado, kRecusado, kRecusado, kRecusado},
        {",", kRecusado, kRecusado, kRecusado, kRecusado, kRecusado},
    };
    // A plain integer is taken as already in the smallest unit ("1050" at two places is 10,50). A
    // trailing zero beyond the allowed places passes ("1,230" is 123), but a non-zero one is
    // refused ("1,235").
    for (const Caso& c : casos) {
        EXPECT_EQ(Valor(c.texto, 2), c.duasCasas) << c.texto;
        EXPECT_EQ(Valor(c.texto, 3), c.tresCasas) << c.texto;
        EXPECT_EQ(Quantidade(c.texto), c.quantidade) << c.texto;
        EXPECT_EQ(Quantidade(c.texto, true), c.milesimos) << c.texto;
        EXPECT_EQ(Completado(c.texto), c.completado) << c.texto;
    }
}

TEST(Valores, AnEmptyNumberIsRefusedWhereTheCallNeedsIt) {
    // A text of blanks counts as empty. It is refused where the number is required and read as 0
    // where it is not.
    for (const char* vazio : {"", "   "}) {
        EXPECT_EQ(Valor(vazio, 2), kRecusado);
        EXPECT_EQ(Valor(vazio, 2, false), 0);
        EXPECT_EQ(Quantidade(vazio), kRecusado);
    }
}

TEST(Valores, WrittenBackWithTheirPlaces) {
    // The comma goes before the last n digits with zero padding, so 7 at three places is "0,007",
    // and a minus sign is kept. ValorDecimal reads a text and writes it back: "39900" at three
    // places is 39,900.
    EXPECT_EQ(TextoDecimal(1050, 2), "10,50");
    EXPECT_EQ(TextoDecimal(7, 3), "0,007");
    EXPECT_EQ(TextoDecimal(0, 2), "0,00");
    EXPECT_EQ(TextoDecimal(-150, 2), "-1,50");
    EXPECT_EQ(ValorDecimal("10,5", 2, "V", true), "10,50");
    EXPECT_EQ(ValorDecimal("39900", 3, "V", true), "39,900");
}

}  // namespace
