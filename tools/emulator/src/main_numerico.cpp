// emulador_numerico: a printer of the numeric-code families for a person. It listens on a
// pseudo-terminal linked as COMn in a folder and shows every frame it receives and sends,
// until interrupted.
#include <cstdio>
#include <mutex>
#include <string>

#include "emulador/numerico.h"
#include "visivel.h"

namespace {

int Uso() {
    std::fprintf(stderr,
                 "uso: emulador_numerico [--familia 1|2] [--porta COM1] [--pasta PASTA] [--varia SEMENTE]\n"
                 "  --familia   1 (TARVO_LISKO, padrao) ou 2 (TARVO_SARTO)\n"
                 "  --porta     nome do link criado para o pseudo-terminal (padrao COM1)\n"
                 "  --pasta     pasta do link (padrao: $TARVO_DEVDIR, ou a pasta atual)\n"
                 "  --varia     varia a cada resposta o que o protocolo deixa livre, a partir da semente\n");
    // Exit status 2 signals a usage error.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string porta = "COM1", familia = "1", semente;
    std::string pasta = emulador::PastaDosLinks();
    if (!emulador::LeOpcoes(
            argc, argv,
            {{"--porta", &porta}, {"--pasta", &pasta}, {"--familia", &familia}, {"--varia", &semente}}))
        return Uso();
    if (familia != "1" && familia != "2") return Uso();
    // At most 19 digits, so std::stoull cannot overflow: the largest such value stays below 2^64.
    if (semente.size() > 19 || semente.find_first_not_of("0123456789") != std::string::npos) return Uso();

    emulador::Sinais sinais;
    emulador::EmuladorNumerico e(familia == "2" ? 2 : 1);
    // Without a seed, the emulator runs without variation.
    if (!semente.empty()) e.Varia({std::stoull(semente)});
    std::mutex saida;
    e.AoTrocar([&](const emulador::TrocaNumerica& t) {
        // A frame without a reply is shown with a null response. The mutex is shared by every call
        // of the callback to serialize the output.
        emulador::MostraTroca(saida, t.quadro, t.resposta.empty() ? nullptr : &t.resposta);
    });
    if (!e.Inicia(pasta, porta)) {
        std::fprintf(stderr, "emulador_numerico: %s\n", e.Erro().c_str());
        return 1;
    }
    std::printf("Emulador numerico (familia %s) ouvindo em %s -> %s (TARVO_DEVDIR=%s)\n", familia.c_str(),
                e.Link().c_str(), e.Dispositivo().c_str(), pasta.c_str());
    // The exit status comes from the signal handler's Encerra once the program is interrupted.
    return sinais.Encerra(e);
}
