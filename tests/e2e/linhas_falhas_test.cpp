// Every line under the same faults: the named-parameter printer, the numeric-code printer, the
// serial non-fiscal printer's status and the scale, each through the real libtarvo.so and its
// port code, against a device on a pseudo-terminal that answers as each row says. A call gets
// the reply to its own request or fails; never a late, torn or foreign reply as a success.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comum/ambiente.h"
#include "comum/biblioteca.h"
#include "emulador/portao.h"

namespace {

using namespace std::chrono_literals;

// What a device does with the requests of one phase of a row.
enum class Modo {
    Propria,         // its own reply at once
    Nada,            // no reply
    Atrasada,        // the first request's reply, once the call gave up (the others: nothing)
    AtrasadaDepois,  // the reply the phase before never got, then its own
    Estranho,        // its own reply with a stray byte inside
    Ruido,           // noise, then its own reply
    Tagarela,        // bytes without end, whatever is asked
    Alheia,          // another request's reply, then its own, in one write
    Some,            // the device goes away (a pulled cable)
};

// How one line frames its requests and replies.
struct Linha {
    const char* nome;
    const char* modelo;                                        // ModeloImp
    std::function<std::size_t(const std::string&)> fimPedido;  // end of the first request, or npos
    // The reply to a request carrying value `v` ("A" the earlier one, "B" this one); `estranho`
    // puts a stray byte inside it, `alheia` makes it the reply to another request.
    std::function<std::string(const std::string& pedido, char v, bool estranho, bool alheia)> resposta;
    std::function<std::string(teste::Tarvo&)> chama;  // one call: its result and, on success, its value
};

std::size_t FimChaves(const std::string& t) {
    const std::size_t f = t.find('}');
    return f == std::string::npos ? f : f + 1;
}

std::string QuadroTxt(const std::string& pacote, const std::string& dados) {
    const std::string corpo = pacote + ";0;" + dados + ";";
    return "{" + corpo + std::to_string(corpo.size()) + "}";
}

const Linha kLinhas[] = {
    {"Parametros", "TARVO_VESK", FimChaves,
     [](const std::string& pedido, char v, bool estranho, bool alheia) {
         int pacote = std::stoi(pedido.substr(1, pedido.find(';') - 1));
         if (alheia || v == 'A') pacote = pacote > 1 ? pacote - 1 : 255;
         std::string r =
             QuadroTxt(std::to_string(pacote), std::string("ValorInteiro=") + (v == 'A' ? "11" : "22"));
         if (estranho) r.insert(r.find('=') + 2, "7");
         return r;
     },
     [](teste::Tarvo& t) {
         char b[256] = {};
         const int r = t.Chama<int(const char*, const char*, char*)>("Tarvo_ExecutaLeitura", "LeInteiro",
                                                                     "NomeInteiro=\"COO\"", b);
         return std::to_string(r) + (r == 1 ? std::string(":") + b : "");
     }},
    {"Numerica", "TARVO_LISKO",
     [](const std::string& t) {
         const std::size_t f = t.find('\x03');
         return f == std::string::npos ? f : f + 1;
     },
     // The status reading: its value has a width of its own (a counter's has the printer's,
     // where a stray digit is a digit). "A" is normal mode off, "B" on.
     [](const std::string&, char v, bool estranho, bool alheia) {
         std::string valor = v == 'A' ? "0800000000" : "0000000000";
         if (estranho) valor.insert(2, "7");
         // Another request's: the clock reading's reply.
         return std::string("\x02") + (alheia ? "S3300131220261005" : "S3200" + valor) + "\x03";
     },
     [](teste::Tarvo& t) {
         char b[64] = {};
         const int r = t.Chama<int(char*)>("Tarvo_VerificaModoOperacao", b);
         return std::to_string(r) + (r == 1 ? std::string(":") + b : "");
     }},
    {"NaoFiscal", "TARVO_KELT_SERIAL",
     [](const std::string& t) { return t.size() >= 3 ? std::size_t{3} : std::string::npos; },
     [](const std::string&, char v, bool estranho, bool) {
         // The drawer's status: 0x04 closed (1), 0x00 open (2).
         std::string r(1, v == 'A' ? '\x00' : '\x04');
         if (estranho) r += '\x04';
         return r;
     },
     [](teste::Tarvo& t) { return std::to_string(t.Chama<int()>("Kelt_VerificaEstadoGaveta")); }},
    {"Balanca", "TARVO_KELT_SERIAL",
     [](const std::string& t) { return t.empty() ? std::string::npos : std::size_t{1}; },
     [](const std::string&, char v, bool estranho, bool) {
         std::string peso = v == 'A' ? "00111" : "00222";
         if (estranho) peso.insert(2, "7");
         return "\x02" + peso + "\x03";
     },
     [](teste::Tarvo& t) {
         char b[64] = {};
         const int r = t.Chama<int(const char*, const char*, char*)>("Tarvo_LeBalanca", "COM1", "9600", b);
         return std::to_string(r) + (r == 1 ? std::string(":") + b : "");
     }},
};

// The device: a pseudo-terminal linked as <pasta>/COM1, answering each request as the phase
// says, from a thread of its own (writes due later from a second one).
class Aparelho {
  public:
    Aparelho(const std::string& pasta, const Linha& linha) : linha_(linha), pty_(pasta, "COM1") {
        serve_ = std::thread([this] { Serve(); });
        agenda_ = std::thread([this] { Agenda(); });
    }
    ~Aparelho() {
        {
            std::lock_guard<std::mutex> g(m_);
            para_ = true;
        }
        cv_.notify_all();
        serve_.join();
        agenda_.join();
        Fecha();
    }

    // The next phase: a reply held back until the call gave up goes out first.
    void Fase(Modo modo) {
        std::string tardia;
        {
            std::lock_guard<std::mutex> g(m_);
            tardia.swap(tardia_);
        }
        Escreve(tardia);
        {
            std::lock_guard<std::mutex> g(m_);
            modo_ = modo;
            pedidos_ = 0;
            tagarela_ = modo == Modo::Tagarela;
        }
        cv_.notify_all();
    }

  private:
    void Escreve(const std::string& b) {
        std::lock_guard<std::mutex> g(escrita_);
        if (pty_.Mestre() >= 0 && !b.empty()) (void)!::write(pty_.Mestre(), b.data(), b.size());
    }
    void Fecha() {
        std::lock_guard<std::mutex> g(escrita_);
        pty_.Fecha();
    }
    void Mais(std::chrono::milliseconds depois, std::string bytes) {
        std::lock_guard<std::mutex> g(m_);
        devidas_.emplace(std::chrono::steady_clock::now() + depois, std::move(bytes));
        cv_.notify_all();
    }
    void Agenda() {
        std::unique_lock<std::mutex> l(m_);
        while (!para_) {
            if (tagarela_) {
                l.unlock();
                Escreve(std::string(64, '\x16'));
                l.lock();
                cv_.wait_for(l, 2ms);
                continue;
            }
            if (devidas_.empty()) {
                cv_.wait(l);
                continue;
            }
            auto it = devidas_.begin();
            if (cv_.wait_until(l, it->first) == std::cv_status::timeout ||
                it->first <= std::chrono::steady_clock::now()) {
                std::string b = devidas_.begin()->second;
                devidas_.erase(devidas_.begin());
                l.unlock();
                Escreve(b);
                l.lock();
            }
        }
    }
    void Serve() {
        emulador::TrabalhoDoServidor trabalho;
        std::string buffer;
        for (;;) {
            {
                std::lock_guard<std::mutex> g(m_);
                if (para_ || pty_.Mestre() < 0) return;
            }
            pollfd p{pty_.Mestre(), POLLIN, 0};
            if (emulador::Espera(&p, 1, 20) <= 0) continue;
            char b[4096];
            const ssize_t n = ::read(pty_.Mestre(), b, sizeof b);
            if (n <= 0) continue;
            buffer.append(b, static_cast<std::size_t>(n));
            for (std::size_t f; (f = linha_.fimPedido(buffer)) != std::string::npos;) {
                const std::string pedido = buffer.substr(0, f);
                buffer.erase(0, f);
                if (!Atende(pedido)) return;
            }
        }
    }
    // False when the device went away.
    bool Atende(const std::string& pedido) {
        Modo modo;
        int k;
        {
            std::lock_guard<std::mutex> g(m_);
            modo = modo_;
            k = ++pedidos_;
        }
        const auto& r = linha_.resposta;
        switch (modo) {
            case Modo::Propria:
                Escreve(r(pedido, 'B', false, false));
                break;
            case Modo::Nada:
            case Modo::Tagarela:
                break;
            case Modo::Atrasada:
                if (k == 1) {
                    std::lock_guard<std::mutex> g(m_);
                    tardia_ = r(pedido, 'A', false, false);
                }
                break;
            case Modo::AtrasadaDepois:
                Escreve(r(pedido, 'A', false, false));
                Mais(50ms, r(pedido, 'B', false, false));
                break;
            case Modo::Estranho:
                Escreve(r(pedido, 'B', true, false));
                break;
            case Modo::Ruido:
                Escreve("\x15zz" + r(pedido, 'B', false, false));
                break;
            case Modo::Alheia:
                Escreve(r(pedido, 'A', false, true) + r(pedido, 'B', false, false));
                break;
            case Modo::Some:
                Fecha();
                return false;
        }
        return true;
    }

    const Linha& linha_;
    teste::Pty pty_;
    std::mutex m_, escrita_;
    std::condition_variable cv_;
    std::multimap<std::chrono::steady_clock::time_point, std::string> devidas_;
    std::string tardia_;
    Modo modo_ = Modo::Propria;
    int pedidos_ = 0;
    bool para_ = false, tagarela_ = false;
    std::thread serve_, agenda_;
};

class Falhas : public ::testing::TestWithParam<int> {};

// Each row: the fault in the first call, and what each line's first call gives; the second
// call always finds the device answering again and must get its own reply ("B"), except after
// the device went away (-5: the port is gone).
TEST_P(Falhas, EveryLineGetsItsOwnReplyOrFails) {
    const Linha& linha = kLinhas[GetParam()];
    // Results: the export's result and, on success, its value. The non-fiscal status is 1 for
    // the reply "B", 2 for "A".
    const bool naoFiscal = std::string(linha.nome) == "NaoFiscal";
    const bool balanca = std::string(linha.nome) == "Balanca";
    const bool numerica = std::string(linha.nome) == "Numerica";
    const std::string falha = "0", propria = naoFiscal  ? "1"
                                             : balanca  ? "1:00222"
                                             : numerica ? "1:1"
                                                        : "1:ValorInteiro=22";
    struct Fileira {
        const char* falta;
        Modo modo;
        std::string primeira, segunda;
    };
    const std::vector<Fileira> fileiras = {
        {"no reply", Modo::Nada, falha, propria},
        {"late reply, before the next request", Modo::Atrasada, falha, propria},
        {"late reply, after the next request", Modo::Nada, falha, propria},  // the next phase sends it
        {"stray byte inside", Modo::Estranho, falha, propria},
        // A status is any one byte: noise before it leaves two bytes, no status.
        {"noise", Modo::Ruido, naoFiscal ? falha : propria, propria},
        {"babble", Modo::Tagarela, falha, propria},
        // Two weights in one answer: the scale's next try gets them again and takes the last.
        // A numeric-code reply names no command: two replies to one request are no reply.
        {"another request's reply", Modo::Alheia, naoFiscal || numerica ? falha : propria, propria},
        {"device gone", Modo::Some, falha, "-5"},
    };

    teste::PastaTemporaria home, dev, atual;
    teste::EscreveArquivo(home / "TARVO.INI",
                          std::string("[Sistema]\r\nPorta=COM1\r\nModeloImp=") + linha.modelo +
                              "\r\nTimeOutComandos=5\r\nHomologar=1\r\nPath=" + home.Caminho() + "\r\n");
    const int r = teste::EmProcessoFilho([&] {
        teste::Variavel h{"TARVO_HOME", home.Caminho()}, d{"TARVO_DEVDIR", dev.Caminho()};
        if (::chdir(atual.Caminho().c_str()) != 0) return 3;
        {
            Aparelho aparelho(dev.Caminho(), linha);
            teste::Tarvo t;
            EXPECT_EQ(linha.chama(t), propria) << "a line that answers";
            for (std::size_t i = 0; i < fileiras.size(); ++i) {
                const Fileira& l = fileiras[i];
                aparelho.Fase(l.modo);
                EXPECT_EQ(linha.chama(t), l.primeira) << l.falta;
                aparelho.Fase(i == 2 ? Modo::AtrasadaDepois : Modo::Propria);
                EXPECT_EQ(linha.chama(t), l.segunda) << l.falta << ", the call after";
            }
        }
        // What the log kept of the babble is bounded.
        EXPECT_LT(std::filesystem::file_size(atual / "LOG.DAT"), 256u * 1024);
        std::fflush(stdout);
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(r, 0) << "the child process reported failures (above) or died";
}

INSTANTIATE_TEST_SUITE_P(Linhas, Falhas, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& i) { return kLinhas[i.param].nome; });

}  // namespace
