// The lock files serial programs share a machine's ports by, on pseudo-terminals reached
// through TARVO_DEVDIR, in a lock folder of the test's own.
#include "platform/bloqueio.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "comum/ambiente.h"
#include "comum/usuario.h"
#include "platform/serial.h"

namespace fs = std::filesystem;

namespace {

// A lock file's text: the process id in ten characters and a newline.
std::string Texto(long pid) {
    char t[16];
    std::snprintf(t, sizeof t, "%10ld\n", pid);
    return t;
}

// An age no wait for a lock file's writer comes near.
constexpr int kLongo = 3600;

// A lock file written `idade` seconds ago.
void Escreve(const std::string& arquivo, const std::string& texto, int idade) {
    teste::EscreveArquivo(arquivo, texto);
    timespec agora{};
    ::clock_gettime(CLOCK_REALTIME, &agora);
    const timespec quando[2] = {{agora.tv_sec - idade, 0}, {agora.tv_sec - idade, 0}};
    ::utimensat(AT_FDCWD, arquivo.c_str(), quando, 0);
}

// An id no process can have (ids stay below the system's bound).
long PidInexistente() {
    return std::stol(teste::LeArquivo("/proc/sys/kernel/pid_max"));
}

// Another program on a port: a child process that opens the device plainly, takes flock on
// it and writes the device's lock file when asked, and holds them until the object goes.
class OutroPrograma {
  public:
    OutroPrograma(const std::string& dispositivo, const std::string& bloqueio, bool comFlock) {
        if (::pipe(pronto_) != 0 || ::pipe(solta_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(dispositivo.c_str(), O_RDWR | O_NOCTTY);
            if (comFlock) ::flock(fd, LOCK_EX);
            if (!bloqueio.empty()) teste::EscreveArquivo(bloqueio, Texto(::getpid()));
            char c = 'x';
            (void)!::write(pronto_[1], &c, 1);
            (void)!::read(solta_[0], &c, 1);
            ::_exit(0);
        }
        char c;
        (void)!::read(pronto_[0], &c, 1);
    }
    ~OutroPrograma() {
        char c = 'x';
        (void)!::write(solta_[1], &c, 1);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        for (int fd : {pronto_[0], pronto_[1], solta_[0], solta_[1]}) ::close(fd);
    }
    OutroPrograma(const OutroPrograma&) = delete;
    OutroPrograma& operator=(const OutroPrograma&) = delete;
    long Pid() const { return pid_; }

  private:
    int pronto_[2] = {-1, -1}, solta_[2] = {-1, -1};
    pid_t pid_ = -1;
};

class Bloqueios : public ::testing::Test {
  protected:
    teste::PastaTemporaria dev, travas;
    teste::Variavel v1{"TARVO_DEVDIR", dev.Caminho()};
    teste::Variavel v2{"TARVO_LOCKDIR", travas.Caminho()};
    teste::Pty pty{dev.Caminho(), "COM1"};
    // The device the link COM1 leads to, and its lock file.
    const std::string dispositivo = fs::read_symlink(pty.Link()).string();
    const std::string arquivo = travas / plataforma::NomeDoBloqueio(dispositivo);
};

TEST(NomesDeBloqueio, EachDeviceHasOneNameAndEachFileNamesItsHolder) {
    for (const auto& [dispositivo, nome] : {std::pair{"/dev/ttyS0", "LCK..ttyS0"},
                                            {"/dev/ttyUSB0", "LCK..ttyUSB0"},
                                            {"/dev/pts/3", "LCK..pts_3"},
                                            {"/dev/", ""},
                                            {"/tmp/ttyS0", ""}})
        EXPECT_EQ(plataforma::NomeDoBloqueio(dispositivo), nome) << dispositivo;

    // What other programs write, beyond the cases of the table below.
    teste::PastaTemporaria pasta;
    const std::pair<std::string, long> casos[] = {
        {"1234\n", 1234}, {"1234", 1234},    {std::string(4, '\0'), 0},
        {"12a\n", 0},     {"     -12\n", 0}, {"99999999999\n", 0},
    };
    for (const auto& [texto, dono] : casos) {
        teste::EscreveArquivo(pasta / "LCK..x", texto);
        EXPECT_EQ(plataforma::DonoDoBloqueio(pasta / "LCK..x"), dono) << '"' << texto << '"';
    }
    EXPECT_EQ(plataforma::DonoDoBloqueio(pasta / "LCK..falta"), -1);
}

// What holds the port when this program opens it, and what that opening then does.
TEST_F(Bloqueios, APortIsTakenByItsLockFileAndOursLastsAsLongAsThePortIsOpen) {
    enum class Detentor { Ninguem, ProgramaComArquivo, ProgramaSemArquivo, ProgramaComFlock, Arquivo };
    const std::int32_t init = 1;  // a process that always runs
    constexpr long kOutro = -1;   // the other program's id
    const struct {
        const char* nome;
        Detentor detentor;
        std::string texto;  // of the lock file found, for Arquivo
        int idade;          // of that file
        bool abre;
        long dono;           // named when it does not open
        bool restaAoFechar;  // a lock file is still there once the port is closed
    } casos[] = {
        {"nothing", Detentor::Ninguem, "", 0, true, 0, false},
        {"a program with its lock file", Detentor::ProgramaComArquivo, "", 0, false, kOutro, true},
        // A plain open leaves no trace another program can see: both have the port.
        {"a program without a lock file", Detentor::ProgramaSemArquivo, "", 0, true, 0, false},
        {"a program with flock and no lock file", Detentor::ProgramaComFlock, "", 0, false, 0, false},
        {"a stale file: its process is gone", Detentor::Arquivo, Texto(PidInexistente()), 0, true, 0, false},
        {"a stale file: it names no process", Detentor::Arquivo, "ocupado\n", 0, true, 0, false},
        {"a file left empty long ago", Detentor::Arquivo, "", kLongo, true, 0, false},
        {"a file another program has just made", Detentor::Arquivo, "", -kLongo, false, 0, true},
        {"an older program's binary id of a running process", Detentor::Arquivo,
         std::string(reinterpret_cast<const char*>(&init), 4), 0, false, init, true},
        // The host program locked the port itself before calling us: its file stays its own.
        {"this process's own file", Detentor::Arquivo, Texto(::getpid()), 0, true, 0, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::remove(arquivo);
        std::unique_ptr<OutroPrograma> outro;
        if (c.detentor == Detentor::Arquivo) Escreve(arquivo, c.texto, c.idade);
        if (c.detentor == Detentor::ProgramaComArquivo)
            outro = std::make_unique<OutroPrograma>(dispositivo, arquivo, false);
        if (c.detentor == Detentor::ProgramaSemArquivo)
            outro = std::make_unique<OutroPrograma>(dispositivo, "", false);
        if (c.detentor == Detentor::ProgramaComFlock)
            outro = std::make_unique<OutroPrograma>(dispositivo, "", true);
        const std::string antes = teste::LeArquivo(arquivo);

        plataforma::PortaSerial p;
        ASSERT_EQ(p.Abre("COM1"), c.abre);
        EXPECT_EQ(p.ArquivoDeBloqueio(), arquivo);
        if (c.abre) {
            EXPECT_EQ(teste::LeArquivo(arquivo), Texto(::getpid()));
            EXPECT_EQ(p.ErroDoBloqueio(), 0);
        } else {
            EXPECT_EQ(p.MotivoFalha(), plataforma::PortaSerial::Motivo::Ocupada);
            // Who holds it, when a lock file says so.
            EXPECT_EQ(p.DonoDoBloqueio(), c.dono == kOutro ? outro->Pid() : c.dono);
            EXPECT_EQ(teste::LeArquivo(arquivo), antes);  // another's file is never touched
        }
        p.Fecha();
        EXPECT_EQ(fs::exists(arquivo), c.restaAoFechar);
        // Nothing but the lock files is ever left in the folder.
        for (const auto& e : fs::directory_iterator(travas.Caminho()))
            EXPECT_EQ(e.path().filename().string().rfind("LCK..", 0), 0u) << e.path();
    }
}

// Links to one device share its lock: a program that holds COM1 keeps COM2 and COM3 (a link
// by a relative name to COM1) of another process off the same line, and the holder is named.
TEST_F(Bloqueios, TheLockNamesTheDeviceTheLinkLeadsTo) {
    fs::create_symlink(dispositivo, dev / "COM2");
    fs::create_symlink("../" + fs::path(dev.Caminho()).parent_path().filename().string() + "/COM1",
                       dev / "COM3");
    plataforma::PortaSerial p;
    ASSERT_TRUE(p.Abre("COM1"));
    EXPECT_EQ(fs::path(arquivo).filename().string().rfind("LCK..pts_", 0), 0u) << arquivo;
    const long eu = ::getpid();
    for (const char* porta : {"COM2", "COM3"})
        EXPECT_EQ(teste::EmProcessoFilho([&] {
                      plataforma::PortaSerial outra;
                      if (outra.Abre(porta)) return 1;
                      return outra.DonoDoBloqueio() == eu && outra.ArquivoDeBloqueio() == arquivo ? 0 : 2;
                  }),
                  0)
            << porta;
    // A child that inherited the open port and closes it leaves its parent's hold: the lock
    // file, the exclusive mode (which root ignores) and the flock.
    EXPECT_EQ(teste::EmProcessoFilho([&] {
                  p.Fecha();
                  return 0;
              }),
              0);
    EXPECT_EQ(teste::LeArquivo(arquivo), Texto(eu));
    EXPECT_EQ(teste::EmProcessoFilho([&] {
                  const int fd = ::open(dispositivo.c_str(), O_RDWR | O_NOCTTY);
                  if (fd < 0) return errno == EBUSY ? 0 : 2;
                  return ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1;
              }),
              0);
    p.Fecha();
    EXPECT_FALSE(fs::exists(arquivo));
}

// A device that goes away while open (a USB adapter pulled out): the close still frees it.
TEST_F(Bloqueios, ThePortIsFreedWhenItsDeviceIsGone) {
    plataforma::PortaSerial p;
    ASSERT_TRUE(p.Abre("COM1"));
    EXPECT_TRUE(fs::exists(arquivo));
    pty.Fecha();
    std::string r;
    EXPECT_EQ(p.LeAte(r, 64, 0), plataforma::PortaSerial::Resultado::Fim);
    p.Fecha();
    EXPECT_FALSE(fs::exists(arquivo));
}

// Where no lock file can be made, the port opens all the same and says why; a running
// program's lock file is still honoured, since reading it needs no right to write, and one
// this user may not read at all is taken for a holder that cannot be told.
TEST_F(Bloqueios, AFolderThatCannotBeWrittenLeavesThePortOpenableAndSaysWhy) {
    const auto outro = teste::OutroUsuario();
    if (::geteuid() == 0 && !outro) GTEST_SKIP() << "needs a second user to be refused the folder as root";
    ::chmod(dispositivo.c_str(), 0666);
    ::chmod(dev.Caminho().c_str(), 0755);
    const std::string fechada = travas / "fechada";
    fs::create_directory(fechada);
    ::chmod(travas.Caminho().c_str(), 0755);
    ::chmod(fechada.c_str(), 0555);
    const struct {
        const char* nome;
        std::string pasta;
        std::string texto;  // of a lock file found there ("" none)
        mode_t modo;        // of that file
        bool abre;
        int erro;   // when it opens
        long dono;  // when it does not
    } casos[] = {
        {"a folder this user may not write", fechada, "", 0644, true, EACCES, 0},
        {"a missing folder", travas / "falta", "", 0644, true, ENOENT, 0},
        {"a stale file it may not remove", fechada, Texto(PidInexistente()), 0644, true, EACCES, 0},
        {"a running process's file", fechada, Texto(1), 0644, false, 0, 1},
        {"a file it may not read", fechada, Texto(PidInexistente()), 0, false, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string arquivoAli = c.pasta + "/" + plataforma::NomeDoBloqueio(dispositivo);
        ::chmod(fechada.c_str(), 0755);
        fs::remove(arquivoAli);
        if (!c.texto.empty()) teste::EscreveArquivo(arquivoAli, c.texto);
        ::chmod(arquivoAli.c_str(), c.modo);
        ::chmod(fechada.c_str(), 0555);
        teste::Variavel v("TARVO_LOCKDIR", c.pasta);
        EXPECT_EQ(teste::EmProcessoFilho([&] {
                      if (outro && !teste::TornaSe(*outro)) return 10;
                      plataforma::PortaSerial p;
                      if (p.Abre("COM1") != c.abre) return 11;
                      if (c.abre && p.ErroDoBloqueio() != c.erro) return 12;
                      if (!c.abre && (p.MotivoFalha() != plataforma::PortaSerial::Motivo::Ocupada ||
                                      p.DonoDoBloqueio() != c.dono))
                          return 13;
                      return 0;
                  }),
                  0);
        ::chmod(arquivoAli.c_str(), 0644);
        EXPECT_EQ(teste::LeArquivo(arquivoAli), c.texto);
    }
}

}  // namespace
