// Exports of the SPED Fiscal block C records.
#include "driver/core/erros.h"
#include "driver/core/exportacao.h"
#include "driver/core/formatadores.h"
#include "driver/fiscalfiles/sped.h"

using namespace tarvo;

namespace {
// The caller's texts held to their sizes in the export list before anything is read.
template <typename Cap>
void Limita(const char* Arquivo, const char* ArquivoSaida, const char* DataInicial, const char* DataFinal,
            const char* Perfil, const char* CFOP, const char* Texto_, const char* Valor1,
            const char* Valor2) {
    // The Cap type passed in fixes the size for each text, so each export sets its own limits; the
    // quoted name is the parameter name used when a text is refused.
    LimitaTexto(Arquivo, Cap::Arquivo, "Arquivo");
    LimitaTexto(ArquivoSaida, Cap::ArquivoSaida, "ArquivoSaida");
    LimitaTexto(DataInicial, Cap::DataInicial, "DataInicial");
    LimitaTexto(DataFinal, Cap::DataFinal, "DataFinal");
    LimitaTexto(Perfil, Cap::Perfil, "Perfil");
    LimitaTexto(CFOP, Cap::CFOP, "CFOP");
    LimitaTexto(Texto_, Cap::Texto, "Texto");
    LimitaTexto(Valor1, Cap::Valor1, "Valor1");
    LimitaTexto(Valor2, Cap::Valor2, "Valor2");
}

// A SPED run converts files; it takes the printer's line only while it reads the printer's
// memories for the period's ATO file.
constexpr Guarda kSemLinha = Arquivos();

// Turns the generator's code into the driver's recorded error and the 1 or 0 the host sees. An
// invalid-parameters code with an unreadable date records DataIlegivel with that text. Another
// code records whatever FalhaDoSped maps it to, or nothing when it maps to no failure.
int Gera(ParametrosSped p) {
    const int codigo = GeraRegistrosSped(p);
    // The date is looked at only for an invalid-parameters code. An empty result means the
    // parameters failed for another reason, and that code then goes on to FalhaDoSped.
    const std::string ilegivel = codigo == SpedParametrosInvalidos ? DataSpedIlegivel(p) : std::string();
    if (codigo == SpedSucesso)
        DefineErro(Falha::Nenhuma);
    else if (!ilegivel.empty())
        DefineErro(Falha::DataIlegivel, ilegivel);
    else if (codigo != SpedArquivoInconsistente)  // that one names what the file lacks
        if (std::optional<Falha> falha = FalhaDoSped(codigo)) DefineErro(*falha);
    // Only success gives 1; every other code gives 0, and its detail is whatever error was
    // recorded above.
    return codigo == SpedSucesso ? 1 : 0;
}
}  // namespace

extern "C" TARVO_API int Tarvo_GeraRegistrosSpedTDM(const char* Arquivo, const char* ArquivoSaida,
                                                    const char* DataInicial, const char* DataFinal,
                                                    const char* Perfil, const char* CFOP, const char* Texto_,
                                                    const char* Valor1, const char* Valor2,
                                                    unsigned char UsaArquivoAto, const char* ArquivoAto) {
    return Protegido(kSemLinha, [&] {
        Limita<cap::Tarvo_GeraRegistrosSpedTDM>(Arquivo, ArquivoSaida, DataInicial, DataFinal, Perfil, CFOP,
                                                Texto_, Valor1, Valor2);
        // ArquivoAto is limited on its own line because the shared Limita covers only the nine
        // texts both exports take.
        TARVO_LIMITA(Tarvo_GeraRegistrosSpedTDM, ArquivoAto);
        // Any nonzero UsaArquivoAto byte counts as true.
        return Gera({TextoArg(Arquivo), TextoArg(ArquivoSaida), TextoArg(DataInicial), TextoArg(DataFinal),
                     TextoArg(Perfil), TextoArg(CFOP), TextoArg(Texto_), TextoArg(Valor1), TextoArg(Valor2),
                     UsaArquivoAto != 0, TextoArg(ArquivoAto)});
    });
}

extern "C" TARVO_API int Tarvo_GeraRegistrosSpedMFD(const char* Arquivo, const char* ArquivoSaida,
                                                    const char* DataInicial, const char* DataFinal,
                                                    const char* Perfil, const char* CFOP, const char* Texto_,
                                                    const char* Valor1, const char* Valor2) {
    return Protegido(kSemLinha, [&] {
        Limita<cap::Tarvo_GeraRegistrosSpedMFD>(Arquivo, ArquivoSaida, DataInicial, DataFinal, Perfil, CFOP,
                                                Texto_, Valor1, Valor2);
        // The MFD run never uses an ATO file, so the flag is false and the name is empty.
        return Gera({TextoArg(Arquivo), TextoArg(ArquivoSaida), TextoArg(DataInicial), TextoArg(DataFinal),
                     TextoArg(Perfil), TextoArg(CFOP), TextoArg(Texto_), TextoArg(Valor1), TextoArg(Valor2),
                     false, ""});
    });
}
