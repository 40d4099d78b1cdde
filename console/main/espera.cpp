#include "console/main/espera.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <exception>
#include <mutex>
#include <thread>

#include "console/binding/chamada.h"

namespace belmora {

namespace {

// Held by the worker for the whole of a work: a work asked for during another one's wait
// begins when that one has ended (its record written).
std::mutex g_vez;
int g_emCurso = 0;
int g_portao = 0;
bool g_encerrando = false;

bool NaThreadDaJanela() {
    return qApp && QThread::currentThread() == qApp->thread();
}

bool EntradaDoOperador(QEvent::Type t) {
    switch (t) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}

// The dialog that was in front when the gate closed (none: the main window).
QPointer<QWidget> g_modalAoFechar;

// Sees every event of the application first while the gate is closed (installed last, so
// called before the window's own filter) and drops the operator's input. A dialog opened
// meanwhile (a timer's, during the wait) takes its own input: it was not there when the
// gate closed, and it must be answerable for the wait to end.
class Portao : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (!EntradaDoOperador(e->type())) return false;
        QWidget* modal = QApplication::activeModalWidget();
        return !(modal && modal != g_modalAoFechar);
    }
};
Portao* g_filtro = nullptr;

}  // namespace

PortaoFechado::PortaoFechado() {
    if (!NaThreadDaJanela()) return;
    if (g_portao++ == 0) {
        g_modalAoFechar = QApplication::activeModalWidget();
        if (!g_filtro) g_filtro = new Portao;
        qApp->installEventFilter(g_filtro);
    }
}

PortaoFechado::~PortaoFechado() {
    if (!NaThreadDaJanela()) return;
    if (--g_portao == 0 && g_filtro) qApp->removeEventFilter(g_filtro);
}

void RepintaComPortaoFechado() {
    PortaoFechado portao;
    QCoreApplication::processEvents();
}

void EncerraChamadas(bool encerrando) {
    g_encerrando = encerrando;
}

bool ChamadasEncerradas() {
    return g_encerrando;
}

bool EsperandoChamada() {
    return g_emCurso > 0;
}

void EsperaSemTravar(const std::function<void()>& trabalho) {
    if (!NaThreadDaJanela()) {
        trabalho();
        return;
    }
    if (g_encerrando) return;
    PortaoFechado portao;
    QEventLoop espera;
    std::exception_ptr erro;
    ++g_emCurso;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    std::thread fio([&] {
        {
            std::lock_guard<std::mutex> vez(g_vez);
            try {
                trabalho();
            } catch (...) {
                erro = std::current_exception();
            }
        }
        // Queued: the loop ends on its own thread, also when the work was over before it began.
        QMetaObject::invokeMethod(
            &espera, [&espera] { espera.quit(); }, Qt::QueuedConnection);
    });
    // Every event, the operator's input too: what arrives now meets the closed gate and is
    // gone, instead of waiting in the queue for the end of the call.
    espera.exec();
    fio.join();
    QApplication::restoreOverrideCursor();
    --g_emCurso;
    if (erro) std::rethrow_exception(erro);
}

EsperaDasChamadas::EsperaDasChamadas() {
    ligacao::DefineExecutor([](const std::function<void()>& chamada) { EsperaSemTravar(chamada); });
}

EsperaDasChamadas::~EsperaDasChamadas() {
    ligacao::DefineExecutor(nullptr);
}

}  // namespace belmora
