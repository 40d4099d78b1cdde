// The scale's answer and speed texts.
#include "driver/protocols/balanca/balanca.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "comum/ambiente.h"
#include "driver/core/canal.h"
#include "driver/core/configuracao.h"
#include "driver/core/estado.h"
#include "driver/core/porta.h"
#include "driver/core/registro.h"
#include "driver/core/troca.h"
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

// The printer and the scale behind one double of the port: the first request written runs a
// host callback (a signal handler, a timer of the host) before it is answered, and each
// request gets its line's reply (a weight, a numeric-code success, a named-parameter one).
class CanalDosDois final : public Canal {
  public:
    CanalDosDois(std::function<void()>& aoEscrever, std::vector<std::string>& escritos)
        : aoEscrever_(aoEscrever), escritos_(escritos) {}
    bool Abre(const std::string&, const plataforma::ConfiguracaoLinha&) override { return aberto_ = true; }
    bool Aberto() const override { return aberto_; }
    void Fecha() override { aberto_ = false; }
    void Descarta() override {}
    bool Cts() const override { return true; }
    bool Escreve(std::string_view b) override {
        escritos_.emplace_back(b);
        if (aoEscrever_) std::exchange(aoEscrever_, nullptr)();
        const std::string q(b);
        if (q == "\x05")
            devida_ =
                "\x02"
                "01250\x03";
        else if (q.rfind("\x02\x1B$", 0) == 0)
            devida_ = "\x02+" + q.substr(3, 2) + "0000\x03";
        else if (q.rfind("{", 0) == 0)
            devida_ = "{" + q.substr(1, q.find(';') - 1) + ";0;;" + std::to_string(q.find(';') - 1 + 4) + "}";
        return true;
    }
    FimLeitura Le(std::string& destino, std::size_t, std::int64_t) override {
        if (devida_.empty()) return FimLeitura::Prazo;
        destino += std::exchange(devida_, "");
        return FimLeitura::Dados;
    }

  private:
    std::function<void()>& aoEscrever_;
    std::vector<std::string>& escritos_;
    std::string devida_;
    bool aberto_ = false;
};

// A call made from inside a wait of the same thread on any line (a scale reading, a printer
// command) is refused at once, as the printer's re-entry is: it neither waits for itself, nor
// holds the outer wait for its own tries, nor sends anything.
TEST(Reentrada, ACallFromInsideAWaitOnAnyLineIsRefusedAtOnce) {
    teste::PastaTemporaria home;
    teste::Variavel v{"TARVO_HOME", home.Caminho()};
    auto balanca = [] {
        char p[64] = {};
        return Tarvo_LeBalanca("COM3", "9600", p);
    };
    auto cupom = [] {
        char b[64] = {};
        return Tarvo_NumeroCupom(b);
    };
    auto abre = [] { return Tarvo_AbreCupom(""); };
    const struct {
        const char* caso;
        std::uint8_t familia;
        std::function<int()> fora, dentro;
        const char* pedido;  // the outer call's only request
    } casos[] = {
        {"a reading inside a reading", FamiliaParametros, balanca, balanca, "\x05"},
        {"a numeric-code command inside a reading", FamiliaNumerica1, balanca, cupom, "\x05"},
        {"a reading inside a numeric-code command", FamiliaNumerica1, abre, balanca, "\x02\x1B$10\x03"},
        {"a named-parameter command inside a reading", FamiliaParametros, balanca, cupom, "\x05"},
        {"a reading inside a named-parameter command", FamiliaParametros, abre, balanca,
         "{1;AbreCupomFiscal;;19}"},
    };
    for (const auto& c : casos) {
        std::function<void()> aoEscrever;
        std::vector<std::string> escritos;
        InstalaFabricaCanal([&] { return std::make_unique<CanalDosDois>(aoEscrever, escritos); });
        SlotDaPorta(SlotBalanca) = {};
        SlotDaPorta(SlotImpressora) = {};
        teste::EscreveArquivo(home / "TARVO.INI", "[Sistema]\r\nPorta=COM1\r\n[Flags]\r\nNumPkt=0\r\n");
        CarregaConfiguracao();
        Config().FamiliaModelo = c.familia;
        Estado().PrimeiroUsoFeito = true;
        int dentro = -99;
        std::pair<int, std::string> erro;
        aoEscrever = [&] {
            dentro = c.dentro();
            erro = {Erro().UltimoRetorno, Erro().UltimaMensagem};
        };
        const std::uint64_t trocas = TrocasDestaThread().trocas;
        EXPECT_EQ(c.fora(), 1) << c.caso;
        EXPECT_EQ(dentro, 0) << c.caso;
        EXPECT_EQ(erro, (std::pair<int, std::string>{-1, "Comando em execucao: chamada recusada"})) << c.caso;
        EXPECT_EQ(escritos, std::vector<std::string>{c.pedido}) << c.caso;
        // Refused without a try: the inner call made no exchange of its own (a scale try of
        // 1 s, a command's time-out) inside the outer one.
        EXPECT_EQ(TrocasDestaThread().trocas - trocas, 1u) << c.caso;
    }
    InstalaFabricaCanal(nullptr);
    SlotDaPorta(SlotBalanca) = {};
    SlotDaPorta(SlotImpressora) = {};
    Config().FamiliaModelo = FamiliaParametros;
}

}  // namespace
