#include "platform/bloqueio.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plataforma {

namespace {

// What DonoDoBloqueio answers for a file that is not there, and for one this user may not read.
constexpr long kSemArquivo = -1;
constexpr long kIlegivel = -2;

// Tries of the lock file: each stale file removed lets the next try make ours; a file that
// keeps coming back belongs to a program that is taking the port at the same moment.
constexpr int kTentativas = 3;

bool Vivo(long pid) {
    // A process of another user cannot be signalled, but exists all the same.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

bool Pasta(const char* caminho) {
    struct stat st {};
    return ::stat(caminho, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string PastaDosBloqueios() {
    std::string pasta;
    if (const char* p = std::getenv("TARVO_LOCKDIR"); p && *p)
        pasta = p;
    else
        pasta = Pasta("/run/lock") ? "/run/lock" : "/var/lock";
    if (pasta.back() != '/') pasta += '/';
    return pasta;
}

std::string NomeDoBloqueio(const std::string& dispositivo) {
    const std::string dev = "/dev/";
    if (dispositivo.size() <= dev.size() || dispositivo.compare(0, dev.size(), dev) != 0) return {};
    std::string nome = dispositivo.substr(dev.size());
    for (char& c : nome)
        if (c == '/') c = '_';
    return "LCK.." + nome;
}

long DonoDoBloqueio(const std::string& arquivo) {
    // Never blocks on something else left under the name (a FIFO) and never follows a link.
    const int fd = ::open(arquivo.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A file this user may not read is there all the same; in a folder this user may not
        // even look into, nothing can be told of any file.
        struct stat st {};
        if (errno == EACCES) return ::lstat(arquivo.c_str(), &st) == 0 ? kIlegivel : kSemArquivo;
        return errno == ENOENT ? kSemArquivo : 0;
    }
    char texto[32];
    struct stat st {};
    ssize_t n = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::read(fd, texto, sizeof texto) : -1;
    ::close(fd);
    if (n <= 0) return 0;
    const auto tamanho = static_cast<std::size_t>(n);
    // Older programs wrote the id as a four-byte number, whose high byte is 0 for every id
    // the system gives; no text holds a NUL.
    if (tamanho == 4 && texto[3] == '\0') {
        std::int32_t binario = 0;
        std::memcpy(&binario, texto, sizeof binario);
        return binario > 0 ? binario : 0;
    }
    std::size_t i = 0;
    while (i < tamanho && texto[i] == ' ') ++i;
    long pid = 0;
    std::size_t digitos = 0;
    for (; i < tamanho && texto[i] >= '0' && texto[i] <= '9'; ++i, ++digitos) {
        if (digitos == 10) return 0;
        pid = pid * 10 + (texto[i] - '0');
    }
    if (digitos == 0 || (i < tamanho && texto[i] != '\n' && texto[i] != ' ')) return 0;
    return pid <= 0x7FFFFFFF ? pid : 0;
}

BloqueioUucp::Resultado BloqueioUucp::Toma(const std::string& dispositivo) {
    Solta();
    dono_ = 0;
    erro_ = 0;
    arquivo_.clear();
    const std::string nome = NomeDoBloqueio(dispositivo);
    if (nome.empty()) return Resultado::SemArquivo;
    const std::string pasta = PastaDosBloqueios();
    arquivo_ = pasta + nome;
    const long eu = ::getpid();

    // The file is written whole under a name of its own and then linked to the lock's name,
    // so no other program ever reads a lock file half written.
    std::string temporario = pasta + "LTMP.XXXXXX";
    struct stat feito {};
    const int fd = ::mkstemp(temporario.data());
    if (fd < 0) {
        erro_ = errno;
        temporario.clear();
    } else {
        char texto[16];
        const int n = std::snprintf(texto, sizeof texto, "%10ld\n", eu);
        // Readable by every program that looks for the port's holder.
        if (::fchmod(fd, 0644) != 0 || ::write(fd, texto, static_cast<std::size_t>(n)) != n ||
            ::fstat(fd, &feito) != 0)
            erro_ = errno;
        ::close(fd);
    }
    Resultado r = Resultado::Ocupado;
    for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
        if (erro_ == 0 && ::link(temporario.c_str(), arquivo_.c_str()) == 0) {
            criador_ = eu;
            inode_ = feito.st_ino;
            r = Resultado::Tomado;
            break;
        }
        if (erro_ == 0 && errno != EEXIST) erro_ = errno;
        const long dono = DonoDoBloqueio(arquivo_);
        if (dono == kSemArquivo && erro_ == 0) continue;  // removed meanwhile: try again
        if (dono == eu) {
            r = Resultado::Tomado;
            break;
        }
        // A file this user may not read has a holder that cannot be told: the port is taken.
        if (Vivo(dono) || dono == kIlegivel) {
            dono_ = std::max(dono, 0L);
            break;
        }
        // Stale, or no file at all while none can be made here.
        if (dono != kSemArquivo && ::unlink(arquivo_.c_str()) != 0 && errno != ENOENT && erro_ == 0)
            erro_ = errno;
        if (erro_ != 0) {
            r = Resultado::SemArquivo;
            break;
        }
    }
    if (!temporario.empty()) ::unlink(temporario.c_str());
    if (r != Resultado::SemArquivo) erro_ = 0;
    return r;
}

void BloqueioUucp::Solta() {
    // A child that inherited this object (a fork of the program) leaves its parent's file,
    // and a file that is no longer the one made here is someone else's.
    struct stat st {};
    if (criador_ == ::getpid() && ::lstat(arquivo_.c_str(), &st) == 0 && st.st_ino == inode_)
        ::unlink(arquivo_.c_str());
    criador_ = 0;
}

}  // namespace plataforma
