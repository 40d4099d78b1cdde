// The exports' bodies as functions of the library, declared from the export list, so that no
// step inside the library calls an export by its C name (tests/api/nenhuma_exportacao_chamada.sh
// names any that does).
//
// tarvo::passo::<export>: a dispatched export's work without its guard: its texts held to
// their sizes, its family's implementation (familia::<export>) and the hand-back into its
// buffers. A body of its own runs it under its own guard when it needs another export's work
// and what that export hands back.
//
// tarvo::corpo::<export>: an export whole, under its one guard (Protegido): what its C name
// and the C name of each twin of it (TARVO_GEMEO) run. Generated for the dispatched exports;
// an export with a body of its own defines it when a twin names it (the link fails otherwise).
#pragma once

#include "tarvo_pp.h"

#define TARVO_DECLARA(ret, nome, ...) ret nome(TARVO_MAP(TARVO_DECL, __VA_ARGS__));
#define TARVO_PASSO_PROPRIO(...)
#define TARVO_PASSO_GEMEO(...)
#define TARVO_PASSO_PARAMETROS TARVO_DECLARA
#define TARVO_PASSO_PARAMETROS_NUM TARVO_DECLARA
#define TARVO_PASSO_PARAMETROS_NUMNI TARVO_DECLARA
#define TARVO_PASSO_KELT TARVO_DECLARA
#define TARVO_EXPORT(ret, nome, despacho, ...) TARVO_PP_CAT(TARVO_PASSO_, despacho)(ret, nome, __VA_ARGS__)
namespace tarvo::passo {
#include "tarvo_exports.def"
}
#undef TARVO_EXPORT

#define TARVO_CORPO_GEMEO(...)
#define TARVO_CORPO_PROPRIO TARVO_DECLARA
#define TARVO_CORPO_PARAMETROS TARVO_DECLARA
#define TARVO_CORPO_PARAMETROS_NUM TARVO_DECLARA
#define TARVO_CORPO_PARAMETROS_NUMNI TARVO_DECLARA
#define TARVO_CORPO_KELT TARVO_DECLARA
#define TARVO_EXPORT(ret, nome, despacho, ...) TARVO_PP_CAT(TARVO_CORPO_, despacho)(ret, nome, __VA_ARGS__)
namespace tarvo::corpo {
#include "tarvo_exports.def"
}
#undef TARVO_EXPORT

#undef TARVO_DECLARA
#undef TARVO_PASSO_PROPRIO
#undef TARVO_PASSO_GEMEO
#undef TARVO_PASSO_PARAMETROS
#undef TARVO_PASSO_PARAMETROS_NUM
#undef TARVO_PASSO_PARAMETROS_NUMNI
#undef TARVO_PASSO_KELT
#undef TARVO_CORPO_GEMEO
#undef TARVO_CORPO_PROPRIO
#undef TARVO_CORPO_PARAMETROS
#undef TARVO_CORPO_PARAMETROS_NUM
#undef TARVO_CORPO_PARAMETROS_NUMNI
#undef TARVO_CORPO_KELT
