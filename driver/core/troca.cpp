#include "driver/core/troca.h"

#include <algorithm>

#include "driver/core/exclusao.h"
#include "driver/core/formatadores.h"
#include "driver/core/porta.h"
#include "driver/core/registro.h"
#include "platform/relogio.h"

namespace tarvo {

namespace {

// Bytes asked of the link in one read; a link that hands its reply over whole, as much as
// may make one and more (the framing's maximum then refuses it).
constexpr std::size_t kTamanhoLeitura = 4096;
constexpr std::size_t kMaximoInteiro = 1024 * 1024;
// After an exchange that lost its reply: how long the line must stay quiet before the next
// request, and the most that wait may last on a line that keeps sending.
constexpr std::int64_t kQuietoMs = 500;
constexpr std::int64_t kMaximoQuietoMs = 3000;
// A text that ends like a reply but is none is given this much quiet to become one.
constexpr std::int64_t kQuietoTalvezMs = 100;
// How long a device has to raise CTS, and the pause between two looks at it (the line
// cannot be waited on with poll()).
constexpr std::int64_t kEsperaCtsMs = 2000;
constexpr int kIntervaloCtsMs = 10;
// The most bytes of dropped input one exchange writes to the log (as hex, twice that): a
// babbling line must not fill the disk through the log.
constexpr std::size_t kMaximoLogDescartado = 512;

// The log of what one exchange drops, bounded.
class Descartes {
  public:
    void Anota(const char* rotulo, std::string_view bytes) {
        if (bytes.empty() || !LogLigado()) return;
        total_ += bytes.size();
        if (registrados_ >= kMaximoLogDescartado) return;
        const std::string_view parte = bytes.substr(0, kMaximoLogDescartado - registrados_);
        registrados_ += parte.size();
        GravaLog(rotulo, HexaString(std::string(parte)), " ]");
    }
    ~Descartes() {
        if (total_ > registrados_)
            GravaLog("Descartados mais ", std::to_string(total_ - registrados_), " bytes");
    }

  private:
    std::size_t total_ = 0, registrados_ = 0;
};

bool EsperaCts(Canal& canal) {
    const std::int64_t limite = plataforma::Monotonico() + kEsperaCtsMs;
    while (!canal.Cts()) {
        if (plataforma::Monotonico() >= limite) return false;
        plataforma::Dorme(kIntervaloCtsMs);
    }
    return true;
}

// Before a request: when the last exchange lost its reply, what comes is dropped until the
// line has been quiet for a moment (so that the late reply is not taken for this request's);
// then whatever waits is dropped. False when the line does not go quiet in bounded time.
bool Drena(const Linha& linha, bool aguardaQuieto, Descartes& descartes) {
    Canal& canal = *linha.canal;
    if (*linha.respostaPendente && aguardaQuieto) {
        const std::int64_t limite = plataforma::Monotonico() + kMaximoQuietoMs;
        std::int64_t quieto = plataforma::Monotonico() + kQuietoMs;
        std::string lixo;
        for (;;) {
            if (quieto > limite) {
                GravaLog("Linha sem sil\xEAncio: pedido n\xE3o enviado");
                return false;
            }
            lixo.clear();
            const FimLeitura fim = canal.Le(lixo, kTamanhoLeitura, quieto);
            if (fim != FimLeitura::Dados) break;  // quiet, or the request will find the link gone
            descartes.Anota("Resposta atrasada descartada:[ ", lixo);
            quieto = plataforma::Monotonico() + kQuietoMs;
        }
        *linha.respostaPendente = false;
    }
    canal.Descarta();
    return true;
}

bool Escreve(Canal& canal, const Pedido& p) {
    if (p.primeiraParte == 0 || p.quadro.size() <= p.primeiraParte) return canal.Escreve(p.quadro);
    return canal.Escreve(p.quadro.substr(0, p.primeiraParte)) &&
           canal.Escreve(p.quadro.substr(p.primeiraParte));
}

}  // namespace

namespace {
std::mutex& TravaDaLinha(int slot) {
    static std::mutex travas[2];
    return travas[slot == SlotBalanca ? 1 : 0];
}
}  // namespace

VezDaLinha::VezDaLinha(int slot) {
    // From inside a wait of this thread on any line (this one's or the printer's) the turn
    // would be waited for by the call that holds it, or the inner call would hold the outer
    // one for its whole time-out: none.
    if (ComandoExclusivo::Reentrante()) return;
    trava_ = std::unique_lock<std::mutex>(TravaDaLinha(slot));
    espera_.emplace();
}

VezDaLinha::~VezDaLinha() = default;

ContagemTrocas& TrocasDestaThread() {
    thread_local ContagemTrocas c;
    return c;
}

Desfecho Troca(const Linha& linha, const Enquadramento& quadro, const Pedido& pedido, std::string& resposta) {
    Canal& canal = *linha.canal;
    ContagemTrocas& contagem = TrocasDestaThread();
    Descartes descartes;
    ++contagem.trocas;
    resposta.clear();
    // A link that takes a frame only whole (the file exchange) hands over its whole reply
    // each time it changes, never a piece to append.
    const bool substitui = canal.QuadroInteiro();
    // A reply lost in the exchange before may come now, before or after this one's: then a
    // reply is taken only once the line has been quiet after it, so that a second one is seen.
    const bool pendente = quadro.SemNumero() && *linha.respostaPendente;
    if (pedido.tempoMs > 0 && !Drena(linha, pedido.aguardaQuieto, descartes)) return Desfecho::Tagarela;
    if (pedido.esperaCts && !EsperaCts(canal)) return Desfecho::SemCts;
    if (!Escreve(canal, pedido)) return Desfecho::NaoEscrito;
    GravaLog(std::string(pedido.quadro));
    if (pedido.tempoMs <= 0) return Desfecho::Resposta;

    const std::int64_t limite = plataforma::Monotonico() + pedido.tempoMs;
    const std::int64_t silencio = std::max(quadro.SilencioAposMs(), pendente ? kQuietoMs : 0);
    std::string recebido, novo;
    bool tem = false;    // `resposta` holds a whole reply
    bool ouviu = false;  // bytes came during the wait
    std::int64_t fimDoSilencio = 0;
    // What the last look at the bytes found once no whole reply was left in them (dropping the
    // noise before a reply does not change it).
    Exame::Tipo ultimo = Exame::Falta;
    auto falha = [&](Desfecho d) {
        // Without a packet number the lost reply may still come; on any line, one that kept
        // sending until the exchange gave up must go quiet before the next request is sent.
        if (quadro.SemNumero() || d == Desfecho::Excesso || (d == Desfecho::SemResposta && ouviu))
            *linha.respostaPendente = true;
        resposta.clear();
        return d;
    };
    for (;;) {
        for (;;) {
            const Exame e = quadro.Examina(recebido);
            if (e.tipo == Exame::Malformada) {
                descartes.Anota("Resposta malformada:[ ", recebido);
                return falha(Desfecho::Malformada);
            }
            if (e.tipo == Exame::Completa || e.tipo == Exame::Alheia) {
                if (e.tipo == Exame::Alheia) {
                    descartes.Anota("Resposta de outro pedido descartada:[ ",
                                    recebido.substr(e.inicio, e.fim - e.inicio));
                } else {
                    if (tem) {
                        // Two replies to one request: without a packet number nobody can tell
                        // which is whose (the late one of a lost exchange may come before or
                        // after this one's), so neither is taken.
                        descartes.Anota("Duas respostas a um pedido:[ ", resposta);
                        descartes.Anota("Duas respostas a um pedido:[ ",
                                        recebido.substr(e.inicio, e.fim - e.inicio));
                        return falha(Desfecho::Malformada);
                    }
                    resposta = recebido.substr(e.inicio, e.fim - e.inicio);
                    tem = true;
                    fimDoSilencio = plataforma::Monotonico() + silencio;
                }
                if (!substitui)
                    recebido.erase(0, e.fim);
                else
                    recebido.clear();
                continue;
            }
            if (e.inicio > 0) {
                descartes.Anota(
                    "Ru\xED"
                    "do descartado:[ ",
                    std::string_view(recebido).substr(0, e.inicio));
                recebido.erase(0, e.inicio);
            }
            // Bytes after a reply on a line that needs no quiet are the next drain's.
            if (tem && silencio == 0) recebido.clear();
            if (recebido.size() > quadro.Maximo()) return falha(Desfecho::Excesso);
            ultimo = e.tipo;
            break;
        }
        const std::int64_t agora = plataforma::Monotonico();
        const bool talvez = !tem && ultimo == Exame::Talvez;
        // Replies that keep coming (each restarting the quiet) end at the deadline plus one quiet.
        const std::int64_t fimDuro = limite + silencio;
        const bool acabou =
            tem ? silencio == 0 || agora >= std::min(fimDoSilencio, fimDuro) : agora >= limite;
        const std::int64_t prazo = tem      ? std::min(fimDoSilencio, fimDuro)
                                   : talvez ? std::min(limite, agora + kQuietoTalvezMs)
                                            : limite;
        if (!acabou) {
            ++contagem.leituras;
            novo.clear();  // its room is kept from read to read
            const FimLeitura fim = canal.Le(novo, substitui ? kMaximoInteiro : kTamanhoLeitura, prazo);
            if (fim == FimLeitura::Fim) return falha(Desfecho::Caiu);
            if (fim == FimLeitura::Dados) {
                ouviu = true;
                if (substitui)
                    recebido.swap(novo);
                else
                    recebido += novo;
                continue;
            }
            // The wait ran to `prazo` with nothing new.
        }
        if (tem) {
            if (!recebido.empty() || (silencio > 0 && plataforma::Monotonico() < fimDoSilencio)) {
                // Bytes came after the reply within its quiet: the reply was not one.
                descartes.Anota(
                    "Bytes ap\xF3"
                    "s a resposta:[ ",
                    recebido);
                return falha(Desfecho::Malformada);
            }
            if (silencio > 0) ++contagem.silencios;
            return Desfecho::Resposta;
        }
        if (talvez) {
            // Quiet after a text that ends like a reply but is none.
            ++(prazo < limite ? contagem.silencios : contagem.limites);
            descartes.Anota("Resposta malformada:[ ", recebido);
            return falha(Desfecho::Malformada);
        }
        ++contagem.limites;
        return falha(Desfecho::SemResposta);
    }
}

}  // namespace tarvo
