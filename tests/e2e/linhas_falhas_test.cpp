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
#include <tuple>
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
    AtrasadaDepois,  // the reply the phase before never got, then its own (to its first request)
    DepoisAtrasada,  // its own reply, then the one the phase before never got (its first request)
    DuasJuntas,      // its own reply and the one the phase before never got, in one write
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

    // Requests received in this phase.
    int Pedidos() {
        std::lock_guard<std::mutex> g(m_);
        return pedidos_;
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
            case Modo::DepoisAtrasada:
            case Modo::DuasJuntas: {
                // The late reply comes once; a request after it (the scale's next try) gets
                // its own alone.
                const std::string propria = r(pedido, 'B', false, false);
                const std::string tardia = k == 1 ? r(pedido, 'A', false, false) : "";
                if (modo == Modo::DuasJuntas) {
                    Escreve(propria + tardia);
                } else if (!tardia.empty()) {
                    // The second reply well inside the half second of quiet the line waits
                    // for after a reply, yet in a write of its own.
                    Escreve(modo == Modo::AtrasadaDepois ? tardia : propria);
                    Mais(50ms, modo == Modo::AtrasadaDepois ? propria : tardia);
                } else {
                    Escreve(propria);
                }
                break;
            }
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

// Each line runs the late replies and the other rows in two processes, so that the line's
// time-outs add up to a bounded time per test.
class Falhas : public ::testing::TestWithParam<std::tuple<int, int>> {};

// Each row: the calls of one fault, each with what the device does with its requests and what
// each line gives. The last call of a row finds the device answering again and must get its
// own reply ("B"), except after the device went away (-5: the port is gone).
TEST_P(Falhas, EveryLineGetsItsOwnReplyOrFails) {
    const Linha& linha = kLinhas[std::get<0>(GetParam())];
    const bool atrasos = std::get<1>(GetParam()) == 0;
    // Results: the export's result and, on success, its value. The non-fiscal status is 1 for
    // the reply "B", 2 for "A".
    const bool naoFiscal = std::string(linha.nome) == "NaoFiscal";
    const bool balanca = std::string(linha.nome) == "Balanca";
    const bool numerica = std::string(linha.nome) == "Numerica";
    const bool comPacote = std::string(linha.nome) == "Parametros";
    const std::string falha = "0", propria = naoFiscal  ? "1"
                                             : balanca  ? "1:00222"
                                             : numerica ? "1:1"
                                                        : "1:ValorInteiro=22";
    // Two replies after a lost exchange: the packet number tells them apart; without one they
    // fail (the scale's next try, asked again, gets its own alone).
    const std::string duas = comPacote || balanca ? propria : falha;
    struct Chamada {
        Modo modo;
        std::string resultado;
        int pedidos = -1;  // requests the device must have received in the call (-1: any)
    };
    struct Fileira {
        const char* falta;
        std::vector<Chamada> chamadas;
        bool atraso = false;  // one of the late replies
    };
    const Chamada depois{Modo::Propria, propria};
    const std::vector<Fileira> fileiras = {
        {"no reply", {{Modo::Nada, falha}, depois}},
        {"late reply, before the next request", {{Modo::Atrasada, falha}, depois}, true},
        {"late reply, after the next request went out",
         {{Modo::Nada, falha}, {Modo::AtrasadaDepois, duas}, depois},
         true},
        {"late by 0.5-1 s, after the next request was answered",
         {{Modo::Nada, falha}, {Modo::DepoisAtrasada, duas}, depois},
         true},
        {"two replies after a lost one", {{Modo::Nada, falha}, {Modo::DuasJuntas, duas}, depois}, true},
        {"stray byte inside", {{Modo::Estranho, falha}, depois}},
        // A status is any one byte: noise before it leaves two bytes, no status.
        {"noise", {{Modo::Ruido, naoFiscal ? falha : propria}, depois}},
        // While the line does not go quiet, nothing is sent.
        {"babble", {{Modo::Tagarela, falha}, {Modo::Tagarela, falha, 0}, depois}},
        // Two replies to one request, the other a reply to another request: the numeric-code
        // replies, the status and the weights name no request, so that is no reply (the
        // scale fails at each try).
        {"another request's reply", {{Modo::Alheia, comPacote ? propria : falha}, depois}},
        {"device gone", {{Modo::Some, falha}, {Modo::Propria, "-5"}}},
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
            for (const Fileira& l : fileiras) {
                if (l.atraso != atrasos) continue;
                for (std::size_t i = 0; i < l.chamadas.size(); ++i) {
                    const Chamada& c = l.chamadas[i];
                    aparelho.Fase(c.modo);
                    EXPECT_EQ(linha.chama(t), c.resultado) << l.falta << ", call " << i + 1;
                    if (c.pedidos >= 0) {
                        EXPECT_EQ(aparelho.Pedidos(), c.pedidos) << l.falta << ", call " << i + 1;
                    }
                }
            }
        }
        // What the log kept of the babble is bounded.
        EXPECT_LT(std::filesystem::file_size(atual / "LOG.DAT"), 256u * 1024);
        std::fflush(stdout);
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(r, 0) << "the child process reported failures (above) or died";
}

INSTANTIATE_TEST_SUITE_P(Linhas, Falhas, ::testing::Combine(::testing::Range(0, 4), ::testing::Range(0, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& i) {
                             return std::string(kLinhas[std::get<0>(i.param)].nome) +
                                    (std::get<1>(i.param) == 0 ? "_Atrasos" : "_Outras");
                         });

}  // namespace
