// Reading exports with a body of their own: older names of other exports, the status word
// as texts, and the payment-form table of the detail-tape printers.
#include <string>

#include "driver/api/corpos.h"
#include "driver/core/configuracao.h"
#include "driver/core/exportacao.h"
#include "driver/protocols/parametros/consultas.h"

using namespace tarvo;

// Runs the whole guarded body of Tarvo_CNPJ_IE, so this older name shares its lock and hand-back
// rather than calling the export by its C name.
extern "C" TARVO_API int Tarvo_CGC_IE(char* strCGC, char* strIE) {
    return corpo::Tarvo_CNPJ_IE(strCGC, strIE);
}

extern "C" TARVO_API int Tarvo_ContadoresTotalizadoresNaoFiscaisMFD(char* Contadores) {
    return corpo::Tarvo_ContadoresTotalizadoresNaoFiscais(Contadores);
}

// The value is the older export's, its text held to this export's own size first.
extern "C" TARVO_API int Tarvo_ValorTotalizadorNaoFiscalMFD(const char* Totalizador, char* Valor) {
    return Protegido([&] {
        TARVO_LIMITA(Tarvo_ValorTotalizadorNaoFiscalMFD, Totalizador);
        return passo::Tarvo_ValorTotalizadorNaoFiscal(Totalizador, Valor);
    });
}

extern "C" TARVO_API int Tarvo_ValorFormaPagamentoMFD(const char* FormaPagamento, char* Valor) {
    return Protegido([&] {
        TARVO_LIMITA(Tarvo_ValorFormaPagamentoMFD, FormaPagamento);
        return passo::Tarvo_ValorFormaPagamento(FormaPagamento, Valor);
    });
}

// The fourth status argument is ignored; only the three status words of the export's body are
// filled.
extern "C" TARVO_API int Tarvo_VerificaEstadoImpressoraMFD(int* nACK, int* nST1, int* nST2, int /*nST3*/) {
    return corpo::Tarvo_VerificaEstadoImpressora(nACK, nST1, nST2);
}

extern "C" TARVO_API int Tarvo_VerificaEstadoImpressoraStr(char* nACK, char* nST1, char* nST2) {
    return Protegido([&] {
        int ack = 0, st1 = 0, st2 = 0;
        // The step runs under this export's guard; on any result but 1 the three buffers are left
        // untouched.
        int r = passo::Tarvo_VerificaEstadoImpressora(&ack, &st1, &st2);
        if (r != 1) return r;
        using Cap = cap::Tarvo_VerificaEstadoImpressoraStr;
        // Each status word goes back as decimal text, held to the size this export's entry gives
        // each buffer.
        CopiaParaBuffer(nACK, Cap::nACK, std::to_string(ack));
        CopiaParaBuffer(nST1, Cap::nST1, std::to_string(st1));
        CopiaParaBuffer(nST2, Cap::nST2, std::to_string(st2));
        return r;
    });
}

extern "C" TARVO_API int Tarvo_VerificaFormasPagamentoMFD(char* FormasPagamento) {
    return Protegido([&] {
        int r = 0;
        // Cleared first so that, under a family without the table, the hand-back below passes on
        // an empty text rather than an earlier answer.
        Erro().TextoRetorno.clear();
        if (Config().FamiliaModelo == FamiliaParametros)
            r = consultas::TabelaFormasPagamento(1, Erro().TextoRetorno);
        else
            r = InformaComandoInexistente(" Tarvo_VerificaFormasPagamentoMFD");
        // Runs whatever the result, so the buffer is written even when the command is refused.
        TARVO_DEVOLVE(Tarvo_VerificaFormasPagamentoMFD, FormasPagamento);
        return r;
    });
}
