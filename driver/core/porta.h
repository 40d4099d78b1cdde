// The two serial port slots: slot 1 is the printer, slot 2 the weighing scale.
#pragma once

#include <string>

#include "driver/core/canal.h"
#include "platform/serial.h"

namespace tarvo {

enum SlotPorta { SlotImpressora = 1, SlotBalanca = 2 };

struct Slot {
    std::unique_ptr<Canal> canal;  // made when the slot is first opened
    std::string dispositivo;       // "\\.\COMn" (or "LPTn" for the parallel family)
    std::string baud;
    // The line must go quiet before the next request (Linha::respostaPendente): the last
    // exchange ended without its whole reply (or with more than one) on a line without packet
    // numbers, or while the line kept sending.
    bool respostaPendente = false;
};

Slot& SlotDaPorta(int slot);

// Line settings of a slot: the scale's, or the printer family's from the configuration.
plataforma::ConfiguracaoLinha LinhaDoSlot(int slot);

// The slot's channel (made on first use, see NovoCanal).
Canal& CanalDoSlot(int slot);

// The exchange files of the named-parameter printers reached through another program
// (ConfigRede=1), opened on the work folder for each command.
Canal& CanalDosArquivos();

// Opens the slot's device with the slot's line settings.
bool AbrePorta(int slot);
void FechaPorta(int slot);
std::string NomeDispositivoCom(const std::string& nome);
int AbrePortaConfigurada();

// Marks both slots closed (load sequence).
void FechaTodasAsPortas();

}  // namespace tarvo
