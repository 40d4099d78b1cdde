// Keeping the window alive while a driver call waits for the printer, and the console's one
// input gate. A call can take its whole time-out (seconds) when the printer is silent; it runs
// on a worker thread while the window's thread waits in a local event loop that repaints and
// runs timers. Operator input (keys, clicks, wheel turns) that arrives meanwhile is discarded,
// not held for later: one press is one operation, so no second operation can start and no
// form can be closed mid-call, neither during the call nor after it.
#pragma once

#include <functional>

namespace belmora {

// Runs `trabalho` on a worker and waits for it as above, with the input gate closed and the
// busy cursor shown. Off the window's thread it runs at once. Works run one at a time, in the
// order they were asked for: one asked for while another is under way (a timer's, during that
// wait) starts only after it, so the call log keeps the order of the calls. An exception of
// `trabalho` is raised again here. Once the console is closing (EncerraChamadas), a work asked
// for on the window's thread is not run at all.
void EsperaSemTravar(const std::function<void()>& trabalho);

// True while a work of EsperaSemTravar is under way on the window's thread.
bool EsperandoChamada();

// The input gate, closed while one of these lives (a driver call waits, the operator log
// repaints in the middle of an operation): every key, click and wheel turn of the operator
// that reaches the application meanwhile is discarded.
class PortaoFechado {
  public:
    PortaoFechado();
    ~PortaoFechado();
    PortaoFechado(const PortaoFechado&) = delete;
    PortaoFechado& operator=(const PortaoFechado&) = delete;
};

// Repaints now: runs the events waiting (paints, timers) with the input gate closed, so that
// operator input arriving meanwhile is discarded rather than run in the middle of an operation.
void RepintaComPortaoFechado();

// The console is closing: from now on no new driver call starts on the window's thread (its
// result stays a failure), so the operation under way ends with the call it is waiting for.
void EncerraChamadas(bool encerrando);
bool ChamadasEncerradas();

// Every driver call of the wrappers goes through EsperaSemTravar while the guard lives.
class EsperaDasChamadas {
  public:
    EsperaDasChamadas();
    ~EsperaDasChamadas();
    EsperaDasChamadas(const EsperaDasChamadas&) = delete;
    EsperaDasChamadas& operator=(const EsperaDasChamadas&) = delete;
};

}  // namespace belmora
