// The caller's numbers (quantities, unit prices, amounts, percentages), read one way whatever
// printer family is configured: every family's command builders take them from here, so that
// "10,5" sells at the same price on every printer.
//
//   - A text with a decimal comma (or a point when it has no comma; thousands dots may stand
//     before a comma) is the number as written, its places completed: "10,5" is 10,50 as an
//     amount, "1,5" is 1,500 as a quantity.
//   - A text of digits alone counts the smallest unit of an amount: "1050" is 10,50 (and
//     1,050 as a three-place price); of a quantity it counts whole units: "2" is 2,000. The
//     sale's item discount and the department sale's price, surcharge and discount complete
//     the places of what the caller wrote, so their digits alone are whole units too: a
//     discount "10" is 10,00 (or 10,00 %).
//   - Blanks around the number are dropped; a sign, a second separator, a letter, more places
//     than the value holds (other than zeros: "1,230" is 1,23) or more than 14 significant
//     digits refuse the call (-2, "Parametro invalido: <parameter>", nothing sent), and so
//     does an empty text where the call needs the number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvo {

// An amount, a unit price or a percentage with `casas` places, in units of its last place
// (10,50 with two places is 1050). An empty text is 0 unless `exigido`.
std::int64_t LeValor(const std::string& texto, int casas, const char* parametro, bool exigido);

// An amount whose digits alone count whole units ("10" is 10,00 with two places): the
// arguments whose places are completed from what the caller wrote. An empty text is 0
// unless `exigido`.
std::int64_t LeValorCompletado(const std::string& texto, int casas, const char* parametro, bool exigido);

// A quantity in thousandths. Digits alone are whole units, or thousandths when
// `digitosSaoMilesimos` (the sale's quantity type "F"). An empty text is refused.
std::int64_t LeQuantidade(const std::string& texto, const char* parametro, bool digitosSaoMilesimos = false);

// A whole part written with thousands dots: one to three digits, then groups of a dot and
// three digits ("1.234.567").
bool MilharesComPontos(std::string_view texto);

// A number of `casas` (two or three) places as the printers and the fiscal files write it: 1050 with two
// places is "10,50", 7 with three is "0,007".
std::string TextoDecimal(std::int64_t unidades, int casas);

// A rate's percentage, at most 99,99, written with its two places ("1800" and "18" are 18,00
// and 0,18; "18,5" is 18,50). An empty text is refused.
std::string TextoPercentual(const std::string& texto, const char* parametro);

// LeValor written back as TextoDecimal: the amount as the named-parameter printers take it.
std::string ValorDecimal(const std::string& texto, int casas, const char* parametro, bool exigido);

}  // namespace tarvo
