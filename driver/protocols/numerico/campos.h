// Fields of the numeric-code commands: numbers right-aligned and zero-padded, texts cut and
// blank-padded. A value that does not fit its field is refused instead of being cut to its
// last digits (an amount of 1.000.000,00 must never go out as 0,00).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "driver/core/erros.h"

namespace tarvo::numerico {

// A number in units of its last place (see driver/core/valores.h) as the digits of a field of
// `largura`; empty when it does not fit.
std::optional<std::string> CampoNumero(std::int64_t unidades, int largura);

// A whole number (item, reduction, form code) in a field of `largura` digits; empty when
// its digits do not fit. Any other text than digits is refused as `parametro`.
std::optional<std::string> CampoInteiro(const std::string& texto, int largura, const char* parametro);

// A date as ddmmyy: "01/02/2009", "010209" and "01022009" all give 010209; empty when the
// text is no such date.
std::optional<std::string> CampoData(const std::string& texto);

// Refuses a call whose field would not fit: the last error of `falha` (-6), nothing sent.
int RecusaCampo(Falha falha);

}  // namespace tarvo::numerico
