/*
 * Checks caller texts meant to go unquoted into printer frames. When a text is not a plain number,
 * or has too many significant digits, it throws TextoRecusado naming the parameter. SoDigitos and
 * FormaDecimal judge the shape, and NumeroDoChamador applies them after trimming the text and
 * skipping an optional sign. The Exigido variants also refuse an empty text.
 */
#include "driver/core/recusa.h"

#include <cstring>
#include <string_view>

#include "driver/core/erros.h"
#include "driver/core/formatadores.h"
#include "driver/core/valores.h"

namespace tarvo {

TextoRecusado::TextoRecusado(const std::string& detalhe)
    : std::runtime_error(TextoFalha(Falha::ParametroRecusado, {detalhe})), detalhe_(detalhe) {}

namespace {

bool SoDigitos(std::string_view t) {
    // An empty text passes here; NumeroDoChamador refuses it later, when no digit is left.
    return t.find_first_not_of("0123456789") == std::string_view::npos;
}

// Digits, one decimal comma with thousands dots before it, or one decimal point.
bool FormaDecimal(std::string_view t) {
    // Only the first comma splits the text, so a second comma fails the digit test on the
    // fraction. Without a comma, "1.2.3" fails because "2.3" is not all digits.
    const std::size_t virgula = t.find(',');
    if (virgula != std::string_view::npos) {
        const std::string_view inteiro = t.substr(0, virgula), fracao = t.substr(virgula + 1);
        if (!SoDigitos(fracao)) return false;
        return SoDigitos(inteiro) || MilharesComPontos(inteiro);
    }
    const std::size_t ponto = t.find('.');
    if (ponto == std::string_view::npos) return SoDigitos(t);
    return SoDigitos(t.substr(0, ponto)) && SoDigitos(t.substr(ponto + 1));
}

[[noreturn]] void Recusa(const char* parametro) {
    throw TextoRecusado(parametro);
}

}  // namespace

std::string NumeroDoChamador(const std::string& texto, const char* parametro, bool sinal, bool decimal,
                             int digitos) {
    const std::string t = Apara(texto);
    if (t.empty()) return t;
    std::string_view corpo = t;
    // The sign is skipped only for the checks; the returned text keeps it.
    if (sinal && (corpo.front() == '-' || corpo.front() == '+')) corpo.remove_prefix(1);
    if (!(decimal ? FormaDecimal(corpo) : SoDigitos(corpo))) Recusa(parametro);
    const std::string algarismos = SomenteNumeros(std::string(corpo));
    // Refuses a text with no digit at all, such as ",", "." or a lone "-".
    if (algarismos.empty()) Recusa(parametro);
    if (digitos <= 0) digitos = decimal ? kDigitosValor : kDigitosInteiro;
    // Fraction digits count as significant and leading zeros do not, so "0001234,56" has six. With
    // nine allowed, "1234567890" is refused.
    if (RemoveZerosEsquerda(algarismos).size() > static_cast<std::size_t>(digitos)) Recusa(parametro);
    return t;
}

std::string ValorDoChamador(const std::string& texto, const char* parametro, int digitos) {
    return NumeroDoChamador(texto, parametro, false, true, digitos);
}

std::string NumeroExigido(const std::string& texto, const char* parametro, bool sinal, bool decimal,
                          int digitos) {
    std::string t = NumeroDoChamador(texto, parametro, sinal, decimal, digitos);
    if (t.empty()) Recusa(parametro);
    return t;
}

std::string ValorExigido(const std::string& texto, const char* parametro, int digitos) {
    return NumeroExigido(texto, parametro, false, true, digitos);
}

void LimitaInteiro(long long valor, long long minimo, long long maximo, const char* nome) {
    // Both bounds are inclusive, and the upper one is tested first.
    if (valor > maximo) throw TextoRecusado(std::string(nome) + " acima de " + std::to_string(maximo));
    if (valor < minimo) throw TextoRecusado(std::string(nome) + " abaixo de " + std::to_string(minimo));
}

void LimitaTexto(const char* texto, std::size_t maximo, const char* nome) {
    // strnlen stops after maximo + 1 bytes, which is enough to tell that a text is too long
    // without measuring all of it.
    if (texto && ::strnlen(texto, maximo + 1) > maximo)
        throw TextoRecusado(std::string(nome) + " acima de " + std::to_string(maximo) + " bytes");
}

}  // namespace tarvo
