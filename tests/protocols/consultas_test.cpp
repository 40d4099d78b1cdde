// Table and status readings against a scripted printer: replies the emulator does not give
// (failures in the middle of a sequence, odd memory figures) and the exact commands sent.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "comum/ambiente.h"
#include "comum/roteiro.h"
#include "driver/core/configuracao.h"
#include "driver/core/estado.h"
#include "driver/core/formatadores.h"
#include "driver/core/registro.h"
#include "driver/protocols/parametros/parametros.h"
#include "tarvo.h"

namespace {

using namespace tarvo;
using teste::Roteiro;

// "Command;parameters" -> reply code and data; anything else is answered with success and
// no data (a reading: an empty value of its kind).
using Tabela = std::map<std::string, std::pair<std::string, std::string>>;

// The reply a table-less reading gets: success with the zero or empty value of its kind, so the
// engine can parse it. Commands not listed get success with no data at all.
std::string ValorVazio(const std::string& comando) {
    if (comando == "LeInteiro") return "ValorInteiro=0";
    if (comando == "LeMoeda") return "ValorMoeda=0,0000";
    if (comando == "LeTexto") return "ValorTexto=\"\"";
    if (comando == "LeIndicador") return "ValorNumericoIndicador=0 ValorTextoIndicador=\"0\"";
    if (comando == "LeData") return "ValorData=#01/01/2011#";
    if (comando == "LeMeioPagamento")
        return "CodMeioPagamentoProgram=0 NomeMeioPagamento=\"\" PermiteVinculado=No";
    return "";
}

// The error reply used wherever a reading is made to fail. Its code 8004 turns up as
// Erro().UltimoRetorno.
const std::pair<std::string, std::string> kFalha{"8004", "Nome=\"Registrador\" Texto=\"inexistente\""};

class Consultas : public ::testing::Test {
  protected:
    teste::PastaTemporaria home, dev;
    teste::Variavel v1{"TARVO_HOME", home.Caminho()};
    teste::Variavel v2{"TARVO_DEVDIR", dev.Caminho()};

    // Extra lines are appended after Path, inside [Sistema] unless they open a section of their
    // own.
    void Carrega(const std::string& extra = "") {
        teste::EscreveArquivo(home / "TARVO.INI", "[Sistema]\r\nPorta=COM1\r\nTimeOutComandos=5\r\nPath=" +
                                                      home.Caminho() + "\r\n" + extra);
        CarregaConfiguracao();
        Estado().PrimeiroUsoFeito = true;
    }
    // Builds a responder from a table of "Command;parameters" keys. The key is cut from the frame
    // by dropping everything up to its first ';' and from its last ';' on. A frame with no entry
    // in the table gets code "0" and ValorVazio of the command name, which is the part of the key
    // before its next ';'.
    static Roteiro::Responde Responde(Tabela t) {
        return [t](const std::string& q) {
            std::string corpo = q.substr(q.find(';') + 1);
            corpo = corpo.substr(0, corpo.rfind(';'));
            auto it = t.find(corpo);
            std::string codigo = it == t.end() ? "0" : it->second.first;
            std::string dados =
                it == t.end() ? ValorVazio(corpo.substr(0, corpo.find(';'))) : it->second.second;
            return teste::Resposta{{Roteiro::Quadro(Roteiro::Pacote(q), codigo, dados)}};
        };
    }
};

// The CNPJ failure stops the pair: only one command is sent, the call returns 0, and the printer's
// 8004 becomes the last result. Both buffers are still filled with spaces to their full widths, 18
// and 15.
TEST_F(Consultas, AFailedCnpjReadingIsTheResultAndTheIeIsNotAskedFor) {
    Carrega();
    Roteiro impressora(dev.Caminho(), "COM1",
                       Responde({{"LeTexto;NomeTexto=\"CNPJ\"", kFalha},
                                 {"LeTexto;NomeTexto=\"IE\"", {"0", "ValorTexto=\"123456\""}}}));
    char cnpj[19], ie[16];
    EXPECT_EQ(Tarvo_CNPJ_IE(cnpj, ie), 0);
    EXPECT_EQ(Erro().UltimoRetorno, 8004);
    EXPECT_EQ(impressora.Comandos(), std::vector<std::string>{"LeTexto;NomeTexto=\"CNPJ\""});
    EXPECT_EQ(std::string(cnpj), std::string(18, ' '));
    EXPECT_EQ(std::string(ie), std::string(15, ' '));
}

TEST_F(Consultas, CnpjAndIeArePaddedToTheirWidths) {
    Carrega();
    Roteiro impressora(dev.Caminho(), "COM1",
                       Responde({{"LeTexto;NomeTexto=\"CNPJ\"", {"0", "ValorTexto=\"12.345.678/0001-99\""}},
                                 {"LeTexto;NomeTexto=\"IE\"", {"0", "ValorTexto=\"123456\""}}}));
    char cnpj[19], ie[16];
    // The IE is padded on the right to 15. The CNPJ is also written to RETORNO.TXT in the program
    // folder, ending in CRLF.
    EXPECT_EQ(Tarvo_CGC_IE(cnpj, ie), 1);
    EXPECT_STREQ(cnpj, "12.345.678/0001-99");
    EXPECT_STREQ(ie, "123456         ");
    EXPECT_EQ(teste::LeArquivo(home / "RETORNO.TXT"), "12.345.678/0001-99\r\n");
}

// Each of the three readings is made to fail in two ways: a printer error, giving 8004, or a
// success without a value, giving -1. Neither may leave a status built from the "3" read before
// it.
TEST_F(Consultas, TheStatusWordIsNotBuiltFromAnEarlierReplyAfterAFailedReading) {
    Carrega();
    // A printer's error, or a success that carries no value.
    for (const auto& [resposta, codigo] :
         {std::pair{kFalha, 8004}, std::pair{std::pair<std::string, std::string>{"0", ""}, -1}})
        for (const char* falha :
             {"LeInteiro;NomeInteiro=\"TipoDocEmEmissao\"", "LeIndicador;NomeIndicador=\"SemPapel\"",
              "LeIndicador;NomeIndicador=\"SensorPoucoPapel\""}) {
            // The reply before the failing one says a receipt is open ("3").
            Tabela t{{"LeInteiro;NomeInteiro=\"TipoDocEmEmissao\"", {"0", "ValorInteiro=3"}}};
            // When falha is TipoDocEmEmissao itself, this overwrites the "3" entry, so that
            // reading fails first.
            t[falha] = resposta;
            Roteiro impressora(dev.Caminho(), "COM1", Responde(t));
            // Sentinels: a failed call must leave the caller's integers untouched, unlike some
            // calls below that clear their buffers.
            int ack = 77, st1 = 77, st2 = 77;
            EXPECT_EQ(Tarvo_VerificaEstadoImpressora(&ack, &st1, &st2), 0) << falha;
            EXPECT_EQ(Erro().UltimoRetorno, codigo);
            EXPECT_EQ(ack, 77);
            EXPECT_EQ(st1, 77);
            EXPECT_EQ(st2, 77);
            char a[4] = "x", b[4] = "x", c[4] = "x";
            EXPECT_EQ(Tarvo_VerificaEstadoImpressoraStr(a, b, c), 0);
            EXPECT_STREQ(a, "x");
        }
}

// A reading answered with success but without its value, or with one out of its shape, fails:
// no value is made up ("000000", a slot "", a COO ""), and nothing built from it is sent.
TEST_F(Consultas, AReadingWithoutItsValueFailsAndNothingBuiltFromItIsSent) {
    // Each case sends only its reading and fails with -1 and the same message, so no value is made
    // up from a missing or malformed reply.
    Carrega();
    const std::string coo = "LeInteiro;NomeInteiro=\"COO\"",
                      livre = "LeInteiro;NomeInteiro=\"AliquotaDisponivel\"",
                      reducao = "LeTexto;NomeTexto=\"DadosUltimaReducaoZ\"";
    // Gives "1:<number>" on success and just the result code otherwise, so one string comparison
    // checks both.
    auto numeroCupom = [] {
        char b[16] = "x";
        const int r = Tarvo_NumeroCupom(b);
        return r == 1 ? std::to_string(r) + ":" + b : std::to_string(r);
    };
    // With empty arguments, the reversal takes its COO from the COO reading, as the command list
    // at the end shows.
    auto estorno = [] { return std::to_string(Tarvo_EstornoNaoFiscalVinculadoMFD("", "", "")); };
    auto aliquota = [] { return std::to_string(Tarvo_ProgramaAliquota("18,00", 0)); };
    auto reducaoMfd = [] {
        char b[2048] = "x";
        return std::to_string(Tarvo_DadosUltimaReducaoMFD(b));
    };
    const struct {
        const char* caso;
        std::string leitura, dados;
        std::function<std::string()> chama;
    } casos[] = {
        {"code 0, no value", coo, "", numeroCupom},
        {"a key without its number", coo, "ValorInteiro=", numeroCupom},
        {"a number out of shape", coo, "ValorInteiro=12a", numeroCupom},
        {"another reading's key", coo, "ValorMoeda=12,0000", numeroCupom},
        {"code 0, no value", coo, "", estorno},
        {"code 0, no value", livre, "", aliquota},
        {"a text without its quotes", reducao, "ValorTexto=", reducaoMfd},
        {"a reduction without its COO", reducao, "ValorTexto=\"01\"", reducaoMfd},
    };
    // A fresh Roteiro per case, so Comandos() holds only that case's frames.
    for (const auto& c : casos) {
        Roteiro impressora(dev.Caminho(), "COM1", Responde({{c.leitura, {"0", c.dados}}}));
        EXPECT_EQ(c.chama(), "0") << c.caso << ": " << c.leitura;
        EXPECT_EQ(Erro().UltimoRetorno, -1) << c.caso;
        EXPECT_EQ(Erro().UltimaMensagem, "Falha de comunica\xE7\xE3o: leitura sem valor") << c.caso;
        EXPECT_EQ(impressora.Comandos(), std::vector<std::string>{c.leitura}) << c.caso;
    }
    // The same readings with their values go on to what they were for.
    Roteiro impressora(dev.Caminho(), "COM1",
                       Responde({{coo, {"0", "ValorInteiro=000042"}}, {livre, {"0", "ValorInteiro=3"}}}));
    // The COO keeps its leading zeros, "000042", both in the returned text and in
    // EstornaCreditoDebito.
    EXPECT_EQ(numeroCupom(), "1:000042");
    EXPECT_EQ(estorno(), "1");
    EXPECT_EQ(aliquota(), "1");
    EXPECT_EQ(impressora.Comandos(),
              (std::vector<std::string>{coo, coo, "EstornaCreditoDebito;COO=000042", livre,
                                        "DefineAliquota;CodAliquotaProgramavel=3 PercentualAliquota=18,00"}));
}

// A receipt in emission (3) and no paper (1) add up to 128 + 2 = 130 in st1. The low-paper sensor
// reads 0, leaving st2 at 0. The acknowledge byte comes back as 6.
TEST_F(Consultas, StatusBitsAndTheirTexts) {
    Carrega();
    Roteiro impressora(dev.Caminho(), "COM1",
                       Responde({{"LeInteiro;NomeInteiro=\"TipoDocEmEmissao\"", {"0", "ValorInteiro=3"}},
                                 {"LeIndicador;NomeIndicador=\"SemPapel\"",
                                  {"0", "ValorNumericoIndicador=1 ValorTextoIndicador=\"1\""}},
                                 {"LeIndicador;NomeIndicador=\"SensorPoucoPapel\"",
                                  {"0", "ValorNumericoIndicador=0 ValorTextoIndicador=\"0\""}}}));
    int ack = 0, st1 = 0, st2 = 0;
    EXPECT_EQ(Tarvo_VerificaEstadoImpressoraMFD(&ack, &st1, &st2, 0), 1);
    EXPECT_EQ(ack, 6);
    EXPECT_EQ(st1, 128 + 2);
    EXPECT_EQ(st2, 0);
    char a[4], b[4], c[4];
    EXPECT_EQ(Tarvo_VerificaEstadoImpressoraStr(a, b, c), 1);
    EXPECT_STREQ(a, "6");
    EXPECT_STREQ(b, "130");
    EXPECT_STREQ(c, "0");
    EXPECT_EQ(Tarvo_VerificaEstadoImpressora(nullptr, nullptr, nullptr), 1);  // no crash
}

// Used share of the detail-tape memory as the printer reports it -> free share and size.
struct Memoria {
    std::string usado, livreBytes, percentual, tamanho;
};
// Lets gtest print a parameter readably when a case fails, instead of as raw bytes.
void PrintTo(const Memoria& m, std::ostream* os) {
    *os << m.usado << " used, " << m.livreBytes << " free";
}

// Reuses the Consultas fixture and adds one Memoria row per instance.
class MemoriaFita : public Consultas, public ::testing::WithParamInterface<Memoria> {};

TEST_P(MemoriaFita, FreeShareAndSizeNeverFailOnOddFigures) {
    Carrega();
    const Memoria& m = GetParam();
    Roteiro impressora(
        dev.Caminho(), "COM1",
        Responde({{"LeInteiro;NomeInteiro=\"PercentualMFDUtilizada\"", {"0", "ValorInteiro=" + m.usado}},
                  {"LeInteiro;NomeInteiro=\"MFDLivre\"", {"0", "ValorInteiro=" + m.livreBytes}}}));
    // 7 bytes hold "99,99%" and its terminator, and 10 hold the nine digits of 268435456. Every
    // expected row therefore fits these buffers exactly.
    char percentual[7], tamanho[10];
    EXPECT_EQ(Tarvo_PercentualLivreMFD(percentual), 1);
    EXPECT_EQ(std::string(percentual), m.percentual);
    EXPECT_EQ(Tarvo_TamanhoTotalMFD(tamanho), 1);
    EXPECT_EQ(std::string(tamanho), m.tamanho);
}

// Each total size is derived from the free bytes and the used share. For example, 838861 free at
// 95,00 % used is about 16777220 bytes, reported as 16777216. When no bytes are free the size is
// "0", with no division by a zero free share.
INSTANTIATE_TEST_SUITE_P(
    Figuras, MemoriaFita,
    ::testing::Values(Memoria{"0", "8387769", "99,99%", "8388608"},       // an empty 8 MB memory
                      Memoria{"9500", "838861", "04,99%", "16777216"},    // 95,00 % of 16 MB used
                      Memoria{"5000", "16777216", "49,99%", "33554432"},  // half of 32 MB
                      Memoria{"0", "268435456", "99,99%", "268435456"},   // the largest
                      Memoria{"9999", "0", "00,00%", "0"},                // full: no division by zero
                      Memoria{"10000", "0", "00,00%", "0"},               // beyond 99,99 %: not negative
                      Memoria{"123456", "0", "00,00%", "0"}));

// A failure at the first reading empties the buffer, so no old text is left to be read as a
// percentage.
TEST_F(Consultas, AFailedMemoryReadingLeavesNoAnswer) {
    Carrega();
    Roteiro impressora(dev.Caminho(), "COM1",
                       Responde({{"LeInteiro;NomeInteiro=\"PercentualMFDUtilizada\"", kFalha}}));
    char percentual[7] = "x";
    EXPECT_EQ(Tarvo_PercentualLivreMFD(percentual), 0);
    EXPECT_STREQ(percentual, "");
}

// The five readings together add up to 1 + 2 + 4 + 32 = 39. The text form writes this as three
// zero-padded digits, "039".
TEST_F(Consultas, FiscalFlagsAddUpAndStayZeroAfterAFailure) {
    Carrega();
    const std::string sim = "ValorNumericoIndicador=1 ValorTextoIndicador=\"1\"";
    const std::string nao = "ValorNumericoIndicador=0 ValorTextoIndicador=\"0\"";
    {
        Roteiro impressora(
            dev.Caminho(), "COM1",
            Responde({{"LeInteiro;NomeInteiro=\"TipoDocEmEmissao\"", {"0", "ValorInteiro=3"}},
                      {"LeTexto;NomeTexto=\"NomeEstadoFiscal\"", {"0", "ValorTexto=\"ESTADO_PAGAMENTO \""}},
                      {"LeIndicador;NomeIndicador=\"HorarioVerao\"", {"0", sim}},
                      {"LeIndicador;NomeIndicador=\"DiaFechado\"", {"0", nao}},
                      {"LeInteiro;NomeInteiro=\"TipoUltimoDocEmitido\"", {"0", "ValorInteiro=1"}}}));
        int flags = -1;
        EXPECT_EQ(Tarvo_FlagsFiscais(&flags), 1);
        EXPECT_EQ(flags, 1 + 2 + 4 + 32);
        char texto[4];
        EXPECT_EQ(Tarvo_FlagsFiscaisStr(texto), 1);
        EXPECT_STREQ(texto, "039");
    }
    {
        // A failure partway through sets the flags to 0, not to the -1 the caller put there and
        // not to a partial sum.
        Roteiro impressora(dev.Caminho(), "COM1",
                           Responde({{"LeInteiro;NomeInteiro=\"TipoDocEmEmissao\"", {"0", "ValorInteiro=3"}},
                                     {"LeIndicador;NomeIndicador=\"DiaFechado\"", kFalha}}));
        int flags = -1;
        EXPECT_EQ(Tarvo_FlagsFiscais(&flags), 0);
        EXPECT_EQ(flags, 0);
    }
}

// The buffer is emptied on failure, so "x" cannot be mistaken for a mode.
TEST_F(Consultas, AFailedModeReadingHandsBackNothingThatLooksLikeAMode) {
    Carrega();
    Roteiro impressora(dev.Caminho(), "COM1",
                       Responde({{"LeIndicador;NomeIndicador=\"IntervencaoTecnica\"", kFalha}}));
    char modo[2] = "x";
    EXPECT_EQ(Tarvo_VerificaModoOperacao(modo), 0);
    EXPECT_STREQ(modo, "");
}

TEST_F(Consultas, TheDrawerIsInvertedByModoGavetaAlsoAfterAFailure) {
    // ModoGaveta=1 inverts the sensor: a reading of 0 is reported as 1, in both the integer and
    // the text form.
    Carrega("ModoGaveta=1\r\n");
    {
        Roteiro impressora(dev.Caminho(), "COM1",
                           Responde({{"LeIndicador;NomeIndicador=\"SensorGaveta\"",
                                      {"0", "ValorNumericoIndicador=0 ValorTextoIndicador=\"0\""}}}));
        int gaveta = -1;
        EXPECT_EQ(Tarvo_VerificaEstadoGaveta(&gaveta), 1);
        EXPECT_EQ(gaveta, 1);
        char texto[2];
        EXPECT_EQ(Tarvo_VerificaEstadoGavetaStr(texto), 1);
        EXPECT_STREQ(texto, "1");
    }
    {
        // Even when the reading fails, the value handed back is the inverted one (1). The power-on
        // check against the same failing printer returns -6.
        Roteiro impressora(dev.Caminho(), "COM1",
                           Responde({{"LeIndicador;NomeIndicador=\"SensorGaveta\"", kFalha}}));
        int gaveta = -1;
        EXPECT_EQ(Tarvo_VerificaEstadoGaveta(&gaveta), 0);
        EXPECT_EQ(gaveta, 1);
        EXPECT_EQ(Tarvo_VerificaImpressoraLigada(), -6);
    }
}

// No device exists for COM1, so opening the port fails with -5 and both walks empty their buffers.
TEST_F(Consultas, AWalkWithoutAPrinterReportsTheFailure) {
    Carrega();  // no port COM1 at all
    char texto[2200] = "x";
    EXPECT_EQ(Tarvo_VerificaRecebimentoNaoFiscal(texto), -5);
    EXPECT_STREQ(texto, "");
    EXPECT_EQ(Tarvo_VerificaTotalizadoresParciais(texto), -5);
    EXPECT_STREQ(texto, "");
}

// A totaliser refused with 8005 counts as empty rather than as a failure, so the walk returns 1
// and the last result is 0. Only code 2 has data.
TEST_F(Consultas, AReceiptTotaliserThePrinterRefusesIsTakenAsEmpty) {
    Carrega();
    Tabela t;
    for (int n = 0; n < 10; ++n)
        t["LeNaoFiscal;CodNaoFiscal=" + std::to_string(n)] = {"8005", "A=\"Totalizador\" B=\"vazio\""};
    t["LeNaoFiscal;CodNaoFiscal=2"] = {"0", "CodNaoFiscal=2 NomeNaoFiscal=\"CONTA\" TipoNaoFiscal=Yes"};
    t["LeMoeda;NomeDadoMonetario=\"TotalDiaNaoFiscal[2]\""] = {"0", "ValorMoeda=12,3400"};
    t["LeInteiro;NomeInteiro=\"CON[2]\""] = {"0", "ValorInteiro=7"};
    Roteiro impressora(dev.Caminho(), "COM1", Responde(t));
    char texto[2200];
    EXPECT_EQ(Tarvo_VerificaRecebimentoNaoFiscal(texto), 1);
    EXPECT_EQ(Erro().UltimoRetorno, 0);
    // Each entry is a 4-digit count and a 20-digit value in cents, followed by a name padded to
    // 19. That makes 24 + 19 = 43 characters. For example, code 2 gives 0007, then 12,34 as 1234
    // zero-padded to 20, then "CONTA" padded.
    const std::string vazio = std::string(24, '0') + std::string(19, ' ');
    std::string esperado;
    for (int n = 0; n < 50; ++n) {
        if (n) esperado += ",";
        esperado += n == 2 ? "0007" + std::string(16, '0') + "1234" + "CONTA" + std::string(14, ' ') : vazio;
    }
    EXPECT_EQ(std::string(texto), esperado);
    // 50 entries of 43 plus 49 commas make 2199 characters. With the terminator that is 2200, the
    // whole buffer.
    EXPECT_EQ(esperado.size() + 1, sizeof texto);
}

// An 8031 refusal for department 1 is written as an empty entry (40 zeros and 10 spaces). The 8004
// failure at department 2 ends the walk with result 0 but keeps what was read before it.
TEST_F(Consultas, DepartmentsReadBeforeAFailureAreKept) {
    Carrega();
    Tabela t;
    t["LeDepartamento;CodDepartamento=0"] = {"0", "CodDepartamento=0 NomeDepartamento=\"BEBIDAS\""};
    t["LeMoeda;NomeDadoMonetario=\"TotalDiaValorVendasDepartamento[0]\""] = {"0", "ValorMoeda=10,0000"};
    t["LeMoeda;NomeDadoMonetario=\"TotalDiaQuantidadeVendasDepartamento[0]\""] = {"0", "ValorMoeda=2,5000"};
    t["LeDepartamento;CodDepartamento=1"] = {"8031", "A=\"Departamento\" B=\"vazio\""};
    t["LeDepartamento;CodDepartamento=2"] = kFalha;
    Roteiro impressora(dev.Caminho(), "COM1", Responde(t));
    char texto[1020];
    EXPECT_EQ(Tarvo_VerificaDepartamentos(texto), 0);
    EXPECT_EQ(Erro().UltimoRetorno, 8004);
    // 10,0000 and 2,5000 become 1000 and 250 in hundredths, each zero-padded to 20. The name is
    // padded to 10.
    EXPECT_EQ(std::string(texto), PreencheZerosEsquerda("1000", 20) + PreencheZerosEsquerda("250", 20) +
                                      "BEBIDAS   ," + std::string(40, '0') + std::string(10, ' '));
}

// Every reading is answered with the empty value of its kind. The differing results show how each
// call treats a null argument without crashing: it succeeds, returns 0, or refuses with -2.
TEST_F(Consultas, NullPointersFromTheHostDoNoHarm) {
    Carrega();
    Roteiro impressora(dev.Caminho(), "COM1", Responde({}));
    EXPECT_EQ(Tarvo_CNPJ_IE(nullptr, nullptr), 1);
    EXPECT_EQ(Tarvo_MarcaModeloTipoImpressoraMFD(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Tarvo_VerificaEstadoImpressoraStr(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Tarvo_FlagsFiscais(nullptr), 1);
    EXPECT_EQ(Tarvo_LeIndicadores(nullptr), 1);
    EXPECT_EQ(Tarvo_VerificaEstadoGaveta(nullptr), 1);
    EXPECT_EQ(Tarvo_ValorTotalizadorNaoFiscal(nullptr, nullptr), 0);  // no code comes back for no name
    EXPECT_EQ(Tarvo_ValorFormaPagamento(nullptr, nullptr), 0);
    EXPECT_EQ(Tarvo_LeNomeRelatorioGerencial(nullptr, nullptr), -2);
    EXPECT_EQ(Tarvo_ProgramaFormaPagamentoMFD(nullptr, nullptr), 1);
    EXPECT_EQ(Tarvo_ProgramaMoedaPlural(nullptr), 1);
    EXPECT_EQ(Tarvo_NomeiaRelatorioGerencialMFD(nullptr, nullptr), -2);
    EXPECT_EQ(Tarvo_AutenticacaoMFD(nullptr, nullptr), 0);  // no cheque station on this model
    EXPECT_EQ(Tarvo_CodigoBarrasITFMFD(nullptr), 1);
    EXPECT_EQ(Tarvo_VerificaFormasPagamentoMFD(nullptr), 1);
}

}  // namespace
