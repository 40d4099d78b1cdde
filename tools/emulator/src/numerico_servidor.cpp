// Serving thread of the numeric-code printer: the pseudo-terminal, frame cutting (STX ...
// ETX), fault injection and the logs.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "emulador/numerico.h"
#include "emulador/portao.h"
#include "terminal.h"

namespace emulador {

namespace {

// A valid request is STX, ESC, '$', the command text, ETX.
constexpr char STX = 0x02, ETX = 0x03, ESC = 0x1B;
// The most a request may grow to before its ETX: longer input is noise and is dropped.
constexpr std::size_t kMaximoQuadro = 4096;
// Code of a frame whose head is not ESC "$".
constexpr int kCabecalhoInvalido = 1;

}  // namespace

// Any family other than 2 is treated as 1.
EmuladorNumerico::EmuladorNumerico(int familia)
    : familia_(familia == 2 ? 2 : 1), frente_(impressora_, familia_) {}

EmuladorNumerico::~EmuladorNumerico() {
    Para();
}

// A running line is stopped first, so a second call replaces it. IniciaLinha starts Serve on fio_,
// and its failure text lands in erro_.
bool EmuladorNumerico::Inicia(const std::string& pasta, const std::string& porta) {
    Para();
    return IniciaLinha(
        pasta, porta, master_, slave_, dispositivo_, link_, acorda_, fio_, [this] { Serve(); }, erro_);
}

void EmuladorNumerico::Para() {
    EncerraLinha(fio_, acorda_, master_, slave_, link_);
    dispositivo_.clear();
}

std::string EmuladorNumerico::Link() const {
    return link_;
}
std::string EmuladorNumerico::Dispositivo() const {
    return dispositivo_;
}
std::string EmuladorNumerico::Erro() const {
    return erro_;
}

// A false result ends the caller's work, as Serve's uses show: it stops on false after a sleep or
// a pause.
bool EmuladorNumerico::Dorme(int ms) {
    return DormeAteAcordar(acorda_[0], ms);
}

// Runs under m_ and turns one cut frame into the reply chunks plus the delay before them and the
// pause between them. Faults apply while falhas_.vezes is nonzero: positive counts are used up one
// per frame, negative ones never are.
std::vector<std::string> EmuladorNumerico::Atende(const std::string& quadro, int& atrasoMs, int& pausaMs) {
    std::unique_lock<std::mutex> l(m_);
    TrocaNumerica t;
    t.quadro = quadro;
    std::vector<std::string> pedacos;
    const bool aplica = falhas_.vezes != 0;
    const bool cabecalho = quadro.size() >= 4 && quadro[1] == ESC && quadro[2] == '$';
    // A headed frame loses STX, ESC, '$' and ETX. Any other frame loses only STX and ETX.
    t.comando = cabecalho ? quadro.substr(3, quadro.size() - 4) : quadro.substr(1, quadro.size() - 2);
    // With silencio, no reply chunks are produced, but the exchange is still logged and counted.
    if (!(aplica && falhas_.silencio)) {
        const int numero = t.comando.size() >= 2 && std::isdigit(static_cast<unsigned char>(t.comando[0])) &&
                                   std::isdigit(static_cast<unsigned char>(t.comando[1]))
                               ? (t.comando[0] - '0') * 10 + (t.comando[1] - '0')
                               : 0;
        std::string resposta;
        auto injetado = falhas_.erros.find(numero);
        // A frame without the ESC '$' head is answered with code 01 and the command is not run.
        if (!cabecalho) {
            FrenteNumerica::Resultado r;
            r.codigo = "0" + std::to_string(kCabecalhoInvalido);
            resposta = frente_.Quadro(numero, r);
        } else if (injetado != falhas_.erros.end() && injetado->second.vezes != 0) {
            FrenteNumerica::Resultado r;
            r.codigo = injetado->second.codigo;
            resposta = frente_.Quadro(numero, r);
            if (injetado->second.vezes > 0) --injetado->second.vezes;
        } else {
            resposta = frente_.Atende(t.comando);
            auto aviso = falhas_.avisos.find(numero);
            // Replaces the "00" code at offsets 6 and 7 of a '+' reply with the configured warning
            // code.
            if (aviso != falhas_.avisos.end() && resposta.size() >= 9 && resposta[1] == '+')
                resposta.replace(6, 2, aviso->second);
        }
        // Faults can ask for zero or fewer chunks, which is raised to one.
        std::size_t partes = aplica ? static_cast<std::size_t>(std::max(1, falhas_.pedacos)) : 1;
        int pausa = aplica ? falhas_.pausaMs : 0, atraso = aplica ? falhas_.atrasoMs : 0;
        if (varia_) VariaResposta(t.comando, resposta, atraso, partes, pausa);
        if (aplica && falhas_.semFechamento) resposta.pop_back();
        if (aplica && falhas_.semStx) resposta.erase(0, 1);
        // Puts an STX and a failure header with code 99, without its ETX, in front of the real
        // reply.
        if (aplica && falhas_.doisStx)
            resposta = std::string(1, STX) + "-" + std::string(4, '0') + "99" + resposta;
        if (aplica) resposta += falhas_.aposEtx;
        t.resposta = resposta;
        // Rounds the chunk size up: 10 bytes in 3 parts gives a size of 4, so the chunks are 4, 4
        // and 2 bytes.
        const std::size_t tam = (resposta.size() + partes - 1) / partes;
        for (std::size_t i = 0; i < resposta.size(); i += tam) pedacos.push_back(resposta.substr(i, tam));
        pausaMs = pausa;
        atrasoMs = atraso;
    }
    // When a counted fault set runs out, every fault is reset except the per-command errors, which
    // keep their own counts.
    if (aplica && falhas_.vezes > 0 && --falhas_.vezes == 0) {
        auto erros = std::move(falhas_.erros);
        falhas_ = FalhasNumericas{};
        falhas_.erros = std::move(erros);
    }
    trocas_.push_back(t);
    // The callback is copied under the lock and called after unlocking, so it may call back into
    // the emulator without deadlocking on m_.
    auto aviso = aoTrocar_;
    l.unlock();
    if (aviso) aviso(t);
    return pedacos;
}

// Reads the master side, keeps a raw log of all bytes received, and cuts frames out of the
// buffered input. Each frame is answered through Atende, and the chunks are written with their
// delays.
void EmuladorNumerico::Serve() {
    std::string entrada;
    char buf[4096];
    auto escreve = [&](const std::string& bytes) {
        const std::size_t feito = EscreveNoMestre(master_, acorda_[0], bytes);
        std::lock_guard<std::mutex> l(m_);
        enviados_ += bytes.substr(0, feito);
    };
    for (;;) {
        pollfd p[2] = {{master_, POLLIN, 0}, {acorda_[0], POLLIN, 0}};
        int r = Espera(p, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        // A poll failure, or a byte on the wake pipe, ends the thread.
        if (r < 0 || (p[1].revents & POLLIN)) break;
        if (!(p[0].revents & POLLIN)) {
            // Poll returned with no input, such as a hang-up, so a 10 ms sleep keeps the loop from
            // spinning.
            if (!Dorme(10)) break;  // hang-up while nobody has the port open
            continue;
        }
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) continue;
        {
            std::lock_guard<std::mutex> l(m_);
            recebidos_.append(buf, static_cast<std::size_t>(n));
        }
        entrada.append(buf, static_cast<std::size_t>(n));
        for (;;) {
            // Bytes before the first STX are discarded. With no STX at all, the whole buffer is
            // discarded.
            std::size_t stx = entrada.find(STX);
            if (stx == std::string::npos) {
                entrada.clear();  // noise
                break;
            }
            entrada.erase(0, stx);
            std::size_t etx = entrada.find(ETX);
            if (etx == std::string::npos) {
                // A partial frame is kept until its ETX arrives, unless it grows past
                // kMaximoQuadro.
                if (entrada.size() > kMaximoQuadro) entrada.clear();
                break;
            }
            // A later STX before the ETX starts the frame over.
            std::size_t inicio = entrada.rfind(STX, etx);
            std::string quadro = entrada.substr(inicio, etx - inicio + 1);
            entrada.erase(0, etx + 1);
            int atraso = 0, pausa = 0;
            std::vector<std::string> pedacos = Atende(quadro, atraso, pausa);
            // The delay comes before the first chunk and the pause between chunks. A wake-up
            // during either one ends the thread.
            if (!pedacos.empty() && !Dorme(atraso)) return;
            for (std::size_t i = 0; i < pedacos.size(); ++i) {
                if (i > 0 && !Dorme(pausa)) return;
                escreve(pedacos[i]);
            }
        }
    }
}

// Turns variation on and restarts the draw sequence from the seed, so the same seed repeats the
// same replies.
void EmuladorNumerico::Varia(const VariacaoNumerica& v) {
    std::lock_guard<std::mutex> l(m_);
    varia_ = true;
    variacao_ = v;
    sorteio_ = v.semente;
}

// splitmix64: the same draws from the same seed on every machine.
std::uint64_t EmuladorNumerico::Sorteia(std::uint64_t faixa) {
    std::uint64_t z = (sorteio_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Gives a value in [0, faixa). A range of zero gives 0 but still advances the state.
    return faixa == 0 ? 0 : z % faixa;
}

void EmuladorNumerico::VariaResposta(const std::string& comando, std::string& resposta, int& atrasoMs,
                                     std::size_t& pedacos, int& pausaMs) {
    // STX, marker, the four free bytes, then the code or a reading's value, ETX.
    constexpr std::size_t kLivres = 2, kValor = 6;
    // The reply needs at least the header plus ETX to be varied.
    if (resposta.size() < kValor + 1) return;
    // Bytes 2 to 5, the command number and document state, become random bytes other than STX and
    // ETX.
    for (std::size_t i = kLivres; i < kValor; ++i) {
        char c;
        do c = static_cast<char>(Sorteia(256));
        while (c == STX || c == ETX);
        resposta[i] = c;
    }
    // Only successful "34M" readings with a two-digit register get a reshaped value.
    if (resposta[1] == 'S' && comando.size() == 5 && comando.compare(0, 3, "34M") == 0) {
        std::string valor = resposta.substr(kValor, resposta.size() - kValor - 1);
        const int registrador = std::atoi(comando.c_str() + 3);
        // A number padded with zeros to any width that still holds it, up to the eighteen
        // digits of the widest register (the grand total).
        auto largura = [&](const std::string& digitos) {
            constexpr std::size_t kMaisLargo = 18;
            std::size_t i = digitos.find_first_not_of('0');
            const std::string s = i == std::string::npos ? "0" : digitos.substr(i);
            // "00000123" keeps "123" and draws an extra width below 16, giving 3 to 18 digits.
            const std::size_t w = s.size() + Sorteia(s.size() < kMaisLargo ? kMaisLargo + 1 - s.size() : 1);
            return std::string(w - s.size(), '0') + s;
        };
        // Numeric registers get a new zero-padded width. Text registers 47 and 49 get 0 to 4
        // trailing blanks. Forms keep their 16-character name before a re-padded total, and
        // register 86 gets 0, 2 or 4 extra zeros.
        if ((registrador >= 36 && registrador <= 43) || registrador == 48 || registrador == 96)
            valor = largura(valor);
        else if (registrador == 47 || registrador == 49)
            valor += std::string(Sorteia(5), ' ');
        else if (registrador >= 50 && registrador <= 65 && valor.size() > 16)
            valor = valor.substr(0, 16) + largura(valor.substr(16));
        else if (registrador == 86)
            valor += std::string(2 * Sorteia(3), '0');
        resposta = resposta.substr(0, kValor) + valor + ETX;
    }
    // Adds 0 to pausaMaximaMs to the delay. A reply not already split by faults is cut into 1 to 3
    // chunks with 0 to 10 ms between them.
    atrasoMs += static_cast<int>(Sorteia(static_cast<std::uint64_t>(variacao_.pausaMaximaMs) + 1));
    if (pedacos == 1) {
        pedacos = 1 + Sorteia(3);
        pausaMs += static_cast<int>(Sorteia(11));
    }
}

Impressora EmuladorNumerico::ImpressoraAtual() const {
    std::lock_guard<std::mutex> l(m_);
    return impressora_;
}

void EmuladorNumerico::DefineFalhas(const FalhasNumericas& f) {
    std::lock_guard<std::mutex> l(m_);
    falhas_ = f;
}

void EmuladorNumerico::ErroEm(int comando, const std::string& codigo, int vezes) {
    std::lock_guard<std::mutex> l(m_);
    falhas_.erros[comando] = {codigo, vezes};
}

}  // namespace emulador
