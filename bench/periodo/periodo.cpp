// The RFD files of a period both ways, end to end through libtarvo.so against the emulated
// printer on a pseudo-terminal: the text way (`RFD_ConvertedaMFDData`: the detail tape
// downloaded as printed text a batch of reductions at a time, each reduction converted) against
// the memory-dump way
// (`Tarvo_GeraRFDBinario`: the memories read by libleitura.so into a dump, converted by
// libato17.so), for a month and for ten months of receipts, beside the period's detail tape
// downloaded as text in one capture (`Tarvo_DownloadMFD`, what the text way cannot go below);
// then the last days of the period one reduction at a time each way (`RFD_ConvertedaMFD`, as a
// Z reduction makes it).
//
//   bench_periodo [--rodadas R] [--recibos N] [--pasta DIR] [--strace] [--serve] [months ...]
//   (1 and 10 months by default; the program folder, with RFDTEMP, the RFD folder and the dump,
//   in a scratch folder of DIR, /tmp by default)
//
// The printer runs in a process of its own; each run of a way in a fresh process of this
// program (library loaded anew, its own scratch folders), timed around the export alone. The
// rounds alternate the two ways, so the dump way is the reference measured in the same rounds
// on the same printer. With --strace each way runs once more under `strace -f -c` and its system
// calls are counted (the run's threads included). With --serve the printer of each size is made
// and kept, with its folder, until the standard input ends, and the command line of a run of the
// text way is printed (for a profiler); then the size is measured as usual.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "emulador/emulador.h"
#include "medida.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDiasPorMes = 30;

// Day `n` of the period (from 0), from 1 January 2025, as dd/mm/yyyy.
std::string Data(int n) {
    using namespace std::chrono;
    const year_month_day d{sys_days{year{2025} / January / 1} + days{n}};
    char t[32];
    std::snprintf(t, sizeof t, "%02u/%02u/%04d", static_cast<unsigned>(d.day()),
                  static_cast<unsigned>(d.month()), static_cast<int>(d.year()));
    return t;
}

void Executa(emulador::Impressora& p, const std::string& comando, const std::string& parametros) {
    const emulador::Resposta r = p.Executa(comando, parametros);
    if (r.codigo != 0) {
        std::fprintf(stderr, "%s %s: %d %s\n", comando.c_str(), parametros.c_str(), r.codigo,
                     r.dados.c_str());
        std::exit(2);
    }
}

// `dias` days of `recibos` receipts each, a reduction closing each day. Receipts of four items
// over two rates, substitution and exemption; one in twenty with an item cancelled, one in
// seven with a subtotal discount, one in fifty cancelled after its close.
void Vende(emulador::Impressora& p, int dias, int recibos) {
    static const char* const kItens[] = {
        "CodAliquota=0 CodProduto=\"7891000100103\" NomeProduto=\"ARROZ TIPO 1\" PrecoUnitario=4,99 "
        "Quantidade=2,500 Unidade=\"KG\"",
        "CodAliquota=1 CodProduto=\"7891000200200\" NomeProduto=\"FEIJ\xC7O PRETO\" PrecoUnitario=7,50 "
        "Quantidade=1",
        "CodAliquota=-2 CodProduto=\"7894900011517\" NomeProduto=\"REFRIGERANTE COLA 2 LITROS\" "
        "PrecoUnitario=5,00 Quantidade=2",
        "CodAliquota=-3 CodProduto=\"7891000300307\" NomeProduto=\"P\xC7O FRANC\xD2S\" PrecoUnitario=0,75 "
        "Quantidade=6"};
    int n = 0;
    for (int d = 0; d < dias; ++d) {
        emulador::DataHora h;
        h.LeData(Data(d));
        h.LeHora("09:00:00");
        p.AjustaRelogio(h);
        for (int r = 0; r < recibos; ++r, ++n) {
            Executa(p, "AbreCupomFiscal", n % 3 ? "" : "IdConsumidor=\"123.456.789-09\"");
            for (const char* item : kItens) Executa(p, "VendeItem", item);
            if (n % 20 == 0) Executa(p, "CancelaItemFiscal", "NumItem=2");
            if (n % 7 == 0) Executa(p, "AcresceSubtotal", "Cancelar=false ValorAcrescimo=-1,00");
            Executa(p, "PagaCupom", "CodMeioPagamento=-2 Valor=50,00");
            Executa(p, "EncerraDocumento", "Operador=\"ANA\"");
            if (n % 50 == 49) Executa(p, "CancelaCupom", "");
        }
        h.LeHora("22:00:00");
        p.AjustaRelogio(h);
        Executa(p, "EmiteReducaoZ", "");
    }
}

// The printer process: sells the period, says the size of its detail tape, serves until told.
// Before each run it is told to forget its logs of the exchanges: kept for a test's checks,
// they would grow by every byte of every run and slow the runs that follow.
int Impressora(const std::string& dev, int dias, int recibos, int avisa, int espera, bool serve) {
    emulador::Emulador e;
    if (!e.Inicia(dev, "COM1")) return 1;
    // Serving a profiler's runs, which say nothing before they start: the logs go every second.
    std::atomic<bool> fim{false};
    std::thread esquece([&] {
        while (serve && !fim) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            e.LimpaRegistros();
        }
    });
    const long long bytes = e.Altera([&](emulador::Impressora& p) {
        Vende(p, dias, recibos);
        return static_cast<long long>(p.ImagemFitaDetalhe().size());
    });
    if (write(avisa, &bytes, sizeof bytes) != sizeof bytes) {
        fim = true;
        esquece.join();
        return 2;
    }
    char c;
    while (read(espera, &c, 1) == 1 && c == 'l') {
        e.LimpaRegistros();
        if (write(avisa, &c, 1) != 1) break;
    }
    fim = true;
    esquece.join();
    return 0;
}

// Has the printer forget its logs before a run.
void Esquece(int pede, int pronto) {
    char c = 'l';
    if (write(pede, &c, 1) != 1 || read(pronto, &c, 1) != 1) std::exit(1);
}

// A run of one way in this process: prints "<result> <seconds>".
int Roda(const std::string& modo, const std::string& de, const std::string& ate) {
    // BENCH_TARVO_LIB: another build of the library (an earlier version, with the stand-ins
    // beside it) measured the same way.
    const char* outra = std::getenv("BENCH_TARVO_LIB");
    void* h = dlopen(outra ? outra : TARVO_LIB, RTLD_NOW | RTLD_LOCAL);
    if (!h) return std::printf("0 %s", dlerror()), 1;
    using Periodo = int(const char*, const char*);
    using Binario = int(const char*, const char*, int, int, char*);
    using Reducao = int(const char*);
    int r = 0;
    const auto inicio = bancada::Relogio::now();
    if (modo == "--texto") {
        r = reinterpret_cast<Periodo*>(dlsym(h, "RFD_ConvertedaMFDData"))(de.c_str(), ate.c_str());
    } else if (modo == "--dump") {
        char nome[256] = {};
        r = reinterpret_cast<Binario*>(dlsym(h, "Tarvo_GeraRFDBinario"))(de.c_str(), ate.c_str(), 0, 0, nome);
    } else if (modo == "--fita") {  // the period's detail tape in one download, not converted
        using Download = int(const char*, const char*, const char*, const char*, const char*);
        const std::string destino = std::string(std::getenv("TARVO_HOME")) + "fita.txt";
        r = reinterpret_cast<Download*>(dlsym(h, "Tarvo_DownloadMFD"))(destino.c_str(), "0", "", "", "");
    } else {  // --reducoes: one reduction at a time, the way TARVO.INI chooses
        auto rfd = reinterpret_cast<Reducao*>(dlsym(h, "RFD_ConvertedaMFD"));
        r = 1;
        for (int n = std::atoi(de.c_str()); r == 1 && n <= std::atoi(ate.c_str()); ++n)
            r = rfd(std::to_string(n).c_str());
    }
    std::printf("%d %.4f", r, bancada::SegundosDesde(inicio));
    std::fflush(stdout);
    // The library stays loaded: its reader's thread and statics end with the process.
    std::_Exit(0);
}

struct Pasta {
    std::string raiz;
    int pede = -1, pronto = -1;  // the pipes to the printer process
    // TARVO.INI of the runs; `pelasMemorias`: a reduction's RFD the dump way.
    void Configura(bool pelasMemorias) const {
        std::ofstream(raiz + "TARVO.INI")
            << "[Sistema]\r\nPorta=COM1\r\nTimeOutComandos=10\r\nPath=" << raiz << "\r\nPathRFD=" << raiz
            << "rfd/\r\nPathTDM=" << raiz << "tdm/\r\nTIPO_GERA_RFD_REDZ=" << (pelasMemorias ? 1 : 0)
            << "\r\n";
    }
    // The outputs and scratch files of earlier runs, and the dump when `dump`.
    void Limpa(bool dump) const {
        for (const char* p : {"rfd", "RFDTEMP"}) {
            fs::remove_all(raiz + p);
            fs::create_directories(raiz + p);
        }
        if (dump) {
            fs::remove_all(raiz + "tdm");
            fs::create_directories(raiz + "tdm");
        }
    }
    std::vector<std::pair<std::string, std::string>> Ambiente() const {
        return {{"TARVO_HOME", raiz}, {"TARVO_DEVDIR", raiz + "dev/"}};
    }
};

double Mede(const char* argv0, const Pasta& p, const std::string& modo, const std::string& de,
            const std::string& ate) {
    Esquece(p.pede, p.pronto);
    auto f = bancada::RodaDeNovo(argv0, {modo, de, ate}, p.Ambiente());
    std::optional<double> s = f ? bancada::SegundosDoFilho(*f) : std::nullopt;
    if (!s) {
        std::fprintf(stderr, "%s %s %s failed: %s\n", modo.c_str(), de.c_str(), ate.c_str(),
                     f ? f->saida.c_str() : "no child");
        std::exit(1);
    }
    return *s;
}

// The system calls of one run under strace -f -c: their total and the three most made.
std::string Chamadas(const char* argv0, const Pasta& p, const std::string& modo, const std::string& de,
                     const std::string& ate) {
    const std::string saida = p.raiz + "strace.txt";
    Esquece(p.pede, p.pronto);
    pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [nome, valor] : p.Ambiente()) setenv(nome.c_str(), valor.c_str(), 1);
        const std::string exe = fs::read_symlink("/proc/self/exe");
        const int nulo = ::open("/dev/null", O_WRONLY);
        dup2(nulo, 1);
        execlp("strace", "strace", "-f", "-c", "-o", saida.c_str(), exe.c_str(), modo.c_str(), de.c_str(),
               ate.c_str(), static_cast<char*>(nullptr));
        _exit(4);
    }
    int estado = 0;
    waitpid(pid, &estado, 0);
    (void)argv0;
    // BENCH_PERIODO_STRACE=<prefix> keeps each count table as <prefix><mode>.txt.
    if (const char* guarda = std::getenv("BENCH_PERIODO_STRACE"))
        fs::copy_file(saida, guarda + modo.substr(2) + ".txt", fs::copy_options::overwrite_existing);
    std::ifstream f(saida);
    std::map<long, std::string, std::greater<>> porChamadas;
    long total = 0;
    for (std::string l; std::getline(f, l);) {
        std::istringstream s(l);
        std::vector<std::string> c;
        for (std::string w; s >> w;) c.push_back(w);
        if (c.size() >= 5 && c.back() == "total") {
            total = std::atol(c[3].c_str());
        } else if (c.size() >= 5 && std::isdigit(static_cast<unsigned char>(c[0][0]))) {
            porChamadas[std::atol(c[3].c_str())] = c.back();
        }
    }
    if (total == 0) return "strace: none";
    std::string r = std::to_string(total) + " calls (";
    int k = 0;
    for (const auto& [n, nome] : porChamadas) {
        if (k++ == 3) break;
        r += (k > 1 ? ", " : "") + nome + " " + std::to_string(n);
    }
    return r + ")";
}

std::string Faixa(const bancada::Faixa& f, const char* formato) {
    char t[96];
    std::snprintf(t, sizeof t, formato, f.mediana, f.minimo, f.maximo);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && (std::strcmp(argv[1], "--texto") == 0 || std::strcmp(argv[1], "--dump") == 0 ||
                      std::strcmp(argv[1], "--fita") == 0 || std::strcmp(argv[1], "--reducoes") == 0))
        return Roda(argv[1], argv[2], argv[3]);
    int rodadas = 3, recibos = 40;
    std::string raiz = fs::temp_directory_path();  // where the program folder is made
    bool strace = false;
    bool serve = false;
    std::vector<int> meses;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--serve")
            serve = true;
        else if (a == "--rodadas" && i + 1 < argc)
            rodadas = std::atoi(argv[++i]);
        else if (a == "--recibos" && i + 1 < argc)
            recibos = std::atoi(argv[++i]);
        else if (a == "--strace")
            strace = true;
        else if (a == "--pasta" && i + 1 < argc)
            raiz = argv[++i];
        else
            meses.push_back(std::atoi(argv[i]));
    }
    if (meses.empty()) meses = {1, 10};
    std::printf(
        "%d receipts a day of four items, %d days a month, %d rounds, program folder in %s; median "
        "(min-max)\n",
        recibos, kDiasPorMes, rodadas, raiz.c_str());
    for (int m : meses) {
        const int dias = m * kDiasPorMes;
        Pasta p{bancada::PastaTemporaria("bench-periodo", raiz)};
        if (p.raiz.empty()) return 1;
        fs::create_directories(p.raiz + "dev");
        int pronto[2], fim[2];
        if (pipe(pronto) != 0 || pipe(fim) != 0) return 1;
        const pid_t impressora = fork();
        if (impressora == 0) _exit(Impressora(p.raiz + "dev/", dias, recibos, pronto[1], fim[0], serve));
        long long fita = 0;
        if (read(pronto[0], &fita, sizeof fita) != sizeof fita) return 1;
        p.pede = fim[1];
        p.pronto = pronto[0];
        const double mb = static_cast<double>(fita) / 1e6;
        const std::string de = Data(0), ate = Data(dias - 1);
        if (serve) {
            // For a profiler: the printer and the folder stay until the standard input ends.
            p.Configura(false);
            p.Limpa(true);
            std::printf("TARVO_HOME=%s TARVO_DEVDIR=%sdev/ %s --texto %s %s\n", p.raiz.c_str(),
                        p.raiz.c_str(), argv[0], de.c_str(), ate.c_str());
            std::fflush(stdout);
            while (std::getchar() != EOF) {
            }
        }

        bancada::ContraReferencia periodo;
        std::vector<double> fitas;
        for (int r = 0; r < rodadas; ++r) {
            p.Configura(false);
            p.Limpa(true);
            const double dump = Mede(argv[0], p, "--dump", de, ate);
            p.Limpa(false);
            periodo.Junta(Mede(argv[0], p, "--texto", de, ate), dump);
            fitas.push_back(Mede(argv[0], p, "--fita", de, ate));
        }
        // The last days one reduction at a time, as each Z makes its file: the dump way keeps
        // its dump between reductions, as PathTDM does.
        const int porReducao = std::min(dias, 10);
        const std::string z0 = std::to_string(dias - porReducao + 1), z1 = std::to_string(dias);
        bancada::ContraReferencia reducoes;
        for (int r = 0; r < rodadas; ++r) {
            p.Configura(true);
            p.Limpa(r == 0);
            const double dump = Mede(argv[0], p, "--reducoes", z0, z1);
            p.Configura(false);
            p.Limpa(false);
            reducoes.Junta(Mede(argv[0], p, "--reducoes", z0, z1), dump);
        }

        std::printf("\n%d month(s): %d reductions, %d receipts, detail tape %.1f MB\n", m, dias,
                    dias * recibos, mb);
        std::printf("  period, text way:  %s s, %s MB/s\n",
                    Faixa(bancada::FaixaDe(periodo.tempos), "%.2f (%.2f-%.2f)").c_str(),
                    Faixa(bancada::FaixaPorSegundo(periodo.tempos, mb), "%.1f (%.1f-%.1f)").c_str());
        std::printf("  period, dump way:  %s s, %s MB/s\n",
                    Faixa(bancada::FaixaDe(periodo.referencias), "%.2f (%.2f-%.2f)").c_str(),
                    Faixa(bancada::FaixaPorSegundo(periodo.referencias, mb), "%.1f (%.1f-%.1f)").c_str());
        std::printf("  text / dump:       %s\n",
                    Faixa(bancada::FaixaDe(periodo.razoes), "%.2f (%.2f-%.2f)").c_str());
        // What the text way cannot go below: the printer handing out its tape as printed text.
        std::printf("  the tape downloaded as text alone, in one capture: %s s, %s MB/s\n",
                    Faixa(bancada::FaixaDe(fitas), "%.2f (%.2f-%.2f)").c_str(),
                    Faixa(bancada::FaixaPorSegundo(fitas, mb), "%.1f (%.1f-%.1f)").c_str());
        auto porZ = [&](std::vector<double> t) {
            for (double& s : t) s /= porReducao;
            return Faixa(bancada::FaixaDe(t), "%.3f (%.3f-%.3f)");
        };
        std::printf("  last %d reductions one at a time, text way: %s s a reduction\n", porReducao,
                    porZ(reducoes.tempos).c_str());
        std::printf("  last %d reductions one at a time, dump way: %s s a reduction\n", porReducao,
                    porZ(reducoes.referencias).c_str());
        if (strace) {
            p.Configura(false);
            p.Limpa(true);
            std::printf("  system calls, period, dump way: %s\n",
                        Chamadas(argv[0], p, "--dump", de, ate).c_str());
            p.Limpa(false);
            std::printf("  system calls, period, text way: %s\n",
                        Chamadas(argv[0], p, "--texto", de, ate).c_str());
        }
        std::fflush(stdout);
        char c = 0;
        if (write(fim[1], &c, 1) != 1) return 1;
        waitpid(impressora, nullptr, 0);
        close(pronto[0]);
        close(pronto[1]);
        close(fim[0]);
        close(fim[1]);
        fs::remove_all(p.raiz);
    }
    return 0;
}
