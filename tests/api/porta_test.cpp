// The port exports over a pseudo-terminal reached through TARVO_DEVDIR.
#include <gtest/gtest.h>
#include <sys/file.h>

#include "comum/ambiente.h"
#include "comum/biblioteca.h"
#include "platform/bloqueio.h"
#include "platform/ini.h"

namespace {

// Tests the library's port exports against a pseudo-terminal linked into the TARVO_DEVDIR folder,
// with TARVO.INI in the TARVO_HOME folder. Every export call runs in a forked child through
// Resultado, so the library loads afresh each time and no port state carries over between calls.
// The child sends the export's result back in its exit code and the last error in a file. The
// tests check results, error texts, the INI's Porta key, the driver log and whether the port is
// left unlocked.
class PortaSerial : public ::testing::Test {
  protected:
    teste::PastaTemporaria home, dev;
    teste::Variavel v1{"TARVO_HOME", home.Caminho()};
    teste::Variavel v2{"TARVO_DEVDIR", dev.Caminho()};
    std::string Ini() const { return home / "TARVO.INI"; }

    // Runs the library in a fresh process; the child's exit code carries the export's result + 100.
    int Resultado(const std::function<int(teste::Tarvo&)>& corpo, std::string* mensagem = nullptr) {
        // The child's memory is gone once it exits, so the last error comes back through this file
        // as "code|message", e.g. "0|" when nothing failed.
        std::string arquivo = home / "msg.txt";
        int r = teste::EmProcessoFilho([&] {
            teste::Tarvo t;
            int resultado = corpo(t);
            auto [codigo, msg] = t.UltimoErro();
            teste::EscreveArquivo(arquivo, std::to_string(codigo) + "|" + msg);
            // Exit statuses only hold 0..255, so the offset lets results from -100 to 155 through:
            // -5 leaves as 95 and comes back as -5 below; a child that died reads as -101.
            return resultado + 100;
        });
        if (mensagem) *mensagem = teste::LeArquivo(arquivo);
        return r - 100;
    }
};

TEST_F(PortaSerial, AFreePortOpensAndIsLeftClosed) {
    teste::Pty pty(dev.Caminho(), "COM3");
    teste::EscreveArquivo(Ini(), "[Sistema]\r\nPorta=COM3\r\n");
    std::string msg;
    EXPECT_EQ(Resultado([](teste::Tarvo& t) { return t.Chama<int()>("Tarvo_AbrePortaSerial"); }, &msg), 1);
    EXPECT_EQ(msg, "0|");
    // Left closed: we can take it exclusively now.
    int fd = ::open(pty.Link().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    // The non-blocking exclusive lock succeeds only if no other open of the device still holds
    // one, which shows the library let go of its lock when it closed the port.
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

TEST_F(PortaSerial, APortHeldByAnotherProgramCannotBeOpened) {
    teste::Pty pty(dev.Caminho(), "COM3");
    teste::EscreveArquivo(Ini(), "[Sistema]\r\nPorta=COM3\r\n");
    // The pipes order the steps: the holder signals on pronto once it has the lock, then waits on
    // solta until the parent has checked the library's refusal.
    int pronto[2], solta[2];
    ASSERT_EQ(::pipe(pronto), 0);
    ASSERT_EQ(::pipe(solta), 0);
    pid_t dono = ::fork();
    if (dono == 0) {
        int fd = ::open(pty.Link().c_str(), O_RDWR | O_NOCTTY);
        ::flock(fd, LOCK_EX);
        char c = 'x';
        ::write(pronto[1], &c, 1);
        ::read(solta[0], &c, 1);
        ::_exit(0);
    }
    char c;
    // Blocks until the holder really has the lock, so the open attempted next is sure to meet it.
    ASSERT_EQ(::read(pronto[0], &c, 1), 1);
    std::string msg;
    EXPECT_EQ(Resultado([](teste::Tarvo& t) { return t.Chama<int()>("Tarvo_AbrePortaSerial"); }, &msg), -5);
    EXPECT_EQ(msg, "-5|Erro Abertura Porta Serial");
    ::write(solta[1], &c, 1);
    ::waitpid(dono, nullptr, 0);
    for (int fd : {pronto[0], pronto[1], solta[0], solta[1]}) ::close(fd);
}

// What the driver log says of the ports' lock files: the holder of a refused port, and a port
// opened without a lock file of its own where the lock folder cannot be written.
TEST_F(PortaSerial, TheLogNamesWhoHoldsThePortAndAPortOpenedWithoutALockFile) {
    teste::Pty pty(dev.Caminho(), "COM3");
    teste::EscreveArquivo(Ini(), "[Sistema]\r\nPorta=COM3\r\nHomologar=1\r\n");
    teste::PastaTemporaria travas;
    // The lock file is named from the pty's real device path, not from the COM3 link.
    const std::string nome = plataforma::NomeDoBloqueio(std::filesystem::read_symlink(pty.Link()));
    const struct {
        const char* caso;
        std::string pasta, texto;  // the lock folder, and a lock file found there ("" none)
        int resultado;
        std::string linha;
    } casos[] = {
        {"a running process's lock file", travas.Caminho(), "         1\n", -5,
         "<<Falha na Abertura da Porta (\\\\.\\COM3) a 115200: porta em uso pelo processo 1 (" +
             travas / nome + ")>>"},
        {"a missing lock folder", travas / "falta", "", 1,
         "<<Porta (\\\\.\\COM3) aberta sem arquivo de bloqueio (" + travas / "falta/" + nome +
             ": pasta inexistente): outro programa que respeite esses arquivos n\xE3o a v\xEA em uso>>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The first case leaves a lock file naming process 1, which is always running, so the open
        // is refused with -5; the second points at a missing folder, so the port opens with 1 but
        // the log warns.
        if (!c.texto.empty()) teste::EscreveArquivo(c.pasta + nome, c.texto);
        teste::Variavel v("TARVO_LOCKDIR", c.pasta);
        // Cleared so the search below sees only this case's log lines.
        std::filesystem::remove(home / "LOG.DAT");
        EXPECT_EQ(Resultado([&](teste::Tarvo& t) {
                      // The log is read from home, so the child works there.
                      std::filesystem::current_path(home.Caminho());
                      return t.Chama<int()>("Tarvo_AbrePortaSerial");
                  }),
                  c.resultado);
        EXPECT_NE(teste::LeArquivo(home / "LOG.DAT").find(c.linha), std::string::npos)
            << teste::LeArquivo(home / "LOG.DAT");
    }
}

TEST_F(PortaSerial, IniciaPortaStoresThePortEvenWhenItCannotBeOpened) {
    std::string msg;
    EXPECT_EQ(
        Resultado([](teste::Tarvo& t) { return t.Chama<int(const char*)>("Tarvo_IniciaPorta", "Com7"); },
                  &msg),
        -5);
    EXPECT_EQ(msg, "-5|Erro Abertura Porta Serial");
    // The name is kept upper-cased even though no such device exists and the open fails.
    EXPECT_EQ(plataforma::ArquivoIni::LeChave(Ini(), "Sistema", "Porta", ""), "COM7");

    teste::Pty pty(dev.Caminho(), "COM4");
    EXPECT_EQ(
        Resultado([](teste::Tarvo& t) { return t.Chama<int(const char*)>("Tarvo_IniciaPorta", "COM4"); }), 1);
    EXPECT_EQ(plataforma::ArquivoIni::LeChave(Ini(), "Sistema", "Porta", ""), "COM4");
    EXPECT_EQ(
        Resultado([](teste::Tarvo& t) { return t.Chama<int(const char*)>("Tarvo_IniciaPorta", "COMX"); }),
        -5);
    // A name with no number leaves COM1 in the key.
    EXPECT_EQ(plataforma::ArquivoIni::LeChave(Ini(), "Sistema", "Porta", ""), "COM1");
}

TEST_F(PortaSerial, ResultFileIsReadBackOnlyWhenItExists) {
    // The test relies on C:\trabalho being read as the folder trabalho under TARVO_HOME, created
    // on the next line.
    teste::EscreveArquivo(Ini(), "[Sistema]\r\nPath=C:\\trabalho\r\n");
    std::filesystem::create_directory(home / "trabalho");
    auto le = [](teste::Tarvo& t) {
        char buf[64] = "intacto";
        int r = t.Chama<int(char*)>("Tarvo_LeArquivoRetorno", buf);
        // Packs both facts into one number: tens give the result, units 1 when the buffer changed;
        // 0 means no file and an untouched buffer, 11 means read and written.
        return r * 10 + (std::string(buf) == "intacto" ? 0 : 1);
    };
    EXPECT_EQ(Resultado(le), 0);
    teste::EscreveArquivo(home / "trabalho/RETORNO.TXT", "0042\r\n");
    EXPECT_EQ(Resultado(le), 11);
    EXPECT_EQ(Resultado([](teste::Tarvo& t) {
                  char buf[64] = {};
                  t.Chama<int(char*)>("Tarvo_LeArquivoRetorno", buf);
                  // The check expects the file's CRLF to be left out of the buffer.
                  return std::string(buf) == "0042" ? 1 : 0;
              }),
              1);
}

}  // namespace
