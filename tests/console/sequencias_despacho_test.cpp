// The dispatch of the command sequences against the real libtarvo.so and the printer
// emulator on COM1: which export each function name calls (by its call text in the call
// log), the operator-log lines with their success texts, the fill check, and the
// function-list files written into the program folder at build time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "comum/ambiente.h"
#include "console/binding/auxiliar.h"
#include "console/binding/log_dll.h"
#include "console/sequencias/arquivo.h"
#include "console/sequencias/comando.h"
#include "console/sequencias/linha.h"
#include "console/sequencias/tabela.h"
#include "emulador/emulador.h"
#include "platform/codepage.h"
#include "platform/ini.h"

namespace {

// A fixed clock for the call log. kLogDLL is the file name the tests read once the clock is pinned
// to kHoje, so the two must change together.
const plataforma::DataHora kHoje{2026, 3, 4, 10, 0, 0, 0};
const char* const kLogDLL = "logDLL-20260304.txt";

// A command as the sequence form makes it from the function list, its input parameters
// filled with `valores` in order (texts as given, integers converted).
seq::TComando Comando(const std::string& chave, const std::vector<std::string>& valores = {}) {
    // Builds the command from the declaration in the key's table row, then fills its input
    // parameters with `valores` in order. Return variables are skipped without using a value.
    // Surplus values are ignored, and missing ones leave inputs unfilled. An integer input goes
    // through std::stoi, which throws on text that is not a number. The callers therefore pass
    // numeric strings wherever the row declares an integer.
    seq::TComando c;
    const seq::ChaveDespacho* e = seq::ProcuraChave(chave);
    EXPECT_NE(e, nullptr) << chave;
    // An unknown key has already failed the EXPECT above. An empty command is returned so the
    // caller's own checks fail, rather than the test crashing.
    if (!e) return c;
    std::string erro;
    EXPECT_TRUE(seq::GeraListaParametros(seq::Declaracao(*e), c, erro)) << erro;
    std::size_t i = 0;
    for (seq::TParametro& p : c.Parametros) {
        // The continue skips ++i, so a return variable uses no value: value k always goes to the
        // k-th input.
        if (!p.Entrada || i >= valores.size()) continue;
        if (seq::TipoTexto(p.Tipo))
            p.ValorTexto = valores[i];
        else
            p.ValorInteiro = std::stoi(valores[i]);
        p.Preenchido = true;
        ++i;
    }
    return c;
}

// The call lines of the call log (time stamp removed), result lines left out.
std::vector<std::string> Chamadas(const std::string& log) {
    // Keeps only the lines whose " > " sits at column 12, where each call line puts it after its
    // time stamp. Out-value lines such as "strRetorno=..." have no separator there and are
    // dropped. What follows " > " is returned, e.g. "Tarvo_LeituraX();".
    std::vector<std::string> r;
    std::istringstream in(log);
    std::string linha;
    while (std::getline(in, linha)) {
        // getline splits on LF only. The log uses CRLF, so the CR is removed before the text is
        // compared.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        const std::size_t p = linha.find(" > ");
        // Comparing 18 characters matches " > Retorno da DLL:" exactly. Result lines are therefore
        // left out even though their separator also sits at column 12.
        if (p != 12 || linha.compare(p, 18, " > Retorno da DLL:") == 0) continue;
        r.push_back(linha.substr(p + 3));
    }
    return r;
}

// Each test gets an emulator on COM1, a fresh call log, a fixed clock and an operator log captured
// into `log`.
class Despacho : public ::testing::Test {
  protected:
    emulador::Emulador impressora;
    std::vector<std::string> log;

    void SetUp() override {
        // If the emulator cannot start, the test stops here with the emulator's own message.
        ASSERT_TRUE(impressora.Inicia(std::getenv("TARVO_DEVDIR"), "COM1")) << impressora.Erro();
        // Removing any earlier call log means LogDLL reads only the calls this test makes.
        std::filesystem::remove(kLogDLL);
        belmora::DefineRelogioLogDLL([] { return kHoje; });
        // The hook captures this. TearDown clears it before the fixture is destroyed, so no later
        // dispatch writes through a dead object.
        belmora::DefineLogOperador([this](const std::string& l) { log.push_back(l); });
    }
    void TearDown() override {
        belmora::DefineLogOperador(nullptr);
        belmora::DefineRelogioLogDLL(nullptr);
    }
    // The call log is stored in Windows-1252. Converting it lets the tests compare it against
    // UTF-8 literals and against values taken from UTF-8 parameters.
    std::string LogDLL() { return plataforma::Cp1252ParaUtf8(teste::LeArquivo(kLogDLL)); }
    // Used between commands in one test. It drops the operator lines and the call log, so the next
    // check sees only the next command.
    void Limpa() {
        log.clear();
        std::filesystem::remove(kLogDLL);
    }
};

// The function names of the dispatch, in the order they are matched.
const std::vector<std::string> kChaves = {"tarvo_autenticacao",
                                          "tarvo_autenticacaomfd",
                                          "tarvo_acionagaveta",
                                          "tarvo_verificaestadogaveta",
                                          "tarvo_verificaestadogavetastr",
                                          "tarvo_abrecomprovantenaofiscalvinculado",
                                          "tarvo_cancelaacrescimonaofiscalmfd",
                                          "tarvo_cancelaitemnaofiscalmfd",
                                          "tarvo_fechacomprovantenaofiscalvinculado",
                                          "tarvo_recebimentonaofiscal",
                                          "tarvo_sangria",
                                          "tarvo_suprimento",
                                          "tarvo_usacomprovantenaofiscalvinculado",
                                          "tarvo_abrecupom",
                                          "tarvo_cancelacupom",
                                          "tarvo_cancelaitemanterior",
                                          "tarvo_cancelaitemgenerico",
                                          "tarvo_efetuaformapagamento",
                                          "tarvo_efetuaformapagamentodescricaoforma",
                                          "tarvo_estornoformaspagamento",
                                          "tarvo_fechacupom",
                                          "tarvo_fechacupomresumido",
                                          "tarvo_iniciafechamentocupom",
                                          "tarvo_resetaimpressora",
                                          "tarvo_terminafechamentocupom",
                                          "tarvo_vendeitem",
                                          "tarvo_vendeitemdepartamento",
                                          "tarvo_imprimecheque",
                                          "tarvo_imprimechequemfd",
                                          "tarvo_imprimecopiacheque",
                                          "tarvo_incluicidadefavorecido",
                                          "tarvo_cancelaimpressaocheque",
                                          "tarvo_leituracheque",
                                          "tarvo_programamoedaplural",
                                          "tarvo_programamoedasingular",
                                          "tarvo_verificastatuscheque",
                                          "tarvo_alterasimbolomoeda",
                                          "tarvo_ativadesativavendaumalinhamfd",
                                          "tarvo_aumentadescricaoitem",
                                          "tarvo_espacoentrelinhas",
                                          "tarvo_linhasentrecupons",
                                          "tarvo_nomeiadepartamento",
                                          "tarvo_nomeiatotalizadornaosujeitoicms",
                                          "tarvo_programaaliquota",
                                          "tarvo_programahorarioverao",
                                          "tarvo_programabaudrate",
                                          "tarvo_abrerelatoriogerencial",
                                          "tarvo_fecharelatoriogerencial",
                                          "tarvo_leituramemoriafiscaldata",
                                          "tarvo_leituramemoriafiscalreducao",
                                          "tarvo_leituramemoriafiscalserialdata",
                                          "tarvo_leituramemoriafiscalserialreducao",
                                          "tarvo_leiturax",
                                          "tarvo_leituraxserial",
                                          "tarvo_lenomerelatoriogerencial",
                                          "tarvo_reducaoz",
                                          "tarvo_relatoriogerencial",
                                          "tarvo_aberturadodia",
                                          "tarvo_abreportaserial",
                                          "tarvo_acionaguilhotinamfd",
                                          "tarvo_fechamentododia",
                                          "tarvo_fechaportaserial",
                                          "tarvo_identificaconsumidor",
                                          "tarvo_imprimeconfiguracoesimpressora",
                                          "tarvo_imprimedepartamentos",
                                          "tarvo_learquivoretorno",
                                          "tarvo_maparesumo",
                                          "tarvo_modeloimpressora",
                                          "tarvo_numeroseriecriptografado",
                                          "tarvo_numeroseriedescriptografado",
                                          "tarvo_programacaracterautenticacao",
                                          "tarvo_programaidaplicativomfd",
                                          "tarvo_programaoperador",
                                          "tarvo_relatoriotipo60analitico",
                                          "tarvo_relatoriotipo60mestre",
                                          "tarvo_verificaimpressoraligada",
                                          "tarvo_verificareducaozautomatica",
                                          "rfd_convertedamfd",
                                          "rfd_convertedamfddata",
                                          "tarvo_relatoriosintegramfd",
                                          "tarvo_lecodigonacionalidentificacaoecf",
                                          "tarvo_leparametrospaf",
                                          "tarvo_acrescimos",
                                          "tarvo_cancelamentos",
                                          "tarvo_cgc_ie",
                                          "tarvo_clicheproprietario",
                                          "tarvo_cnpj_ie",
                                          "tarvo_contadorestotalizadoresnaofiscais",
                                          "tarvo_dadosultimareducao",
                                          "tarvo_datahoraimpressora",
                                          "tarvo_datahorareducao",
                                          "tarvo_datahorasoftwarebasico",
                                          "tarvo_datamovimento",
                                          "tarvo_descontos",
                                          "tarvo_flagsfiscais",
                                          "tarvo_flagsfiscaisstr",
                                          "tarvo_grandetotal",
                                          "tarvo_leindicadores",
                                          "tarvo_minutosimprimindo",
                                          "tarvo_minutosligada",
                                          "tarvo_numerocaixa",
                                          "tarvo_numerocupom",
                                          "tarvo_numerocuponscancelados",
                                          "tarvo_numerointervencoes",
                                          "tarvo_numeroloja",
                                          "tarvo_numerooperacoesnaofiscais",
                                          "tarvo_numeroreducoes",
                                          "tarvo_numeroserie",
                                          "tarvo_numerosubstituicoesproprietario",
                                          "tarvo_retornoaliquotas",
                                          "tarvo_retornoimpressora",
                                          "tarvo_simbolomoeda",
                                          "tarvo_subtotal",
                                          "tarvo_totaldiatroco",
                                          "tarvo_totaldoctroco",
                                          "tarvo_totalicmscupom",
                                          "tarvo_ultimoitemvendido",
                                          "tarvo_valorformapagamento",
                                          "tarvo_valorpagoultimocupom",
                                          "tarvo_valortotalizadornaofiscal",
                                          "tarvo_vendabruta",
                                          "tarvo_vendaliquida",
                                          "tarvo_verificaaliquotasicms",
                                          "tarvo_verificaaliquotasiss",
                                          "tarvo_verificadepartamentos",
                                          "tarvo_verificaestadoimpressora",
                                          "tarvo_verificaestadoimpressorastr",
                                          "tarvo_verificaformaspagamento",
                                          "tarvo_verificaindicealiquotasicms",
                                          "tarvo_verificaindicealiquotasiss",
                                          "tarvo_verificamodooperacao",
                                          "tarvo_verificarecebimentonaofiscal",
                                          "tarvo_verificatipoimpressora",
                                          "tarvo_verificatipoimpressorastr",
                                          "tarvo_verificatotalizadoresnaofiscais",
                                          "tarvo_verificatotalizadoresparciais",
                                          "tarvo_verificatruncamento",
                                          "tarvo_verificazpendente",
                                          "tarvo_versaofirmware",
                                          "tarvo_abrecomprovantenaofiscalvinculadomfd",
                                          "tarvo_abrecupommfd",
                                          "tarvo_abrerecebimentonaofiscalmfd",
                                          "tarvo_abrerelatoriogerencialmfd",
                                          "tarvo_acrescimodescontoitemmfd",
                                          "tarvo_acrescimodescontosubtotalmfd",
                                          "tarvo_acrescimodescontosubtotalrecebimentomfd",
                                          "tarvo_acrescimoitemnaofiscalmfd",
                                          "tarvo_cancelaacrescimodescontoitemmfd",
                                          "tarvo_cancelaacrescimodescontosubtotalmfd",
                                          "tarvo_cancelaacrescimodescontosubtotalrecebimentomfd",
                                          "tarvo_cancelacupommfd",
                                          "tarvo_cancelarecebimentonaofiscalmfd",
                                          "tarvo_cnpjmfd",
                                          "tarvo_comprovantesnaofiscaisnaoemitidosmfd",
                                          "tarvo_contadorcomprovantescreditomfd",
                                          "tarvo_contadorcupomfiscalmfd",
                                          "tarvo_contadorestotalizadoresnaofiscaismfd",
                                          "tarvo_contadorfitadetalhemfd",
                                          "tarvo_contadoroperacoesnaofiscaiscanceladasmfd",
                                          "tarvo_contadorrelatoriosgerenciaismfd",
                                          "tarvo_cupomadicionalmfd",
                                          "tarvo_dadosultimareducaomfd",
                                          "tarvo_datahoraultimodocumentomfd",
                                          "tarvo_datamovimentoultimareducaomfd",
                                          "tarvo_downloadmfd",
                                          "tarvo_efetuaformapagamentomfd",
                                          "tarvo_efetuarecebimentonaofiscalmfd",
                                          "tarvo_estornonaofiscalvinculadomfd",
                                          "tarvo_fecharecebimentonaofiscalmfd",
                                          "tarvo_formatodadosmfd",
                                          "tarvo_grandetotalultimareducaomfd",
                                          "tarvo_habilitadesabilitaretornoestendidomfd",
                                          "tarvo_iniciafechamentocupommfd",
                                          "tarvo_iniciafechamentorecebimentonaofiscalmfd",
                                          "tarvo_iniciofimcoosmfd",
                                          "tarvo_iniciofimgtsmfd",
                                          "tarvo_inscricaoestadualmfd",
                                          "tarvo_inscricaomunicipalmfd",
                                          "tarvo_maparesumomfd",
                                          "tarvo_marcamodelotipoimpressoramfd",
                                          "tarvo_minutosemitindodocumentosfiscaismfd",
                                          "tarvo_nomeiarelatoriogerencialmfd",
                                          "tarvo_numeroseriememoriamfd",
                                          "tarvo_percentuallivremfd",
                                          "tarvo_programaformapagamentomfd",
                                          "tarvo_reducoesrestantesmfd",
                                          "tarvo_registrostipo60",
                                          "tarvo_reimpressaonaofiscalvinculadomfd",
                                          "tarvo_relatoriotipo60analiticomfd",
                                          "tarvo_segundavianaofiscalvinculadomfd",
                                          "tarvo_statusestendidomfd",
                                          "tarvo_subtotalcomprovantenaofiscalmfd",
                                          "tarvo_tamanhototalmfd",
                                          "tarvo_tempooperacionalmfd",
                                          "tarvo_totallivremfd",
                                          "tarvo_usarelatoriogerencialmfd",
                                          "tarvo_valorformapagamentomfd",
                                          "tarvo_valortotalizadornaofiscalmfd",
                                          "tarvo_verificaestadoimpressoramfd",
                                          "tarvo_verificaformaspagamentomfd",
                                          "tarvo_verificarecebimentonaofiscalmfd",
                                          "tarvo_verificarelatoriogerencialmfd",
                                          "tarvo_verificasensorpoucopapelmfd",
                                          "tarvo_verificatotalizadoresnaofiscaismfd",
                                          "tarvo_verificatotalizadoresparciaismfd",
                                          "tarvo_programacabecalho",
                                          "tarvo_programaproprietario",
                                          "tarvo_programarelogio",
                                          "tarvo_cadastraaliquota",
                                          "tarvo_excluialiquota",
                                          "tarvo_cadastrameiopagamento",
                                          "tarvo_excluimeiopagamento",
                                          "tarvo_cadastranaofiscal",
                                          "tarvo_excluinaofiscal",
                                          "tarvo_executacomando",
                                          "tarvo_executaleitura",
                                          "tarvo_programaarredondamento",
                                          "tarvo_programatruncamento",
                                          "tarvo_cancelaleiturabinario",
                                          "tarvo_converteato17parapafrj",
                                          "tarvo_geraarquivoato17binario",
                                          "tarvo_gerarfdbinario",
                                          "tarvo_gerarfdbinariorj",
                                          "tarvo_lememoriasbinario",
                                          "tarvo_lestatusgerabinario"};

// The export each key calls where it is not the export of the key's own name.
const std::map<std::string, std::string> kOutrosAlvos = {
    {"tarvo_programacabecalho", "Tarvo_ExecutaComando(\"DefineDadosCabecalho\","},
    {"tarvo_programaproprietario", "Tarvo_ExecutaComando(\"DefineProprietario\","},
    {"tarvo_programarelogio", "Tarvo_ExecutaComando(\"ProgramaRelogio\","},
    {"tarvo_cadastraaliquota", "Tarvo_ExecutaComando(\"DefineAliquota\","},
    {"tarvo_excluialiquota", "Tarvo_ExecutaComando(\"ExcluiAliquota\","},
    {"tarvo_cadastrameiopagamento", "Tarvo_ExecutaComando(\"DefineMeioPagamento\","},
    {"tarvo_excluimeiopagamento", "Tarvo_ExecutaComando(\"ExcluiMeioPagamento\","},
    {"tarvo_cadastranaofiscal", "Tarvo_ExecutaComando(\"DefineNaoFiscal\","},
    {"tarvo_excluinaofiscal", "Tarvo_ExecutaComando(\"ExcluiNaoFiscal\","},
    {"tarvo_dadosultimareducao", "Tarvo_DadosUltimaReducaoMFD(strRetorno);"},
    {"tarvo_relatoriotipo60analiticomfd", "Tarvo_RelatorioTipo60Analitico();"},
    {"rfd_convertedamfd", "RFD_ConvertedaMFD(\"7\");"},
    // The binary memory-file family writes its name without the prefix.
    {"tarvo_cancelaleiturabinario", "CancelaLeituraBinario("},
    {"tarvo_converteato17parapafrj", "ConverteATO17ParaPAFRJ("},
    {"tarvo_geraarquivoato17binario", "GeraArquivoATO17Binario("},
    {"tarvo_gerarfdbinario", "GeraRFDBinario("},
    {"tarvo_gerarfdbinariorj", "GeraRFDBinarioRJ("},
    {"tarvo_lememoriasbinario", "LeMemoriasBinario("},
    {"tarvo_lestatusgerabinario", "LeStatusGeraBinario("},
};

// The out-value of `nome` in the call log ("nome=value", up to the line feed or line end).
std::string ValorNoLog(const std::string& log, const std::string& nome) {
    // Searching for a line start plus "nome=" means a name inside a call line or a longer name
    // does not match. Only the first occurrence is used, and a value on the very first line of the
    // log cannot be found.
    std::size_t p = log.find("\n" + nome + "=");
    if (p == std::string::npos) return "<none>";
    // Skips the newline, the name and the "=".
    p += nome.size() + 2;
    // If neither CR nor LF follows, find_first_of gives npos, and substr takes the rest of the
    // log.
    return log.substr(p, log.find_first_of("\r\n", p) - p);
}

// The table's keys, read through Chave, must equal kChaves in order, because that order is the
// order of matching.
TEST(TabelaDespacho, TheKeysAreMatchedInTheirOrder) {
    std::vector<std::string> chaves;
    for (const seq::ChaveDespacho& e : seq::TabelaDespacho()) chaves.push_back(seq::Chave(e));
    EXPECT_EQ(chaves, kChaves);
    // Together with the equality above, a set of 225 means the table holds 225 distinct keys. Any
    // repeated key would make the set smaller.
    EXPECT_EQ(std::set<std::string>(chaves.begin(), chaves.end()).size(), 225u);
}

TEST(TabelaDespacho, TheParametersOfTheTellingRows) {
    // Parameter kinds as the function lists declare them: k-th parameter, k-th argument.
    auto tipos = [](const std::string& chave) {
        seq::TComando c;
        std::string erro, r;
        const seq::ChaveDespacho* e = seq::ProcuraChave(chave);
        // An unknown key or an unparsable declaration gives "<error>", which no expectation below
        // accepts.
        if (!e || !seq::GeraListaParametros(seq::Declaracao(*e), c, erro)) return std::string("<error>");
        for (const seq::TParametro& p : c.Parametros)
            r += std::string(p.Entrada ? "" : "var ") + (seq::TipoTexto(p.Tipo) ? "T" : "I") + " ";
        return r;
    };
    // Of the nine sale parameters, only the sixth, the decimal places, is an integer.
    EXPECT_EQ(tipos("tarvo_vendeitem"), "T T T T T I T T T ");
    // Pseudo-commands that build an ExecutaComando call still declare plain text inputs, one per
    // field.
    EXPECT_EQ(tipos("tarvo_programacabecalho"), "T T T T T T ");
    for (const char* k : {"tarvo_programaproprietario", "tarvo_cadastraaliquota",
                          "tarvo_cadastrameiopagamento", "tarvo_cadastranaofiscal"})
        EXPECT_EQ(tipos(k), "T T T T ") << k;
    for (const char* k : {"tarvo_programarelogio", "tarvo_excluialiquota", "tarvo_excluimeiopagamento",
                          "tarvo_excluinaofiscal", "tarvo_executacomando", "rfd_convertedamfddata"})
        EXPECT_EQ(tipos(k), "T T ") << k;
    EXPECT_EQ(tipos("rfd_convertedamfd"), "T ");
    EXPECT_EQ(tipos("tarvo_programabaudrate"), "T ");
    // A text followed by an integer.
    EXPECT_EQ(tipos("tarvo_programaaliquota"), "T I ");
    // The drawer state is a single integer return variable.
    EXPECT_EQ(tipos("tarvo_verificaestadogaveta"), "var I ");
    // One integer followed by thirteen texts, the longest row here. The twenty values used in
    // EveryKeyCallsTheExportOfItsRow cover it.
    EXPECT_EQ(tipos("tarvo_relatoriosintegramfd"), "I T T T T T T T T T T T T T ");
    // These rows may declare either no parameters or a single text return variable, and the check
    // accepts both forms.
    for (const char* k :
         {"tarvo_cancelamentos", "tarvo_totaldoctroco", "tarvo_dadosultimareducao",
          "tarvo_programaarredondamento", "tarvo_programatruncamento", "tarvo_relatoriotipo60analiticomfd"}) {
        const std::string t = tipos(k);
        EXPECT_TRUE(t.empty() || t == "var T ") << k << ": " << t;
    }
}

TEST(ListasDeFuncoes, TheLineFormOfADeclaration) {
    using V = std::vector<std::string>;
    // Leading blanks go, inner blanks stay, empty tokens are dropped, quoted separators stay.
    EXPECT_EQ(seq::SeparaLinha("F(  a b : string;;\"x;y:(z)\": 'p:q' );1\r\n"),
              V({"F", "a b ", "string", "\"x;y:(z)\"", "'p:q' ", "1"}));
    // A lone quote keeps no separator together.
    EXPECT_EQ(seq::SeparaLinha("F(Texto:string:it's;);1"), V({"F", "Texto", "string", "it's", "1"}));
    // Return variables, the tokens between the last type and the count ignored.
    seq::TComando c;
    std::string erro;
    // "VAR" in any case marks a return variable, and "b" becomes its name. The return type after
    // ")" adds no parameter, so the count 2 matches.
    ASSERT_TRUE(seq::GeraListaParametros("Tarvo_X(a: string; VAR  b c: integer): integer; 2", c, erro))
        << erro;
    ASSERT_EQ(c.Parametros.size(), 2u);
    EXPECT_TRUE(c.Parametros[0].Entrada);
    EXPECT_FALSE(c.Parametros[1].Entrada);
    EXPECT_EQ(c.Parametros[1].Nome, "b");
    EXPECT_EQ(c.Parametros[1].Tipo, "integer");
    // A count the tokens cannot hold, or no count at all, is refused.
    EXPECT_FALSE(seq::GeraListaParametros("Tarvo_X(a: string): integer; 3", c, erro));
    EXPECT_FALSE(seq::GeraListaParametros("Tarvo_X(a: string): integer; x", c, erro));
}

TEST(ListasDeFuncoes, TwelveFilesInTheProgramFolderEveryDeclarationParses) {
    // File names UTF-8 on disk, in the order of the category list.
    const std::vector<std::string> arquivos = {"FunçõesImpressãoCheque.txt",
                                               "FunçõesInicialização.txt",
                                               "FunçõesCupomFiscal.txt",
                                               "FunçõesRelatórios.txt",
                                               "FunçõesOperaçõesNãoFiscais.txt",
                                               "FunçõesInformaçõesImpressora.txt",
                                               "FunçõesGaveta.txt",
                                               "FunçõesImpressorasMFD.txt",
                                               "FunçõesAutenticação.txt",
                                               "FunçõesIntervenção.txt",
                                               "FunçõesOutras.txt",
                                               "FunçõesAtoCotepe1704.txt"};
    // The normalized keys of every declaration, in file order and then line order.
    std::vector<std::string> todas;
    for (std::size_t i = 0; i < arquivos.size(); ++i) {
        // The program folder comes from a build-time macro, and the file names are UTF-8 paths.
        const std::string caminho = std::string(BELMORA_BIN) + "/" + arquivos[i];
        ASSERT_TRUE(std::filesystem::exists(caminho)) << caminho;
        const std::string texto = teste::LeArquivo(caminho);
        // At least two bytes are needed so that the substr below is valid.
        ASSERT_GE(texto.size(), 2u) << arquivos[i];
        // A final CRLF means the find in the loop below always succeeds.
        EXPECT_EQ(texto.substr(texto.size() - 2), "\r\n") << arquivos[i];
        std::size_t inicio = 0;
        while (inicio < texto.size()) {
            const std::size_t fim = texto.find("\r\n", inicio);
            ASSERT_NE(fim, std::string::npos) << arquivos[i];
            const std::string linha = texto.substr(inicio, fim - inicio);
            inicio = fim + 2;
            // No bare LF may hide inside a line.
            EXPECT_EQ(linha.find('\n'), std::string::npos) << linha;
            seq::TComando c;
            std::string erro;
            ASSERT_TRUE(seq::GeraListaParametros(linha, c, erro)) << linha << ": " << erro;
            EXPECT_EQ(c.Quantidade, static_cast<int>(c.Parametros.size()));
            // The first part of the line form is the command name.
            EXPECT_EQ(seq::SeparaLinha(linha)[0], c.Nome);
            const seq::ChaveDespacho* e = seq::ProcuraChave(seq::NormalizaChave(c.Nome));
            ASSERT_NE(e, nullptr) << linha;
            // The file's position in `arquivos` must equal the category number of its rows. That
            // list must therefore follow the category order.
            EXPECT_EQ(static_cast<std::size_t>(e->categoria), i) << linha;
            EXPECT_EQ(seq::DadosDe(e->categoria).arquivo, arquivos[i]);
            todas.push_back(seq::NormalizaChave(c.Nome));
        }
    }
    // Every key once, and each file in table order.
    std::vector<std::string> ordenadas = kChaves;
    // stable_sort by category keeps table order inside each category. Equality with `todas` then
    // shows that each file lists its keys in table order, and that every key appears in exactly
    // one file, once.
    std::stable_sort(ordenadas.begin(), ordenadas.end(), [](const std::string& a, const std::string& b) {
        return seq::ProcuraChave(a)->categoria < seq::ProcuraChave(b)->categoria;
    });
    EXPECT_EQ(todas, ordenadas);
    // A declaration of the Part's line form: return variables marked "var", then the count.
    const std::string cupom = teste::LeArquivo(std::string(BELMORA_BIN) + "/FunçõesCupomFiscal.txt");
    // The declaration form: parameters as "name: type" separated by "; ", then the return type,
    // then the count.
    EXPECT_NE(cupom.find("Tarvo_EfetuaFormaPagamento(formaPagamento: string; valor: string): integer; 2\r\n"),
              std::string::npos);
    const std::string gaveta = teste::LeArquivo(std::string(BELMORA_BIN) + "/FunçõesGaveta.txt");
    // The whole drawer file byte for byte: three declarations, two of them with a var return
    // variable.
    EXPECT_EQ(gaveta,
              "Tarvo_AcionaGaveta(): integer; 0\r\n"
              "Tarvo_VerificaEstadoGaveta(var iEstadoGaveta: integer): integer; 1\r\n"
              "Tarvo_VerificaEstadoGavetaStr(var strEstadoGaveta: string): integer; 1\r\n");
}

TEST_F(Despacho, EveryKeyCallsTheExportOfItsRow) {
    for (const std::string& chave : kChaves) {
        std::string esperado;
        // Rows that reach a different export, or that write the name differently, take their
        // expected call text from kOutrosAlvos.
        auto outro = kOutrosAlvos.find(chave);
        if (outro != kOutrosAlvos.end()) {
            esperado = outro->second;
        } else {
            // For an ordinary key, the expected prefix is the export whose normalized name equals
            // the key, plus "(". The parenthesis stops a longer export name that starts the same
            // way from passing.
            for (const seq::Assinatura& a : seq::Assinaturas())
                if (seq::NormalizaChave(a.nome) == chave) esperado = std::string(a.nome) + "(";
        }
        // Twenty "1" values cover the longest row, and any integer input parses them.
        std::vector<std::string> valores(20, "1");
        // The RFD conversion needs the value its kOutrosAlvos entry expects in the call text.
        if (chave == "rfd_convertedamfd") valores = {"7"};
        // The two generic calls take a command name and arguments of their own instead of "1".
        if (chave == "tarvo_executacomando") valores = {"AbreGaveta", ""};
        if (chave == "tarvo_executaleitura") valores = {"LeInteiro", "NomeInteiro=\"COO\""};
        seq::TComando c = Comando(chave, valores);
        // The operator log, the call log and the emulator's command record are all reset for each
        // key, so only this key's traces are checked.
        Limpa();
        impressora.LimpaRegistros();
        seq::TrataComando(c);
        ASSERT_FALSE(log.empty()) << chave;
        // The first operator line always names the command as written.
        EXPECT_EQ(log[0], "-> Executando " + c.Nome);
        const std::vector<std::string> chamadas = Chamadas(LogDLL());
        // For the generic calls, no Tarvo_Executa line may come first in the call log. The
        // emulator's last received command must be the name passed in.
        if (chave == "tarvo_executacomando" || chave == "tarvo_executaleitura") {
            // The raw generic calls reach the printer without a record of their own.
            EXPECT_TRUE(chamadas.empty() || chamadas[0].rfind("Tarvo_Executa", 0) != 0) << chave;
            ASSERT_FALSE(impressora.Comandos().empty()) << chave;
            EXPECT_EQ(impressora.Comandos().back(), valores[0]);
            continue;
        }
        // An empty expectation means the key matched neither an export nor a kOutrosAlvos entry.
        ASSERT_FALSE(esperado.empty()) << chave;
        ASSERT_FALSE(chamadas.empty()) << chave;
        // Only the start of the first call line is compared, so the arguments and out-values do
        // not affect this check.
        EXPECT_EQ(chamadas[0].substr(0, esperado.size()), esperado) << chave;
    }
}

TEST_F(Despacho, CancellationsAndDocumentChangeReadTheirOwnTotals) {
    seq::TComando c = Comando("tarvo_cancelamentos");
    // Both commands run back to back without Limpa, so their calls share one call log.
    ASSERT_TRUE(seq::TrataComando(c));
    seq::TComando t = Comando("tarvo_totaldoctroco");
    ASSERT_TRUE(seq::TrataComando(t));
    const std::string l = LogDLL();
    EXPECT_EQ(Chamadas(l), std::vector<std::string>(
                               {"Tarvo_Cancelamentos(strRetorno);", "Tarvo_TotalDocTroco(strRetorno);"}));
    // log[1] is the first command's success line, because `log` holds the lines of both runs.
    EXPECT_EQ(log[1], "<- Operação executada com Sucesso! Retorno: " + c.Parametros[0].ValorTexto);
    // 11 is the length of "strRetorno=". The first such line belongs to the cancellations, and the
    // 14 characters after it are the text it returned.
    EXPECT_EQ(c.Parametros[0].ValorTexto, l.substr(l.find("strRetorno=") + 11, 14));
}

TEST_F(Despacho, SuccessTextsOfTheReadings) {
    // Each run starts clean and must leave exactly two operator lines, executing and success.
    // log.back() is therefore the success text.
    auto roda = [&](const std::string& chave, const std::vector<std::string>& valores = {}) {
        seq::TComando c = Comando(chave, valores);
        Limpa();
        EXPECT_TRUE(seq::TrataComando(c)) << chave << "\n" << LogDLL();
        EXPECT_EQ(log.size(), 2u) << chave;
        return c;
    };
    // Two values joined by " - ", the return variables filled with them.
    seq::TComando c = roda("tarvo_datahoraimpressora");
    // Each value is read from its out-line in the call log, and the date must be six characters.
    const std::string data = ValorNoLog(LogDLL(), "strData"), hora = ValorNoLog(LogDLL(), "strHora");
    EXPECT_EQ(data.size(), 6u);
    // The values are joined with " - " in declaration order, and each return variable takes its
    // own value.
    EXPECT_EQ(log.back(), "<- Operação executada com Sucesso! Retorno: " + data + " - " + hora);
    EXPECT_EQ(c.Parametros[0].ValorTexto, data);
    EXPECT_EQ(c.Parametros[1].ValorTexto, hora);
    // Integer outputs in decimal; an input of the export is among the values where the row says so.
    roda("tarvo_verificaestadoimpressoramfd", {"0"});
    // Three integer out-values in decimal, then the input "0", which this row places last.
    EXPECT_EQ(log.back(), "<- Operação executada com Sucesso! Retorno: " + ValorNoLog(LogDLL(), "nACK") +
                              " - " + ValorNoLog(LogDLL(), "nST1") + " - " + ValorNoLog(LogDLL(), "nST2") +
                              " - 0");
    roda("tarvo_valorformapagamento", {"Dinheiro"});
    // The input payment name comes before the returned value.
    EXPECT_EQ(log.back(),
              "<- Operação executada com Sucesso! Retorno: Dinheiro - " + ValorNoLog(LogDLL(), "strRetorno"));
    // Drawer: the name of the first parameter and the state; the integer variable takes it.
    c = roda("tarvo_verificaestadogaveta");
    // The drawer text uses "Retornou:" with no space, then the first parameter's name and the
    // state.
    EXPECT_EQ(log.back(), "<- Operação executada com Sucesso! Retornou:iEstadoGaveta: " +
                              ValorNoLog(LogDLL(), "iEstadoGaveta"));
    // The integer return variable holds the same number as the out-value in the log.
    EXPECT_EQ(std::to_string(c.Parametros[0].ValorInteiro), ValorNoLog(LogDLL(), "iEstadoGaveta"));
    // The text variant follows the same form with its own parameter name.
    roda("tarvo_verificaestadogavetastr");
    EXPECT_EQ(log.back(), "<- Operação executada com Sucesso! Retornou:strEstadoGaveta: " +
                              ValorNoLog(LogDLL(), "strEstadoGaveta"));
    // The files the readings leave behind (the type-60 reports need a reduction).
    roda("tarvo_leituraxserial");
    // A reading that writes a file names that file in its success text.
    EXPECT_EQ(log.back(), "<- Operação executada com Sucesso! Arquivo \"impr.txt\" criado!");
    // A Z reduction with empty inputs runs first, because the type-60 report needs one.
    roda("tarvo_reducaoz", {"", ""});
    roda("tarvo_relatoriotipo60mestre");
    EXPECT_EQ(log.back(), "<- Operação executada com Sucesso! Arquivo \"RETORNO.txt\" criado!");
    // Identification readings with labels of their own.
    roda("tarvo_lecodigonacionalidentificacaoecf");
    // The national identification has its own "CNI: " label.
    EXPECT_EQ(log.back(), "<- Operação executada com Sucesso! CNI: " + ValorNoLog(LogDLL(), "CNI"));
    roda("tarvo_leparametrospaf");
    // The PAF parameters line has no space after "Sucesso!", and lists each field as name=value.
    EXPECT_EQ(log.back(), "<- Operação executada com Sucesso!CNPJ=" + ValorNoLog(LogDLL(), "CNPJ") +
                              " Data=" + ValorNoLog(LogDLL(), "Data") + " Hora=" +
                              ValorNoLog(LogDLL(), "Hora") + " NumSerie=" + ValorNoLog(LogDLL(), "NumSerie") +
                              " NumECF=" + ValorNoLog(LogDLL(), "NumECF") +
                              " GrandeTotal=" + ValorNoLog(LogDLL(), "GrandeTotal"));
    // The raw reading: its reply.
    roda("tarvo_executaleitura", {"LeInteiro", "NomeInteiro=\"COO\""});
    // Only the prefix is fixed, because the reply carries the printer's counter value.
    EXPECT_EQ(log.back().rfind("<- Operação executada com Sucesso! Retorno: ValorInteiro=", 0), 0u)
        << log.back();
    // A command without a success text.
    roda("tarvo_acionagaveta");
    // A command without a success text ends its line at "Sucesso!".
    EXPECT_EQ(log.back(), "<- Operação executada com Sucesso!");
}

// The cheque readings need a printer with a cheque station, which the library takes from
// TARVO.INI as it loads: the test writes the model and runs itself again in a child process.
TEST(DespachoCheque, ChequeReadingsGiveTheirResult) {
    // The library reads its INI from the folder named by this environment variable. The ModeloImp
    // key there decides which printer model it drives.
    const std::string ini = std::string(std::getenv("TARVO_HOME")) + "/TARVO.INI";
    // Without the flag variable this is the parent run: it writes the model, runs a child and
    // restores the model. With the flag set, this is the child, which runs the body below.
    if (!std::getenv("BELMORA_TESTE_CHEQUE")) {
        ASSERT_TRUE(plataforma::ArquivoIni::GravaChave(ini, "Sistema", "ModeloImp", "TARVO_ORVIKTH"));
        // fork followed by exec gives a new process that loads the library afresh, so it reads the
        // INI with the cheque model.
        const pid_t filho = ::fork();
        ASSERT_GE(filho, 0);
        // The child sets the flag and replaces itself with this test binary, limited to this
        // suite. _exit(127) runs only if execl fails, and it ends the child without running the
        // copied process's exit handlers.
        if (filho == 0) {
            ::setenv("BELMORA_TESTE_CHEQUE", "1", 1);
            ::execl("/proc/self/exe", "console_sequencias_despacho_test", "--gtest_filter=DespachoCheque.*",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int estado = 0;
        // The child printed its own failures, so the parent checks only that it exited normally
        // with status 0.
        ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "the child reported failures (above)";
        // Writes TARVO_RIX back to ModeloImp so that later tests in the parent run under that
        // model.
        plataforma::ArquivoIni::GravaChave(ini, "Sistema", "ModeloImp", "TARVO_RIX");
        // The parent skips the body, because the library it has loaded was not started with the
        // cheque model.
        return;
    }
    emulador::Emulador impressora;
    ASSERT_TRUE(impressora.Inicia(std::getenv("TARVO_DEVDIR"), "COM1")) << impressora.Erro();
    // A cheque is marked as inserted so the readings have something to read.
    impressora.Altera([](emulador::Impressora& i) { i.chequeInserido = true; });
    std::vector<std::string> log;
    // There is no fixture here, so the hooks are set and cleared by hand, before the local `log`
    // goes out of scope.
    belmora::DefineLogOperador([&](const std::string& l) { log.push_back(l); });
    belmora::DefineRelogioLogDLL([] { return kHoje; });
    auto logDLL = [] { return plataforma::Cp1252ParaUtf8(teste::LeArquivo(kLogDLL)); };
    seq::TComando c = Comando("tarvo_leituracheque");
    EXPECT_TRUE(seq::TrataComando(c)) << logDLL();
    EXPECT_EQ(log.back(),
              "<- Operação executada com Sucesso! Resultado: " + ValorNoLog(logDLL(), "CodigoCMC7"));
    // The returned code must contain the first ten characters of the emulator's CMC7.
    EXPECT_NE(log.back().find(impressora.Impressora().cmc7.substr(0, 10)), std::string::npos) << log.back();
    // The return variable takes the same code as the log's out-value.
    EXPECT_EQ(c.Parametros[0].ValorTexto, ValorNoLog(logDLL(), "CodigoCMC7"));
    seq::TComando s = Comando("tarvo_verificastatuscheque");
    EXPECT_TRUE(seq::TrataComando(s)) << logDLL();
    EXPECT_EQ(log.back(),
              "<- Operação executada com Sucesso! Resultado: " + ValorNoLog(logDLL(), "iStatusCheque"));
    belmora::DefineLogOperador(nullptr);
    belmora::DefineRelogioLogDLL(nullptr);
}

TEST_F(Despacho, AFailureLogsTheDriversErrorThenTheFailureLine) {
    // No linked document is open.
    seq::TComando c = Comando("tarvo_fechacomprovantenaofiscalvinculado");
    // Closing a linked receipt while none is open fails at the driver.
    EXPECT_FALSE(seq::TrataComando(c));
    // Three lines: executing, the driver's error indented by two spaces, then the failure line.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].rfind("  <- Erro nº: ", 0), 0u) << log[1];
    EXPECT_EQ(log[2], "<- Operação falhou!");
    // A Z counter that is not a number is refused before any call.
    Limpa();
    // "doze" is not a number, so the Z counter is refused before any library call is made.
    seq::TComando rfd = Comando("rfd_convertedamfd", {"doze"});
    EXPECT_FALSE(seq::TrataComando(rfd));
    // This refusal line uses "Nº" with a capital N, where the driver's error line in the case
    // above uses "nº".
    EXPECT_EQ(log,
              std::vector<std::string>({"-> Executando RFD_ConvertedaMFD",
                                        "  <- Erro Nº: -2 - Parâmetro inválido", "<- Operação falhou!"}));
    // No call log file means nothing reached the library.
    EXPECT_FALSE(std::filesystem::exists(kLogDLL));
}

TEST_F(Despacho, TheFillCheckRefusesUnfilledInputsExceptOnExemptKeys) {
    // The number of frames the emulator has received so far, kept to show later that nothing new
    // was sent.
    const std::size_t quadros = impressora.Quadros().size();
    // One parameter left unfilled: nothing is called.
    seq::TComando c = Comando("tarvo_vendeitem", {"001", "ARROZ", "FF", "I", "1", "2", "5,00", "$", "0,00"});
    // Unfills the fifth parameter, the quantity.
    c.Parametros[4].Preenchido = false;
    EXPECT_FALSE(seq::TrataComando(c));
    // Only two lines: the failure names the missing fill, and no driver call follows.
    EXPECT_EQ(log, std::vector<std::string>(
                       {"-> Executando Tarvo_VendeItem", "<- Operação falhou! Parametro não preenchido"}));
    // A command that lacks the parameters of its export (a hand-written line with count 0).
    Limpa();
    // A command with no parameters at all counts as unfilled for an export whose declaration takes
    // two.
    seq::TComando vazio;
    vazio.Nome = "Tarvo_EfetuaFormaPagamento";
    EXPECT_FALSE(seq::TrataComando(vazio));
    EXPECT_EQ(log.back(), "<- Operação falhou! Parametro não preenchido");
    // A builder pseudo-command is checked too.
    Limpa();
    // One value for two text inputs, so the second input stays unfilled.
    seq::TComando relogio = Comando("tarvo_programarelogio", {"04/03/2026"});
    EXPECT_FALSE(seq::TrataComando(relogio));
    EXPECT_EQ(log.back(), "<- Operação falhou! Parametro não preenchido");
    // No call log and no new frames: nothing went to the library or to the printer.
    EXPECT_FALSE(std::filesystem::exists(kLogDLL));
    EXPECT_EQ(impressora.Quadros().size(), quadros);
    // Exempt keys run with their values as they stand (empty text).
    Limpa();
    // Comando fills nothing here, yet this key is exempt and runs with an empty text.
    seq::TComando abre = Comando("tarvo_abrecupom");
    ASSERT_FALSE(abre.Parametros[0].Preenchido);
    EXPECT_TRUE(seq::TrataComando(abre));
    // The unfilled text goes out as "".
    EXPECT_EQ(Chamadas(LogDLL()), std::vector<std::string>({"Tarvo_AbreCupom(\"\");"}));
    // Unfilled return variables are no inputs.
    Limpa();
    // The only parameter is a return variable, so the fill check does not look at it.
    seq::TComando cupom = Comando("tarvo_numerocupom");
    ASSERT_FALSE(cupom.Parametros[0].Entrada);
    EXPECT_TRUE(seq::TrataComando(cupom));
    EXPECT_EQ(cupom.Parametros[0].ValorTexto, ValorNoLog(LogDLL(), "strRetorno"));
    // The returned receipt number has six characters.
    EXPECT_EQ(cupom.Parametros[0].ValorTexto.size(), 6u);
}

TEST_F(Despacho, ASaleWithoutDiscountRunsFromASequence) {
    // The discount of the sale left empty, as a saved sequence keeps it: the export takes an
    // empty discount type, so the sale runs and the payment and close after it too.
    seq::TComando venda;
    std::string erro;
    // Both discount fields carry the unfilled marker, as a saved sequence writes them.
    ASSERT_TRUE(seq::LeLinhaSequencia(
        "Tarvo_VendeItem(Codigo:string:001;Descricao:string:ARROZ;Aliquota:string:FF;TipoQuantidade:string:I;"
        "Quantidade:string:1;CasasDecimais:integer:2;ValorUnitario:string:5,00;"
        "TipoDesconto:string:!!!ParametroNaoPreenchido;Desconto:string:!!!ParametroNaoPreenchido;);9",
        venda, erro))
        << erro;
    std::vector<seq::TComando> sequencia = {Comando("tarvo_abrecupom"), venda,
                                            Comando("tarvo_fechacupomresumido", {"-2", "OBRIGADO"})};
    // The sequence runs twice. The second pass's open succeeds only if the first pass closed its
    // receipt.
    for (int passe = 0; passe < 2; ++passe)
        for (seq::TComando& c : sequencia) EXPECT_TRUE(seq::TrataComando(c)) << c.Nome << "\n" << LogDLL();
    // Three commands times two passes gives six success lines.
    EXPECT_EQ(std::count(log.begin(), log.end(), "<- Operação executada com Sucesso!"), 6);
    // The first pass's sale is the second call line. Its unfilled discount fields go out as empty
    // texts after the integer 2.
    EXPECT_EQ(Chamadas(LogDLL())[1], R"(Tarvo_VendeItem("001","ARROZ","FF","I","1",2,"5,00","","");)");
    // The receipt is closed at the end, so no document is open.
    EXPECT_EQ(impressora.Impressora().aberto.tipo, emulador::TipoDocumento::Nenhum);
    // A sale whose quantity is not filled is still refused.
    Limpa();
    // The empty discount does not exempt the rest of the sale: an unfilled quantity still stops
    // it.
    venda.Parametros[4].Preenchido = false;
    EXPECT_FALSE(seq::TrataComando(venda));
    EXPECT_EQ(log.back(), "<- Operação falhou! Parametro não preenchido");
}

TEST_F(Despacho, NamesAreMatchedLowerCasedAndTrimmed) {
    seq::TComando c;
    c.Nome = "Tarvo_Inexistente";
    // An unknown name logs only the executing line, with no failure line and no call.
    EXPECT_FALSE(seq::TrataComando(c));
    EXPECT_EQ(log, std::vector<std::string>({"-> Executando Tarvo_Inexistente"}));
    EXPECT_FALSE(std::filesystem::exists(kLogDLL));
    Limpa();
    // Surrounding spaces and upper case still match the key, while the operator log shows the name
    // exactly as written.
    c.Nome = " TARVO_LEITURAX ";
    EXPECT_TRUE(seq::TrataComando(c));
    EXPECT_EQ(log, std::vector<std::string>(
                       {"-> Executando  TARVO_LEITURAX ", "<- Operação executada com Sucesso!"}));
    EXPECT_EQ(Chamadas(LogDLL()), std::vector<std::string>({"Tarvo_LeituraX();"}));
}

TEST_F(Despacho, TextsGoToTheLibraryInWindows1252AndComeBackInUtf8) {
    seq::TComando c = Comando("tarvo_programaoperador", {"João"});
    EXPECT_TRUE(seq::TrataComando(c));
    // The raw bytes of the call log are read without conversion. The accented letter must reach
    // the library as one Windows-1252 byte.
    EXPECT_NE(teste::LeArquivo(kLogDLL).find("Tarvo_ProgramaOperador(\"Jo\xE3o\");"), std::string::npos);
}

TEST_F(Despacho, NoExceptionLeavesTheDispatch) {
    // An operator log that throws on the first line, then on every line.
    int linhas = 0;
    // Every write to the operator log is counted, then throws.
    belmora::DefineLogOperador([&](const std::string&) {
        ++linhas;
        throw std::runtime_error("log cheio");
    });
    seq::TComando c = Comando("tarvo_leiturax");
    bool r = true;
    // The dispatch must catch the exception itself and report failure by returning false.
    EXPECT_NO_THROW(r = seq::TrataComando(c));
    EXPECT_FALSE(r);
    // Two writes are attempted, each of them throwing, before the dispatch gives up.
    EXPECT_EQ(linhas, 2);
}

TEST_F(Despacho, AReceiptOpenedSoldPaidAndClosed) {
    struct Passo {
        std::string chave;
        std::vector<std::string> valores;
        std::string chamada;
    };
    // A full receipt: open with an empty text, sell two units at 5,00, start closing, pay 10,00,
    // finish with a message, then take a reading X.
    const std::vector<Passo> passos = {
        {"tarvo_abrecupom", {""}, "Tarvo_AbreCupom(\"\");"},
        {"tarvo_vendeitem",
         {"001", "ARROZ", "FF", "I", "2", "2", "5,00", "$", "0,00"},
         "Tarvo_VendeItem(\"001\",\"ARROZ\",\"FF\",\"I\",\"2\",2,\"5,00\",\"$\",\"0,00\");"},
        {"tarvo_iniciafechamentocupom",
         {"A", "$", "0,00"},
         "Tarvo_IniciaFechamentoCupom(\"A\",\"$\",\"0,00\");"},
        {"tarvo_efetuaformapagamento",
         {"Dinheiro", "10,00"},
         "Tarvo_EfetuaFormaPagamento(\"Dinheiro\",\"10,00\");"},
        {"tarvo_terminafechamentocupom", {"Volte sempre"}, "Tarvo_TerminaFechamentoCupom(\"Volte sempre\");"},
        {"tarvo_leiturax", {}, "Tarvo_LeituraX();"},
    };
    std::vector<std::string> esperado, chamadas;
    // Each step adds its executing and success lines and its expected call line.
    for (const Passo& p : passos) {
        seq::TComando c = Comando(p.chave, p.valores);
        EXPECT_TRUE(seq::TrataComando(c)) << p.chave << "\n" << LogDLL();
        esperado.push_back("-> Executando " + c.Nome);
        esperado.push_back("<- Operação executada com Sucesso!");
        chamadas.push_back(p.chamada);
    }
    EXPECT_EQ(log, esperado);
    EXPECT_EQ(Chamadas(LogDLL()), chamadas);
    // After the close, the emulator has no document open.
    EXPECT_EQ(impressora.Impressora().aberto.tipo, emulador::TipoDocumento::Nenhum);
}

}  // namespace
