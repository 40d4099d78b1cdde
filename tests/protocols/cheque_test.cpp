// Cheques, authentication, barcodes and programming against a scripted printer: the exact
// parameter texts sent, and what is refused before anything is sent.
#include <gtest/gtest.h>

#include "comum/ambiente.h"
#include "comum/roteiro.h"
#include "driver/core/configuracao.h"
#include "driver/core/estado.h"
#include "driver/core/registro.h"
#include "driver/protocols/parametros/parametros.h"
#include "platform/ini.h"
#include "tarvo.h"

namespace {

using namespace tarvo;
using teste::Roteiro;

// Each test gets its own program folder and device folder. The engine finds them through the two
// environment variables, so the scripted printer in the device folder answers as port COM1.
class Documentos : public ::testing::Test {
  protected:
    teste::PastaTemporaria home, dev;
    teste::Variavel v1{"TARVO_HOME", home.Caminho()};
    teste::Variavel v2{"TARVO_DEVDIR", dev.Caminho()};

    // Writes a fresh TARVO.INI for the given model and reloads the configuration. It can be called
    // again within a test to switch models, as ChequesAreRefusedBeforeAnythingIsSent does. Any
    // extra lines go after Path, in the same section. Marking first use as done keeps the engine
    // from sending any first-use commands, so Comandos() holds only what the call under test sent.
    void Carrega(const std::string& modelo, const std::string& extra = "") {
        teste::EscreveArquivo(home / "TARVO.INI",
                              "[Sistema]\r\nPorta=COM1\r\nTimeOutComandos=5\r\nModeloImp=" + modelo +
                                  "\r\nPath=" + home.Caminho() + "\r\n" + extra);
        CarregaConfiguracao();
        Estado().PrimeiroUsoFeito = true;
    }
};

constexpr const char* kComCheque = "TARVO_ORVIKTH";  // sub-model 1: cheque station
constexpr const char* kSemCheque = "TARVO_RIX";      // sub-model 0

// One call per cheque variant goes through CHEQUES.INI. The file is written in lower case here,
// and a later test writes it as CHEQUES.INI.
TEST_F(Documentos, AChequeCarriesItsTextsAndTheBankLayout) {
    Carrega(kComCheque);
    teste::EscreveArquivo(home / "cheques.ini",  // found whatever its letter case
                          "[001]\r\nObservacao=Banco um\r\nHPosAno=45\r\nHPosValor=60\r\nVPosValor=2\r\n"
                          "HPosCidade=\r\nVPosCidade=x 1\r\nHPosDia=+0\r\nVPosMsgLinha1=-1\r\n"
                          "[002]\r\nHPosAno=40\r\n");
    Roteiro impressora(dev.Caminho(), "COM1", Roteiro::Sucesso());
    const std::string mensagem = std::string(80, 'a') + std::string(20, 'b');
    // The value is in cents, so "12345" is sent as 123,45. A six-digit date "311210" becomes
    // #31/12/2010#. Payee and city are trimmed at both ends, and a double quote inside a text is
    // sent as \x22. The 100-character message is split at 80, giving one line of 80 'a' and one of
    // 20 'b'.
    EXPECT_EQ(Tarvo_ImprimeCheque("001", "12345", " Jo\xE3o \"Silva\" ", "  Porto Alegre  ", "311210",
                                  mensagem.c_str()),
              1);
    // The eight-digit date "01022011" gives #01/02/2011#, and "100" gives 1,00. Bank 002 has only
    // HPosAno, so that is the only layout setting sent.
    EXPECT_EQ(Tarvo_ImprimeChequeMFD("002", "100", "Ana", "Lajeado", "01022011", "", "0", ""), 1);
    auto c = impressora.Comandos();
    ASSERT_EQ(c.size(), 2u);
    // Of bank 001's keys, only the position values that are plain numbers reach the command.
    // Observacao, an empty HPosCidade, "x 1", "+0" and "-1" leave nothing. The space before "=" in
    // the message keys is matched exactly as the engine writes it.
    EXPECT_EQ(
        c[0],
        "ImprimeCheque;Cidade=\"Porto Alegre\" Data=#31/12/2010# Favorecido=\"Jo\xE3o \\x22Silva\\x22\" "
        "Valor=123,45 MensagemDocLinha1 =\"" +
            std::string(80, 'a') + "\" MensagemDocLinha2 =\"" + std::string(20, 'b') +
            "\" HPosAno=5 HPosValor=60 VPosValor=2");
    EXPECT_EQ(c[1],
              "ImprimeCheque;Cidade=\"Lajeado\" Data=#01/02/2011# Favorecido=\"Ana\" Valor=1,00 HPosAno=40");
}

// Each text is cut to its field, and an escape that would straddle the cut is moved or dropped
// whole, never split.
TEST_F(Documentos, TheChequesTextsAreCutToTheirFieldsWithEveryEscapeWhole) {
    Carrega(kComCheque);
    teste::EscreveArquivo(home / "CHEQUES.INI", "[001]\r\nHPosAno=45\r\n");
    Roteiro impressora(dev.Caminho(), "COM1", Roteiro::Sucesso());
    // 43 letters plus the four-character escape \xC7 make 47, past the 45 of the payee field. The
    // escape cannot fit whole, so it and the 'A' after it are dropped, and the payee stays at 43.
    const std::string favorecido = std::string(43, 'f') + "\\xC7A";
    // The first message line holds 80. The two-character "\n" would take columns 80 and 81, so it
    // starts the second line instead, and the first line keeps its 79 'm'.
    const std::string mensagem = std::string(79, 'm') + "\\n" + std::string(10, 'n');
    EXPECT_EQ(Tarvo_ImprimeCheque("001", "100", favorecido.c_str(), "Lajeado", "010211", mensagem.c_str()),
              1);
    auto c = impressora.Comandos();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_NE(c[0].find(" Favorecido=\"" + std::string(43, 'f') + "\" "), std::string::npos) << c[0];
    EXPECT_NE(c[0].find(" MensagemDocLinha1 =\"" + std::string(79, 'm') + "\" MensagemDocLinha2 =\"\\n" +
                        std::string(10, 'n') + "\""),
              std::string::npos)
        << c[0];
}

// An empty payee and a blank city (" ") take the values stored by Tarvo_IncluiCidadeFavorecido.
// Bank 999 has no section in the empty CHEQUES.INI, so no layout keys follow the value.
TEST_F(Documentos, EmptyCityAndPayeeComeFromTheStoredDefaults) {
    Carrega(kComCheque);
    teste::EscreveArquivo(home / "CHEQUES.INI", "");
    // The texts are stored in full under [Opcional] of TARVO.INI and are cut only when a cheque is
    // printed.
    EXPECT_EQ(Tarvo_IncluiCidadeFavorecido("Santa Maria da Boca do Monte, Rio Grande do Sul",
                                           "Pedro de Alcantara Francisco Antonio Joao Carlos Xavier"),
              1);
    EXPECT_EQ(plataforma::ArquivoIni::LeChave(home / "TARVO.INI", "Opcional", "Cidade"),
              "Santa Maria da Boca do Monte, Rio Grande do Sul");
    Roteiro impressora(dev.Caminho(), "COM1", Roteiro::Sucesso());
    EXPECT_EQ(Tarvo_ImprimeCheque("999", "1", "", " ", "010111", ""), 1);
    // 27 and 45 characters, trimmed.
    EXPECT_EQ(
        impressora.Comandos(),
        std::vector<std::string>{"ImprimeCheque;Cidade=\"Santa Maria da Boca do Mont\" Data=#01/01/2011# "
                                 "Favorecido=\"Pedro de Alcantara Francisco Antonio Joao Car\" Valor=0,01"});
}

// Every refusal here returns before any frame is sent, as the empty command list at the end shows.
TEST_F(Documentos, ChequesAreRefusedBeforeAnythingIsSent) {
    Carrega(kComCheque);
    Roteiro impressora(dev.Caminho(), "COM1", Roteiro::Sucesso());
    // With no CHEQUES.INI in the program folder, the result is -8 and the message names the file.
    EXPECT_EQ(Tarvo_ImprimeCheque("001", "1", "a", "b", "010111", ""), -8);
    EXPECT_EQ(Erro().UltimoRetorno, -8);
    EXPECT_EQ(Erro().UltimaMensagem, "CHEQUES.INI n\xE3o encontrado");
    teste::EscreveArquivo(home / "CHEQUES.INI", "");
    // Once the file exists, "1" as the seventh argument (where the working call passes "0") is
    // refused as a parameter error.
    EXPECT_EQ(Tarvo_ImprimeChequeMFD("001", "1", "a", "b", "010111", "", "1", ""), -2);
    EXPECT_EQ(Erro().UltimaMensagem, "Parametro invalido");
    EXPECT_TRUE(impressora.Comandos().empty());

    // On the model without a cheque station, these calls return 0 and leave -2 in the last result.
    // The messages name the calling function, some with a trailing space, and are matched exactly.
    Carrega(kSemCheque);
    EXPECT_EQ(Tarvo_ImprimeCheque("001", "1", "a", "b", "010111", ""), 0);
    EXPECT_EQ(Erro().UltimoRetorno, -2);
    EXPECT_EQ(Erro().UltimaMensagem, "Comando Inexistente para este modelo:Tarvo_ImprimeCheque ");
    EXPECT_EQ(Tarvo_Autenticacao(), 0);
    EXPECT_EQ(Erro().UltimaMensagem, "Comando Inexistente para este modelo:TarvoRIX_Autenticacao");
    // The buffer starts as "x" so the test shows that the refused reading empties it rather than
    // leaving it as it was.
    char cmc7[65] = "x";
    EXPECT_EQ(Tarvo_LeituraCheque(cmc7), 0);
    EXPECT_STREQ(cmc7, "");
    EXPECT_EQ(Tarvo_CancelaImpressaoCheque(), 0);
    EXPECT_EQ(Erro().UltimoRetorno, -2);
    Carrega(kComCheque);
    // On the cheque model, cancelling still sends nothing but leaves -3 instead of -2.
    EXPECT_EQ(Tarvo_CancelaImpressaoCheque(), 0);
    EXPECT_EQ(Erro().UltimoRetorno, -3);
    EXPECT_TRUE(impressora.Comandos().empty());
}

// The first argument is a count of blank lines sent as "\n" before the text. "3" gives three,
// while "20" and the non-number "x" both give nine. Tarvo_Autenticacao sends the command with no
// parameters at all.
TEST_F(Documentos, AuthenticationLinesAreLimitedToNine) {
    Carrega(kComCheque);
    Roteiro impressora(dev.Caminho(), "COM1", Roteiro::Sucesso());
    EXPECT_EQ(Tarvo_AutenticacaoMFD("3", "OK"), 1);
    EXPECT_EQ(Tarvo_AutenticacaoMFD("20", "A\"B"), 1);
    EXPECT_EQ(Tarvo_AutenticacaoMFD("x", ""), 1);
    EXPECT_EQ(Tarvo_Autenticacao(), 1);
    std::string nove;
    for (int i = 0; i < 9; ++i) nove += "\\n";
    EXPECT_EQ(impressora.Comandos(),
              (std::vector<std::string>{"ImprimeAutenticacao;TextoAutenticacao=\"\\n\\n\\nOK\"",
                                        "ImprimeAutenticacao;TextoAutenticacao=\"" + nove + "A\\x22B\"",
                                        "ImprimeAutenticacao;TextoAutenticacao=\"" + nove + "\"",
                                        "ImprimeAutenticacao;"}));
}

// TempoLimiteComando gives the cheque-line reading its own limit of 40. The configured
// TimeOutComandos is 5.
TEST_F(Documentos, TheChequeLineIsReadWithItsOwnTimeOut) {
    Carrega(kComCheque);
    EXPECT_EQ(TempoLimiteComando("LeTexto", "NomeTexto=\"CMC7Documento\""), 40);
    // The printer answers after 6 seconds, past the 5 of an ordinary command.
    Roteiro impressora(dev.Caminho(), "COM1", [](const std::string& q) {
        // The second field of the reply is the delay, 6000 ms. A success here shows that the
        // reading waited past the ordinary 5 seconds.
        return teste::Resposta{
            {Roteiro::Quadro(Roteiro::Pacote(q), "0", "ValorTexto=\"<00100012<0180000105>123456789012:\"")},
            6000};
    });
    // 64 characters and the terminator. The reply's CMC7 text is copied as it comes, without its
    // quotes.
    char cmc7[65];
    EXPECT_EQ(Tarvo_LeituraCheque(cmc7), 1);
    EXPECT_STREQ(cmc7, "<00100012<0180000105>123456789012:");
    EXPECT_EQ(impressora.Comandos(), std::vector<std::string>{"LeTexto;NomeTexto=\"CMC7Documento\""});
}

// Each of the first four arguments is sent as a single escaped byte (162 as \xA2, 3 as \x03, 255
// as \xFF). Any of them below 0 or above 255 is therefore refused with -2 before anything is sent.
// The fifth argument is not checked against that range.
TEST_F(Documentos, BarcodeSettingsOutsideOneByteAreRefused) {
    Carrega(kSemCheque);
    Roteiro impressora(dev.Caminho(), "COM1", Roteiro::Sucesso());
    EXPECT_EQ(Tarvo_ConfiguraCodigoBarrasMFD(256, 3, 0, 0, 0), -2);
    EXPECT_EQ(Tarvo_ConfiguraCodigoBarrasMFD(162, -1, 0, 0, 0), -2);
    EXPECT_EQ(Tarvo_ConfiguraCodigoBarrasMFD(162, 3, 1000, 0, 0), -2);
    EXPECT_EQ(Tarvo_ConfiguraCodigoBarrasMFD(162, 3, 2, 256, 0), -2);
    EXPECT_EQ(Erro().UltimoRetorno, -2);
    EXPECT_TRUE(impressora.Comandos().empty());
    EXPECT_EQ(Tarvo_ConfiguraCodigoBarrasMFD(162, 3, 2, 255, 9999), 1);  // the margin is not sent
    EXPECT_EQ(
        impressora.Comandos(),
        std::vector<std::string>{"ImprimeTexto;TextoLivre=\"\\x1Dw\\x03\\x1Dh\\xA2\\x1DH\\x02\\x1Df\\xFF\""});
}

// On this model the EAN-13 and CODE128 calls return 0 with the "command does not exist" message,
// while ITF is sent as free text. The data "1234" goes between the escaped prefix and a closing
// \x00.
TEST_F(Documentos, BarcodesOtherThanItfNeedABarcodePrinter) {
    Carrega(kSemCheque);
    Roteiro impressora(dev.Caminho(), "COM1", Roteiro::Sucesso());
    EXPECT_EQ(Tarvo_CodigoBarrasEAN13MFD("7891234567895"), 0);
    EXPECT_EQ(Erro().UltimaMensagem, "Comando Inexistente para este modelo:Tarvo_CodigoBarrasEAN13MFD");
    EXPECT_EQ(Tarvo_CodigoBarrasCODE128MFD("1"), 0);
    EXPECT_EQ(Erro().UltimaMensagem, "Comando Inexistente para este modelo:TarvoRIX_CodigoBarrasCODE128MFD ");
    EXPECT_EQ(Tarvo_CodigoBarrasITFMFD("1234"), 1);
    EXPECT_EQ(impressora.Comandos(),
              std::vector<std::string>{"ImprimeTexto;TextoLivre=\"\\x1Dk\\x051234\\x00\""});
}

// The responder keeps the daylight-saving flag in verao and flips it on each AcertaHorarioVerao.
// That way the second toggle reads 1 and sends 0.
TEST_F(Documentos, ProgrammingCommands) {
    Carrega(kSemCheque);
    int verao = 0;
    Roteiro impressora(dev.Caminho(), "COM1", Roteiro::Sucesso([&](const std::string& cmd) -> std::string {
                           // Slot 3 is the one the engine must use in DefineAliquota. It is never
                           // chosen by the engine itself.
                           if (cmd == "LeInteiro") return "ValorInteiro=3";  // the free rate slot
                           if (cmd == "LeIndicador")
                               return "ValorNumericoIndicador=" + std::to_string(verao) +
                                      " ValorTextoIndicador=\"x\"";
                           if (cmd == "AcertaHorarioVerao") verao = 1 - verao;
                           return "";
                       }));
    // "1800" is read as hundredths and sent as 18,00. A second argument of 1 adds "AliquotaICMS =
    // false", which is matched with its spaces as written.
    EXPECT_EQ(Tarvo_ProgramaAliquota("1800", 0), 1);
    EXPECT_EQ(Tarvo_ProgramaAliquota("0500", 1), 1);
    EXPECT_EQ(Tarvo_ProgramaHorarioVerao(), 1);
    EXPECT_EQ(Tarvo_ProgramaHorarioVerao(), 1);
    EXPECT_EQ(Tarvo_ProgramaMoedaPlural("Reais \"BR\""), 1);
    // A name code carrying anything beyond a number is refused with -2 and sends nothing. In the
    // next call, " 3 " is trimmed to 3.
    EXPECT_EQ(Tarvo_NomeiaRelatorioGerencialMFD("3 CodGerencial=9", "X"), -2);
    EXPECT_EQ(Tarvo_NomeiaRelatorioGerencialMFD(" 3 ", "Sangrias"), 1);
    EXPECT_EQ(impressora.Comandos(),
              (std::vector<std::string>{
                  "LeInteiro;NomeInteiro=\"AliquotaDisponivel\"",
                  "DefineAliquota;CodAliquotaProgramavel=3 PercentualAliquota=18,00",
                  "LeInteiro;NomeInteiro=\"AliquotaDisponivel\"",
                  "DefineAliquota;CodAliquotaProgramavel=3 PercentualAliquota=5,00 AliquotaICMS = false",
                  "LeIndicador;NomeIndicador=\"HorarioVerao\"", "AcertaHorarioVerao;EntradaHV=1",
                  "LeIndicador;NomeIndicador=\"HorarioVerao\"", "AcertaHorarioVerao;EntradaHV=0",
                  "EscreveTexto;NomeTexto=\"NomeMoedaPlural\" ValorTexto=\"Reais \\x22BR\\x22\"",
                  "DefineGerencial;CodGerencial=3 NomeGerencial=\"Sangrias\""}));
}

// If the current state cannot be read, no toggle is sent, because the value to send is the
// opposite of what was read.
TEST_F(Documentos, DaylightSavingIsNotToggledWithoutItsState) {
    Carrega(kSemCheque);
    Roteiro impressora(dev.Caminho(), "COM1", [](const std::string& q) {
        // 8001 is returned as the reply code to every frame, so the first reading already fails.
        return teste::Resposta{{Roteiro::Quadro(Roteiro::Pacote(q), "8001", "A=\"Erro\" B=\"x\"")}};
    });
    EXPECT_EQ(Tarvo_ProgramaHorarioVerao(), 0);
    EXPECT_EQ(impressora.Comandos(), std::vector<std::string>{"LeIndicador;NomeIndicador=\"HorarioVerao\""});
}

}  // namespace
