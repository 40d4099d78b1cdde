// The generic exports: any named-parameter command or reading sent by the host itself,
// and the paper feed and cut.
#include "driver/core/configuracao.h"
#include "driver/core/exportacao.h"
#include "driver/core/formatadores.h"
#include "driver/protocols/parametros/parametros.h"

using namespace tarvo;

extern "C" TARVO_API int Tarvo_ExecutaComando(const char* comando, const char* parametros) {
    return Protegido([&] {
        TARVO_LIMITA(Tarvo_ExecutaComando, comando);
        TARVO_LIMITA(Tarvo_ExecutaComando, parametros);
        // Only the named-parameter printer family takes a free command; any other family returns 0
        // without sending anything.
        if (!SoFamiliaParametros("Tarvo_ExecutaComando")) return 0;
        return EnviaComandoTxt(TextoArg(comando), TextoArg(parametros));
    });
}

extern "C" TARVO_API int Tarvo_ExecutaLeitura(const char* comando, const char* parametros, char* Retorno) {
    return Protegido([&] {
        TARVO_LIMITA(Tarvo_ExecutaLeitura, comando);
        TARVO_LIMITA(Tarvo_ExecutaLeitura, parametros);
        if (!SoFamiliaParametros("Tarvo_ExecutaLeitura")) {
            // Retorno is still filled before the refusal returns 0.
            TARVO_DEVOLVE(Tarvo_ExecutaLeitura, Retorno);
            return 0;
        }
        int r = EnviaComandoTxt(TextoArg(comando), TextoArg(parametros));
        // The reply's data becomes the return text whatever r is, so Retorno is filled even when
        // the reading failed.
        Erro().TextoRetorno = Resposta().DadosResposta;
        TARVO_DEVOLVE(Tarvo_ExecutaLeitura, Retorno);
        return r;
    });
}

extern "C" TARVO_API int Tarvo_AvancaCorta(int linhas, int tipo) {
    return Protegido([&] {
        // Only ints come in, so there is no text length to limit; any other family returns 0
        // before the feed and cut.
        if (!SoFamiliaParametros("Tarvo_AvancaCorta")) return 0;
        return AvancaCorta(linhas, tipo);
    });
}
