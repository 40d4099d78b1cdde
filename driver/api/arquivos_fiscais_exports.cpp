// Exports of the fiscal files.
#include "driver/core/exportacao.h"
#include "driver/fiscalfiles/ato.h"
#include "driver/fiscalfiles/rfd_conversao.h"

using namespace tarvo;

extern "C" TARVO_API int RFD_ConvertedaMFD(const char* CRZ) {
    // The printer's line is taken for the readings only: the conversion leaves it free.
    return Protegido(Arquivos(), [&] {
        TARVO_LIMITA(RFD_ConvertedaMFD, CRZ);
        return ato::RfdDaReducao(CRZ ? CRZ : "");
    });
}
