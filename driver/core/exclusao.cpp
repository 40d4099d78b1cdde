#include "driver/core/exclusao.h"

#include <atomic>
#include <stdexcept>
#include <utility>
#include <vector>

#include "driver/core/erros.h"
#include "driver/core/exportacao.h"
#include "driver/core/registro.h"

namespace tarvo {

const char* const kMensagemReentrante = ItemDe(Falha::ChamadaReentrante).texto;

namespace {
std::recursive_mutex& Trava() {
    static std::recursive_mutex m;
    return m;
}
// The lines this thread waits on: a printer command on the line, a scale reading. A call made
// from inside any of them (a signal handler, a host callback) is refused.
thread_local int tEsperas = 0;
thread_local int tVezesLinha = 0;     // how deep this thread holds the line's lock
thread_local int tVezesArquivos = 0;  // and the fiscal files' turn
// The steps of the export in progress on this thread (a plain pointer: a library with
// thread-local objects to destroy could not be unloaded).
thread_local detalhe::PassosAposALinha* tPassos = nullptr;
std::atomic<bool> gEmExecucao{false};

std::recursive_mutex& TravaArquivos() {
    static std::recursive_mutex m;
    return m;
}
}  // namespace

EsperaNaLinha::EsperaNaLinha() {
    ++tEsperas;
}

EsperaNaLinha::~EsperaNaLinha() {
    --tEsperas;
}

MarcaNaLinha::MarcaNaLinha() {
    gEmExecucao = true;
}

MarcaNaLinha::~MarcaNaLinha() {
    gEmExecucao = false;
}

ComandoExclusivo::ComandoExclusivo() : trava_(Trava()) {
    ++tVezesLinha;
}

ComandoExclusivo::~ComandoExclusivo() {
    --tVezesLinha;
}

VezDosArquivos::VezDosArquivos() {
    if (tVezesArquivos == 0 && tVezesLinha > 0)
        throw std::logic_error("vez dos arquivos fiscais pedida com a linha da impressora tomada");
    trava_ = std::unique_lock<std::recursive_mutex>(TravaArquivos());
    ++tVezesArquivos;
}

VezDosArquivos::~VezDosArquivos() {
    --tVezesArquivos;
}

void AposALinha(std::function<void()> passo) {
    if (tVezesLinha == 0 || !tPassos) {
        passo();
        return;
    }
    tPassos->passos_.push_back(std::move(passo));
}

namespace detalhe {
PassosAposALinha::PassosAposALinha() : fora_(tPassos) {
    tPassos = this;
}

PassosAposALinha::~PassosAposALinha() {
    tPassos = fora_;
    if (tVezesLinha > 0 && fora_) {
        // The line is still held around this export: the one around it runs them.
        try {
            for (auto& passo : passos_) fora_->passos_.push_back(std::move(passo));
        } catch (...) {
            RegistraErroInterno();
        }
        return;
    }
    // Each runs once, in the order they were left; one that leaves another runs it at once.
    for (auto& passo : passos_) {
        try {
            passo();
        } catch (...) {
            RegistraErroInterno();
        }
    }
}
}  // namespace detalhe

void ComandoExclusivo::NaLinha() {
    linha_.emplace();
}

bool ComandoExclusivo::Reentrante() {
    return tEsperas > 0;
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
