// The one exchange of every line (named-parameter and numeric-code printers, the non-fiscal
// serial printer, the scale): the drain before the request, the request out, the reply read
// into a bounded buffer until it is whole or the deadline passes. A protocol gives only its
// framing: where a reply lies in what came, whether it is this request's, and whether it is
// well formed. Nothing else on any line reads or waits on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "driver/core/canal.h"
#include "driver/core/exclusao.h"

namespace tarvo {

// What a framing finds in the bytes received so far.
struct Exame {
    enum Tipo {
        Falta,       // no whole reply yet; bytes before `inicio` can begin none (noise)
        Talvez,      // the bytes end like a reply but are none: taken as malformed once quiet
        Completa,    // this request's reply lies in [inicio, fim)
        Alheia,      // [inicio, fim) is a whole reply to another request: dropped, wait on
        Malformada,  // a reply that is not well formed: the exchange fails at once
    };
    Tipo tipo = Falta;
    std::size_t inicio = 0, fim = 0;
};

class Enquadramento {
  public:
    virtual ~Enquadramento() = default;
    virtual Exame Examina(std::string_view recebido) const = 0;
    // Most bytes held while a reply is awaited: more is a babbling line.
    virtual std::size_t Maximo() const = 0;
    // The replies carry no packet number: a reply lost in one exchange may come in the next,
    // and only the quiet around it tells it apart; two replies within that quiet are a failure.
    virtual bool SemNumero() const { return true; }
    // How long the line must stay quiet after a reply for it to count (0: no wait).
    virtual std::int64_t SilencioAposMs() const { return 0; }
};

struct Pedido {
    std::string_view quadro;
    std::size_t primeiraParte = 0;  // when the frame is longer: written in two pieces
    std::int64_t tempoMs = 0;       // how long the reply is awaited; 0: no reply
    bool esperaCts = false;         // CTS is awaited (up to 2 s) before writing
    // After a lost reply the line's quiet is awaited before the request; a retry that follows
    // at once leaves it to the quiet after the reply.
    bool aguardaQuieto = true;
};

enum class Desfecho {
    Resposta,     // `resposta` holds the reply (or nothing was awaited)
    SemResposta,  // nothing whole before the deadline
    Malformada,   // a reply that is not one: a stray byte, a wrong shape or length
    SemCts,
    NaoEscrito,  // the line did not take the bytes
    Tagarela,    // the line never went quiet before the request: nothing sent
    Caiu,        // end of file, hang-up or I/O error: the device is gone
    Excesso,     // more than the framing's maximum came without a reply
};

// One device line: its channel and what its last exchange left behind.
struct Linha {
    Canal* canal = nullptr;
    // The line must go quiet before the next request: its last exchange ended without its
    // reply, which may still come (lines without packet numbers), or while the line kept
    // sending (any line: a babbling line fails without sending while it does not go quiet).
    bool* respostaPendente = nullptr;
};

// The turn on a line of its own (the scale's; the printer's lines take the command lock,
// ComandoExclusivo): another thread waits for it; a call from inside a wait of this same
// thread on any line gets none (Recusada) instead of waiting for itself or holding the outer
// wait for its own time-out.
class VezDaLinha {
  public:
    explicit VezDaLinha(int slot);
    ~VezDaLinha();
    VezDaLinha(const VezDaLinha&) = delete;
    VezDaLinha& operator=(const VezDaLinha&) = delete;
    bool Recusada() const { return !trava_.owns_lock(); }

  private:
    std::unique_lock<std::mutex> trava_;
    std::optional<EsperaNaLinha> espera_;  // ends before the turn is let go
};

// One request and its reply on an open line, under the caller's lock of that line.
Desfecho Troca(const Linha& linha, const Enquadramento& quadro, const Pedido& pedido, std::string& resposta);

// What this thread's exchanges have come to: how many, the reads they waited in, and how many
// ended on a short quiet or on the time-out. Tests bound the waits with it.
struct ContagemTrocas {
    std::uint64_t trocas = 0, leituras = 0, silencios = 0, limites = 0;
};
ContagemTrocas& TrocasDestaThread();

}  // namespace tarvo
