/*
 * Drives the printer's parallel port through the Out32 and Inp32 entries of a library loaded at
 * run time. One process-wide InpOut record holds the library and its two entries; each port read
 * or write loads it first if needed, copies the entry under the lock, then calls it outside the
 * lock. EnviaByteLpt puts one byte on the port and polls the status register. CanalParalelo wraps
 * this as a write-only Canal.
 */
#include "driver/protocols/kelt/paralela.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "driver/core/configuracao.h"
#include "driver/core/formatadores.h"
#include "driver/core/registro.h"
#include "platform/biblioteca.h"
#include "platform/relogio.h"

namespace tarvo::kelt {

namespace {

using FuncaoOut32 = void (*)(short, short);
using FuncaoInp32 = short (*)(short);

// How long the printer has to take one byte.
constexpr std::int64_t kEsperaByteMs = 1000;
// Pauses between two looks at the busy bit: short first (a printer takes a byte in
// microseconds), growing so that a printer that stays busy costs no CPU.
constexpr std::chrono::microseconds kPausaInicial{50};
// The pause doubles after each look and is capped here: 50, 100, 200, 400, 800, 1600, 3200, then
// 5000 µs for every later look until the 1 s limit.
constexpr std::chrono::microseconds kPausaMaxima{5000};

// The mutex guards only loading and the copying of the entries; the port calls run unlocked.
struct InpOut {
    std::mutex trava;
    plataforma::BibliotecaDinamica* biblioteca = nullptr;  // never unloaded
    FuncaoOut32 out32 = nullptr;
    FuncaoInp32 inp32 = nullptr;
};

// A function-local static, so all threads share one record, built on first use.
InpOut& Modulo() {
    static InpOut m;
    return m;
}

// Loads the module when it is not loaded yet; the entries found, under the lock.
void Carrega(InpOut& m) {
    if (m.biblioteca) return;
    // When loading fails, the object is deleted and biblioteca stays null, so the next call tries
    // again. Once it loads, it is kept and Carrega returns early from then on.
    auto* b = new plataforma::BibliotecaDinamica;
    if (!b->Carrega("INPOUT32.DLL")) {
        delete b;
        return;
    }
    m.biblioteca = b;
    m.out32 = reinterpret_cast<FuncaoOut32>(b->Simbolo("Out32"));
    m.inp32 = reinterpret_cast<FuncaoInp32>(b->Simbolo("Inp32"));
}

}  // namespace

bool CarregaInpOut() {
    InpOut& m = Modulo();
    std::lock_guard<std::mutex> g(m.trava);
    Carrega(m);
    return m.biblioteca && m.out32 && m.inp32;
}

void EscrevePortaLpt(std::int32_t porta, std::uint8_t valor) {
    InpOut& m = Modulo();
    FuncaoOut32 f;
    {
        std::lock_guard<std::mutex> g(m.trava);
        Carrega(m);
        f = m.out32;
    }
    // The call runs after the lock is released, so slow port access never holds up other threads.
    if (f) f(static_cast<short>(porta), static_cast<short>(valor));
}

std::uint8_t LePortaLpt(std::int32_t porta) {
    InpOut& m = Modulo();
    FuncaoInp32 f;
    {
        std::lock_guard<std::mutex> g(m.trava);
        Carrega(m);
        f = m.inp32;
    }
    if (!f) return 0x80;
    return static_cast<std::uint8_t>(f(static_cast<short>(porta)) & 0xFF);
}

bool EnviaByteLpt(std::uint8_t byte) {
    const Configuracao& c = Config();
    EscrevePortaLpt(c.PortaDados, byte);
    EscrevePortaLpt(c.PortaControle, 0xDF);
    EscrevePortaLpt(c.PortaControle, 0xDE);
    const std::int64_t limite = plataforma::Monotonico() + kEsperaByteMs;
    std::chrono::microseconds pausa = kPausaInicial;
    while (true) {
        // The status is read before the deadline is checked, so a byte taken just at the limit
        // still counts.
        if (LePortaLpt(c.PortaStatus) & 0x80) return true;
        if (plataforma::Monotonico() >= limite) return false;
        std::this_thread::sleep_for(pausa);
        pausa = std::min(pausa * 2, kPausaMaxima);
    }
}

namespace {

class CanalParalelo final : public Canal {
  public:
    explicit CanalParalelo(bool registraBytes) : registraBytes_(registraBytes) {}
    bool Abre(const std::string&, const plataforma::ConfiguracaoLinha&) override {
        // The port name and line settings are ignored. The channel counts as open only when the
        // library and both entries are there.
        return aberto_ = CarregaInpOut();
    }
    bool Aberto() const override { return aberto_; }
    void Fecha() override { aberto_ = false; }
    void Descarta() override {}
    // Always true, so a wait for clear-to-send never holds back this channel.
    bool Cts() const override { return true; }
    bool Escreve(std::string_view bytes) override {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto c = static_cast<std::uint8_t>(bytes[i]);
            if (registraBytes_ && LogLigado()) GravaLog("[", std::to_string(i), "]=", DoisHex(c));
            // Bytes before the refused one have already gone out.
            if (!EnviaByteLpt(c)) return false;
        }
        return true;
    }
    // Nothing is read and the buffer is untouched; every read ends as Prazo.
    FimLeitura Le(std::string&, std::size_t, std::int64_t) override { return FimLeitura::Prazo; }

  private:
    bool registraBytes_;
    bool aberto_ = false;
};

}  // namespace

std::unique_ptr<Canal> NovoCanalParalelo(bool registraBytes) {
    return std::make_unique<CanalParalelo>(registraBytes);
}

}  // namespace tarvo::kelt
