// Second names of two reports: the same export under the name of the detail-tape printers.
#include "driver/api/corpos.h"
#include "driver/core/exportacao.h"

extern "C" TARVO_API int Tarvo_MapaResumoMFD() {
    return tarvo::corpo::Tarvo_MapaResumo();
}

extern "C" TARVO_API int Tarvo_RelatorioTipo60AnaliticoMFD() {
    return tarvo::corpo::Tarvo_RelatorioTipo60Analitico();
}
