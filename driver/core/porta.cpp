/*
 * Keeps the two port slots in one static array; each slot makes its channel on first use. A slot's
 * device is opened with line settings chosen by slot and model family, and the result is logged.
 * The printer takes its device and speed from the configuration at each open, and
 * AbrePortaConfigurada tests that setting by opening and closing the printer port.
 */
#include "driver/core/porta.h"

#include "driver/core/configuracao.h"
#include "driver/core/erros.h"
#include "driver/core/formatadores.h"
#include "driver/core/registro.h"

namespace tarvo {

Slot& SlotDaPorta(int slot) {
    static Slot slots[2];
    // Any number other than SlotBalanca lands on the printer's slot.
    return slots[slot == SlotBalanca ? 1 : 0];
}

bool AbrePorta(int slot) {
    Slot& s = SlotDaPorta(slot);
    if (slot == SlotImpressora) {
        s.dispositivo = Config().PortaDispositivo;
        s.baud = Config().PortaBaud;
    }
    Canal& canal = CanalDoSlot(slot);
    // An already open channel returns true at once, so new line settings take effect only after it
    // is closed.
    if (canal.Aberto()) return true;
    bool ok = canal.Abre(s.dispositivo, LinhaDoSlot(slot));
    GravaVersaoLog();
    if (ok)
        GravaLog("<<Porta (", s.dispositivo, ")(", s.baud, ") Aberta com sucesso>>");
    else
        GravaLog("<<Falha na Abertura da Porta (", s.dispositivo, ") a ", s.baud, ": ", canal.MotivoFalha(),
                 ">>");
    return ok;
}

Canal& CanalDoSlot(int slot) {
    Slot& s = SlotDaPorta(slot);
    if (!s.canal) s.canal = NovoCanal();
    return *s.canal;
}

Canal& CanalDosArquivos() {
    static std::unique_ptr<Canal> canal = NovoCanalArquivos();
    return *canal;
}

// A baud text that is not a whole number gives the default: 9600 for the scale and the serial
// family, 115200 for the rest. The numeric families always run at 9600, whatever is configured.
plataforma::ConfiguracaoLinha LinhaDoSlot(int slot) {
    Slot& s = SlotDaPorta(slot);
    const std::uint8_t familia = Config().FamiliaModelo;
    plataforma::ConfiguracaoLinha linha;
    linha.bitsDados = 8;
    linha.bitsParada = 1;
    if (slot == SlotBalanca) {
        linha.baud = ParaInteiro(s.baud, 9600);
        linha.paridade = 'n';
        linha.controleRtsCts = false;
    } else if (familia == FamiliaNumerica1 || familia == FamiliaNumerica2) {
        linha.baud = 9600;
        linha.paridade = 'n';
        linha.controleRtsCts = true;
    } else if (familia == FamiliaKeltSerial) {
        linha.baud = ParaInteiro(s.baud, 9600);
        linha.paridade = 'n';
        linha.controleRtsCts = false;
    } else {
        linha.baud = ParaInteiro(s.baud, 115200);
        linha.paridade = 'e';
        linha.controleRtsCts = true;
    }
    return linha;
}

void FechaPorta(int slot) {
    CanalDoSlot(slot).Fecha();
}

void FechaTodasAsPortas() {
    FechaPorta(SlotImpressora);
    FechaPorta(SlotBalanca);
}

std::string NomeDispositivoCom(const std::string& nome) {
    // Reads at most the two characters after the first three: "COM12" gives COM12, "COM3" gives
    // COM3, and a short or non-numeric name gives COM1.
    int numero = ParaInteiro(nome.size() > 3 ? nome.substr(3, 2) : std::string(), 1);
    return "\\\\.\\COM" + std::to_string(numero);
}

int AbrePortaConfigurada() {
    RelePortaConfigurada();
    if (AbrePorta(SlotImpressora)) {
        Erro().EstadoSt2 = 0;
        DefineErro(Falha::Nenhuma);
        // The port is only tested: it ends closed even if it was already open.
        FechaPorta(SlotImpressora);
        return 1;
    }
    DefineErro(Falha::AberturaPorta);
    return -5;
}

}  // namespace tarvo
