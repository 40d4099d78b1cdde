// The scale's answer and speed texts.
#include "driver/protocols/balanca/balanca.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "comum/ambiente.h"
#include "driver/core/canal.h"
#include "driver/core/porta.h"
#include "driver/core/registro.h"
#include "tarvo.h"

namespace {

using tarvo::balanca::PayloadBalanca;
using tarvo::balanca::VelocidadeBalanca;

TEST(Balanca, ThePayloadRunsFromAfterTheFirstStxToTheFinalEtx) {
    EXPECT_EQ(PayloadBalanca("\x02"
                             "01250\x03"),
              "01250");
    EXPECT_EQ(PayloadBalanca("lixo\x02"
                             "01250\x03"),
              "01250");                               // noise before STX
    EXPECT_EQ(PayloadBalanca("01250\x03"), "01250");  // no STX: from the first byte
    EXPECT_EQ(PayloadBalanca("\x02"
                             "a\x02"
                             "b\x03"),
              "a\x02"
              "b");  // only the first STX counts
    EXPECT_EQ(PayloadBalanca("\x02"
                             "a\x03"
                             "b\x03"),
              "a\x03"
              "b");  // only the final ETX ends it
    EXPECT_EQ(PayloadBalanca("\x02\x03"), "");
    EXPECT_EQ(PayloadBalanca("\x03"), "");
    EXPECT_EQ(PayloadBalanca("\x03\x02\x03"), "");
}

TEST(Balanca, TheSpeedIsMatchedOnTheWholeText) {
    bool ok = false;
    EXPECT_EQ(VelocidadeBalanca("1200", &ok), 1200);
    EXPECT_TRUE(ok);
    EXPECT_EQ(VelocidadeBalanca("1"), 1200);
    EXPECT_EQ(VelocidadeBalanca("2400"), 2400);
    EXPECT_EQ(VelocidadeBalanca("2"), 2400);
    EXPECT_EQ(VelocidadeBalanca("4800"), 4800);
    EXPECT_EQ(VelocidadeBalanca("4"), 4800);
    EXPECT_EQ(VelocidadeBalanca("9600", &ok), 9600);
    EXPECT_TRUE(ok);
    for (const char* outra : {"19200", "", "12", "2400 ", "48000", "x"}) {
        EXPECT_EQ(VelocidadeBalanca(outra, &ok), 9600) << outra;
        EXPECT_FALSE(ok) << outra;
    }
}

}  // namespace

namespace {

using namespace tarvo;

// A scale behind a double of the port whose write runs a host callback.
class CanalBalanca final : public Canal {
  public:
    explicit CanalBalanca(std::function<void()>& aoEscrever) : aoEscrever_(aoEscrever) {}
    bool Abre(const std::string&, const plataforma::ConfiguracaoLinha&) override { return aberto_ = true; }
    bool Aberto() const override { return aberto_; }
    void Fecha() override { aberto_ = false; }
    void Descarta() override {}
    bool Cts() const override { return true; }
    bool Escreve(std::string_view) override {
        if (aoEscrever_) std::exchange(aoEscrever_, nullptr)();
        return true;
    }
    FimLeitura Le(std::string& destino, std::size_t, std::int64_t) override {
        destino +=
            "\x02"
            "01250\x03";
        return FimLeitura::Dados;
    }

  private:
    std::function<void()>& aoEscrever_;
    bool aberto_ = false;
};

// A reading made from inside a reading of the same thread is refused at once, as the
// printer's re-entry is: it neither waits for itself nor sends anything.
TEST(BalancaReentrada, AReadingFromInsideAReadingIsRefusedAtOnce) {
    teste::PastaTemporaria home;
    teste::Variavel v{"TARVO_HOME", home.Caminho()};
    std::function<void()> aoEscrever;
    InstalaFabricaCanal([&] { return std::make_unique<CanalBalanca>(aoEscrever); });
    SlotDaPorta(SlotBalanca) = {};
    int dentro = -99;
    std::pair<int, std::string> erro;
    aoEscrever = [&] {
        char p[64] = {};
        dentro = Tarvo_LeBalanca("COM3", "9600", p);
        erro = {Erro().UltimoRetorno, Erro().UltimaMensagem};
    };
    char peso[64] = {};
    EXPECT_EQ(Tarvo_LeBalanca("COM3", "9600", peso), 1);
    EXPECT_STREQ(peso, "01250");
    EXPECT_EQ(dentro, 0);
    EXPECT_EQ(erro, (std::pair<int, std::string>{-1, "Comando em execucao: chamada recusada"}));
    InstalaFabricaCanal(nullptr);
    SlotDaPorta(SlotBalanca) = {};
}

}  // namespace
