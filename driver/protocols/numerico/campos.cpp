/*
 * Builds the digit fields of numeric-code commands. Numbers lose their leading zeros, are refused
 * when still wider than the field, and are otherwise zero-padded on the left. Dates are reduced to
 * ddmmyy.
 */
#include "driver/protocols/numerico/campos.h"

#include "driver/core/erros.h"
#include "driver/core/formatadores.h"
#include "driver/core/recusa.h"
#include "driver/core/registro.h"

namespace tarvo::numerico {

namespace {
// The reader of caller numbers checks the form only; each field checks its own width.
constexpr int kSemLimite = 1 << 20;

// Example: "00123" in width 5 becomes "123" and then "00123"; "123456" in width 5 is empty.
std::optional<std::string> Ajusta(std::string digitos, int largura) {
    digitos = RemoveZerosEsquerda(digitos);
    if (digitos.size() > static_cast<std::size_t>(largura)) return std::nullopt;
    return PreencheZerosEsquerda(digitos, largura);
}
}  // namespace

std::optional<std::string> CampoNumero(std::int64_t unidades, int largura) {
    return Ajusta(std::to_string(unidades), largura);
}

std::optional<std::string> CampoInteiro(const std::string& texto, int largura, const char* parametro) {
    return Ajusta(NumeroDoChamador(texto, parametro, false, false, kSemLimite), largura);
}

std::optional<std::string> CampoData(const std::string& texto) {
    std::string d = SomenteNumeros(texto);
    // Keeps day and month plus the year's last two digits: "01022009" gives "0102" + "09" =
    // "010209".
    if (d.size() == 8) return d.substr(0, 4) + d.substr(6, 2);  // dd/mm/yyyy
    if (d.size() == 6) return d;
    return std::nullopt;
}

int RecusaCampo(Falha falha) {
    DefineErro(falha);
    GravaLog("---[", Erro().UltimaMensagem, "]---");
    return 0;
}

}  // namespace tarvo::numerico
