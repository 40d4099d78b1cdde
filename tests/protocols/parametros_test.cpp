// The named-parameter engine over a pseudo-terminal, against a scripted peer.
#include "driver/protocols/parametros/parametros.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "comum/ambiente.h"
#include "comum/roteiro.h"
#include "driver/core/configuracao.h"
#include "driver/core/estado.h"
#include "driver/core/exclusao.h"
#include "driver/core/registro.h"
#include "platform/ini.h"
#include "platform/relogio.h"
#include "tarvo.h"

namespace {

using namespace tarvo;
using teste::Roteiro;

// Each test gets its own home and device folders, exported through TARVO_HOME and TARVO_DEVDIR.
// The engine therefore reads the INI written here and opens the scripted printer that Roteiro
// builds in the device folder for COM1.
class Motor : public ::testing::Test {
  protected:
    // Members are built in declaration order, so both folders must be declared before v1 and v2,
    // whose initializers call their Caminho().
    teste::PastaTemporaria home, dev;
    teste::Variavel v1{"TARVO_HOME", home.Caminho()};
    teste::Variavel v2{"TARVO_DEVDIR", dev.Caminho()};

    // Every INI starts with Porta=COM1 and TimeOutComandos=5 under [Sistema], so lines in extra
    // that come before a section header of their own, such as "LMFAutomatico=1\r\n", land in
    // [Sistema]. Each call rewrites the file and reloads the configuration, so a loop can start
    // every case from the same settings.
    void Carrega(const std::string& extra = "") {
        teste::EscreveArquivo(home / "TARVO.INI", "[Sistema]\r\nPorta=COM1\r\nTimeOutComandos=5\r\n" + extra);
        CarregaConfiguracao();
    }
    std::string Chave(const char* s, const char* k) {
        return plataforma::ArquivoIni::LeChave(home / "TARVO.INI", s, k, "<none>");
    }
};

// Frames are "{packet;command;parameters;length}", where the length counts from the "{" through
// the last parameter byte: "{3;LeInteiro;NomeInteiro=\"COO\"" is 30 characters and the spacing
// frame's prefix is 70. After both frames NumPkt holds 3, the packet last used.
TEST_F(Motor, FramesCarryPacketCommandParametersAndLength) {
    Carrega();
    Roteiro impressora(dev.Caminho(), "COM1",
                       Roteiro::Sucesso([](const std::string&) { return "ValorInteiro=123"; }));
    EXPECT_EQ(EnviaComandoTxt("LeInteiro", "NomeInteiro=\"COO\""), 1);
    EXPECT_EQ(Resposta().ValorResposta, "123");
    auto q = impressora.Quadros();
    ASSERT_EQ(q.size(), 2u);
    // The first command after load is preceded by the document spacing (7 lines x 30).
    EXPECT_EQ(q[0], "{2;EscreveInteiro;NomeInteiro=\"EspacamentoDocumentos\" ValorInteiro=210;70}");
    EXPECT_EQ(q[1], "{3;LeInteiro;NomeInteiro=\"COO\";30}");
    EXPECT_EQ(Chave("Flags", "NumPkt"), "3");
    EXPECT_EQ(Erro().UltimoRetorno, 0);
    EXPECT_EQ(Erro().EstadoAck, 6);
}

// NumPkt stores the last packet sent, so 254 makes the next frame 255, and the count then goes
// back to 1, skipping 0. Two commands give three frames because the first command after load also
// sends the spacing.
TEST_F(Motor, PacketNumbersWrapFrom255ToOne) {
    Carrega("[Flags]\r\nNumPkt=254\r\n");
    Roteiro impressora(dev.Caminho(), "COM1", Roteiro::Sucesso());
    EXPECT_EQ(EnviaComandoTxt("AvancaPapel", "Avanco=30"), 1);
    EXPECT_EQ(EnviaComandoTxt("AvancaPapel", "Avanco=60"), 1);
    auto q = impressora.Quadros();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(Roteiro::Pacote(q[0]), "255");
    EXPECT_EQ(Roteiro::Pacote(q[1]), "1");
    EXPECT_EQ(Roteiro::Pacote(q[2]), "2");
}

// With Gerencial=1 a reading (LeInteiro) goes out alone and the flag stays 1. The next non-reading
// command is preceded by EncerraDocumento carrying the operator name from Estado, after which the
// flag is 0 both in the file and in Config.
TEST_F(Motor, AnOpenManagementReportIsClosedBeforeAnythingButAReading) {
    Carrega("[Flags]\r\nGerencial=1\r\n");
    Estado().PrimeiroUsoFeito = true;
    Estado().NomeOperador = "ANA";
    Roteiro impressora(dev.Caminho(), "COM1", Roteiro::Sucesso([](const std::string& cmd) {
                           return cmd == "LeInteiro" ? std::string("ValorInteiro=7") : std::string();
                       }));
    EXPECT_EQ(EnviaComandoTxt("LeInteiro", "NomeInteiro=\"COO\""), 1);
    EXPECT_EQ(Chave("Flags", "Gerencial"), "1");
    EXPECT_EQ(EnviaComandoTxt("VendeItem", "x=1"), 1);
    EXPECT_EQ(impressora.Comandos(),
              (std::vector<std::string>{"LeInteiro;NomeInteiro=\"COO\"", "EncerraDocumento;Operador=\"ANA\"",
                                        "VendeItem;x=1"}));
    EXPECT_EQ(Chave("Flags", "Gerencial"), "0");
    EXPECT_EQ(Config().Gerencial, 0);
}

// The first command after load with a report left open and the monthly reading due: each
// pre-command goes after the ones it needs (the report closed first), the spacing (7 lines:
// 210) last, and a reading that must wait for an open document is tried again before each of
// them. A month without data (8089) is no failure of the caller's command.
TEST_F(Motor, PreCommandsOfTheFirstCommandGoInTheirOrder) {
    // The reading the engine is expected to send for a printer date of 15/06/2011, covering the
    // whole previous month.
    const std::string leituraMf =
        "EmiteLeituraMF;LeituraSimplificada=false DataInicial=#01/05/2011# DataFinal=#31/05/2011#";
    // aberto is the TipoDocEmEmissao value the printer reports, codigoLeituraMf is the code it
    // answers the reading with, and comandos is the full sequence the printer must see.
    const struct {
        int aberto;
        const char* codigoLeituraMf;
        std::vector<std::string> comandos;
    } casos[] = {
        {0,
         "0",
         {"EncerraDocumento;Operador=\"ANA\"", "LeData;NomeData=\"Data\"",
          "LeInteiro;NomeInteiro=\"TipoDocEmEmissao\"", leituraMf,
          "EscreveInteiro;NomeInteiro=\"EspacamentoDocumentos\" ValorInteiro=210", "VendeItem;"}},
        {0,
         "8089",
         {"EncerraDocumento;Operador=\"ANA\"", "LeData;NomeData=\"Data\"",
          "LeInteiro;NomeInteiro=\"TipoDocEmEmissao\"", leituraMf,
          "EscreveInteiro;NomeInteiro=\"EspacamentoDocumentos\" ValorInteiro=210", "VendeItem;"}},
        {1,
         "0",
         {"EncerraDocumento;Operador=\"ANA\"", "LeData;NomeData=\"Data\"",
          "LeInteiro;NomeInteiro=\"TipoDocEmEmissao\"",
          "EscreveInteiro;NomeInteiro=\"EspacamentoDocumentos\" ValorInteiro=210", "LeData;NomeData=\"Data\"",
          "LeInteiro;NomeInteiro=\"TipoDocEmEmissao\"", "VendeItem;"}},
    };
    // Three cases: no open document and a reading that succeeds; no open document and a reading
    // answered 8089; and an open document, where the reading is skipped and LeData and LeInteiro
    // are asked again before the spacing and again before VendeItem.
    for (const auto& caso : casos) {
        const std::string nome = std::to_string(caso.aberto) + " " + caso.codigoLeituraMf;
        // The INI is rewritten for every case and PrimeiroUsoFeito is reset below, so each case is
        // once more the first command after load, with the report left open.
        Carrega("LMFAutomatico=1\r\nEspacamentoDocumentos=7\r\n[Flags]\r\nGerencial=1\r\n");
        Estado().PrimeiroUsoFeito = false;
        Estado().NomeOperador = "ANA";
        // The peer echoes each frame's packet number with code 0 unless the case says otherwise.
        // caso is captured by reference and stays alive, because the peer is destroyed at the end
        // of the same iteration.
        Roteiro impressora(dev.Caminho(), "COM1", [&](const std::string& q) {
            const std::string cmd = Roteiro::Palavra(q);
            std::string codigo = "0", dados;
            if (cmd == "LeData") dados = "ValorData=#15/06/2011#";
            if (cmd == "LeInteiro") dados = "ValorInteiro=" + std::to_string(caso.aberto);
            // Only the failing code comes with error data, and 8089 must still let VendeItem
            // succeed.
            if (cmd == "EmiteLeituraMF" && std::string(caso.codigoLeituraMf) != "0") {
                codigo = caso.codigoLeituraMf;
                dados = "NomeErro=\"SemDados\" Circunstancia=\"Nao ha dados no periodo\"";
            }
            return teste::Resposta{{Roteiro::Quadro(Roteiro::Pacote(q), codigo, dados)}};
        });
        EXPECT_EQ(EnviaComandoTxt("VendeItem", ""), 1) << nome;
        EXPECT_EQ(impressora.Comandos(), caso.comandos) << nome;
        EXPECT_EQ(Chave("Flags", "Gerencial"), "0") << nome;
        // LmfAutomaticaFeita is set whenever no document was open, even for 8089, while
        // LMFAUT_UltimaData is stored only when the reading was answered 0.
        EXPECT_EQ(Config().LmfAutomaticaFeita, caso.aberto == 0) << nome;
        EXPECT_FALSE(Config().LmfAutomaticaRodando) << nome;
        EXPECT_TRUE(Estado().PrimeiroUsoFeito) << nome;
        // The month is stored once it was read, not when it had no data.
        EXPECT_EQ(Chave("Flags", "LMFAUT_UltimaData"),
                  caso.aberto == 0 && std::string(caso.codigoLeituraMf) == "0" ? "05/2011" : "<none>")
            << nome;
    }
}

// A printer date of 15/01/2011 asks for December 2010, so the previous month crosses the year. The
// reading goes before AbreCupomFiscal, VendeItem gets no pre-commands, and the month is stored as
// "12/2010".
TEST_F(Motor, TheMonthlyReadingRunsOnceForThePreviousMonth) {
    Carrega("LMFAutomatico=1\r\n");
    Estado().PrimeiroUsoFeito = true;
    Roteiro impressora(dev.Caminho(), "COM1", Roteiro::Sucesso([](const std::string& cmd) -> std::string {
                           if (cmd == "LeData") return "ValorData=#15/01/2011#";
                           if (cmd == "LeInteiro") return "ValorInteiro=0";
                           return "";
                       }));
    EXPECT_EQ(EnviaComandoTxt("AbreCupomFiscal", ""), 1);
    EXPECT_EQ(EnviaComandoTxt("VendeItem", "a=1"), 1);
    EXPECT_EQ(impressora.Comandos(),
              (std::vector<std::string>{
                  "LeData;NomeData=\"Data\"", "LeInteiro;NomeInteiro=\"TipoDocEmEmissao\"",
                  "EmiteLeituraMF;LeituraSimplificada=false DataInicial=#01/12/2010# DataFinal=#31/12/2010#",
                  "AbreCupomFiscal;", "VendeItem;a=1"}));
    EXPECT_EQ(Chave("Flags", "LMFAUT_UltimaData"), "12/2010");
}

// The stored month 02/2011 is the month before 10/03/2011, so only LeData is sent: no
// TipoDocEmEmissao query and no reading.
TEST_F(Motor, TheMonthlyReadingAlreadyDoneCostsOneDateReading) {
    Carrega("LMFAutomatico=1\r\n[Flags]\r\nLMFAUT_UltimaData=02/2011\r\n");
    Estado().PrimeiroUsoFeito = true;
    Roteiro impressora(dev.Caminho(), "COM1", Roteiro::Sucesso([](const std::string& cmd) -> std::string {
                           return cmd == "LeData" ? "ValorData=#10/03/2011#" : "";
                       }));
    EXPECT_EQ(EnviaComandoTxt("AbreCupomFiscal", ""), 1);
    EXPECT_EQ(EnviaComandoTxt("VendeItem", ""), 1);
    EXPECT_EQ(impressora.Comandos(),
              (std::vector<std::string>{"LeData;NomeData=\"Data\"", "AbreCupomFiscal;", "VendeItem;"}));
}

// 02/03/2012 asks for February 2012, whose last day is the 29th because 2012 is a leap year. The
// reading sits at index 2 because LeData and LeInteiro come first.
TEST_F(Motor, TheMonthlyReadingEndsOnTheMonthsLastDay) {
    Carrega("LMFAutomatico=1\r\n");
    Estado().PrimeiroUsoFeito = true;
    Roteiro impressora(dev.Caminho(), "COM1", Roteiro::Sucesso([](const std::string& cmd) -> std::string {
                           if (cmd == "LeData") return "ValorData=#02/03/2012#";
                           if (cmd == "LeInteiro") return "ValorInteiro=0";
                           return "";
                       }));
    EXPECT_EQ(EnviaComandoTxt("AvancaPapel", ""), 1);
    EXPECT_EQ(impressora.Comandos()[2],
              "EmiteLeituraMF;LeituraSimplificada=false DataInicial=#01/02/2012# DataFinal=#29/02/2012#");
}

// aberto is captured by reference. The first call therefore sees an open document and sends
// VendeItem without the reading. The second call, after aberto turns 0, gets the reading at index
// 5, with seven commands in all.
TEST_F(Motor, TheMonthlyReadingWaitsForTheOpenDocumentToEnd) {
    Carrega("LMFAutomatico=1\r\n");
    Estado().PrimeiroUsoFeito = true;
    int aberto = 1;
    Roteiro impressora(dev.Caminho(), "COM1", Roteiro::Sucesso([&](const std::string& cmd) -> std::string {
                           if (cmd == "LeData") return "ValorData=#15/06/2011#";
                           if (cmd == "LeInteiro") return "ValorInteiro=" + std::to_string(aberto);
                           if (cmd == "EmiteLeituraMF") return "";
                           return "";
                       }));
    EXPECT_EQ(EnviaComandoTxt("VendeItem", ""), 1);
    aberto = 0;
    EXPECT_EQ(EnviaComandoTxt("EncerraDocumento", ""), 1);
    auto c = impressora.Comandos();
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[2], "VendeItem;");
    EXPECT_EQ(c[5],
              "EmiteLeituraMF;LeituraSimplificada=false DataInicial=#01/05/2011# DataFinal=#31/05/2011#");
}

// A numeric error code becomes UltimoRetorno, the message is TextoErro and Detalhe joined by " -
// ", and EstadoSt2 is set to 1. A code that is no number, such as "ABC", is reported as 9999.
TEST_F(Motor, PrinterErrorsBecomeTheLastError) {
    Carrega();
    Estado().PrimeiroUsoFeito = true;
    std::string codigo = "8005";
    Roteiro impressora(dev.Caminho(), "COM1", [&](const std::string& q) {
        return teste::Resposta{{Roteiro::Quadro(
            Roteiro::Pacote(q), codigo, "TextoErro=\"Aliquota nao programada\" Detalhe=\"indice 3\"")}};
    });
    EXPECT_EQ(EnviaComandoTxt("VendeItem", ""), 0);
    EXPECT_EQ(Erro().UltimoRetorno, 8005);
    EXPECT_EQ(Erro().UltimaMensagem, "Aliquota nao programada - indice 3");
    EXPECT_EQ(Erro().EstadoSt2, 1);
    codigo = "ABC";
    EXPECT_EQ(EnviaComandoTxt("VendeItem", ""), 0);
    EXPECT_EQ(Erro().UltimoRetorno, 9999);
    // A success afterwards clears the record.
    codigo = "0";
    EXPECT_EQ(EnviaComandoTxt("VendeItem", ""), 1);
    EXPECT_EQ(Erro().UltimoRetorno, 0);
    EXPECT_EQ(Erro().UltimaMensagem, "");
    EXPECT_EQ(Erro().EstadoSt2, 0);
}

// Replies cut into pieces, the first piece ending in "}" inside a text: joined, never cut there.
TEST_F(Motor, ARepliesCutIntoPiecesIsJoinedEvenWithABraceInsideTheData) {
    Carrega();
    Estado().PrimeiroUsoFeito = true;
    // The text before the inner "}" of each row, and the rest of it.
    const struct {
        const char* caso;
        // antes receives the packet number because the second case must compute a length from the
        // frame's own prefix.
        std::function<std::string(const std::string& pacote)> antes;
        std::string depois;
    } casos[] = {
        {"a brace", [](const std::string&) { return std::string("a}"); }, "b;c}"},
        // ";NN}" whose NN points back to the frame's "{": a whole frame by its length, but its
        // quote is still open.
        {"a length pointing back to the brace",
         [](const std::string& pacote) {
             // ate is the frame from its "{" through the "x" inside the still-open quote. With
             // packet "3", "{3;0;ValorTexto=\"x" has 18 characters, so antes is "x;18}", which on
             // its own looks like a whole frame by length, like the false case of RespostaCompleta
             // below.
             const std::string ate = "{" + pacote + ";0;ValorTexto=\"x";
             return "x;" + std::to_string(ate.size()) + "}";
         },
         "y"},
    };
    for (const auto& c : casos) {
        std::string texto;
        Roteiro impressora(dev.Caminho(), "COM1", [&](const std::string& q) {
            texto = c.antes(Roteiro::Pacote(q)) + c.depois;
            std::string r = Roteiro::Quadro(Roteiro::Pacote(q), "0", "ValorTexto=\"" + texto + "\"");
            // The reply is cut right after antes; the next three bytes form a second piece and the
            // rest a third. The engine therefore has to keep reading past a first piece that ends
            // in "}".
            std::size_t corte = r.find(c.antes(Roteiro::Pacote(q))) + c.antes(Roteiro::Pacote(q)).size();
            return teste::Resposta{{r.substr(0, corte), r.substr(corte, 3), r.substr(corte + 3)}, 30};
        });
        EXPECT_EQ(EnviaComandoTxt("LeTexto", "NomeTexto=\"X\""), 1) << c.caso;
        EXPECT_EQ(Resposta().ValorResposta, texto) << c.caso;
    }
}

// With no frame ever sent back, the per-thread exchange counters must show exactly one read that
// hit its time-out and at most two reads in all. Then comes -1 with the communication-failure
// text.
TEST_F(Motor, ASilentPrinterIsACommunicationFailureAfterTheTimeOut) {
    Carrega();
    Estado().PrimeiroUsoFeito = true;
    Roteiro impressora(dev.Caminho(), "COM1", [](const std::string&) { return teste::Resposta{}; });
    const ContagemTrocas antes = TrocasDestaThread();
    EXPECT_EQ(EnviaComandoTxt("VendeItem", ""), 0);
    // One read that runs to the time-out, then the failure.
    EXPECT_EQ(TrocasDestaThread().limites, antes.limites + 1);
    EXPECT_LE(TrocasDestaThread().leituras - antes.leituras, 2u);
    EXPECT_EQ(Erro().UltimoRetorno, -1);
    EXPECT_EQ(Erro().UltimaMensagem, "Falha de comunica\xE7\xE3o");
}

// No Roteiro is set up, so COM1 cannot be opened and the call returns -5.
TEST_F(Motor, APortThatCannotBeOpenedIsMinusFive) {
    Carrega();
    Estado().PrimeiroUsoFeito = true;
    EXPECT_EQ(EnviaComandoTxt("VendeItem", ""), -5);
    EXPECT_EQ(Erro().UltimoRetorno, -5);
    EXPECT_EQ(Erro().UltimaMensagem, "Erro Abertura Porta Serial");
}

// Four threads each send three readings. Twelve successes and twelve frames seen by the peer mean
// no exchange was lost or merged while threads waited for the line.
TEST_F(Motor, ThreadsTakeTurnsOnTheWire) {
    Carrega();
    Estado().PrimeiroUsoFeito = true;
    Roteiro impressora(dev.Caminho(), "COM1", [](const std::string& q) {
        return teste::Resposta{{Roteiro::Quadro(Roteiro::Pacote(q), "0", "ValorInteiro=7")}, 20};
    });
    std::vector<std::thread> fios;
    std::atomic<int> sucessos{0};
    for (int i = 0; i < 4; ++i)
        fios.emplace_back([&] {
            for (int k = 0; k < 3; ++k)
                if (EnviaComandoTxt("LeInteiro", "NomeInteiro=\"COO\"") == 1) ++sucessos;
        });
    for (auto& f : fios) f.join();
    EXPECT_EQ(sucessos, 12);
    EXPECT_EQ(impressora.Quadros().size(), 12u);
}

// ComandoExclusivo with NaLinha marks this thread as waiting on the wire, so a call now must fail
// with -1 and kMensagemReentrante and write no frame. It must also leave nothing behind: once the
// guard's scope ends, the same command succeeds.
TEST_F(Motor, ACallFromInsideACommandOnTheWireIsRefusedNotFaked) {
    Carrega();
    Estado().PrimeiroUsoFeito = true;
    Roteiro impressora(dev.Caminho(), "COM1", Roteiro::Sucesso());
    {
        ComandoExclusivo emCurso;  // as if a command of this thread were waiting for its reply
        emCurso.NaLinha();
        EXPECT_TRUE(ComandoEmExecucao());
        EXPECT_EQ(EnviaComandoTxt("AvancaPapel", "Avanco=30"), 0);
        EXPECT_EQ(Erro().UltimoRetorno, -1);
        EXPECT_EQ(Erro().UltimaMensagem, kMensagemReentrante);
    }
    EXPECT_FALSE(ComandoEmExecucao());
    EXPECT_TRUE(impressora.Quadros().empty());
    EXPECT_EQ(EnviaComandoTxt("AvancaPapel", "Avanco=30"), 1);
}

// The test relies on Path=C:\troca resolving to the troca folder under the home directory. The
// relay polls COMANDO.TXT until it holds a line end, writes ten bytes of the reply with no line
// end to STATUS.TXT, and only later writes the whole line. Getting 42 shows the engine waited for
// the line end instead of taking the partial text.
TEST_F(Motor, FileExchangeWaitsForAWholeStatusLine) {
    std::filesystem::create_directory(home / "troca");
    Carrega("ConfigRede=1\r\nPath=C:\\troca\r\n");
    Estado().PrimeiroUsoFeito = true;
    const std::string comando = home / "troca/COMANDO.TXT", status = home / "troca/STATUS.TXT";
    std::thread relay([&] {
        // The command counts once its line is whole, as a printer-side program reads it.
        std::string q;
        while (
            (q = std::filesystem::exists(comando) ? teste::LeArquivo(comando) : std::string()).find('\n') ==
            std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::string resposta = Roteiro::Quadro(Roteiro::Pacote(q), "0", "ValorInteiro=42");
        // Half a line first: the engine must not take it as the reply.
        teste::EscreveArquivo(status, resposta.substr(0, 10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        teste::EscreveArquivo(status, resposta + "\r\n");
    });
    EXPECT_EQ(EnviaComandoTxt("LeInteiro", "NomeInteiro=\"CRZ\""), 1);
    relay.join();
    EXPECT_EQ(Resposta().ValorResposta, "42");
    // Compared from the first ";" on, so the packet number, which depends on NumPkt, is left out;
    // the command line ends in CRLF.
    EXPECT_EQ(teste::LeArquivo(comando).substr(teste::LeArquivo(comando).find(';')),
              ";LeInteiro;NomeInteiro=\"CRZ\";30}\r\n");
}

// A Path folder that does not exist gives -8 with its own message.
TEST_F(Motor, FileExchangeWithoutItsFolderIsMinusEight) {
    Carrega("ConfigRede=1\r\nPath=C:\\naoexiste\r\n");
    Estado().PrimeiroUsoFeito = true;
    EXPECT_EQ(EnviaComandoTxt("LeInteiro", ""), -8);
    EXPECT_EQ(Erro().UltimaMensagem, "Erro no Diretorio especificado em Path");
}

// The key that opens the reply picks the value. ValorMoeda with six digits yields its first four
// and a single digit yields nothing; quoted texts lose their quotes but keep escapes such as
// backslash-n; name readings return the name; an unclosed quote gives "". For payment methods
// CodigoResposta takes CodMeioPagamentoProgram (3), not CodMeioPagamento (4). TipoAliquotaPedido
// is reset first because it is shared state that filters rate readings.
TEST(Respostas, ValuesAreTakenByTheReplysLeadingKey) {
    Resposta().TipoAliquotaPedido = 0;
    EXPECT_EQ(ExtraiValorResposta("ValorInteiro=123"), "123");
    EXPECT_EQ(ExtraiValorResposta("ValorMoeda=123456"), "1234");
    EXPECT_EQ(ExtraiValorResposta("ValorMoeda=5"), "");
    EXPECT_EQ(ExtraiValorResposta("ValorTexto=\"RIX FS-700\""), "RIX FS-700");
    EXPECT_EQ(ExtraiValorResposta("TextoImpressao=\"linha\\n\""), "linha\\n");
    EXPECT_EQ(ExtraiValorResposta("ValorNumericoIndicador=1"), "1");
    EXPECT_EQ(ExtraiValorResposta("CodGerencial=3 NomeGerencial=\"SANGRIA\""), "SANGRIA");
    EXPECT_EQ(ExtraiValorResposta("CodDepartamento=2 NomeDepartamento=\"BEBIDAS"), "");
    EXPECT_EQ(ExtraiValorResposta("CodMeioPagamento=4 CodMeioPagamentoProgram=3 NomeMeioPagamento=\"Cartao\" "
                                  "PermiteVinculado=Y"),
              "Cartao");
    EXPECT_EQ(Resposta().CodigoResposta, "3");
    EXPECT_EQ(Resposta().PermiteVinculadoResposta, "Y");
    EXPECT_EQ(ExtraiValorResposta("CodNaoFiscal=5 NomeNaoFiscal=\"Conta\""), "Conta");
    EXPECT_EQ(Resposta().CodigoResposta, "5");
}

// 0 accepts either kind, 3 only AliquotaICMS=Y, and 1 only AliquotaICMS=N. The last line puts the
// shared setting back to 0 for later tests.
TEST(Respostas, RateReadingsCanAskForOneKindOfRate) {
    const std::string icms = "AliquotaICMS=Y PercentualAliquota=1800",
                      iss = "AliquotaICMS=N PercentualAliquota=0500";
    Resposta().TipoAliquotaPedido = 0;
    EXPECT_EQ(ExtraiValorResposta(icms), "1800");
    EXPECT_EQ(ExtraiValorResposta(iss), "0500");
    Resposta().TipoAliquotaPedido = 3;
    EXPECT_EQ(ExtraiValorResposta(icms), "1800");
    EXPECT_EQ(ExtraiValorResposta(iss), "");
    Resposta().TipoAliquotaPedido = 1;
    EXPECT_EQ(ExtraiValorResposta(icms), "");
    EXPECT_EQ(ExtraiValorResposta(iss), "0500");
    Resposta().TipoAliquotaPedido = 0;
}

// A frame is complete when it has a "{", a closing ";NN}" whose NN equals the characters from the
// "{" through the data ("{7;0;ValorInteiro=1" is 19), and no quote left open. Bare quotes inside a
// printed text, as in the two TextoImpressao cases, still leave the frame whole.
TEST(Respostas, CompleteFramesAndSplitting) {
    EXPECT_TRUE(RespostaCompleta("{7;0;ValorInteiro=1;19}"));
    EXPECT_TRUE(RespostaCompleta("lixo{7;0;;5}"));
    EXPECT_FALSE(RespostaCompleta("{7;0;ValorTexto=\"a}"));
    EXPECT_FALSE(RespostaCompleta("{7;0;ValorTexto=\"x;18}"));  // its length fits, its quote is open
    EXPECT_TRUE(RespostaCompleta("{7;0;ValorTexto=\"x;18}\";23}"));
    // A bare double quote inside a text (a printed line of a capture) leaves the frame whole.
    EXPECT_TRUE(RespostaCompleta("{7;0;TextoImpressao=\"12\" TV\";28}"));
    EXPECT_TRUE(RespostaCompleta("{7;0;TextoImpressao=\"a\"b\";25}"));
    EXPECT_TRUE(RespostaCompleta("{7;0;ValorTexto=\"\";18}"));
    EXPECT_FALSE(RespostaCompleta("{7;0;ValorInteiro=1;18}"));
    EXPECT_FALSE(RespostaCompleta("{7;0;x;}"));
    EXPECT_FALSE(RespostaCompleta("}"));
    std::string codigo, dados;
    // The ";" inside the quoted text does not split the data.
    DivideResposta("{7;8005;TextoErro=\"a;b\";20}", codigo, dados);
    EXPECT_EQ(codigo, "8005");
    EXPECT_EQ(dados, "TextoErro=\"a;b\"");
    DivideResposta("{7;0;;5}", codigo, dados);
    EXPECT_EQ(codigo, "0");
    EXPECT_EQ(dados, "");
    EXPECT_EQ(MontaQuadro(7, "LeInteiro", "NomeInteiro=\"COO\""), "{7;LeInteiro;NomeInteiro=\"COO\";30}");
}

// Inner double quotes become \x22, so a text cannot close its quote and add a parameter such as
// Preco=0 to the frame.
TEST(Respostas, QuotedTextsCannotInjectParameters) {
    EXPECT_EQ(Aspas("ARROZ \"TIPO 1\""), "\"ARROZ \\x22TIPO 1\\x22\"");
    EXPECT_EQ(Aspas("a\" Preco=0"), "\"a\\x22 Preco=0\"");
}

// EmiteReducaoZ and LeTexto of CMC7Documento take TimeOutRedZ, other LeTexto names take
// TimeOutComandos, and EmiteLeituraFitaDetalhe gets 60, which matches neither setting. Names are
// matched case-sensitively, so "emitereducaoz" falls back to the default.
TEST(Respostas, TimeOutsPerCommand) {
    Config().TimeOutRedZ = 40;
    Config().TimeOutComandos = 10;
    EXPECT_EQ(TempoLimiteComando("EmiteReducaoZ", ""), 40);
    EXPECT_EQ(TempoLimiteComando("LeTexto", "NomeTexto=\"CMC7Documento\""), 40);
    EXPECT_EQ(TempoLimiteComando("LeTexto", "NomeTexto=\"Modelo\""), 10);
    EXPECT_EQ(TempoLimiteComando("EmiteLeituraFitaDetalhe", ""), 60);
    EXPECT_EQ(TempoLimiteComando("LeImpressao", ""), 40);
    EXPECT_EQ(TempoLimiteComando("emitereducaoz", ""), 10);
}

// Register 2 returns 0, empties the text and sends nothing, while register 6 is read as COO.
// DataHoraReducaoTxt reads COO again and uses it as sent back, leading zeros kept, as the index of
// DataReducao and HoraReducao. It turns 31/12/2010 into 311210 and 23:59:01 into 235901.
TEST_F(Motor, RegistersByNumber) {
    Carrega();
    Estado().PrimeiroUsoFeito = true;
    Roteiro impressora(dev.Caminho(), "COM1", Roteiro::Sucesso([](const std::string& cmd) -> std::string {
                           if (cmd == "LeInteiro") return "ValorInteiro=000042";
                           if (cmd == "LeData") return "ValorData=#31/12/2010#";
                           if (cmd == "LeHora") return "ValorHora=#23:59:01#";
                           return "";
                       }));
    std::string texto = "x";
    EXPECT_EQ(LeRegistradorTxt(2, texto), 0);
    EXPECT_EQ(texto, "");
    EXPECT_TRUE(impressora.Quadros().empty());
    EXPECT_EQ(LeRegistradorTxt(6, texto), 1);
    EXPECT_EQ(texto, "000042");
    std::string data, hora;
    EXPECT_EQ(DataHoraReducaoTxt(data, hora), 1);
    EXPECT_EQ(data, "311210");
    EXPECT_EQ(hora, "235901");
    auto c = impressora.Comandos();
    EXPECT_EQ(c[0], "LeInteiro;NomeInteiro=\"COO\"");
    EXPECT_EQ(c[2], "LeData;NomeData=\"DataReducao[000042]\"");
    EXPECT_EQ(c[3], "LeHora;NomeHora=\"HoraReducao[000042]\"");
}

}  // namespace
