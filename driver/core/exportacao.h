// What every export body needs, in the exports of driver/api and in the engines alike:
// visibility, the buffer sizes from the export list, and the one guard of the export
// boundary (Protegido), which keeps exceptions inside the library and takes the command lock.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>

#include "driver/core/erros.h"
#include "driver/core/exclusao.h"
#include "driver/core/recusa.h"
#include "driver/core/registro.h"

#define TARVO_API __attribute__((visibility("default")))
#include "tarvo.h"

namespace tarvo::cap {
// tarvo::cap::<export>::<buffer> is the most that export writes into that buffer;
// tarvo::cap::<export>::<text> the most bytes an input text may hold.
#define TARVO_CAP_s(n, ...) static constexpr std::size_t n = TARVO_TEXTO_MAXIMO(__VA_ARGS__);
#define TARVO_CAP_c(n)
#define TARVO_CAP_i(n)
#define TARVO_CAP_b(n)
#define TARVO_CAP_p(n)
#define TARVO_CAP_x(n, quantos)
#define TARVO_CAP_n(...)
#define TARVO_CAP_o(n, max) static constexpr std::size_t n = max;
#define TARVO_CAP_r(n, max, modo, largura) static constexpr std::size_t n = max;
#define TARVO_CAP(k, ...) TARVO_PP_CAT(TARVO_CAP_, k)(__VA_ARGS__)
#define TARVO_EXPORT(ret, nome, despacho, ...) \
    struct nome {                              \
        TARVO_EACH(TARVO_CAP, __VA_ARGS__)     \
    };
#include "tarvo_exports.def"
#undef TARVO_EXPORT
}  // namespace tarvo::cap

// Every input text of an export held to its size in the list, inside a body that has
// declared `using Cap = tarvo::cap::<export>;`: TARVO_EACH(TARVO_LIM, arguments...).
#define TARVO_LIM(k, ...) TARVO_PP_CAT(TARVO_LIM_, k)(__VA_ARGS__)
#define TARVO_LIM_s(n, ...) tarvo::LimitaTexto(n, Cap::n, #n);
#define TARVO_LIM_c(n)
#define TARVO_LIM_o(n, max)
#define TARVO_LIM_i(n)
#define TARVO_LIM_b(n)
#define TARVO_LIM_p(n)
#define TARVO_LIM_x(n, quantos)
#define TARVO_LIM_n(...)
#define TARVO_LIM_r(n, max, modo, largura)

// Holds an input text of an export with a body of its own to its size in the export list.
#define TARVO_LIMITA(exportacao, texto) tarvo::LimitaTexto(texto, tarvo::cap::exportacao::texto, #texto)

// Hands TextoRetorno to an export's buffer with the size the export list gives it.
#define TARVO_DEVOLVE(exportacao, buffer) tarvo::DevolveRetorno(buffer, tarvo::cap::exportacao::buffer)

namespace tarvo {

// The hand-back of one buffer after an export's implementation.
enum class ModoDevolucao { RET, RETZ, RETB, VAL, VALZ, VALB };
void Devolve(ModoDevolucao modo, int largura, char* buffer, std::size_t capacidade);

// Records an exception caught at an export boundary: code -1 and a message of this library
// ("Erro interno: " and what failed) in the last-error record and the log, never the text
// of the C++ library. Call it inside a catch block only.
void RegistraErroInterno() noexcept;

// Exports that build named-parameter frames themselves run only under that family: under any
// other the export answers "not implemented" with its name after one blank and this is false,
// so that no such frame reaches another kind of printer.
bool SoFamiliaParametros(const char* nome);

// How an export runs under Protegido.
struct Guarda {
    // The export holds the printer's line (the command lock) from start to end: its commands,
    // the reading of their replies and what it hands back belong to this call, never to another
    // thread's. Off for the exports that read only the last-error record, those that run beside
    // a memory reading and the fiscal-file runs: each printer command or sequence of readings
    // they make takes the line for itself, and the last-error record is written under it, so
    // that a conversion keeps no other call waiting.
    bool linha = true;
    // The export is a fiscal-file run or changes what one uses: it holds the fiscal files'
    // turn (VezDosArquivos) from start to end, taken before the line.
    bool arquivos = false;
    // With a name: the export reports its own failures. An exception inside it becomes `falha`
    // and two log lines, "ERRO na função <nome>: <what>" and `prefixo` + what (the report that a
    // message box once showed goes to the log only), and, with `informa`, code -1 with that text
    // in the last-error record.
    const char* relato = nullptr;
    const char* prefixo = "Erro: ";
    int falha = 0;
    bool informa = true;
};

// Guarda of an export that reports its own failures under `nome`.
constexpr Guarda Relato(const char* nome, const char* prefixo, int falha, bool linha, bool informa = true) {
    return {linha, false, nome, prefixo, falha, informa};
}

// A fiscal-file run's Guarda: the fiscal files' turn, the line taken only for its readings.
constexpr Guarda Arquivos(Guarda g = {}) {
    g.linha = false;
    g.arquivos = true;
    return g;
}

namespace detalhe {
int RelataExcecao(const Guarda& g) noexcept;
}  // namespace detalhe

// The one boundary of every export: runs its body and keeps every exception inside the library.
// A caller's text refused by a check (TextoRecusado) is the last error -2 with its message and
// result -2 where the export returns an int (nothing was sent); any other exception is the
// export's report (Guarda::relato) or an internal error (RegistraErroInterno), and the
// export's empty result.
template <typename F>
auto Protegido(const Guarda& g, F&& corpo) noexcept -> decltype(corpo()) {
    using R = decltype(corpo());
    // Destroyed in reverse order: the line is let go, then the steps left for after it run
    // (AposALinha), then the fiscal files' turn ends.
    std::optional<VezDosArquivos> arquivos;
    detalhe::PassosAposALinha depois;
    std::optional<ComandoExclusivo> vez;
    try {
        if (g.arquivos) arquivos.emplace();
        if (g.linha) vez.emplace();
        return corpo();
    } catch (const TextoRecusado& e) {
        try {
            DefineErro(Falha::ParametroRecusado, e.Detalhe());
            GravaLog("---[", e.what(), "]---");
        } catch (...) {
        }
        if constexpr (std::is_same_v<R, int>) return -2;
    } catch (...) {
        if (g.relato) {
            const int falha = detalhe::RelataExcecao(g);
            if constexpr (std::is_same_v<R, int>) return falha;
        } else {
            RegistraErroInterno();
        }
    }
    if constexpr (!std::is_void_v<R>) return {};
}

template <typename F>
auto Protegido(F&& corpo) noexcept -> decltype(corpo()) {
    return Protegido(Guarda{}, std::forward<F>(corpo));
}

}  // namespace tarvo
