// The implementations that the family dispatch of the exports calls, declared from the
// export list: one table per family of the exports it serves. tarvo::parametros::<export> for
// the named-parameter printers (PARAMETROS, PARAMETROS_NUM, PARAMETROS_NUMNI), tarvo::numerico::<export> for
// the numeric-code printers (PARAMETROS_NUM only), tarvo::kelt::<export> for the non-fiscal printer line.
// Each declaration is the list's own signature and has no stand-by body: an entry whose body
// is missing, or whose body's signature drifted from the list, fails the link of the library.
//
// Then tarvo::familia::<export>: the implementation that serves the family configured, the
// one choice of every dispatched export. The exports run it under their guard and hand back
// its answers (driver/api/corpos.h); the library's own steps call it directly and go through
// no export.
#pragma once

#include "driver/core/configuracao.h"
#include "driver/core/registro.h"
#include "tarvo_pp.h"

#define TARVO_IMPL_PROPRIO(...)
#define TARVO_IMPL_GEMEO(...)
#define TARVO_IMPL_KELT(...)
#define TARVO_IMPL_PARAMETROS(ret, nome, ...) ret nome(TARVO_MAP(TARVO_DECL, __VA_ARGS__));
#define TARVO_IMPL_PARAMETROS_NUM(ret, nome, ...) ret nome(TARVO_MAP(TARVO_DECL, __VA_ARGS__));
#define TARVO_IMPL_PARAMETROS_NUMNI(ret, nome, ...) ret nome(TARVO_MAP(TARVO_DECL, __VA_ARGS__));
#define TARVO_EXPORT(ret, nome, despacho, ...) TARVO_PP_CAT(TARVO_IMPL_, despacho)(ret, nome, __VA_ARGS__)
namespace tarvo::parametros {
#include "tarvo_exports.def"
}
#undef TARVO_IMPL_PARAMETROS
#undef TARVO_IMPL_PARAMETROS_NUMNI

#define TARVO_IMPL_PARAMETROS(...)
#define TARVO_IMPL_PARAMETROS_NUMNI(...)
namespace tarvo::numerico {
#include "tarvo_exports.def"
}
#undef TARVO_IMPL_PARAMETROS_NUM

#define TARVO_IMPL_PARAMETROS_NUM(...)
#undef TARVO_IMPL_KELT
#define TARVO_IMPL_KELT(ret, nome, ...) ret nome(TARVO_MAP(TARVO_DECL, __VA_ARGS__));
namespace tarvo::kelt {
#include "tarvo_exports.def"
}
#undef TARVO_IMPL_KELT
#undef TARVO_IMPL_PARAMETROS
#undef TARVO_IMPL_PARAMETROS_NUM
#undef TARVO_IMPL_PARAMETROS_NUMNI

// Families 1 and 2 answer "not implemented" with the bare name where the list gives them no
// implementation of their own; every other family with the name after one blank.
#define TARVO_ESCOLHA_FAMILIA(ret, nome, numerica, ...)                      \
    inline ret nome(TARVO_MAP(TARVO_DECL, __VA_ARGS__)) {                    \
        switch (Config().FamiliaModelo) {                                    \
            case FamiliaParametros:                                          \
                return parametros::nome(TARVO_MAP(TARVO_NAME, __VA_ARGS__)); \
            case FamiliaNumerica1:                                           \
            case FamiliaNumerica2:                                           \
                numerica;                                                    \
            default:                                                         \
                return NaoImplementadoComo<ret>(" " #nome);                  \
        }                                                                    \
    }
#define TARVO_IMPL_PARAMETROS(ret, nome, ...) \
    TARVO_ESCOLHA_FAMILIA(ret, nome, return NaoImplementadoComo<ret>(" " #nome), __VA_ARGS__)
#define TARVO_IMPL_PARAMETROS_NUM(ret, nome, ...) \
    TARVO_ESCOLHA_FAMILIA(ret, nome, return numerico::nome(TARVO_MAP(TARVO_NAME, __VA_ARGS__)), __VA_ARGS__)
#define TARVO_IMPL_PARAMETROS_NUMNI(ret, nome, ...) \
    TARVO_ESCOLHA_FAMILIA(ret, nome, return NaoImplementadoComo<ret>(#nome), __VA_ARGS__)
// The non-fiscal printer line serves every family itself.
#define TARVO_IMPL_KELT(ret, nome, ...)                        \
    inline ret nome(TARVO_MAP(TARVO_DECL, __VA_ARGS__)) {      \
        return kelt::nome(TARVO_MAP(TARVO_NAME, __VA_ARGS__)); \
    }
namespace tarvo::familia {
#include "tarvo_exports.def"
}
#undef TARVO_EXPORT
#undef TARVO_IMPL_PROPRIO
#undef TARVO_IMPL_GEMEO
#undef TARVO_IMPL_KELT
#undef TARVO_IMPL_PARAMETROS
#undef TARVO_IMPL_PARAMETROS_NUM
#undef TARVO_IMPL_PARAMETROS_NUMNI
#undef TARVO_ESCOLHA_FAMILIA
