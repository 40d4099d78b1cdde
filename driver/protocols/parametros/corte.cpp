// The paper feed and cutter of the named-parameter printers, used after every document close.
#include <algorithm>
#include <climits>

#include "driver/core/configuracao.h"
#include "driver/core/exportacao.h"
#include "driver/core/recusa.h"
#include "driver/protocols/familias.h"
#include "driver/protocols/parametros/parametros.h"
#include "platform/relogio.h"

namespace tarvo {

namespace {
// The printer feeds at most 255 lines (its feed counts thirtieths of a line).
constexpr int kMaximoLinhasAvanco = 255;
}  // namespace

int AvancaCorta(int linhas, int tipo) {
    LimitaInteiro(linhas, INT_MIN, kMaximoLinhasAvanco, "linhas");
    int r = 1;
    if (linhas > 0) r = EnviaComandoTxt("AvancaPapel", "Avanco=" + std::to_string(linhas * 30));
    if (tipo != 9) {
        plataforma::Dorme(500);
        r = EnviaComandoTxt("CortaPapel", "TipoCorte=" + std::to_string(tipo));
    }
    return r;
}

}  // namespace tarvo

namespace tarvo::parametros {

int Tarvo_AcionaGuilhotinaMFD(int iTipoCorte) {
    const Configuracao& c = Config();
    if (c.SubModelo == 0) return InformaComandoInexistente("Tarvo_AcionaGuilhotinaMFD");
    std::string corte = iTipoCorte > 9 ? "0" : std::to_string(iTipoCorte);
    if (c.SubModelo == 2) return AvancaCorta(std::max(c.EspacamentoDocumentos, 3), iTipoCorte);
    const bool avancaDepois = c.SubModelo == 3 && iTipoCorte < 4;
    if (avancaDepois) corte = "0";
    int r = EnviaComandoTxt("CortaPapel", "TipoCorte=" + corte);
    if (avancaDepois) EnviaComandoTxt("AvancaPapel", "Avanco=250");
    return r;
}

}  // namespace tarvo::parametros
