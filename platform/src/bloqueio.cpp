#include "platform/bloqueio.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plataforma {

namespace {

// What DonoDoBloqueio answers for a file that is not there, and for one whose holder cannot be
// told.
constexpr long kSemArquivo = -1;
constexpr long kIncerto = -2;

// How long an empty lock file counts as one its program is still writing (it writes the id
// right after making the file); an older one names no one.
constexpr int kEscritaS = 5;

// Tries of the lock file: each stale file removed lets the next try make ours.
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
    else {
        // Where a system keeps them does not change while it runs.
        static const bool run = Pasta("/run/lock");
        pasta = run ? "/run/lock" : "/var/lock";
    }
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
        if (errno == EACCES) return ::lstat(arquivo.c_str(), &st) == 0 ? kIncerto : kSemArquivo;
        return errno == ENOENT ? kSemArquivo : 0;
    }
    char texto[32];
    struct stat st {};
    ssize_t n = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::read(fd, texto, sizeof texto) : -1;
    ::close(fd);
    if (n == 0) {
        // Empty: just made by a program about to write its id into it, unless it has been so
        // for a while (a time ahead of the clock counts as just made).
        timespec agora{};
        ::clock_gettime(CLOCK_REALTIME, &agora);
        return agora.tv_sec - st.st_mtim.tv_sec < kEscritaS ? kIncerto : 0;
    }
    if (n < 0) return 0;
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
    arquivo_ = PastaDosBloqueios() + nome;
    const long eu = ::getpid();
    for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
        if (erro_ == 0) {
            const int fd = ::open(arquivo_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                // Written at once: a reader that meets the file still empty takes it for one
                // being written (DonoDoBloqueio), never for a stale one.
                char texto[16];
                const int n = std::snprintf(texto, sizeof texto, "%10ld\n", eu);
                struct stat feito {};
                // Readable by every program that looks for the port's holder, whatever the umask.
                const bool ok = ::fchmod(fd, 0644) == 0 &&
                                ::write(fd, texto, static_cast<std::size_t>(n)) == n &&
                                ::fstat(fd, &feito) == 0;
                if (!ok) erro_ = errno;
                ::close(fd);
                if (!ok) {
                    ::unlink(arquivo_.c_str());  // a file that names no one (a full folder)
                    return Resultado::SemArquivo;
                }
                criador_ = eu;
                inode_ = feito.st_ino;
                return Resultado::Tomado;
            }
            if (errno != EEXIST) erro_ = errno;
        }
        const long dono = DonoDoBloqueio(arquivo_);
        if (dono == kSemArquivo && erro_ == 0) continue;  // removed meanwhile: try again
        if (dono == eu) {
            erro_ = 0;
            return Resultado::Tomado;
        }
        // A holder that cannot be told (a file this user may not read, or one being written)
        // keeps the port as a running one does.
        if (Vivo(dono) || dono == kIncerto) {
            dono_ = std::max(dono, 0L);
            erro_ = 0;
            return Resultado::Ocupado;
        }
        // Stale, or no file at all while none can be made here.
        if (dono != kSemArquivo && ::unlink(arquivo_.c_str()) != 0 && errno != ENOENT && erro_ == 0)
            erro_ = errno;
        if (erro_ != 0) return Resultado::SemArquivo;
    }
    // A file that keeps coming back: another program is taking the port this very moment.
    erro_ = 0;
    return Resultado::Ocupado;
}

void BloqueioUucp::Solta() {
    // A child that inherited this object (a fork of the program) leaves its parent's file,
    // and a file that is no longer the one made here is someone else's.
    struct stat st {};
    if (criador_ != 0 && criador_ == ::getpid() && ::lstat(arquivo_.c_str(), &st) == 0 && st.st_ino == inode_)
        ::unlink(arquivo_.c_str());
    criador_ = 0;
}

}  // namespace plataforma
