// The lock files Linux serial programs leave beside each other to say that a port is taken
// ("LCK..ttyS0" in /run/lock, each holding its process id as ten characters and a newline).
// A program that opens a port without such a file, flock or exclusive mode cannot be seen:
// these files are the only common word between programs that share a machine's ports.
#pragma once

#include <string>

namespace plataforma {

// Folder of the lock files, ending in '/': $TARVO_LOCKDIR when set (tests, or a machine whose
// programs agree on another folder), else /run/lock, else /var/lock.
std::string PastaDosBloqueios();

// Name of a device's lock file: its path below /dev/ with every '/' turned into '_'
// ("/dev/ttyUSB0" gives "LCK..ttyUSB0", "/dev/pts/3" "LCK..pts_3"). Empty for a path outside
// /dev/, which no serial program locks.
std::string NomeDoBloqueio(const std::string& dispositivo);

// The process a lock file names: its holder's id as text (leading blanks allowed), or as the
// four-byte number of older programs. 0 when the file names no process, -1 when it is missing,
// -2 when its holder cannot be told: this user may not read it, or it is still empty, just
// made by a program about to write its id.
long DonoDoBloqueio(const std::string& arquivo);

// One device's lock file, held while a port is open.
class BloqueioUucp {
  public:
    enum class Resultado {
        Tomado,      // a lock file naming this process stands for the device
        SemArquivo,  // no other holder, but no lock file could be made (Erro() says why)
        Ocupado,     // a running process holds the device's lock file (Dono() is its id, 0
                     // when it cannot be told)
    };

    BloqueioUucp() = default;
    ~BloqueioUucp() { Solta(); }
    BloqueioUucp(const BloqueioUucp&) = delete;
    BloqueioUucp& operator=(const BloqueioUucp&) = delete;

    // Takes the lock file of a device, given by its real path (not a link to it). A file whose
    // process is gone, or that names none, is stale: it is removed and the lock taken. A file
    // naming this process is this process's: used as it is and left to whoever made it.
    Resultado Toma(const std::string& dispositivo);
    // Removes the lock file made by Toma, if this process made it and it still names it.
    void Solta();

    // The lock file of the last Toma (empty for a device no lock file names).
    const std::string& Arquivo() const { return arquivo_; }
    long Dono() const { return dono_; }
    // The system's error number of a lock file that could not be made (0 otherwise).
    int Erro() const { return erro_; }

  private:
    std::string arquivo_;
    long dono_ = 0;
    int erro_ = 0;
    long criador_ = 0;         // process that made arquivo_ in Toma, 0 when none did
    unsigned long inode_ = 0;  // the file it made
};

}  // namespace plataforma
