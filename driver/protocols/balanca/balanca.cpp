#include "driver/protocols/balanca/balanca.h"

#include "driver/core/canal.h"
#include "driver/core/erros.h"
#include "driver/core/exclusao.h"
#include "driver/core/formatadores.h"
#include "driver/core/porta.h"
#include "driver/core/registro.h"
#include "driver/core/troca.h"

namespace tarvo::balanca {

namespace {

constexpr char ENQ = '\x05';
constexpr char STX = '\x02';
constexpr char ETX = '\x03';
constexpr int kTentativas = 3;
constexpr std::int64_t kEsperaMs = 1000;
// Most bytes one try keeps: a scale's answer is a few bytes, a line full of noise must not
// grow without end.
constexpr std::size_t kMaximoResposta = 1024;
// The weight is as wide as the scale's status texts.
constexpr std::size_t kLarguraPeso = 5;

// The payload is a weight of five digits or one of the three status texts; anything else (a
// stray byte, an STX or a NUL inside, a digit too many) is no weight at all.
bool FormaDoPeso(const std::string& p) {
    if (p == "IIIII" || p == "SSSSS" || p == "NNNNN") return true;
    return p.size() == kLarguraPeso && EhNumerico(p);
}

// The scale's answer: up to ETX, from its STX (bytes before it are noise) or, without one,
// from the first byte.
class QuadroBalanca final : public Enquadramento {
  public:
    Exame Examina(std::string_view t) const override {
        const std::size_t etx = t.find(ETX);
        if (etx == std::string_view::npos) {
            const std::size_t stx = t.find(STX);
            return {Exame::Falta, stx == std::string_view::npos ? 0 : stx};
        }
        const std::string resposta(t.substr(0, etx + 1));
        if (!FormaDoPeso(PayloadBalanca(resposta))) return {Exame::Malformada};
        return {Exame::Completa, 0, etx + 1};
    }
    std::size_t Maximo() const override { return kMaximoResposta; }
};

}  // namespace

int VelocidadeBalanca(const std::string& texto, bool* reconhecida) {
    int v = 9600;
    bool ok = true;
    if (texto == "1200" || texto == "1")
        v = 1200;
    else if (texto == "2400" || texto == "2")
        v = 2400;
    else if (texto == "4800" || texto == "4")
        v = 4800;
    else
        ok = texto == "9600";
    if (reconhecida) *reconhecida = ok;
    return v;
}

std::string PayloadBalanca(const std::string& resposta) {
    if (resposta.empty()) return {};
    const std::size_t stx = resposta.find(STX);
    const std::size_t inicio = stx == std::string::npos ? 0 : stx + 1;
    const std::size_t fim = resposta.size() - 1;  // the final ETX
    return inicio < fim ? resposta.substr(inicio, fim - inicio) : std::string();
}

Leitura LeBalanca(const std::string& porta, const std::string& velocidade) {
    // Two readings never overlap; one from inside a reading of this thread is refused at
    // once, as the printer's.
    const VezDaLinha vez(SlotBalanca);
    if (vez.Recusada()) return {0, {}, true};
    Slot& slot = SlotDaPorta(SlotBalanca);
    slot.dispositivo = NomeDispositivoCom(porta);
    GravaVersaoLog();
    bool reconhecida = true;
    slot.baud = std::to_string(VelocidadeBalanca(velocidade, &reconhecida));
    if (!reconhecida && !velocidade.empty())
        GravaLog("Velocidade da balanca nao aceita (" + velocidade + "): usada " + slot.baud);

    if (!AbrePorta(SlotBalanca)) return {-5, {}};
    const Linha linha{&CanalDoSlot(SlotBalanca), &slot.respostaPendente};
    const std::string enq(1, ENQ);
    std::string texto;
    Desfecho d = Desfecho::SemResposta;
    for (int i = 0; i < kTentativas && d != Desfecho::Resposta; ++i) {
        // A late answer to an earlier reading is let pass before the first request; two answers
        // within the quiet after one fail that try (nobody can tell which is the late one), and
        // the next try asks again: the weight read is the one answer to a request.
        d = Troca(linha, QuadroBalanca(), {enq, 0, kEsperaMs, false, i == 0}, texto);
        if (LogLigado()) {
            GravaLog("Pacote Balanca ASCII:[ ", texto, " ]");
            GravaLog("Pacote Balanca HEX  :[ ", HexaString(texto), " ]");
        }
        if (d == Desfecho::Tagarela || d == Desfecho::Caiu) break;
    }
    FechaPorta(SlotBalanca);

    if (d != Desfecho::Resposta) {
        GravaLog(TextoFalha(Falha::Comunicacao));
        return {0, {}};
    }
    Leitura l{1, PayloadBalanca(texto)};
    if (l.peso == "IIIII")
        l.resultado = -34;
    else if (l.peso == "SSSSS")
        l.resultado = -35;
    else if (l.peso == "NNNNN")
        l.resultado = -33;
    return l;
}

void InformaLeitura(const Leitura& l) {
    if (l.recusada) {
        RecusaReentrante();
        return;
    }
    switch (l.resultado) {
        case -5:
            DefineErro(Falha::AberturaPorta);
            return;
        case 0:
            DefineErro(Falha::Comunicacao);
            return;
        case -34:
            DefineErro(Falha::PesoInstavel);
            break;
        case -35:
            DefineErro(Falha::PesoExcedido);
            break;
        case -33:
            DefineErro(Falha::PesoNegativo);
            break;
        default:
            DefineErro(Falha::MensagemLimpa);
            break;
    }
    Erro().TextoRetorno = l.peso;
}

}  // namespace tarvo::balanca
