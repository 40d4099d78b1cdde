// Several threads of a host program calling the library at once: each call gets its own
// answer, never another thread's. The library and the emulator share this one process (no
// child processes), so that the thread checker of the sanitizer build sees every thread.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "comum/ambiente.h"
#include "comum/biblioteca.h"
#include "comum/emulado.h"
#include "emulador/numerico.h"
#include "emulador/perifericos.h"

namespace {

constexpr int kFios = 4;
constexpr int kLeituras = 1000;

// Opens a named pipe for writing once a reader has it open (waiting up to 60 s); -1 when none did.
int EscritaDoTubo(const std::string& tubo) {
    int escrita = -1;
    for (int i = 0; i < 6000 && escrita < 0; ++i) {
        escrita = ::open(tubo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (escrita < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return escrita;
}

// Tarvo_RetornoImpressora called on a thread of its own.
std::future<int> RetornoAParte(teste::Tarvo& t) {
    return std::async(std::launch::async, [&t] {
        int codigo = 0;
        char mensagem[1024] = {};
        return t.Chama<int(int*, char*)>("Tarvo_RetornoImpressora", &codigo, mensagem);
    });
}

class Fios : public ::testing::Test {
  protected:
    teste::PastaTemporaria home, dev;
    teste::Variavel h{"TARVO_HOME", home.Caminho()}, d{"TARVO_DEVDIR", dev.Caminho()};
    emulador::Emulador e;

    void SetUp() override {
        teste::EscreveArquivo(home / "TARVO.INI",
                              std::string(teste::kIniBase) + "Path=" + home.Caminho() + "\r\n");
        ASSERT_TRUE(e.Inicia(dev.Caminho(), "COM1")) << e.Erro();
    }
};

// Each thread reads its own register, through a different kind of export, and checks every
// answer: the result, the buffer, and the last error taken right after the call.
TEST_F(Fios, FourThreadsReadingDifferentRegistersEachGetTheirOwnAnswers) {
    teste::Tarvo t;
    using Leitura = std::function<std::string(int&)>;
    auto executaLeitura = [&](const char* comando, const char* parametros) -> Leitura {
        return [&t, comando, parametros](int& r) {
            char b[4096] = {};
            r = t.Chama<int(const char*, const char*, char*)>("Tarvo_ExecutaLeitura", comando, parametros, b);
            return std::string(b);
        };
    };
    auto consulta = [&](const char* nome) -> Leitura {
        return [&t, nome](int& r) {
            char b[64] = {};
            r = t.Chama<int(char*)>(nome, b);
            return std::string(b);
        };
    };
    struct Caso {
        Leitura le;
        std::string esperado;
    };
    const std::vector<Caso> casos = {
        {executaLeitura("LeTexto", "NomeTexto=\"Modelo\""), "ValorTexto=\"RIX 4000\""},
        {executaLeitura("LeInteiro", "NomeInteiro=\"CRO\""), "ValorInteiro=1"},
        {consulta("Tarvo_NumeroSerie"), "TV010500000000012345"},
        {consulta("Tarvo_VersaoFirmware"), "01.00.05"},
    };
    std::atomic<int> erradas{0};
    std::vector<std::string> primeiraErrada(kFios);
    std::vector<std::thread> fios;
    for (int f = 0; f < kFios; ++f) {
        fios.emplace_back([&, f] {
            for (int i = 0; i < kLeituras; ++i) {
                int r = 0;
                const std::string obtido = casos[f].le(r);
                if (r != 1 || obtido != casos[f].esperado) {
                    if (erradas++ == 0 || primeiraErrada[f].empty())
                        primeiraErrada[f] = std::to_string(r) + " [" + obtido + "]";
                }
            }
        });
    }
    for (auto& f : fios) f.join();
    EXPECT_EQ(erradas, 0) << primeiraErrada[0] << primeiraErrada[1] << primeiraErrada[2] << primeiraErrada[3];
    // Every reading went out as a frame of its own (plus the spacing command of the first).
    EXPECT_EQ(e.Quadros().size(), static_cast<std::size_t>(kFios * kLeituras + 1));
}

// Calls that each run on a thread of their own, `vezes` times: the number of results or
// answers that were not the call's own.
using Faz = std::function<std::pair<int, std::string>()>;
struct Chamada {
    Faz faz;
    int resultado;
    std::string resposta;
};
int Erradas(const std::vector<Chamada>& chamadas, int vezes, std::string& primeira) {
    std::atomic<int> erradas{0};
    std::vector<std::string> errada(chamadas.size());
    std::vector<std::thread> fios;
    for (std::size_t f = 0; f < chamadas.size(); ++f)
        fios.emplace_back([&, f] {
            for (int i = 0; i < vezes; ++i) {
                auto [r, obtido] = chamadas[f].faz();
                if ((r != chamadas[f].resultado || obtido != chamadas[f].resposta) && erradas++ >= 0)
                    errada[f] = std::to_string(r) + " [" + obtido + "] ";
            }
        });
    for (auto& f : fios) f.join();
    for (const std::string& e : errada) primeira += e;
    return erradas;
}
Faz Consulta(teste::Tarvo& t, const char* nome) {
    return [&t, nome] {
        char b[64] = {};
        int r = t.Chama<int(char*)>(nome, b);
        return std::make_pair(r, std::string(b));
    };
}
Faz Balanca(teste::Tarvo& t) {
    return [&t] {
        char b[64] = {};
        int r = t.Chama<int(const char*, const char*, char*)>("Tarvo_LeBalanca", "COM3", "9600", b);
        return std::make_pair(r, std::string(b));
    };
}
Faz Status(teste::Tarvo& t, const char* nome) {
    return [&t, nome] { return std::make_pair(t.Chama<int()>(nome), std::string()); };
}

// Four threads read the scale on its own port while four read the printer's serial number.
TEST_F(Fios, ScaleAndPrinterThreadsNeverGetEachOthersAnswers) {
    emulador::Balanca balanca;
    ASSERT_TRUE(balanca.Inicia(dev.Caminho(), "COM3")) << balanca.Erro();
    teste::Tarvo t;
    std::vector<Chamada> chamadas;
    for (int i = 0; i < 4; ++i) {
        chamadas.push_back({Balanca(t), 1, "01250"});
        chamadas.push_back({Consulta(t, "Tarvo_NumeroSerie"), 1, "TV010500000000012345"});
    }
    std::string primeira;
    EXPECT_EQ(Erradas(chamadas, 200, primeira), 0) << primeira;
    EXPECT_EQ(balanca.Enqs(), 4 * 200);
}

// Threads on the numeric-code line, each reading another register (each answered once
// first, alone), beside scale threads.
TEST_F(Fios, NumericCodeLineAndScaleThreadsEachGetTheirOwnAnswer) {
    emulador::EmuladorNumerico numerico(1);
    emulador::Balanca balanca;
    ASSERT_TRUE(numerico.Inicia(dev.Caminho(), "COM2") && balanca.Inicia(dev.Caminho(), "COM3"));
    const std::string ini = "[Sistema]\r\nPorta=COM2\r\nModeloImp=TARVO_LISKO\r\nPath=" + home.Caminho();
    teste::EscreveArquivo(home / "TARVO.INI", ini + "\r\n");
    teste::Tarvo t;
    std::vector<Chamada> chamadas{{Balanca(t), 1, "01250"}, {Balanca(t), 1, "01250"}};
    for (const char* nome :
         {"Tarvo_NumeroSerie", "Tarvo_NumeroCupom", "Tarvo_VersaoFirmware", "Tarvo_NumeroCaixa"}) {
        auto [r, resposta] = Consulta(t, nome)();
        ASSERT_EQ(r, 1) << nome;
        chamadas.push_back({Consulta(t, nome), 1, resposta});
    }
    std::string primeira;
    EXPECT_EQ(Erradas(chamadas, 200, primeira), 0) << primeira;
}

// Threads asking the serial non-fiscal printer for its drawer (open) and its paper (low):
// either status read with the other's answer byte reports 1. Scale threads beside them.
TEST_F(Fios, NonFiscalSerialLineAndScaleThreadsEachGetTheirOwnStatus) {
    emulador::ImpressoraKelt kelt;
    emulador::Balanca balanca;
    ASSERT_TRUE(kelt.Inicia(dev.Caminho(), "COM2") && balanca.Inicia(dev.Caminho(), "COM3"));
    kelt.Define({.gavetaAberta = true, .poucoPapel = true});
    const std::string ini = "[Sistema]\r\nPorta=COM2\r\nModeloImp=TARVO_KELT_SERIAL\r\nPath=";
    teste::EscreveArquivo(home / "TARVO.INI", ini + home.Caminho() + "\r\n");
    teste::Tarvo t;
    std::vector<Chamada> chamadas;
    for (int i = 0; i < 2; ++i) {
        chamadas.push_back({Status(t, "Kelt_VerificaEstadoGaveta"), 2, ""});
        chamadas.push_back({Status(t, "Kelt_VerificaPoucoPapel"), 2, ""});
        chamadas.push_back({Balanca(t), 1, "01250"});
    }
    std::string primeira;
    EXPECT_EQ(Erradas(chamadas, 60, primeira), 0) << primeira;
    EXPECT_EQ(kelt.StatusRespondidos(), 4 * 60);
}

// A SPED run that converts a caller's ATO file does not hold the printer's line: while the run
// waits for its file (a named pipe nobody writes yet), the last error is read by another thread.
TEST_F(Fios, TheLastErrorIsReadWhileASpedRunWaitsForItsFile) {
    teste::Tarvo t;
    const std::string mfd = home / "MFD.TXT", ato = home / "ATO.TXT", sped = home / "SPED.TXT";
    teste::EscreveArquivo(mfd, "MFD\r\n");
    ASSERT_EQ(::mkfifo(ato.c_str(), 0600), 0);
    int resultado = -99;
    std::thread run([&] {
        resultado = t.Chama<int(const char*, const char*, const char*, const char*, const char*, const char*,
                                const char*, const char*, const char*, unsigned char, const char*)>(
            "Tarvo_GeraRegistrosSpedTDM", mfd.c_str(), sped.c_str(), "01/03/2010", "31/03/2010", "T", "5102",
            "x", "1", "2", 1, ato.c_str());
    });
    // The pipe opens for writing once the run has it open for reading; it then waits for the bytes.
    const int escrita = EscritaDoTubo(ato);
    bool respondeu = false;
    if (escrita >= 0) {
        auto retorno = RetornoAParte(t);
        respondeu = retorno.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        // A file without its head: refused, the run ends.
        EXPECT_EQ(::write(escrita, "E00\r\n", 5), 5);
        ::close(escrita);
        EXPECT_EQ(retorno.get(), 1);
    }
    run.join();
    ASSERT_GE(escrita, 0) << "the run never opened its file: " << resultado;
    EXPECT_TRUE(respondeu);
    EXPECT_EQ(resultado, 0);
}

// The RFD runs hold the printer's line only for their readings, and the RFD of a Z reduction
// is converted once the reduction has let the line go: while a conversion waits (on a day file
// of its scratch folder that is a named pipe nobody writes yet), another thread reads the last
// error and has its own printer command answered. Then the pipe ends empty and the
// reduction's file is made all the same.
TEST_F(Fios, AnRfdRunConvertsWithThePrintersLineFree) {
    using S = const char*;
    struct Caso {
        const char* run;
        bool rfdNaReducao;  // the Z itself makes the file (GERA_RFD_REDZ=1)
        std::function<int(teste::Tarvo&)> roda;
    };
    const Caso casos[] = {
        {"Tarvo_ReducaoZ", true,
         [](teste::Tarvo& t) { return t.Chama<int(S, S)>("Tarvo_ReducaoZ", "", ""); }},
        {"RFD_ConvertedaMFD", false,
         [](teste::Tarvo& t) { return t.Chama<int(S)>("RFD_ConvertedaMFD", "1"); }},
        {"RFD_ConvertedaMFDData", false,
         [](teste::Tarvo& t) { return t.Chama<int(S, S)>("RFD_ConvertedaMFDData", "10032026", "10032026"); }},
    };
    const std::string rfd = home / "rfd", temp = home / "RFDTEMP";
    // The day of 10/03/2026: its day files end in ".A3Q" (day, month and year - 2000).
    const std::string tubo = temp + "/RFDZZZZ.A3Q";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.run);
        std::filesystem::remove_all(rfd);
        std::filesystem::remove_all(temp);
        std::filesystem::create_directories(rfd);
        std::filesystem::create_directories(temp);
        teste::EscreveArquivo(home / "TARVO.INI",
                              std::string(teste::kIniBase) + "Path=" + home.Caminho() +
                                  "\r\nCorrigeRelogioZ=0\r\nGERA_RFD_REDZ=" + (c.rfdNaReducao ? "1" : "0") +
                                  "\r\nPathRFD=" + rfd + "/\r\n");
        e.Reinicia();
        e.Altera([](emulador::Impressora& i) { i.AjustaRelogio(emulador::DataHora{2026, 3, 10, 10, 0, 0}); });
        teste::Tarvo t;
        teste::VendeODia(t);
        if (HasFatalFailure()) return;
        if (!c.rfdNaReducao) {
            ASSERT_EQ(t.Chama<int(S, S)>("Tarvo_ReducaoZ", "", ""), 1);
        }
        ASSERT_EQ(::mkfifo(tubo.c_str(), 0600), 0);

        int resultado = -99;
        std::thread run([&] { resultado = c.roda(t); });
        // The pipe opens for writing once the conversion has it open for reading.
        const int escrita = EscritaDoTubo(tubo);
        bool respondeu = false;
        std::string serie;
        if (escrita >= 0) {
            auto erro = RetornoAParte(t);
            auto comando = std::async(std::launch::async, [&] {
                char b[64] = {};
                const int r = t.Chama<int(char*)>("Tarvo_NumeroSerie", b);
                serie = b;
                return r;
            });
            respondeu = erro.wait_for(std::chrono::seconds(60)) == std::future_status::ready &&
                        comando.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
            ::close(escrita);  // the day file ends empty: the conversion goes on
            EXPECT_EQ(erro.get(), 1);
            EXPECT_EQ(comando.get(), 1);
        }
        run.join();
        ASSERT_GE(escrita, 0) << "the conversion never opened its day file: " << resultado;
        EXPECT_TRUE(respondeu);
        EXPECT_EQ(serie, "TV010500000000012345");
        EXPECT_EQ(resultado, 1) << t.UltimoErro().second;
        std::vector<std::string> arquivos;
        for (const auto& a : std::filesystem::directory_iterator(rfd))
            arquivos.push_back(a.path().filename());
        ASSERT_EQ(arquivos.size(), 1u);
        EXPECT_NE(teste::LeArquivo(rfd + "/" + arquivos[0]).find("\nE12"), std::string::npos);
    }
}

}  // namespace
