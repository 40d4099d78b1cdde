// The named-parameter engine's answers to the readings the fiscal-file conversions ask for.
#include "driver/core/erros.h"
#include "driver/core/exportacao.h"
#include "driver/core/formatadores.h"
#include "driver/core/registro.h"
#include "driver/fiscalfiles/leituras_fiscais.h"
#include "driver/protocols/familias.h"
#include "driver/protocols/parametros/captura.h"
#include "driver/protocols/parametros/consultas.h"
#include "driver/protocols/parametros/leituras.h"
#include "driver/protocols/parametros/parametros.h"
#include "platform/arquivo.h"

namespace tarvo {

namespace {

// A reading by command whose value is the reply's value.
int Valor(const std::string& comando, const std::string& parametros, std::string& valor) {
    const int r = EnviaComandoTxt(comando, parametros);
    valor = r == 1 ? Resposta().ValorResposta : std::string();
    return r;
}

// Each reading holds the printer's line from its command to the reading of its answer: a
// fiscal-file run that does not hold the line meanwhile gets its own answer, never another
// thread's.
class LeiturasPorParametros final : public LeiturasFiscais {
  public:
    int LeInteiro(const std::string& nome, std::string& valor) override {
        consultas::Sequencia vez;
        return consultas::LeInteiro(nome, valor);
    }
    int LeData(const std::string& nome, std::string& valor) override {
        consultas::Sequencia vez;
        const int r = RixLeDataPorNome(nome);
        valor = r == 1 ? Resposta().ValorResposta : std::string();
        return r;
    }
    int LeMoeda(const std::string& nome, std::string& valor) override {
        consultas::Sequencia vez;
        return consultas::LeMoeda(nome, valor);
    }
    int LeIndicador(const std::string& nome, std::string& valor) override {
        consultas::Sequencia vez;
        return consultas::LeIndicador(nome, valor);
    }
    int LeRegistrador(int numero, std::string& valor) override {
        consultas::Sequencia vez;
        return LeRegistradorTxt(numero, valor);
    }
    int LeDataAtual(std::string& data) override {
        consultas::Sequencia vez;
        return Valor("LeData", "NomeData=\"Data\"", data);
    }
    int LeHoraAtual(std::string& hora) override {
        consultas::Sequencia vez;
        return Valor("LeHora", "NomeHora=\"Hora\"", hora);
    }
    bool PermiteIss() override {
        consultas::Sequencia vez;
        return EnviaComandoTxt("LeInteiro", "NomeInteiro=\"PermiteISS\"") == 1 &&
               ComecaCom(Resposta().DadosResposta, "ValorInteiro=15");
    }
    int FitaDetalhe(const std::string& cooInicial, const std::string& cooFinal, const std::string& bruto,
                    const std::string& texto, std::vector<std::string>& linhas,
                    std::vector<std::string>& comoTexto) override {
        consultas::Sequencia vez;
        const int r = LeituraFitaDetalheTxt(bruto, "2", cooInicial, cooFinal, "");
        if (r != 1) return r;
        // The download read once: its text as the capture conversion writes it (IMPR2.TXT and
        // `texto`, scratch files each download rewrites), and its lines with every letter.
        const std::string fluxo = LeArquivo(bruto);
        const std::string convertido = ConverteTextoImpressao(fluxo, false).texto;
        plataforma::ReescreveArquivo(ArquivoImpr2(), convertido);
        plataforma::ReescreveArquivo(texto, convertido);
        comoTexto = LinhasDoTexto(convertido);
        linhas = LinhasDoTexto(ConverteTextoImpressao(fluxo, false, LetrasConversao::Todas).texto);
        return r;
    }
    int LeituraXTexto(const std::string& texto) override {
        consultas::Sequencia vez;
        const int r = EnviaComandoTxt("EmiteLeituraX", "Destino=\"S\"");
        return r == 1 ? CapturaEConverte(texto, LetrasConversao::Todas) : r;
    }
    int LeituraMemoriaFiscalTexto(const std::string& reducaoInicial, const std::string& reducaoFinal,
                                  const std::string& texto, int& captura) override {
        consultas::Sequencia vez;
        const int r = EnviaComandoTxt(
            "EmiteLeituraMF", "Destino=\"S\" LeituraSimplificada=false ReducaoInicial=" + reducaoInicial +
                                  " ReducaoFinal=" + reducaoFinal);
        if (r == 1) captura = CapturaEConverte(texto);
        return r;
    }
    void DataHoraSoftwareBasico(const std::string& texto, std::string& data, std::string& hora) override {
        DataHoraSoftwareBasicoNoTexto(texto, data, hora);
    }
    int NumeroSerie(std::string& serie) override {
        consultas::Sequencia vez;
        Erro().TextoRetorno.clear();
        const int r = familia::Tarvo_NumeroSerie(nullptr);
        serie = Erro().TextoRetorno.substr(0, cap::Tarvo_NumeroSerie::strRetorno - 1);
        return r;
    }
};

}  // namespace

LeiturasFiscais& LeiturasDaImpressora() {
    static LeiturasPorParametros leituras;
    return leituras;
}

}  // namespace tarvo

// --- the restart counter of the last Z reduction (named-parameter printers) ---------------------------

namespace tarvo::parametros {

int Tarvo_ContadorReinicioUltimaReducaoZ(char* ContadorReinicio) {
    const char* const kRetorno = "Retorno da fun\xE7\xE3o Tarvo_ContadorReinicioUltimaReducaoZ:";
    Resposta().ValorResposta.clear();
    std::string crz, cro;
    int r = consultas::LeInteiro("CRZ", crz);
    if (r == 1 && !Apara(crz).empty())
        r = consultas::LeInteiro("ContadorReinicioReducao[" + Apara(crz) + "]", cro);
    if (r != 1 || Apara(crz).empty() || Apara(cro).empty()) {
        // A reading that succeeded with nothing in it is a failure all the same.
        if (r == 1) r = 0;
        DefineErro(Falha::RetornoInvalido);
        GravaLog(kRetorno + std::to_string(r) + " - " + Erro().UltimaMensagem);
        return r;
    }
    CopiaParaBuffer(ContadorReinicio, cap::Tarvo_ContadorReinicioUltimaReducaoZ::ContadorReinicio,
                    Apara(cro));
    GravaLog(kRetorno + std::to_string(1) + " - " + Apara(cro));
    return 1;
}

}  // namespace tarvo::parametros
