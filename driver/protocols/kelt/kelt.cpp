#include "driver/protocols/kelt/kelt.h"

#include "driver/core/canal.h"
#include "driver/core/configuracao.h"
#include "driver/core/erros.h"
#include "driver/core/exclusao.h"
#include "driver/core/formatadores.h"
#include "driver/core/porta.h"
#include "driver/core/registro.h"
#include "driver/core/troca.h"
#include "driver/protocols/kelt/paralela.h"
#include "platform/relogio.h"

namespace tarvo::kelt {

const char* const kTagKelt = "Funcoes da Impressora Kelt";

namespace {

// How long a serial printer has to answer a status request.
constexpr std::int64_t kEsperaStatusMs = 2000;
// How long the line must stay quiet after a status answer for it to count as the answer.
constexpr std::int64_t kSobraMs = 20;
// Most bytes of a status answer kept (the first one decides).
constexpr std::size_t kMaximoResposta = 256;

bool FamiliaKelt() {
    const std::uint8_t f = Config().FamiliaModelo;
    return f == FamiliaKeltParalela || f == FamiliaKeltSerial;
}

int Offline() {
    DefineErro(Falha::ImpressoraOffline);
    GravaLog("[ IMPRESSORA OFFLINE OU DESLIGADA ]");
    return 0;
}

void LogPacote(const std::string& rotuloAscii, const std::string& rotuloHex, const std::string& texto) {
    if (!LogLigado()) return;
    GravaVersaoLog();
    GravaLog(rotuloAscii, texto, " ]");
    GravaLog(rotuloHex, HexaString(texto), " ]");
}

void LogPortaUtilizada() {
    GravaLog("<<Porta (", Config().PortaDispositivo, ") utilizada >>");
}

int SemInpOut() {
    DefineErro(Falha::SemInpOut);
    GravaLog(Erro().UltimaMensagem);
    return 0;
}

// Opens the printer's serial port with family 5's settings; -5 when it does not open.
int AbreSerial() {
    if (AbrePorta(SlotImpressora)) return 1;
    DefineErro(Falha::AberturaPorta);
    return -5;
}

// A status answer is one byte with nothing after it: more is noise or a babbling line.
class QuadroStatus final : public Enquadramento {
  public:
    Exame Examina(std::string_view t) const override {
        return t.empty() ? Exame{} : Exame{Exame::Completa, 0, 1};
    }
    std::size_t Maximo() const override { return kMaximoResposta; }
    std::int64_t SilencioAposMs() const override { return kSobraMs; }
};

Linha LinhaKelt() {
    return {&CanalDoSlot(SlotImpressora), &SlotDaPorta(SlotImpressora).respostaPendente};
}

// Sends `bytes` on the printer's line, with the command lock already held: the parallel port
// (family 4) or the serial port (family 5); with `resposta`, the status byte that answers
// them is read too. With `lpt`, a raw command: its bytes are logged one by one on the parallel
// port, and its packet as the parallel port's on either. The serial port is closed afterwards.
int EnviaTravado(const std::string& bytes, bool esperaCts, bool lpt, std::string* resposta = nullptr) {
    RelePortaConfigurada();
    const bool paralela = Config().FamiliaModelo == FamiliaKeltParalela;
    std::unique_ptr<Canal> porta;
    Linha linha = LinhaKelt();
    if (paralela) {
        LogPortaUtilizada();
        porta = NovoCanalParalelo(lpt);
        if (!porta->Abre(Config().PortaDispositivo, {})) return SemInpOut();
        linha.canal = porta.get();
    } else if (const int r = AbreSerial(); r != 1) {
        return r;
    }
    std::string lido;
    const Pedido pedido{bytes, 0, resposta ? kEsperaStatusMs : 0, esperaCts && !paralela};
    const Desfecho d = Troca(linha, QuadroStatus(), pedido, lido);
    if (!paralela) FechaPorta(SlotImpressora);
    if (d != Desfecho::Resposta) return Offline();
    if (paralela || lpt)
        LogPacote("Pacote Kelt ASCII(LPT):[ ", "Pacote Kelt HEX(LPT):  [ ", bytes);
    else
        LogPacote("Pacote Kelt ASCII:[ ", "Pacote Kelt HEX:  [ ", bytes);
    DefineErro(Falha::Nenhuma);
    if (resposta) *resposta = lido;
    return 1;
}

// Runs `corpo` holding the command lock: another thread's command waits its turn.
template <typename F>
int ComTrava(F&& corpo) {
    if (ComandoExclusivo::Reentrante()) return RecusaReentrante();
    ComandoExclusivo exclusivo;
    exclusivo.NaLinha();
    return corpo();
}

}  // namespace

int RecusaValor(const char* exportacao) {
    if (!FamiliaKelt()) return InformaComandoInexistente(kTagKelt);
    DefineErro(Falha::ValorForaDaFaixa, exportacao);
    GravaLog("---[", Erro().UltimaMensagem, "]---");
    return 0;
}

int EnviaPacoteKelt(const std::string& texto, bool esperaCts) {
    if (!FamiliaKelt()) return InformaComandoInexistente(kTagKelt);
    return ComTrava([&] { return EnviaTravado(texto, esperaCts, false); });
}

int EnviaComandoKelt(const std::string& bytes) {
    if (!FamiliaKelt()) return InformaComandoInexistente(kTagKelt);
    return ComTrava([&] { return EnviaTravado(bytes, false, true); });
}

int LeStatusKelt(int tipo) {
    return ComTrava([&]() -> int {
        if (Config().FamiliaModelo == FamiliaKeltSerial) {
            const std::string pedido =
                tipo == StatusGaveta ? std::string("\x10\x04\x01", 3) : std::string("\x10\x04\x04", 3);
            std::string resposta;
            const int enviado = EnviaTravado(pedido, false, false, &resposta);
            if (enviado != 1) return enviado;  // -5 the port did not open, 0 (-10) no answer
            if (LogLigado()) {
                GravaLog("Pacote Rec  ASCII:[ ", resposta, " ]");
                GravaLog("Pacote Rec  HEX:  [ ", HexaString(resposta), " ]");
            }
            const auto b = static_cast<unsigned char>(resposta[0]);
            switch (tipo) {
                case StatusGaveta:
                    return (b & 0x04) ? 1 : 2;
                case StatusPoucoPapel:
                    return (b & 0x04) ? 2 : 1;
                default:
                    return (b & 0x20) ? 2 : 1;
            }
        }
        const std::uint8_t b = LePortaLpt(Config().PortaStatus);
        if (LogLigado()) GravaLog("LeituraPorta:", std::to_string(b), " ", DoisHex(b));
        switch (tipo) {
            case StatusOnLine:
                if (!(b & 0x80) || (b & 0x20) || !(b & 0x10)) return Offline();
                return 1;
            case StatusFimPapel:
                return ((b & 0x20) || !(b & 0x10)) ? 2 : 1;
            default:
                return 0;  // no meaning on the parallel port
        }
    });
}

int VerificaOnLineKelt() {
    if (Config().FamiliaModelo != FamiliaKeltSerial) return LeStatusKelt(StatusOnLine);
    return ComTrava([] {
        RelePortaConfigurada();
        int resultado = AbreSerial();
        if (resultado != 1) return resultado;
        resultado = CanalDoSlot(SlotImpressora).Cts() ? 1 : Offline();
        FechaPorta(SlotImpressora);
        return resultado;
    });
}

}  // namespace tarvo::kelt
