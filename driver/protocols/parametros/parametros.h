// The named-parameter protocol of family-0 printers: one command word with named
// parameters per frame, one reply with a result code and named values.
#pragma once

#include <cstdint>
#include <string>

#include "driver/core/troca.h"

namespace tarvo {

struct RespostaTxt {
    std::string ValorResposta;             // value of the last successful reading
    std::string DadosResposta;             // data field of the last reply
    std::string CodigoResposta;            // code of payment-form and non-fiscal readings
    std::string PermiteVinculadoResposta;  // one character of payment-form readings
    std::int32_t TipoAliquotaPedido = 0;   // kind of rate a rate reading asks for (0 any)
};
RespostaTxt& Resposta();

// Sends one command and decodes its reply, after the pre-commands it needs (the spacing
// once per load, the closing of a report left open, the monthly fiscal-memory reading; each
// of these sent as a plain exchange). 1 success, 0 failure (printer error, no reply,
// CTS missing), -5 port cannot be opened, -8 work folder missing in file-exchange mode,
// -2 a command and parameters over 16 KiB (nothing sent).
int EnviaComandoTxt(const std::string& comando, const std::string& parametros);

// Splits a reply frame into its code (between the first and second ';') and its data
// (between the second and the last ';').
void DivideResposta(const std::string& resposta, std::string& codigo, std::string& dados);

// Value of a reading's data by its leading key (also sets CodigoResposta and
// PermiteVinculadoResposta where the key has them).
std::string ExtraiValorResposta(const std::string& dados);

// A reply is complete when it ends in a whole frame: ";" length "}", the length counting the
// characters from after its "{" through that last ";" (the frame the line looks for).
bool RespostaCompleta(const std::string& recebido);

// A frame for a command: "{" packet ";" command ";" parameters ";" length "}".
std::string MontaQuadro(int pacote, const std::string& comando, const std::string& parametros);

// Lines between documents as the printer takes them: 0 to 30 (a larger setting counts as
// 30, a negative one as none).
int EspacamentoValido(long long linhas);

// Feeds `linhas` lines (none when 0 or less; more than 255 is refused) and, unless `tipo` is 9,
// cuts the paper with that cut type after half a second: the second command's result.
int AvancaCorta(int linhas, int tipo);

// Time-out in seconds of a command.
int TempoLimiteComando(const std::string& comando, const std::string& parametros);

// A text value for a parameter: in double quotes, with a double quote inside written as
// \x22 so that no caller's text can end the value and add parameters of its own.
std::string Aspas(const std::string& texto);

// Register readings by number, amounts and dates by name, the date and time of the last
// Z reduction.
int LeRegistradorTxt(int numero, std::string& texto);
int RixLeMoedaPorNome(const std::string& nome);
int RixLeDataPorNome(const std::string& nome);
int DataHoraReducaoTxt(std::string& data, std::string& hora);

}  // namespace tarvo
