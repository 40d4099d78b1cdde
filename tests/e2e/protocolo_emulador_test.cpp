// The named-parameter protocol end to end: the real libtarvo.so against the printer emulator
// on a pseudo-terminal. What the library writes on the wire, byte for byte, and how it turns
// the printer's replies, errors and silences into results and last errors.
#include <gtest/gtest.h>

#include "comum/ambiente.h"
#include "comum/cenario.h"
#include "comum/emulado.h"
#include "comum/roteiro.h"
#include "emulador/emulador.h"
#include "platform/ini.h"

namespace {

using emulador::Emulador;

// Tests pass only the body of the [Flags] section; this Ini puts the "[Flags]" header in front, so
// even an empty flags argument still writes the section.
class Protocolo : public teste::ComEmulador {
  protected:
    void Ini(const std::string& sistema = "", const std::string& flags = "") {
        ComEmulador::Ini(sistema, "[Flags]\r\n" + flags);
    }
};

TEST_F(Protocolo, FramesOnTheWireCarryPacketLengthAndTheSpacingFirst) {
    // NumPkt=253 sets where the packet numbers start: the frames go 254, 255, then 1 and 2, so the
    // number skips 0 when it wraps, and the INI is left with the last number used.
    Ini("", "NumPkt=253\r\n");
    std::string falhas = Roda([](teste::Cenario& c) {
        char r[4096];
        // The second PASSO argument is the result the call must give: 1 where it must succeed, 0
        // where the printer or the line is meant to refuse it.
        PASSO(c, 1, Tarvo_ExecutaLeitura, "LeInteiro", "NomeInteiro=\"COO\"", r);
        if (std::string(r) != "ValorInteiro=0") c.Falha(std::string("COO reply: ") + r);
        PASSO(c, 1, Tarvo_ExecutaLeitura, "LeInteiro", "NomeInteiro=\"CCF\"", r);
        PASSO(c, 1, Tarvo_ExecutaComando, "AvancaPapel", "Avanco=30");
    });
    EXPECT_EQ(falhas, "");
    // The length field counts from the packet number to the last ';'. For example,
    // "{2;AvancaPapel;Avanco=30;24}" has 1 digit plus 23 characters, which makes 24. The COO and
    // CCF frames have the same body but show 32 and 30, because "255" has two more digits than
    // "1".
    EXPECT_EQ(e.Quadros(),
              (std::vector<std::string>{
                  "{254;EscreveInteiro;NomeInteiro=\"EspacamentoDocumentos\" ValorInteiro=210;72}",
                  "{255;LeInteiro;NomeInteiro=\"COO\";32}",
                  "{1;LeInteiro;NomeInteiro=\"CCF\";30}",
                  "{2;AvancaPapel;Avanco=30;24}",
              }));
    EXPECT_EQ(Chave("Flags", "NumPkt"), "2");
    // The spacing written before the first command really reached the emulated printer's state.
    EXPECT_EQ(e.Impressora().espacamentoDocumentos, 210);
}

TEST_F(Protocolo, LongFramesArriveWhole) {
    Ini();
    // The 300-character text makes the third frame long. Only the part after the packet number is
    // compared, so the number itself may be anything.
    const std::string texto(300, 'X');
    std::string falhas = Roda([&](teste::Cenario& c) {
        PASSO(c, 1, Tarvo_ExecutaComando, "AbreGerencial", "NomeGerencial=\"RELATORIO GERAL\"");
        PASSO(c, 1, Tarvo_ExecutaComando, "ImprimeTexto", ("TextoLivre=\"" + texto + "\"").c_str());
    });
    EXPECT_EQ(falhas, "");
    const std::string corpo = ";ImprimeTexto;TextoLivre=\"" + texto + "\";";
    ASSERT_GE(e.Quadros().size(), 3u);
    const std::string quadro = e.Quadros()[2];
    // The "+ 1" counts the one-digit packet number that stands before the first ';', as in the
    // frames of the test above.
    EXPECT_EQ(quadro.substr(quadro.find(';')), corpo + std::to_string(corpo.size() + 1) + "}");
}

TEST_F(Protocolo, AnOpenManagementReportIsClosedBeforeTheNextCommand) {
    // With Gerencial=1, the library first closes the report with EncerraDocumento and an empty
    // operator, and then writes the flag back as 0.
    Ini("", "Gerencial=1\r\n");
    std::string falhas = Roda([](teste::Cenario& c) {
        char r[4096];
        PASSO(c, 1, Tarvo_ExecutaLeitura, "LeInteiro", "NomeInteiro=\"GRG\"", r);
        PASSO(c, 1, Tarvo_ExecutaComando, "AvancaPapel", "Avanco=30");
    });
    EXPECT_EQ(falhas, "");
    // The spacing is the first non-reading command: the report is closed before it.
    EXPECT_EQ(e.Comandos(),
              (std::vector<std::string>{"EncerraDocumento", "EscreveInteiro", "LeInteiro", "AvancaPapel"}));
    EXPECT_EQ(e.Trocas()[0].parametros, "Operador=\"\"");
    EXPECT_EQ(Chave("Flags", "Gerencial"), "0");
}

TEST_F(Protocolo, TheMonthlyFiscalMemoryReadingComesFirstOnce) {
    // With LMFAutomatico=1, the library reads the date and the document in emission before
    // anything else, then asks for the reading of the previous month.
    Ini("LMFAutomatico=1\r\n");
    std::string falhas = Roda([](teste::Cenario& c) {
        PASSO(c, 1, Tarvo_ExecutaComando, "AvancaPapel", "Avanco=30");
        PASSO(c, 1, Tarvo_ExecutaComando, "AvancaPapel", "Avanco=60");
    });
    EXPECT_EQ(falhas, "");
    auto trocas = e.Trocas();
    ASSERT_GE(trocas.size(), 4u);
    EXPECT_EQ(trocas[0].comando + ";" + trocas[0].parametros, "LeData;NomeData=\"Data\"");
    EXPECT_EQ(trocas[1].comando + ";" + trocas[1].parametros, "LeInteiro;NomeInteiro=\"TipoDocEmEmissao\"");
    // The previous month of the printer's clock.
    emulador::DataHora hoje = e.Impressora().Agora();
    // January maps to December of the year before. For example, a clock in January 2012 gives
    // "12/2011" and DataFinal #31/12/2011#.
    int mes = hoje.mes == 1 ? 12 : hoje.mes - 1, ano = hoje.mes == 1 ? hoje.ano - 1 : hoje.ano;
    // February has 29 days when the year divides by 4 and not by 100, unless it divides by 400:
    // 2000 gives 29, 2100 gives 28.
    const int dias[] = {31, (ano % 4 == 0 && (ano % 100 != 0 || ano % 400 == 0)) ? 29 : 28,
                        31, 30,
                        31, 30,
                        31, 31,
                        30, 31,
                        30, 31};
    char mesAno[32], ultimo[8];
    std::snprintf(mesAno, sizeof mesAno, "%02d/%04d", mes, ano);
    std::snprintf(ultimo, sizeof ultimo, "%02d", dias[mes - 1]);
    EXPECT_EQ(trocas[2].comando + ";" + trocas[2].parametros,
              std::string("EmiteLeituraMF;LeituraSimplificada=false DataInicial=#01/") + mesAno +
                  "# DataFinal=#" + ultimo + "/" + mesAno + "#");
    // A fresh printer has no reduction in that month (8089): the reading counts as done and
    // is no failure of what it went before, so the spacing and the caller's commands follow.
    EXPECT_EQ(trocas[2].codigo, 8089);
    // Everything after the reading is listed, so a second reading before the second AvancaPapel
    // would make the comparison fail.
    std::vector<std::string> resto;
    for (std::size_t i = 3; i < trocas.size(); ++i)
        resto.push_back(trocas[i].comando + ";" + trocas[i].parametros);
    EXPECT_EQ(resto, (std::vector<std::string>{
                         "EscreveInteiro;NomeInteiro=\"EspacamentoDocumentos\" ValorInteiro=210",
                         "AvancaPapel;Avanco=30", "AvancaPapel;Avanco=60"}));
}

TEST_F(Protocolo, PrinterErrorsReachTheLastErrorRecord) {
    Ini();
    // ErroEm makes the emulator answer AvancaPapel with code 8005 and the two texts. The library
    // joins them as "name - circumstance".
    e.ErroEm("AvancaPapel", 8005, "AliquotaNaoProgramada", "Indice 3 vazio");
    std::string falhas = Roda([](teste::Cenario& c) {
        PASSO(c, 0, Tarvo_ExecutaComando, "AvancaPapel", "Avanco=30");
        auto [codigo, mensagem] = c.t.UltimoErro();
        if (codigo != 8005 || mensagem != "AliquotaNaoProgramada - Indice 3 vazio")
            c.Falha("last error " + std::to_string(codigo) + " " + mensagem);
        // Read twice, the record stays.
        auto [codigo2, mensagem2] = c.t.UltimoErro();
        if (codigo2 != codigo || mensagem2 != mensagem) c.Falha("the record changed when read");
        // A success clears it.
        PASSO(c, 1, Tarvo_ExecutaComando, "CortaPapel", "TipoCorte=0");
        if (c.t.UltimoErro() != std::pair<int, std::string>{0, ""}) c.Falha("not cleared by a success");
    });
    EXPECT_EQ(falhas, "");
}

TEST_F(Protocolo, ASilentPrinterFailsAfterTheConfiguredTimeOut) {
    Ini();
    // The first frame is the spacing write, so no AvancaPapel reaches the emulator while it is
    // silent.
    e.Silencia(1);  // off for the first frame, back on for the next
    std::string falhas = Roda([](teste::Cenario& c) {
        PASSO(c, 0, Tarvo_ExecutaComando, "AvancaPapel", "Avanco=30");
        if (c.t.UltimoErro() != std::pair<int, std::string>{-1, "Falha de comunica\xE7\xE3o"})
            c.Falha("last error " + c.t.UltimoErro().second);
        // The printer is back: the spacing goes out again before the next command.
        PASSO(c, 1, Tarvo_ExecutaComando, "AvancaPapel", "Avanco=30");
    });
    EXPECT_EQ(falhas, "");
    // EscreveInteiro appears twice because the unanswered spacing is sent again. The AvancaPapel
    // of the first step never arrives, so only the second one is listed.
    EXPECT_EQ(e.Comandos(), (std::vector<std::string>{"EscreveInteiro", "EscreveInteiro", "AvancaPapel"}));
}

TEST_F(Protocolo, RepliesInPiecesAreJoined) {
    Ini();
    // With Fatia set, the emulator sends its replies split up. Each value must still come out
    // whole in the buffers below.
    e.Fatia(5, 20);
    std::string falhas = Roda([](teste::Cenario& c) {
        char r[4096];
        PASSO(c, 1, Tarvo_ExecutaLeitura, "LeTexto", "NomeTexto=\"Modelo\"", r);
        if (std::string(r) != "ValorTexto=\"RIX 4000\"") c.Falha(std::string("reply: ") + r);
        // Six digits and the terminating NUL.
        char cni[7];
        PASSO(c, 1, Tarvo_LeCodigoNacionalIdentificacaoECF, cni);
        if (std::string(cni) != "081901") c.Falha(std::string("code: ") + cni);
    });
    EXPECT_EQ(falhas, "");
}

TEST_F(Protocolo, AnUnknownModelHasNoNationalCode) {
    Ini();
    // Altera changes the emulated printer's state directly. Here only the software version
    // differs, and that alone makes the model unknown.
    e.Altera([](emulador::Impressora& i) { i.versaoSW = "09.09.09"; });
    std::string falhas = Roda([](teste::Cenario& c) {
        char cni[7] = "xxxxxx";
        PASSO(c, 0, Tarvo_LeCodigoNacionalIdentificacaoECF, cni);
        if (c.t.UltimoErro() != std::pair<int, std::string>{-12, "Modelo nao cadastrado"})
            c.Falha("last error");
        // The buffer starts as "xxxxxx" and must come back empty, not left as it was.
        if (std::string(cni) != "") c.Falha(std::string("buffer: ") + cni);
    });
    EXPECT_EQ(falhas, "");
}

TEST_F(Protocolo, TheFileExchangeServesCommandsThroughTheWorkFolder) {
    // With the serial emulator stopped, only the file emulator started below can answer the
    // library.
    e.Para();
    std::filesystem::create_directory(home / "troca");
    Emulador arquivos;
    // IniciaArquivos serves commands through the folder; Erro tells why it could not start.
    ASSERT_TRUE(arquivos.IniciaArquivos(home / "troca")) << arquivos.Erro();
    // The INI gives a Windows-style Path. The commands listed at the end show the library reaching
    // the folder under home through it.
    Ini("ConfigRede=1\r\nPath=C:\\troca\r\n");
    std::string falhas = Roda([](teste::Cenario& c) {
        char r[4096];
        PASSO(c, 1, Tarvo_ExecutaLeitura, "LeInteiro", "NomeInteiro=\"CRZ\"", r);
        if (std::string(r) != "ValorInteiro=0") c.Falha(std::string("reply: ") + r);
        // With no receipt open, the printer must refuse the command. A code of 0 or -1
        // (communication) would mean the refusal did not come from the printer.
        PASSO(c, 0, Tarvo_ExecutaComando, "VendeItem", "CodAliquota=0");  // no receipt open
        if (c.t.UltimoErro().first == 0 || c.t.UltimoErro().first == -1) c.Falha("no printer error");
    });
    EXPECT_EQ(falhas, "");
    // The spacing write comes first here too, before the caller's reading.
    EXPECT_EQ(arquivos.Comandos(), (std::vector<std::string>{"EscreveInteiro", "LeInteiro", "VendeItem"}));
}

// A code that is not a number cannot come from the emulator: a scripted printer answers it.
TEST(ProtocoloRoteiro, ANonNumericErrorCodeIs9999) {
    // The home folder holds TARVO.INI, dev holds the scripted COM2 port, and atual is the folder
    // Cenario::Roda runs in.
    teste::PastaTemporaria home, dev, atual;
    teste::Variavel v1{"TARVO_HOME", home.Caminho()};
    teste::Variavel v2{"TARVO_DEVDIR", dev.Caminho()};
    teste::EscreveArquivo(home / "TARVO.INI", "[Sistema]\r\nPorta=COM2\r\n");
    // Each reply reuses the packet number of the frame it answers. The spacing write gets code
    // "0"; every other command gets "E7", which is not a number.
    teste::Roteiro impressora(dev.Caminho(), "COM2", [](const std::string& q) {
        bool espaco = q.find("EspacamentoDocumentos") != std::string::npos;
        return teste::Resposta{
            {teste::Roteiro::Quadro(teste::Roteiro::Pacote(q), espaco ? "0" : "E7",
                                    "NomeErro=\"Estranho\" Circunstancia=\"codigo ilegivel\"")}};
    });
    std::string falhas = teste::Cenario::Roda(atual.Caminho(), [](teste::Cenario& c) {
        PASSO(c, 0, Tarvo_ExecutaComando, "AvancaPapel", "Avanco=30");
        // The unreadable code becomes 9999, and the message joins NomeErro and Circunstancia with
        // " - ".
        if (c.t.UltimoErro() != std::pair<int, std::string>{9999, "Estranho - codigo ilegivel"})
            c.Falha("last error " + std::to_string(c.t.UltimoErro().first) + " " + c.t.UltimoErro().second);
    });
    EXPECT_EQ(falhas, "");
}

}  // namespace
