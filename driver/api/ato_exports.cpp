// Exports of the ATO COTEPE files made from memory dumps.
#include <cstring>

#include "driver/core/exportacao.h"
#include "driver/core/formatadores.h"
#include "driver/fiscalfiles/ato.h"
#include "driver/fiscalfiles/intervalo.h"

using namespace tarvo;

static_assert(cap::Tarvo_GeraRFDBinario::nomeArquivo == ato::kTamanhoNomeArquivo);
static_assert(cap::Tarvo_GeraRFDBinarioCRZ::nomeArquivo == ato::kTamanhoNomeArquivo);

extern "C" TARVO_API int Tarvo_GeraArquivoATO17Binario(const char* szArquivoBinario,
                                                       const char* szArquivoTexto, const char* szPeriodoIni,
                                                       const char* szPeriodoFIM, int TipoPeriodo,
                                                       const char* szUsuario, const char* szTipoLeitura) {
    // A conversion of a dump already read: the printer's line stays free.
    return Protegido(Arquivos(Relato("Tarvo_GeraArquivoATO17Binario", "Erro: ", -1, false, false)), [&] {
        TARVO_LIMITA(Tarvo_GeraArquivoATO17Binario, szArquivoBinario);
        TARVO_LIMITA(Tarvo_GeraArquivoATO17Binario, szArquivoTexto);
        TARVO_LIMITA(Tarvo_GeraArquivoATO17Binario, szPeriodoIni);
        TARVO_LIMITA(Tarvo_GeraArquivoATO17Binario, szPeriodoFIM);
        TARVO_LIMITA(Tarvo_GeraArquivoATO17Binario, szUsuario);
        TARVO_LIMITA(Tarvo_GeraArquivoATO17Binario, szTipoLeitura);
        const char periodo = static_cast<char>(TipoPeriodo & 0xFF);
        std::string inicio = TextoArg(szPeriodoIni), fim = TextoArg(szPeriodoFIM);
        if (std::strchr("DdMm", periodo) && periodo != '\0') {
            // Dates the converter is handed as dd/mm/yyyy, or refused as every export refuses a
            // date that is none.
            if (intervalo::DatasRecusadas(inicio, fim)) return 0;
            inicio = intervalo::DataDoArgumento(inicio);
            fim = intervalo::DataDoArgumento(fim);
        }
        return ato::GeraArquivoATO17Binario(TextoArg(szArquivoBinario), TextoArg(szArquivoTexto), inicio, fim,
                                            periodo, TextoArg(szUsuario), TextoArg(szTipoLeitura));
    });
}

namespace {

int GeraComNome(char* nomeArquivo,
                int (*gera)(const std::string&, const std::string&, int, int, std::string&),
                const char* inicio, const char* fim, int tipoPeriodo, int tipoLeitura) {
    const std::string recebido =
        nomeArquivo ? AparaDireita(std::string(nomeArquivo, ::strnlen(nomeArquivo, ato::kTamanhoNomeArquivo)))
                    : std::string();
    std::string nome = recebido;
    int r = gera(TextoArg(inicio), TextoArg(fim), tipoPeriodo, tipoLeitura, nome);
    // The buffer gets the output's name once there is one; until then it is left alone.
    if (nomeArquivo && nome != recebido && nome.size() < ato::kTamanhoNomeArquivo)
        CopiaParaBuffer(nomeArquivo, ato::kTamanhoNomeArquivo, nome);
    return r;
}

}  // namespace

extern "C" TARVO_API int Tarvo_GeraRFDBinario(const char* periodoInicial, const char* periodoFinal,
                                              int tipoPeriodo, int tipoLeitura, char* nomeArquivo) {
    // The printer's line is taken for the readings only: the conversion leaves it free.
    return Protegido(Arquivos(Relato("Tarvo_GeraRFDBinario", "Erro: ", -1, false)), [&] {
        TARVO_LIMITA(Tarvo_GeraRFDBinario, periodoInicial);
        TARVO_LIMITA(Tarvo_GeraRFDBinario, periodoFinal);
        return GeraComNome(nomeArquivo, &ato::GeraRFDBinario, periodoInicial, periodoFinal, tipoPeriodo,
                           tipoLeitura);
    });
}

extern "C" TARVO_API int Tarvo_GeraRFDBinarioCRZ(const char* CRZInicial, const char* CRZFinal,
                                                 int tipoPeriodo, int tipoLeitura, char* nomeArquivo) {
    // The printer's line is taken for the readings only: the conversion leaves it free.
    return Protegido(Arquivos(Relato("Tarvo_GeraRFDBinarioCRZ", "Erro: ", -1, false)), [&] {
        TARVO_LIMITA(Tarvo_GeraRFDBinarioCRZ, CRZInicial);
        TARVO_LIMITA(Tarvo_GeraRFDBinarioCRZ, CRZFinal);
        return GeraComNome(nomeArquivo, &ato::GeraRFDBinarioCRZ, CRZInicial, CRZFinal, tipoPeriodo,
                           tipoLeitura);
    });
}

extern "C" TARVO_API int Tarvo_GeraRFDBinarioRJ(const char* periodoInicial, const char* periodoFinal,
                                                int tipoPeriodo) {
    // The printer's line is taken for the readings only: the conversion leaves it free.
    return Protegido(Arquivos(Relato("GeraRFDBinarioRJ", "Erro: ", -1, false)), [&] {
        TARVO_LIMITA(Tarvo_GeraRFDBinarioRJ, periodoInicial);
        TARVO_LIMITA(Tarvo_GeraRFDBinarioRJ, periodoFinal);
        return ato::GeraRFDBinarioRJ(TextoArg(periodoInicial), TextoArg(periodoFinal), tipoPeriodo);
    });
}

extern "C" TARVO_API int Tarvo_ConverteATO17ParaPAFRJ(const char* ArquivoATO17) {
    // A conversion of a file: the printer's line stays free.
    return Protegido(Arquivos(Relato("Tarvo_ConverteATO17ParaPAFRJ", "ERRO: ", 0, false)), [&] {
        TARVO_LIMITA(Tarvo_ConverteATO17ParaPAFRJ, ArquivoATO17);
        return ato::ConverteATO17ParaPAFRJ(TextoArg(ArquivoATO17));
    });
}
