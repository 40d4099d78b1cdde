// One printer command at a time. The lock is taken once: by the export boundary (Protegido) for
// a whole printer export, or, in a fiscal-file run that does not hold the printer's line, by
// the engine for one command or one sequence of readings (recursive: a no-op inside an export
// that holds it). Another thread waits its turn, and a call made from inside a command in
// progress on the same thread is refused instead of being reported as a success that sent
// nothing.
#pragma once

#include <mutex>
#include <optional>

namespace tarvo {

// Marks a command of this thread as on the line while it lives; its caller holds the lock.
class MarcaNaLinha {
  public:
    MarcaNaLinha();
    ~MarcaNaLinha();
    MarcaNaLinha(const MarcaNaLinha&) = delete;
    MarcaNaLinha& operator=(const MarcaNaLinha&) = delete;
};

class ComandoExclusivo {
  public:
    ComandoExclusivo();
    ComandoExclusivo(const ComandoExclusivo&) = delete;
    ComandoExclusivo& operator=(const ComandoExclusivo&) = delete;

    // Marks the command as on the line for this thread until the object ends.
    void NaLinha();

    // True when this thread already has a command on the line.
    static bool Reentrante();

  private:
    std::unique_lock<std::recursive_mutex> trava_;
    std::optional<MarcaNaLinha> linha_;  // ends before the lock is let go
};

// The busy flag: true while a command is on the line in some thread.
bool ComandoEmExecucao();

// Message and code of a refused re-entrant call.
extern const char* const kMensagemReentrante;

// Refuses a call made from inside a command of this thread (ComandoExclusivo::Reentrante()):
// last error -1 with kMensagemReentrante, logged; 0, never a success that sent nothing.
int RecusaReentrante();

}  // namespace tarvo
