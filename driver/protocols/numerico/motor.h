// The numeric-code protocol of the family-1 and family-2 printers: a command is a text that
// starts with its two-digit number followed by fixed-width fields, sent as
// STX ESC "$" text ETX; the printer answers with one frame STX marker ... ETX.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvo::numerico {

// Sends one command and interprets its reply. 1 success, 0 failure (printer error, no
// reply, a malformed reply, a re-entrant call), -5 when the port cannot be opened. After a
// successful reading (commands 30 to 34) ValorRespostaNum() holds the value; after
// anything else it is empty.
int EnviaComandoNum(const std::string& comando);

// Value of the last successful reading.
const std::string& ValorRespostaNum();

// Register reading: "34M" and the register's two digits; `saida` gets the reply value (empty
// after a failure). The engine's result.
int LeRegistradorNum(int registrador, std::string& saida);

// The payment forms' registers: 16 forms from register 50 on, each value beginning with the
// form's name in 16 characters. Form k (the printer's form code k, from 1) is register 49 + k.
constexpr int kRegistroPrimeiraForma = 50;
constexpr int kFormasPagamento = 16;
constexpr std::size_t kLarguraNomeForma = 16;

// Time-out in seconds of a command number.
int TempoLimiteNum(int numero);

// Message of a printer error code: the table's text, or "Erro retornado pelo ECF: " and
// the code's two characters as they came.
std::string MensagemErroNum(int codigo, const std::string& caracteres);

// The shape of a reading's value as the command set fixes it: an exact width (0: any), the
// fewest characters it has, a width it must be a multiple of, and the characters it holds.
// Where nothing is fixed a value is any text of one character or more without control bytes.
struct FormaValor {
    enum Tipo { Texto, Digitos, Hexa };
    std::size_t largura = 0, minimo = 1, multiplo = 1;
    Tipo tipo = Texto;
};

// The value's shape of a reading command by its text (its number and register).
FormaValor FormaDaLeitura(const std::string& comando);

// What one reply frame says, as the engine reads it: the marker after the STX, the code at
// the sixth and seventh bytes after it, or a reading's value from there to the ETX. The four
// bytes after the marker mean nothing and are not read. `bytes` holds everything received;
// `completa` is false until a frame STX ... ETX is in it.
struct LeituraResposta {
    bool completa = false;
    bool valida = false;  // the code (or the value) in its shape
    bool sucesso = false;
    std::string codigo;      // the two characters of the code
    std::string valor;       // value of a successful reading
    std::size_t inicio = 0;  // where the frame's STX lies
    std::size_t fim = 0;     // bytes of `bytes` up to and including the ETX
};
LeituraResposta AnalisaRespostaNum(std::string_view bytes, int numeroComando, const FormaValor& forma = {});

}  // namespace tarvo::numerico
