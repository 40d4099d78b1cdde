// Single values of family-0 printers by register number, amounts and dates by name,
// the date and time of the last Z reduction.
#include <map>

#include "driver/core/erros.h"
#include "driver/core/exportacao.h"
#include "driver/core/formatadores.h"
#include "driver/core/registro.h"
#include "driver/protocols/parametros/parametros.h"

namespace tarvo {

namespace {

// The command to send and its ready parameter text for one register number; both are passed to
// EnviaComandoTxt unchanged.
struct Registrador {
    const char* comando;
    const char* parametro;
};

// Built once on the first call and shared by every later one. Numbers absent from it, such as 2 or
// 11, are not readings: LeRegistradorTxt returns 0 for them without sending anything.
const std::map<int, Registrador>& Registradores() {
    static const std::map<int, Registrador> tabela = {
        {0, {"LeTexto", "NomeTexto=\"NumeroSerieECF\""}},
        {1, {"LeTexto", "NomeTexto=\"VersaoSW\""}},
        {3, {"LeMoeda", "NomeDadoMonetario=\"GT\""}},
        {4, {"LeMoeda", "NomeDadoMonetario=\"TotalDiaCancelamentosICMS\""}},
        {5, {"LeMoeda", "NomeDadoMonetario=\"TotalDiaDescontos\""}},
        {6, {"LeInteiro", "NomeInteiro=\"COO\""}},
        {7, {"LeInteiro", "NomeInteiro=\"GNF\""}},
        {8, {"LeInteiro", "NomeInteiro=\"CFC\""}},
        {9, {"LeInteiro", "NomeInteiro=\"CRZ\""}},
        {10, {"LeInteiro", "NomeInteiro=\"CRO\""}},
        {12, {"LeInteiro", "NomeInteiro=\"ContadorDocUltimoItemVendido\""}},
        {14, {"LeInteiro", "NomeInteiro=\"ECF\""}},
        {15, {"LeInteiro", "NomeInteiro=\"Loja\""}},
        {18, {"LeInteiro", "NomeInteiro=\"TempoOperacional\""}},
        {19, {"LeInteiro", "NomeInteiro=\"TempoEmitindoDocFiscal\""}},
        {52, {"LeInteiro", "NomeInteiro=\"CDC\""}},
        {53, {"LeInteiro", "NomeInteiro=\"NFC\""}},
        {54, {"LeInteiro", "NomeInteiro=\"GRG\""}},
        {55, {"LeInteiro", "NomeInteiro=\"CCF\""}},
        {56, {"LeInteiro", "NomeInteiro=\"CFD\""}},
        {100, {"LeMoeda", "NomeDadoMonetario=\"TotalDocLiquido\""}},
        {101, {"LeTexto", "NomeTexto=\"Marca\""}},
        {102, {"LeTexto", "NomeTexto=\"Modelo\""}},
        {103, {"LeTexto", "NomeTexto=\"TipoECF\""}},
        {104, {"LeInteiro", "NomeInteiro=\"NCN\""}},
        {105, {"LeInteiro", "NomeInteiro=\"ContadorProprietarios\""}},
        {106, {"LeTexto", "NomeTexto=\"CNPJ\""}},
        {107, {"LeTexto", "NomeTexto=\"IE\""}},
        {108, {"LeTexto", "NomeTexto=\"IM\""}},
        {109, {"LeTexto", "NomeTexto=\"NumeroSerieMFD\""}},
        {110, {"LeInteiro", "NomeInteiro=\"CRZRestantes\""}},
        {111, {"LeInteiro", "NomeInteiro=\"MFDLivre\""}},
        {112, {"LeInteiro", "NomeInteiro=\"PercentualMFDUtilizada\""}},
        {113, {"LeInteiro", "NomeInteiro=\"AliquotaDisponivel\""}},
        {114, {"LeInteiro", "NomeInteiro=\"Arredondamento\""}},
        {115, {"LeTexto", "NomeTexto=\"SimboloMoeda\""}},
        {116, {"LeIndicador", "NomeIndicador=\"HorarioVerao\""}},
    };
    return tabela;
}

// National identification codes of the ECF models this library knows, by model and
// firmware version as the printer reports them.
struct CodigoNacional {
    const char* modelo;
    const char* versao;
    const char* codigo;
};
// A match needs both the upper-cased model reading and the version reading to equal a row exactly.
// Every model-version pair appears once, so the order of the rows does not change the answer.
const CodigoNacional kCodigosNacionais[] = {
    {"RIX 4000", "01.00.05", "081901"},        {"RIX 4000", "01.01.00", "081902"},
    {"RIX FS-700", "01.00.08", "081905"},      {"ORVIKTH MP-4000", "01.02.00", "152301"},
    {"ORVIKTH MP-4000", "01.03.01", "152302"}, {"DASK 300", "01.00.00", "162101"},
    {"NARDO NT-2000", "02.01.03", "170504"},   {"NARDO NT-2000", "02.02.00", "170505"},
    {"VESK V-90", "01.05.00", "181201"},       {"VESK V-90", "01.06.01", "181202"},
};

// A reading by name; its reply stays in Resposta().
int LeituraPorNome(const char* comando, const char* parametro, const std::string& nome) {
    // The name goes through Aspas, so a name GT with parametro NomeDadoMonetario sends
    // NomeDadoMonetario="GT", and a quote inside a name cannot end the value.
    return EnviaComandoTxt(comando, std::string(parametro) + "=" + Aspas(nome));
}

}  // namespace

// texto is cleared first, so it is empty after any failure; it takes ValorResposta only when the
// command returns 1. DataHoraReducaoTxt uses this text as read, as an index.
int LeRegistradorTxt(int numero, std::string& texto) {
    texto.clear();
    auto it = Registradores().find(numero);
    if (it == Registradores().end()) return 0;
    int r = EnviaComandoTxt(it->second.comando, it->second.parametro);
    if (r == 1) texto = Resposta().ValorResposta;
    return r;
}

int RixLeMoedaPorNome(const std::string& nome) {
    int r = LeituraPorNome("LeMoeda", "NomeDadoMonetario", nome);
    const std::string& dados = Resposta().DadosResposta;
    std::size_t igual = dados.find('=');
    // ValorResposta is replaced with the raw text after the first '=' of the data field even when
    // r is not 1, so a failed reading leaves whatever that field held, or empty. Example: data
    // "X=12345" gives "12345".
    Resposta().ValorResposta = igual == std::string::npos ? std::string() : dados.substr(igual + 1);
    return r;
}

int RixLeDataPorNome(const std::string& nome) {
    int r = LeituraPorNome("LeData", "NomeData", nome);
    const std::string& dados = Resposta().DadosResposta;
    // ValorData=#dd/mm/yyyy#: from after "=#", without the closing "#".
    std::size_t igual = dados.find('=');
    // Trace with data "V=#abc#": igual is 1, inicio is 3, and the substring of length 7-3-1 = 3 is
    // "abc". With no '=', inicio is the size. With data "V=", inicio is 3, past size 2. Both fail
    // the length test and give empty.
    std::size_t inicio = igual == std::string::npos ? dados.size() : igual + 2;
    Resposta().ValorResposta =
        inicio + 1 <= dados.size() ? dados.substr(inicio, dados.size() - inicio - 1) : std::string();
    return r;
}

// The CRZ register (9) is the index of both readings: "12" asks for DataReducao[12] and
// HoraReducao[12]. The outputs are not cleared, so after a failed time reading data already holds
// its new value.
int DataHoraReducaoTxt(std::string& data, std::string& hora) {
    std::string crz;
    int r = LeRegistradorTxt(9, crz);
    if (r != 1) return r;
    const std::string& n = crz;
    r = EnviaComandoTxt("LeData", "NomeData=" + Aspas("DataReducao[" + n + "]"));
    if (r != 1) return r;
    const std::string& v = Resposta().ValorResposta;  // ddmmyyyy
    // Takes the first four characters and the seventh and eighth: "12345678" gives "123478". A
    // value under eight characters keeps only its first four, or fewer.
    data = v.substr(0, 4) + (v.size() >= 8 ? v.substr(6, 2) : std::string());
    r = EnviaComandoTxt("LeHora", "NomeHora=" + Aspas("HoraReducao[" + n + "]"));
    if (r != 1) return r;
    hora = Resposta().ValorResposta;
    return 1;
}

namespace parametros {

int Tarvo_LeCodigoNacionalIdentificacaoECF(char* CNI) {
    std::string versao, modelo;
    int r = LeRegistradorTxt(1, versao);
    if (r != 1) return r;
    r = LeRegistradorTxt(102, modelo);
    if (r != 1) return r;
    // Only the model is upper-cased, so the letter case of the model text does not matter while
    // the version must match character for character.
    modelo = MaiusculasAnsi(modelo);
    for (const CodigoNacional& linha : kCodigosNacionais) {
        if (modelo == linha.modelo && versao == linha.versao) {
            Erro().TextoRetorno = linha.codigo;
            TARVO_DEVOLVE(Tarvo_LeCodigoNacionalIdentificacaoECF, CNI);
            return 1;
        }
    }
    DefineErro(Falha::ModeloNaoCadastrado);
    GravaLog("---[Modelo nao cadastrado]---");
    Erro().TextoRetorno.clear();  // the buffer must not show a previous export's answer
    TARVO_DEVOLVE(Tarvo_LeCodigoNacionalIdentificacaoECF, CNI);
    return 0;
}

}  // namespace parametros

}  // namespace tarvo
