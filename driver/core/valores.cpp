/*
 * Turns a caller's decimal text into a whole count of its smallest unit, and refuses any text it
 * cannot read by throwing TextoRecusado with the parameter's name. Le drives every reader: it
 * trims the text, Separa splits it into whole and fractional digits, the fraction loses its
 * trailing zeros and is padded to the places asked, and Inteiro builds the value from the joined
 * digits. The public readers differ only in the flags they pass to Le, and TextoDecimal writes a
 * count back with its places.
 */
#include "driver/core/valores.h"

#include <optional>
#include <string_view>

#include "driver/core/formatadores.h"
#include "driver/core/recusa.h"

namespace tarvo {

namespace {

// The most a caller's number may count in its smallest unit: the printers' totals hold 14
// digits.
constexpr std::int64_t kLimite = 100'000'000'000'000;  // 10^14

// An empty text is not digits, so an empty part fails wherever this test is applied.
bool SoDigitos(std::string_view t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
}

struct Partes {
    std::string inteiro, fracao;
    bool separador = false;
};

// The whole and fractional digits of a caller's number; nothing when it is none.
std::optional<Partes> Separa(std::string_view t) {
    Partes p;
    // A comma wins over a point: when a comma is present, points are read as thousands dots in the
    // whole part, so "1.234,5" splits into whole "1.234" and fraction "5".
    std::size_t sep = t.find(',');
    if (sep != std::string_view::npos) {
        const std::string_view inteiro = t.substr(0, sep);
        if (!inteiro.empty() && !SoDigitos(inteiro) && !MilharesComPontos(inteiro)) return std::nullopt;
        p.inteiro = SomenteNumeros(std::string(inteiro));
    } else {
        sep = t.find('.');
        // Without a comma, the first point is the separator and the whole part must be plain
        // digits; sep > 0 lets ".5" through with an empty whole part.
        if (sep != std::string_view::npos && sep > 0 && !SoDigitos(t.substr(0, sep))) return std::nullopt;
        p.inteiro = std::string(t.substr(0, sep));
    }
    if (sep != std::string_view::npos) {
        p.separador = true;
        p.fracao = std::string(t.substr(sep + 1));
        // "10," and ",5" are numbers; "," alone is none.
        if ((!p.fracao.empty() && !SoDigitos(p.fracao)) || (p.inteiro.empty() && p.fracao.empty()))
            return std::nullopt;
    } else if (!SoDigitos(p.inteiro)) {
        // With no separator at all, the whole text must be digits, so "12a" and "-3" are refused.
        return std::nullopt;
    }
    return p;
}

[[noreturn]] void Recusa(const char* parametro) {
    throw TextoRecusado(parametro);
}

// The digits of `d` as a number below the limit.
std::int64_t Inteiro(const std::string& d, const char* parametro) {
    const std::string s = RemoveZerosEsquerda(d);
    // Once leading zeros are removed, at most 14 digits are accepted before any arithmetic, which
    // keeps v far inside the int64 range.
    if (s.size() > 14) Recusa(parametro);
    std::int64_t v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

// The number in units of its `casas`-th place; `digitosSaoUnidades`: a text without a
// separator counts whole units instead of the last place.
std::int64_t Le(const std::string& texto, int casas, const char* parametro, bool exigido,
                bool digitosSaoUnidades) {
    const std::string t = Apara(texto);
    if (t.empty()) {
        if (exigido) Recusa(parametro);
        return 0;
    }
    std::optional<Partes> p = Separa(t);
    if (!p) Recusa(parametro);
    // With no separator, and digits that count the last place, "1050" with two places stays 1050.
    if (!p->separador && !digitosSaoUnidades) {
        const std::int64_t v = Inteiro(p->inteiro, parametro);
        if (v >= kLimite) Recusa(parametro);
        return v;
    }
    std::string fracao = p->fracao;
    const std::size_t n = static_cast<std::size_t>(casas);
    while (fracao.size() > n && fracao.back() == '0') fracao.pop_back();
    if (fracao.size() > n) Recusa(parametro);  // a place the value cannot hold
    // "10,5" with two places becomes fraction "50" and digits "1050"; "10" read as whole units
    // becomes "1000".
    fracao.append(n - fracao.size(), '0');
    const std::int64_t v = Inteiro(p->inteiro + fracao, parametro);
    if (v >= kLimite) Recusa(parametro);
    return v;
}

}  // namespace

bool MilharesComPontos(std::string_view t) {
    const std::size_t primeiro = t.find('.');
    // With no dot, find gives npos, which is above 3, so a text without dots is not a thousands
    // form.
    if (primeiro == 0 || primeiro > 3 || !SoDigitos(t.substr(0, primeiro))) return false;
    for (std::size_t i = primeiro; i < t.size(); i += 4)
        if (t[i] != '.' || i + 4 > t.size() || !SoDigitos(t.substr(i + 1, 3))) return false;
    return true;
}

std::int64_t LeValor(const std::string& texto, int casas, const char* parametro, bool exigido) {
    return Le(texto, casas, parametro, exigido, false);
}

std::int64_t LeValorCompletado(const std::string& texto, int casas, const char* parametro, bool exigido) {
    return Le(texto, casas, parametro, exigido, true);
}

std::int64_t LeQuantidade(const std::string& texto, const char* parametro, bool digitosSaoMilesimos) {
    // The flag is inverted for Le: with digitosSaoMilesimos, "1500" is 1500 thousandths (1,500);
    // without it, it is 1500 whole units.
    return Le(texto, 3, parametro, true, !digitosSaoMilesimos);
}

std::string TextoDecimal(std::int64_t unidades, int casas) {
    const std::string d = std::to_string(unidades < 0 ? -unidades : unidades);
    // Any place count other than 3 is written with two places.
    const std::string t = casas == 3 ? FormataTresDecimais(d) : FormataDuasDecimais(d);
    return unidades < 0 ? "-" + t : t;
}

std::string TextoPercentual(const std::string& texto, const char* parametro) {
    constexpr std::int64_t kMaximo = 9999;  // 99,99 %
    const std::int64_t v = LeValor(texto, 2, parametro, true);
    // The check comes after Le, so "100" (1,00) passes and "100,00" (10000) is refused.
    if (v > kMaximo) Recusa(parametro);
    return TextoDecimal(v, 2);
}

std::string ValorDecimal(const std::string& texto, int casas, const char* parametro, bool exigido) {
    return TextoDecimal(LeValor(texto, casas, parametro, exigido), casas);
}

}  // namespace tarvo
