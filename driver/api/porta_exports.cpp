// Exports of the last-error record, the result file and the serial port.
#include <fstream>

#include "driver/api/corpos.h"
#include "driver/core/configuracao.h"
#include "driver/core/erros.h"
#include "driver/core/exportacao.h"
#include "driver/core/formatadores.h"
#include "driver/core/porta.h"
#include "platform/pastas.h"

using namespace tarvo;

// The body of Tarvo_RetornoImpressora and of its twin of the non-fiscal line. The record is
// read under its own lock: a command or a fiscal-file run in progress in another thread does
// not keep this call waiting.
int corpo::Tarvo_RetornoImpressora(int* iCode, char* strMsg) {
    return Protegido(Guarda{.linha = false}, [&] {
        const UltimoErro::Par erro = LeUltimoErro();
        if (iCode) *iCode = erro.codigo;
        CopiaParaBuffer(strMsg, cap::Tarvo_RetornoImpressora::strMsg, erro.mensagem);
        return 1;
    });
}

extern "C" TARVO_API int Tarvo_RetornoImpressora(int* iCode, char* strMsg) {
    return corpo::Tarvo_RetornoImpressora(iCode, strMsg);
}

extern "C" TARVO_API int Tarvo_LeArquivoRetorno(char* strRetorno) {
    return Protegido([&] {
        std::ifstream f(ArquivoRetorno(), std::ios::binary);
        if (!f) return 0;
        std::string linha;
        std::getline(f, linha);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        CopiaParaBuffer(strRetorno, cap::Tarvo_LeArquivoRetorno::strRetorno, linha);
        return 1;
    });
}

extern "C" TARVO_API int Tarvo_IniciaPorta(const char* porta) {
    return Protegido([&] {
        TARVO_LIMITA(Tarvo_IniciaPorta, porta);
        std::string nome = porta ? porta : "";
        int numero = ParaInteiro(nome.size() > 3 ? nome.substr(3, 2) : std::string(), 1);
        GravaChaveIni("Sistema", "Porta", "COM" + std::to_string(numero));
        return AbrePortaConfigurada();
    });
}

extern "C" TARVO_API int Tarvo_AbrePortaSerial(void) {
    return Protegido([] { return AbrePortaConfigurada(); });
}

extern "C" TARVO_API int Tarvo_FechaPortaSerial(void) {
    return Protegido([] {
        switch (Config().FamiliaModelo) {
            case FamiliaParametros:
                FechaPorta(SlotImpressora);
                DefineErro(Falha::MensagemLimpa);
                return 1;
            case FamiliaNumerica1:
            case FamiliaNumerica2:
                return InformaNaoImplementado("Tarvo_FechaPortaSerial");
            default:
                return InformaNaoImplementado(" Tarvo_FechaPortaSerial");
        }
    });
}
