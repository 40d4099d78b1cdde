#include "driver/core/exclusao.h"

#include <atomic>

#include "driver/core/erros.h"
#include "driver/core/registro.h"

namespace tarvo {

const char* const kMensagemReentrante = ItemDe(Falha::ChamadaReentrante).texto;

namespace {
std::recursive_mutex& Trava() {
    static std::recursive_mutex m;
    return m;
}
thread_local bool tNaLinha = false;
std::atomic<bool> gEmExecucao{false};
}  // namespace

MarcaNaLinha::MarcaNaLinha() {
    tNaLinha = true;
    gEmExecucao = true;
}

MarcaNaLinha::~MarcaNaLinha() {
    tNaLinha = false;
    gEmExecucao = false;
}

ComandoExclusivo::ComandoExclusivo() : trava_(Trava()) {}

void ComandoExclusivo::NaLinha() {
    linha_.emplace();
}

bool ComandoExclusivo::Reentrante() {
    return tNaLinha;
}

bool ComandoEmExecucao() {
    return gEmExecucao;
}

int RecusaReentrante() {
    DefineErro(Falha::ChamadaReentrante);
    GravaLog("---[", kMensagemReentrante, "]---");
    return 0;
}

}  // namespace tarvo
