// The implementations that the family dispatch of the exports calls, declared from the
// export list: one table per family of the exports it serves. tarvo::parametros::<export> for
// the named-parameter printers (PARAMETROS, PARAMETROS_NUM, PARAMETROS_NUMNI), tarvo::numerico::<export> for
// the numeric-code printers (PARAMETROS_NUM only), tarvo::kelt::<export> for the non-fiscal printer line.
// Each declaration is the list's own signature and has no stand-by body: an entry whose body
// is missing, or whose body's signature drifted from the list, fails the link of the library.
#pragma once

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
#undef TARVO_EXPORT
#undef TARVO_IMPL_PROPRIO
#undef TARVO_IMPL_GEMEO
#undef TARVO_IMPL_KELT
#undef TARVO_IMPL_PARAMETROS
#undef TARVO_IMPL_PARAMETROS_NUM
#undef TARVO_IMPL_PARAMETROS_NUMNI
