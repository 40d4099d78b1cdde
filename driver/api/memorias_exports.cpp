// Exports of the memory dumps read through the outside reading library.
#include "driver/core/exportacao.h"
#include "driver/fiscalfiles/memorias.h"

using namespace tarvo;

extern "C" TARVO_API int Tarvo_LeMemoriasBinario(const char* szNomeArquivo, const char* szSerieECF,
                                                 unsigned char bAguardaConcluirLeitura) {
    // The dump it writes is one a fiscal-file run may be converting: it waits for that run.
    return Protegido(Guarda{.linha = true, .arquivos = true}, [&] {
        TARVO_LIMITA(Tarvo_LeMemoriasBinario, szNomeArquivo);
        TARVO_LIMITA(Tarvo_LeMemoriasBinario, szSerieECF);
        return memorias::LeMemoriasBinario(szNomeArquivo ? szNomeArquivo : "", szSerieECF ? szSerieECF : "",
                                           bAguardaConcluirLeitura != 0);
    });
}

extern "C" TARVO_API int Tarvo_LeStatusGeraBinario(int* nSituacaoAtual, int* nCodigoErro,
                                                   int* nTamanhoLeitura, int* nProgressoLeitura,
                                                   char* strSituacaoAtual) {
    // Beside a reading that holds the printer's line: the status never waits for it.
    return Protegido(Relato("Tarvo_LeStatusGeraBinario", "Erro: ", 0, false), [&] {
        // The outputs read 0 and empty also when the status cannot be had.
        for (int* saida : {nSituacaoAtual, nCodigoErro, nTamanhoLeitura, nProgressoLeitura})
            if (saida) *saida = 0;
        CopiaParaBuffer(strSituacaoAtual, cap::Tarvo_LeStatusGeraBinario::strSituacaoAtual, "");
        int situacao = 0, codigo = 0, tamanho = 0, progresso = 0;
        std::string texto;
        int r = memorias::LeStatusGeraBinario(situacao, codigo, tamanho, progresso, texto);
        if (nSituacaoAtual) *nSituacaoAtual = situacao;
        if (nCodigoErro) *nCodigoErro = codigo;
        if (nTamanhoLeitura) *nTamanhoLeitura = tamanho;
        if (nProgressoLeitura) *nProgressoLeitura = progresso;
        CopiaParaBuffer(strSituacaoAtual, cap::Tarvo_LeStatusGeraBinario::strSituacaoAtual, texto);
        return r;
    });
}

extern "C" TARVO_API int Tarvo_CancelaLeituraBinario(void) {
    return Protegido(Relato("Tarvo_CancelaLeituraBinario", "Erro: ", 0, false),
                     [] { return memorias::CancelaLeituraBinario(); });
}
