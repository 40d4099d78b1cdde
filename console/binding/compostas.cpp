/*
 * Composite wrappers built on the driver's exports. Some read one reply and cut fields out of it
 * by position with `Trecho`. Others chain several exports, each through its own `Chamada`, so
 * every export gets its own record in the call log. `Tarvo_DataReducao` runs its read through the
 * runner with `RodaChamada` and writes its record by hand afterwards. The `sequencia` wrappers
 * each read one output text under an out-value name of their own.
 */
#include "console/binding/compostas.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/binding/auxiliar.h"
#include "console/binding/chamada.h"
#include "console/binding/ecf_dll.h"
#include "tarvo.h"

using belmora::ligacao::Chamada;

namespace dll {

namespace {

// A piece of a reply by position (from 1), as much of it as the reply has.
std::string Trecho(const std::string& t, std::size_t inicio, std::size_t n) {
    // Positions count from 1. With `inicio` 0 the unsigned `inicio - 1` wraps to the largest
    // value, so the result is empty, not an exception. Example: Trecho("abcdef", 3, 10) gives
    // "cdef".
    return inicio - 1 < t.size() ? t.substr(inicio - 1, n) : std::string();
}

}  // namespace

int Tarvo_DataReducao(int crz, std::string& data) {
    // At least 513 bytes with the first 512 blanked, so the byte at 512 stays zero and `strnlen`
    // always finds an end within the buffer.
    std::vector<char> buffer(std::max<std::size_t>(cap::Tarvo_ExecutaLeitura::maior, 513), '\0');
    std::fill_n(buffer.begin(), 512, ' ');
    std::string parametros = "NomeData=\"DataReducao[" + std::to_string(crz) + "]\"";
    int r = belmora::ligacao::RodaChamada(
        [&] { return ::Tarvo_ExecutaLeitura("LeData", parametros.c_str(), buffer.data()); });
    std::string resposta(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
    auto igual = resposta.find('=');
    // `igual` counts from 0, so position `igual + 3` is two characters past the '='. The date is
    // the 10 characters there, and a reply without '=' gives an empty date.
    data = igual == std::string::npos ? std::string() : Trecho(resposta, igual + 3, 10);
    // The record is written after the runner returns, not inside it as `Chamada::Executa` does.
    belmora::ligacao::RegistraChamada("Tarvo_DataReducao(CRZ, strData);",
                                      "CRZ=" + std::to_string(crz) + "\nstrData=" + data, r);
    return r;
}

int LeDadosImpressora(std::string& marca, std::string& modelo, std::string& versao, std::string& numeroSerie,
                      std::string& grandeTotal, std::string& proprietarios, std::string& dataSB,
                      std::string& horaSB) {
    // Holds the result of the last export called. Earlier results only pass through
    // `TrataRetorno`, and a failure does not stop the later reads.
    int r;
    {
        // The type is read into a local and not given back; its 7 blanks are the length asked for.
        std::string tipo(7, ' ');
        Chamada ch("Tarvo_MarcaModeloTipoImpressoraMFD");
        ch.Saida("strMarca", marca, cap::Tarvo_MarcaModeloTipoImpressoraMFD::maior);
        ch.Saida("strModelo", modelo, cap::Tarvo_MarcaModeloTipoImpressoraMFD::maior);
        ch.Saida("strTipo", tipo, cap::Tarvo_MarcaModeloTipoImpressoraMFD::maior);
        r = ch.Executa([&] {
            return ::Tarvo_MarcaModeloTipoImpressoraMFD(ch.Buffer(marca), ch.Buffer(modelo), ch.Buffer(tipo));
        });
        belmora::TrataRetorno(r);
    }
    // A fresh `Chamada` per export, so each export writes its own call-log record.
    auto uma = [&](const char* nome, const char* saida, std::string& destino, std::size_t maximo,
                   int (*exportacao)(char*)) {
        Chamada ch(nome);
        ch.Saida(saida, destino, maximo);
        r = ch.Executa([&] { return exportacao(ch.Buffer(destino)); });
        belmora::TrataRetorno(r);
    };
    uma("Tarvo_VersaoFirmware", "strVersao", versao, cap::Tarvo_VersaoFirmware::maior,
        ::Tarvo_VersaoFirmware);
    uma("Tarvo_NumeroSerie", "strNumSerie", numeroSerie, cap::Tarvo_NumeroSerie::maior, ::Tarvo_NumeroSerie);
    uma("Tarvo_GrandeTotal", "strGrandeTotal", grandeTotal, cap::Tarvo_GrandeTotal::maior,
        ::Tarvo_GrandeTotal);
    uma("Tarvo_NumeroSubstituicoesProprietario", "strNumProprietarios", proprietarios,
        cap::Tarvo_NumeroSubstituicoesProprietario::maior, ::Tarvo_NumeroSubstituicoesProprietario);
    {
        Chamada ch("Tarvo_DataHoraSoftwareBasico");
        ch.Saida("strDataSB", dataSB, cap::Tarvo_DataHoraSoftwareBasico::maior);
        ch.Saida("strHoraSB", horaSB, cap::Tarvo_DataHoraSoftwareBasico::maior);
        r = ch.Executa([&] { return ::Tarvo_DataHoraSoftwareBasico(ch.Buffer(dataSB), ch.Buffer(horaSB)); });
        belmora::TrataRetorno(r);
    }
    return r;
}

int DecodificaFlagsFiscais(FlagsFiscais& flags) {
    std::string texto(3, ' ');
    Chamada ch("Tarvo_FlagsFiscaisStr");
    ch.Saida("strFlag", texto, cap::Tarvo_FlagsFiscaisStr::maior);
    int r = ch.Executa([&] { return ::Tarvo_FlagsFiscaisStr(ch.Buffer(texto)); });
    // Parsed only on success. Bits 1, 2, 4, 8, 32 and 128 fill the six flags in order, and 16 and
    // 64 are ignored. Example: "9" sets only the first and fourth flags.
    int valor = r == 1 ? std::atoi(texto.c_str()) : 0;
    flags = {(valor & 1) != 0, (valor & 2) != 0,  (valor & 4) != 0,
             (valor & 8) != 0, (valor & 32) != 0, (valor & 128) != 0};
    return r;
}

int RFD_ConvertedaMFD(int crz) {
    return RFD_ConvertedaMFD(std::to_string(crz));
}

// Any mode other than 0 or 1 calls no export and returns 0.
int ProgramaArredondamentoTruncamento(int modo) {
    if (modo == 0) return Tarvo_ProgramaArredondamento();
    if (modo == 1) return Tarvo_ProgramaTruncamento();
    return 0;
}

int Tarvo_VerificaTotalizadoresParciaisMFD(std::string& totalizadores, std::string& segundo,
                                           std::string& terceiro, std::string& quarto) {
    // 889 blanks fix the length of the reply. The totalizers are positions 406 to 615, then
    // 14-character fields start at 617 for `terceiro`, 632 for `segundo` and 647 for `quarto`.
    std::string resposta(889, ' ');
    int r = Tarvo_VerificaTotalizadoresParciaisMFD(resposta);
    totalizadores = Trecho(resposta, 406, 210);
    segundo = Trecho(resposta, 632, 14);
    terceiro = Trecho(resposta, 617, 14);
    quarto = Trecho(resposta, 647, 14);
    return r;
}

namespace sequencia {

namespace {
// `valor` is the name written in the out-value text; `parametro` is the name in the call text.
int UmaSaida(const char* nome, const char* parametro, const char* valor, std::string& destino,
             std::size_t maximo, int (*exportacao)(char*)) {
    Chamada ch(nome);
    ch.Saida(parametro, destino, maximo, valor);
    return ch.Executa([&] { return exportacao(ch.Buffer(destino)); });
}
}  // namespace

int Tarvo_UltimoItemVendido(std::string& strRetorno) {
    // Four blanks is the length asked for; the buffer is still at least `maior`.
    strRetorno.assign(4, ' ');
    return UmaSaida("Tarvo_UltimoItemVendido", "strRetorno", "strRetorno", strRetorno,
                    cap::Tarvo_UltimoItemVendido::maior, ::Tarvo_UltimoItemVendido);
}
int Tarvo_NomeiaTotalizadorNaoSujeitoIcms(int indice, const std::string& nome) {
    // Qualified with `dll::` so that the call reaches the `dll` overload and not this one.
    return dll::Tarvo_NomeiaTotalizadorNaoSujeitoIcms(indice, nome);
}
int Tarvo_TotalDiaTroco(std::string& strTroco) {
    return UmaSaida("Tarvo_TotalDiaTroco", "strTroco", "TotalDiaTroco", strTroco,
                    cap::Tarvo_TotalDiaTroco::maior, ::Tarvo_TotalDiaTroco);
}
int Tarvo_DadosUltimaReducaoMFD(std::string& strRetorno) {
    return UmaSaida("Tarvo_DadosUltimaReducaoMFD", "strRetorno", "DadosReducao", strRetorno,
                    cap::Tarvo_DadosUltimaReducaoMFD::maior, ::Tarvo_DadosUltimaReducaoMFD);
}
int Tarvo_InscricaoMunicipalMFD(std::string& strIM) {
    return UmaSaida("Tarvo_InscricaoMunicipalMFD", "strIM", "InscricaoMunicipal", strIM,
                    cap::Tarvo_InscricaoMunicipalMFD::maior, ::Tarvo_InscricaoMunicipalMFD);
}
int Tarvo_NomeiaRelatorioGerencialMFD(const std::string& indice, const std::string& nome) {
    return dll::Tarvo_NomeiaRelatorioGerencialMFD(indice, nome);
}
int Tarvo_VerificaTotalizadoresParciaisMFD(std::string& strTotalizadores) {
    return UmaSaida("Tarvo_VerificaTotalizadoresParciaisMFD", "strTotalizadores", "Totalizadores",
                    strTotalizadores, cap::Tarvo_VerificaTotalizadoresParciaisMFD::maior,
                    ::Tarvo_VerificaTotalizadoresParciaisMFD);
}

}  // namespace sequencia

}  // namespace dll
