/*
 * Pins down, with GoogleTest, the results expected from the tarvo text and number helpers. It
 * covers fixed-width numeric and text fields, decimal commas, dates, blank- and case-insensitive
 * text checks, picking words and fields from receipt lines, and rate-line checks. It also covers
 * the checking of caller numbers, which throws TextoRecusado when it refuses one. A last test,
 * outside the anonymous namespace, writes through each file writer to /dev/full and expects every
 * one to report the failure. The tests share no state.
 */
#include "driver/core/formatadores.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "driver/core/recusa.h"
#include "platform/arquivo.h"

namespace {

using namespace tarvo;

// Only digits are kept, and the rightmost ones win: "12.345,6" has digits 123456, and its last
// four are "3456". Short input is zero-padded on the left, and a width of 0 gives an empty string.
TEST(Campos, NumericFieldsKeepDigitsRightAlignedAndCutFromTheLeft) {
    EXPECT_EQ(PreencheZerosEsquerda("12.345,6", 4), "3456");
    EXPECT_EQ(PreencheZerosEsquerda("7", 3), "007");
    EXPECT_EQ(PreencheZerosEsquerda("", 2), "00");
    EXPECT_EQ(PreencheZerosEsquerda("123", 0), "");
    EXPECT_EQ(SomenteNumeros("R$ 1.234,56"), "123456");
    // An all-zero text becomes empty, not "0".
    EXPECT_EQ(RemoveZerosEsquerda("000"), "");
    EXPECT_EQ(RemoveZerosEsquerda("00102"), "102");
}

TEST(Campos, TextFieldsAreCutAndBlankPadded) {
    EXPECT_EQ(PreencheEspacosDireita("ABCDEF", 4), "ABCD");
    EXPECT_EQ(PreencheEspacosDireita("AB", 4), "AB  ");
    // A width of zero or below yields an empty string rather than failing.
    EXPECT_EQ(PreencheEspacosDireita("AB", 0), "");
    EXPECT_EQ(PreencheEspacosDireita("AB", -3), "");
    EXPECT_EQ(ParteDireita("ABCDEF", 2), "EF");
    EXPECT_EQ(ParteDireita("AB", 5), "AB");
    // Positions count from 1, so position 3 of "ABC" is "C"; position 0 or any position past the
    // end gives an empty string.
    EXPECT_EQ(CaracterNaPosicao("ABC", 3), "C");
    EXPECT_EQ(CaracterNaPosicao("ABC", 4), "");
    EXPECT_EQ(CaracterNaPosicao("ABC", 0), "");
}

TEST(Campos, AmountsAndQuantitiesGetADecimalComma) {
    // The last two digits become the decimals, leading zeros drop and short input is padded:
    // "000123" gives "1,23" and "5" gives "0,05". Thirteen digits still format, so values past
    // 32-bit range are accepted.
    EXPECT_EQ(FormataDuasDecimais("000123"), "1,23");
    EXPECT_EQ(FormataDuasDecimais("5"), "0,05");
    EXPECT_EQ(FormataDuasDecimais(""), "0,00");
    EXPECT_EQ(FormataDuasDecimais("2100000000000"), "21000000000,00");
    EXPECT_EQ(FormataTresDecimais("1250"), "1,250");
    EXPECT_EQ(FormataTresDecimais("7"), "0,007");
}

TEST(Campos, CompletaDecimaisPadsButNeverCuts) {
    // The lambda copies the text because CompletaDecimais changes its argument in place; the tests
    // can then compare results by value.
    auto completa = [](std::string t, int n) {
        CompletaDecimais(n, t);
        return t;
    };
    EXPECT_EQ(completa("10", 2), "10,00");
    EXPECT_EQ(completa("10,5", 2), "10,50");
    // The separator already present is kept, so a point stays a point, and surplus decimals are
    // left as they are.
    EXPECT_EQ(completa("10.5", 2), "10.50");
    EXPECT_EQ(completa("10,555", 2), "10,555");
    EXPECT_EQ(completa("3", 3), "3,000");
}

TEST(Campos, AlinhaTextoAlwaysGivesOneLineOfTheWidth) {
    // Blanks go between the two texts so the width is exact: 5 + 2 + 5 = 12. When the texts cannot
    // fit (18 + 12 > 20), the result is still exactly 20 long and still starts with the left text.
    EXPECT_EQ(AlinhaTexto("TOTAL", "10,00", 12), "TOTAL  10,00");
    EXPECT_EQ(AlinhaTexto("TOTAL", "10,00", 11), "TOTAL 10,00");
    std::string longo = AlinhaTexto("TOTAL GERAL DO DIA", "1.234.567,89", 20);
    EXPECT_EQ(longo.size(), 20u);
    EXPECT_EQ(longo.substr(0, 6), "TOTAL ");
}

TEST(Datas, FormataDataReadsSixOrEightDigits) {
    // Six digits read as day, month and two-digit year, with the year placed in the 2000s.
    EXPECT_EQ(FormataData("311299"), "31/12/2099");
    EXPECT_EQ(FormataData("01/02/2010"), "01/02/2010");
    EXPECT_EQ(FormataData("1/2/10"), "00/12/2010");       // digits 1210 padded to six
    EXPECT_EQ(FormataData("20240315123"), "40/31/5123");  // the last eight digits
}

TEST(Datas, ComparisonsAndRangesIncludeBothLimits) {
    // ComparaDatas returns -1, 0 or 1, and treats the six-digit and slashed forms of a date alike.
    EXPECT_EQ(ComparaDatas("31/12/2009", "01/01/2010"), -1);
    EXPECT_EQ(ComparaDatas("010110", "01/01/2010"), 0);
    EXPECT_EQ(ComparaDatas("02/01/2010", "31/12/2009"), 1);
    EXPECT_TRUE(DataNoIntervalo("01/03/2010", "01/03/2010", "31/03/2010"));
    EXPECT_TRUE(DataNoIntervalo("31/03/2010", "01/03/2010", "31/03/2010"));
    EXPECT_FALSE(DataNoIntervalo("01/04/2010", "01/03/2010", "31/03/2010"));
    // An empty limit makes the check false rather than leaving that end of the range open.
    EXPECT_FALSE(DataNoIntervalo("01/03/2010", "", "31/03/2010"));
}

TEST(Textos, ComparisonsIgnoreBlanksAndCase) {
    EXPECT_EQ(TextoSemEspacos("Redu\xe7\xe3o  Z"), "REDU\xc7\xc3OZ");
    // Both sides lose their blanks and are uppercased before comparing, so "  cupom fiscal" starts
    // with "CUPOMFISC". A text shorter than the prefix never matches.
    EXPECT_TRUE(ComecaComTexto("  cupom fiscal", "CUPOMFISC"));
    EXPECT_FALSE(ComecaComTexto("CUP", "CUPOM"));
    EXPECT_TRUE(ContemTexto("TOTAL  R$", "l r"));
    // Without an embedded NUL the last character is dropped ("ABCDE" gives "ABCD"); with one, the
    // text stops at it. The length-taking constructor is what puts the NUL inside the string.
    EXPECT_EQ(TextoAteNulo("ABCDE"), "ABCD");
    EXPECT_EQ(TextoAteNulo(std::string("AB\0CD", 5)), "AB");
    EXPECT_EQ(TextoAteNulo(""), "");
    EXPECT_EQ(HexaString("A\n"), "41 0A ");
    // Each bit becomes S when set and T when clear, most significant bit first: 0x81 gives
    // STTTTTTS and 0x02 gives TTTTTTST.
    EXPECT_EQ(BitsSimNao(0x81, 0x02), "STTTTTTSTTTTTTST");
}

TEST(Textos, ANumberIsDigitsAndAtLeastOne) {
    // Digit strings of any length pass, even past 64-bit range; empty input, blanks, signs and
    // separators all fail.
    for (const char* t : {"0", "0042", "1234567890123456789012"}) EXPECT_TRUE(EhNumerico(t)) << t;
    for (const char* t : {"", " ", "1 ", "-1", "1,5", "x1"}) EXPECT_FALSE(EhNumerico(t)) << t;
}

TEST(Textos, IntegersAreReadAsTheOriginalConversionsRead) {
    // The fallback comes back for empty, unparsable, trailing-blank or out-of-int-range input.
    // Leading blanks and a minus sign are accepted, and a "$" prefix reads hexadecimal: 0x378 is
    // 888.
    EXPECT_EQ(ParaInteiro("42", 7), 42);
    EXPECT_EQ(ParaInteiro("  -3", 7), -3);
    EXPECT_EQ(ParaInteiro("abc", 7), 7);
    EXPECT_EQ(ParaInteiro("", 7), 7);
    EXPECT_EQ(ParaInteiro("12 ", 7), 7);
    EXPECT_EQ(ParaInteiro("$378", 0), 888);
    EXPECT_EQ(ParaInteiro("99999999999", 7), 7);
}

TEST(Palavras, WordsFromTheRight) {
    // Words count from the right, starting at 1, and runs of blanks count as one separator. The
    // optional position is 1-based ("B" in "A B C" is at 3) and is 0 when the word does not exist.
    int pos = -1;
    EXPECT_EQ(PalavraDaDireita("A B C", 2, &pos), "B");
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(PalavraDaDireita("  A   B  C  ", 1), "C");
    EXPECT_EQ(PalavraDaDireita("A B C", 4, &pos), "");
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(PrimeiraPalavra("VENDA BRUTA"), "VENDA");
    EXPECT_EQ(PrimeiraPalavra("TOTAL"), "TOTAL");
    // Fields count from 1. An empty field between two separators, or a field number past the last
    // field, gives an empty string.
    EXPECT_EQ(CampoDelimitado("a;b;;d", 1, ';'), "a");
    EXPECT_EQ(CampoDelimitado("a;b;;d", 3, ';'), "");
    EXPECT_EQ(CampoDelimitado("a;b;;d", 4, ';'), "d");
    EXPECT_EQ(CampoDelimitado("a;b", 5, ';'), "");
}

TEST(Palavras, CodeAndDescriptionOfAnItemLine) {
    // item number, code, description, then quantity, unit, price, rate and total.
    auto r = SeparaCodigoDescricao(3, 0, "001 7891000100103 ARROZ TIPO 1 5KG 1,000 UN X 10,00 T18,00% 10,00");
    EXPECT_EQ(r.codigo, "7891000100103");
    EXPECT_EQ(r.descricao, "ARROZ TIPO 1 5KG");
    auto m = SeparaCodigoDescricao(2, 1, "001 ABC descricao ate o fim ");
    EXPECT_EQ(m.codigo, "ABC");
    // The description loses its trailing blank.
    EXPECT_EQ(m.descricao, "descricao ate o fim");
    auto curto = SeparaCodigoDescricao(2, 0, "001 123456789012345678");
    // An 18-digit code is cut to its first 14 characters, and the description is left empty.
    EXPECT_EQ(curto.codigo, "12345678901234");
    EXPECT_EQ(curto.descricao, "");
}

TEST(Palavras, RateLinesOfTheReadings) {
    const std::string grau = "\xB0";
    // With the first argument true, the line carries a type letter that comes back in tipo. In
    // every form the number of decimals comes from the digits after the comma: "7,000" gives 3,
    // while a single decimal, a missing trailing \xB0 byte, a non-digit or an empty line is
    // invalid.
    auto a = ValidaLinhaAliquota(true, "01 18,00 1.250,00 A " + grau);
    EXPECT_TRUE(a.valida);
    EXPECT_EQ(a.decimais, 2);
    ASSERT_TRUE(a.tipo.has_value());
    EXPECT_EQ(*a.tipo, 'A');
    auto b = ValidaLinhaAliquota(false, "ALIQUOTA 7,000" + grau);
    EXPECT_TRUE(b.valida);
    EXPECT_EQ(b.decimais, 3);
    EXPECT_FALSE(ValidaLinhaAliquota(false, "ALIQUOTA 7,0" + grau).valida);
    EXPECT_FALSE(ValidaLinhaAliquota(false, "ALIQUOTA 7,00").valida);
    EXPECT_FALSE(ValidaLinhaAliquota(false, "ALIQUOTA X7,00" + grau).valida);
    EXPECT_FALSE(ValidaLinhaAliquota(false, "").valida);
}

// The reader of caller numbers: what each kind of parameter takes, handed on as written.
TEST(NumeroDoChamador, AcceptsTheFormsOfItsKindAndRefusesEverythingElse) {
    // Accepted texts come back trimmed by Apara. Thousands points must group by threes, there may
    // be at most one comma, and an empty text is accepted in this form.
    for (const char* t : {"1,50", " 1.5 ", "1.234,56", "12.345.678,90", "5,", "123456789012,34", ""})
        EXPECT_EQ(NumeroDoChamador(t, "P", false, true), Apara(t)) << t;
    for (const char* t :
         {"1.23,45", "1234.567,8", ".123,4", "1.2.3", "1,2,3", "1,5x", ",", "-5,00", "12345678901234567890"})
        EXPECT_THROW(NumeroDoChamador(t, "P", false, true), TextoRecusado) << t;
    EXPECT_EQ(NumeroDoChamador("-5,00", "P", true, true), "-5,00");
    // Only significant digits count against the limit: "000123456789" has nine and passes, while
    // "1234567890" has ten and is refused.
    EXPECT_EQ(NumeroDoChamador("000123456789", "P"), "000123456789");  // leading zeros do not count
    for (const char* t : {"-1", "1,5", "1 X=1", "1234567890"})
        EXPECT_THROW(NumeroDoChamador(t, "P"), TextoRecusado) << t;
    EXPECT_THROW(NumeroDoChamador("100,00", "P", false, true, kDigitosPercentual), TextoRecusado);
}

}  // namespace

// Every writer of the library against a device that is always full: none reports a write
// that did not happen, whatever the size.
TEST(Gravacao, EveryWriterFailsOnAFullDevice) {
    // The test is skipped where the always-full device does not exist.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    for (std::size_t tamanho : {std::size_t{10}, std::size_t{200} * 1024}) {
        const std::string texto(tamanho, 'x');
        SCOPED_TRACE(tamanho);
        EXPECT_FALSE(tarvo::GravaArquivo("/dev/full", texto));
        EXPECT_FALSE(tarvo::AnexaTextoArquivo("/dev/full", texto));
        EXPECT_FALSE(tarvo::GravaLinhaArquivo("/dev/full", texto));
        // Opening /dev/full succeeds; the failure only shows on writing. Every later write and the
        // close must fail too, and the stream must keep ENOSPC as its error.
        plataforma::SaidaArquivo saida("/dev/full", true);
        ASSERT_TRUE(saida.Aberta());
        EXPECT_FALSE(saida.Escreve(texto));
        EXPECT_FALSE(saida.Escreve("y"));
        EXPECT_FALSE(saida.Fecha());
        EXPECT_EQ(saida.Erro(), ENOSPC);
    }
}
