// One printer command at a time: the command lock (ComandoExclusivo), recursive, so that a
// level that takes it inside another that holds it costs nothing. Another thread waits its
// turn, and a call made from inside a command in progress on the same thread is refused
// instead of being reported as a success that sent nothing. The fiscal-file runs take one
// more turn of their own before it (VezDosArquivos).
//
// Where the lock is taken, and why each level needs it:
// - the export boundary (Protegido, Guarda::linha) holds it for a whole printer export: its
//   commands, the reading of their replies and its hand-back belong to that call;
// - the engines (EnviaComandoTxt, EnviaComandoNum, the non-fiscal line's packet, the capture,
//   consultas::Sequencia) take it for one command or one sequence of readings, for the callers
//   that hold no line: the fiscal-file runs, which take it only for their readings so that
//   their conversions keep no other call waiting, and the steps left for after an export
//   (AposALinha);
// - a fiscal-file run takes it around the readings its file is made of (the reduction's
//   dates, the serial number and the memories, the period's reductions), so that no other
//   command comes between them and the codes they leave are the run's, then lets it go for
//   the conversion;
// - the error setters (driver/core/erros.h) take it to write the last-error record, which a
//   command reads under the line right after its exchange: a failure written by a run that
//   holds no line (a fiscal file that cannot be written, a memory-reading status beside a
//   reading) waits for the command in progress instead of changing the code it reads.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace tarvo {

// Marks this thread as waiting on a line while it lives (a scale reading, or a printer
// command through MarcaNaLinha): a printer command or a reading from inside it is refused.
class EsperaNaLinha {
  public:
    EsperaNaLinha();
    ~EsperaNaLinha();
    EsperaNaLinha(const EsperaNaLinha&) = delete;
    EsperaNaLinha& operator=(const EsperaNaLinha&) = delete;
};

// Marks a command of this thread as on the printer's line while it lives (the busy flag
// too); its caller holds the lock.
class MarcaNaLinha : private EsperaNaLinha {
  public:
    MarcaNaLinha();
    ~MarcaNaLinha();
};

class ComandoExclusivo {
  public:
    ComandoExclusivo();
    ~ComandoExclusivo();
    ComandoExclusivo(const ComandoExclusivo&) = delete;
    ComandoExclusivo& operator=(const ComandoExclusivo&) = delete;

    // Marks the command as on the line for this thread until the object ends.
    void NaLinha();

    // True when this thread already waits on a line: a command on the printer's line, or a
    // scale reading (EsperaNaLinha).
    static bool Reentrante();

  private:
    std::unique_lock<std::recursive_mutex> trava_;
    std::optional<MarcaNaLinha> linha_;  // ends before the lock is let go
};

// The fiscal files' turn: one fiscal-file run at a time over the scratch folder, the run's
// switches and the SINTEGRA options it fills. It is taken before the printer's line and never
// while this thread holds the line without it (std::logic_error, an internal error at the
// export boundary, instead of two threads waiting for each other): a run takes the line only
// for its readings, so that its conversions leave the line free for other calls.
class VezDosArquivos {
  public:
    VezDosArquivos();
    ~VezDosArquivos();
    VezDosArquivos(const VezDosArquivos&) = delete;
    VezDosArquivos& operator=(const VezDosArquivos&) = delete;

  private:
    std::unique_lock<std::recursive_mutex> trava_;
};

// Runs a fiscal-file step once this thread has let go of the printer's line: at once when it
// holds none (or runs outside any export), otherwise when the export that holds it ends (the
// RFD of a Z reduction, whose conversion must not keep the line nor take the fiscal files'
// turn under it). The export's result stays its own; the step leaves its failures in the
// last-error record and the log.
void AposALinha(std::function<void()> passo);

namespace detalhe {
// Keeps the steps left by AposALinha during an export and runs them when it ends, if this
// thread holds no line by then (an export boundary declares it before its line lock, so that
// it ends after the lock is let go); an inner one hands them to the one around it.
class PassosAposALinha {
  public:
    PassosAposALinha();
    ~PassosAposALinha();
    PassosAposALinha(const PassosAposALinha&) = delete;
    PassosAposALinha& operator=(const PassosAposALinha&) = delete;

  private:
    friend void tarvo::AposALinha(std::function<void()>);
    PassosAposALinha* fora_;
    std::vector<std::function<void()>> passos_;
};
}  // namespace detalhe

// The busy flag: true while a command is on the line in some thread.
bool ComandoEmExecucao();

// Message and code of a refused re-entrant call.
extern const char* const kMensagemReentrante;

// Refuses a call made from inside a command of this thread (ComandoExclusivo::Reentrante()):
// last error -1 with kMensagemReentrante, logged; 0, never a success that sent nothing.
int RecusaReentrante();

}  // namespace tarvo
