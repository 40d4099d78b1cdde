// Every fiscal-file export on a full disk: the real libtarvo.so and the emulator in a child
// process whose folders lie on a small file system of its own (a tmpfs mounted in a user and
// mount namespace of the child's). Each export runs once on free space, then again with the
// file system full: it must fail, leave the files of the first run as they were and, once
// there is room again, work as before.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "comum/emulado.h"

namespace {

namespace fs = std::filesystem;
using teste::EscreveArquivo;
using teste::LeArquivo;

constexpr const char* kSerie = "TV010500000000012345";
constexpr const char* kDia = "10/03/2010";
// The day's sales sent this many times: files of several pages, so that a full disk can cut
// one short.
constexpr int kDias = 12;

// The child's own view of the mounts, with a tmpfs of `tamanho` bytes over `pasta`. False
// where the system lets no unprivileged process have namespaces of its own.
bool MontaSistemaPequeno(const std::string& pasta, std::size_t tamanho, std::string& porque) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        porque = std::string("unshare: ") + std::strerror(errno);
        return false;
    }
    EscreveArquivo("/proc/self/setgroups", "deny");
    EscreveArquivo("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    EscreveArquivo("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", pasta.c_str(), "tmpfs", 0, ("size=" + std::to_string(tamanho)).c_str()) != 0) {
        porque = std::string("mount: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Fills the file system of `pasta` to its last byte.
void Enche(const std::string& arquivo) {
    std::FILE* f = std::fopen(arquivo.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::setvbuf(f, nullptr, _IONBF, 0);
    const std::string bloco(4096, 'x');
    while (std::fwrite(bloco.data(), 1, bloco.size(), f) == bloco.size()) {
    }
    while (std::fwrite("x", 1, 1, f) == 1) {
    }
    std::fclose(f);
}

// Path and content of every file the exports wrote: under the output folders, and beside
// their inputs in entrada/ (those left out).
std::map<std::string, std::string> Saidas(const std::string& raiz) {
    std::map<std::string, std::string> r;
    for (const char* pasta : {"rfd", "tdm", "saida", "entrada"})
        for (const auto& e : fs::recursive_directory_iterator(raiz + pasta)) {
            const std::string nome = e.path().filename().string();
            if (e.is_regular_file() && !(pasta == std::string("entrada") &&
                                         (nome == "ato.txt" || nome == "dia.tdm" || nome == "mfd.bin")))
                r[e.path().string()] = LeArquivo(e.path().string());
        }
    return r;
}

std::map<std::string, std::size_t> Tamanhos(const std::map<std::string, std::string>& arquivos) {
    std::map<std::string, std::size_t> r;
    for (const auto& [nome, texto] : arquivos) r[nome] = texto.size();
    return r;
}

// What a failed export may leave: nothing, an empty file, a file the way a whole run writes
// it (a step that ended before the one that failed), or a memory dump its header marks
// incomplete.
bool NaoPassaPorInteiro(const std::string& texto, const std::string& inteiro) {
    return texto.empty() || texto == inteiro ||
           (texto.size() >= 16 && texto.compare(0, 8, "TARVOTDM") == 0 &&
            texto.compare(12, 4, std::string(4, '\0')) == 0);
}

class Biblioteca : public teste::Tarvo {
  public:
    using Tarvo::Tarvo;
};

// What an export does beside failing.
enum Traco {
    Nada = 0,
    ApagaNaFalha = 1,   // it deletes its output when it fails
    SemUltimoErro = 2,  // its code is all it says: the last error is left alone
};

struct Caso {
    const char* exportacao;
    int traco;
    // What must stand before the export runs (an ATO file, a dump), on free space.
    std::function<void(Biblioteca&, const std::string&)> prepara;
    std::function<int(Biblioteca&, const std::string&)> gera;
};

int Rfd(Biblioteca& t, const char* crz) {
    return t.Chama<int(const char*)>("RFD_ConvertedaMFD", crz);
}

// The ATO file of the day the text way, as entrada/ato.txt.
void AtoDoDia(Biblioteca& t, const std::string& raiz) {
    ASSERT_EQ(Rfd(t, "1"), 1) << t.UltimoErro().second;
    for (const auto& e : fs::directory_iterator(raiz + "rfd")) fs::rename(e.path(), raiz + "entrada/ato.txt");
}

// The printer's memories read into entrada/dia.tdm.
void DumpDoDia(Biblioteca& t, const std::string& raiz) {
    ASSERT_EQ(t.Chama<int(const char*, const char*, unsigned char)>(
                  "Tarvo_LeMemoriasBinario", (raiz + "entrada/dia.tdm").c_str(), kSerie, 1),
              1)
        << t.UltimoErro().second;
}

const std::vector<Caso>& Casos() {
    using S = const char*;
    static const std::vector<Caso> casos = {
        {"RFD_ConvertedaMFD", Nada, nullptr, [](Biblioteca& t, const std::string&) { return Rfd(t, "1"); }},
        {"RFD_ConvertedaMFDData", Nada, nullptr,
         [](Biblioteca& t, const std::string&) {
             return t.Chama<int(S, S)>("RFD_ConvertedaMFDData", "10032010", "10032010");
         }},
        {"Tarvo_GeraRFDBinario", Nada, nullptr,
         [](Biblioteca& t, const std::string&) {
             char nome[256] = {};
             return t.Chama<int(S, S, int, int, char*)>("Tarvo_GeraRFDBinario", kDia, kDia, 0, 0, nome);
         }},
        {"Tarvo_GeraRFDBinarioCRZ", Nada, nullptr,
         [](Biblioteca& t, const std::string&) {
             char nome[256] = {};
             return t.Chama<int(S, S, int, int, char*)>("Tarvo_GeraRFDBinarioCRZ", "1", "1", 0, 0, nome);
         }},
        {"Tarvo_GeraRFDBinarioRJ", Nada, nullptr,
         [](Biblioteca& t, const std::string&) {
             return t.Chama<int(S, S, int)>("Tarvo_GeraRFDBinarioRJ", kDia, kDia, 0);
         }},
        {"Tarvo_LeMemoriasBinario", Nada, nullptr,
         [](Biblioteca& t, const std::string& raiz) {
             return t.Chama<int(S, S, unsigned char)>("Tarvo_LeMemoriasBinario",
                                                      (raiz + "tdm/dia.tdm").c_str(), kSerie, 1);
         }},
        {"Tarvo_GeraArquivoATO17Binario", SemUltimoErro, DumpDoDia,
         [](Biblioteca& t, const std::string& raiz) {
             return t.Chama<int(S, S, S, S, int, S, S)>(
                 "Tarvo_GeraArquivoATO17Binario", (raiz + "entrada/dia.tdm").c_str(),
                 (raiz + "saida/ato.txt").c_str(), kDia, kDia, 'D', "01", "TDM");
         }},
        {"Tarvo_ConverteATO17ParaPAFRJ", Nada, AtoDoDia,
         [](Biblioteca& t, const std::string& raiz) {
             return t.Chama<int(S)>("Tarvo_ConverteATO17ParaPAFRJ", (raiz + "entrada/ato.txt").c_str());
         }},
        {"Tarvo_GeraRegistrosSpedTDM", Nada, AtoDoDia,
         [](Biblioteca& t, const std::string& raiz) {
             const std::string ato = raiz + "entrada/ato.txt";
             return t.Chama<int(S, S, S, S, S, S, S, S, S, unsigned char, S)>(
                 "Tarvo_GeraRegistrosSpedTDM", ato.c_str(), (raiz + "saida/sped.txt").c_str(), "01/03/2010",
                 "31/03/2010", "T", "5102", "", "0", "0", 1, ato.c_str());
         }},
        {"Tarvo_GeraRegistrosSpedMFD", Nada, DumpDoDia,
         [](Biblioteca& t, const std::string& raiz) {
             return t.Chama<int(S, S, S, S, S, S, S, S, S)>(
                 "Tarvo_GeraRegistrosSpedMFD", (raiz + "entrada/dia.tdm").c_str(),
                 (raiz + "saida/sped.txt").c_str(), "01/03/2010", "31/03/2010", "T", "5102", "", "0", "0");
         }},
        {"Tarvo_RelatorioSintegraMFDBinario", Nada, AtoDoDia,
         [](Biblioteca& t, const std::string& raiz) {
             return t.Chama<int(int, S, S, S, S, S, S, S, S, S, S, S, S)>(
                 "Tarvo_RelatorioSintegraMFDBinario", 28, (raiz + "entrada/ato.txt").c_str(),
                 (raiz + "saida/sintegra.txt").c_str(), "EMPRESA", "RUA", "1", "", "CENTRO", "SAO PAULO",
                 "01234567", "1155551234", "", "MARIA");
         }},
        {"Tarvo_RelatorioSintegraMFD", Nada, nullptr,
         [](Biblioteca& t, const std::string& raiz) {
             return t.Chama<int(int, S, S, S, S, S, S, S, S, S, S, S, S, S)>(
                 "Tarvo_RelatorioSintegraMFD", 28, (raiz + "saida/sintegra.txt").c_str(), "03", "2010",
                 "EMPRESA", "RUA", "1", "", "CENTRO", "SAO PAULO", "01234567", "1155551234", "", "MARIA");
         }},
        {"Tarvo_DownloadMFD", ApagaNaFalha, nullptr,
         [](Biblioteca& t, const std::string& raiz) {
             return t.Chama<int(S, S, S, S, S)>("Tarvo_DownloadMFD", (raiz + "saida/mfd.bin").c_str(), "0",
                                                "", "", "");
         }},
        {"Tarvo_FormatoDadosMFD", false,
         [](Biblioteca& t, const std::string& raiz) {
             ASSERT_EQ(t.Chama<int(S, S, S, S, S)>("Tarvo_DownloadMFD", (raiz + "entrada/mfd.bin").c_str(),
                                                   "0", "", "", ""),
                       1);
         },
         [](Biblioteca& t, const std::string& raiz) {
             return t.Chama<int(S, S, S, int, int, int, int)>(
                 "Tarvo_FormatoDadosMFD", (raiz + "entrada/mfd.bin").c_str(),
                 (raiz + "saida/mfd.txt").c_str(), "0", 0, 0, 0, 0);
         }},
    };
    return casos;
}

// Failures recorded in the current test so far (a child inherits those of the rows before it).
int Falhas() {
    const ::testing::TestResult* r = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int n = 0;
    for (int i = 0; i < r->total_part_count(); ++i) n += r->GetTestPartResult(i).failed();
    return n;
}

class DiscoCheio : public ::testing::Test {
  protected:
    teste::PastaTemporaria pasta, dev;
};

TEST_F(DiscoCheio, EveryFiscalExportFailsOnAFullDiskAndLeavesTheEarlierFiles) {
    for (const Caso& caso : Casos()) {
        SCOPED_TRACE(caso.exportacao);
        const int r = teste::EmProcessoFilho([&] {
            const int falhas = Falhas();
            const std::string raiz = pasta.Caminho();
            std::string porque;
            if (!MontaSistemaPequeno(raiz, 16 << 20, porque)) {
                std::fprintf(stderr, "%s\n", porque.c_str());
                return 77;
            }
            for (const char* p : {"home", "atual", "entrada", "rfd", "tdm", "saida"})
                fs::create_directories(raiz + p);
            teste::Variavel h{"TARVO_HOME", raiz + "home/"}, d{"TARVO_DEVDIR", dev.Caminho()};
            if (::chdir((raiz + "atual").c_str()) != 0) return 3;
            EscreveArquivo(raiz + "home/TARVO.INI",
                           std::string(teste::kIniBase) + "Path=" + raiz + "home/\r\nPathRFD=" + raiz +
                               "rfd/\r\nPathTDM=" + raiz + "tdm/\r\nGERA_RFD_REDZ=0\r\n");
            {
                emulador::Emulador e;
                if (!e.Inicia(dev.Caminho(), "COM1")) return 4;
                e.Altera([](emulador::Impressora& i) { i.AjustaRelogio({2010, 3, 10, 10, 0, 0}); });
                Biblioteca t(TARVO_LIB);
                for (int i = 0; i < kDias; ++i) teste::VendeODia(t);
                EXPECT_EQ(teste::Comando(t, "EmiteReducaoZ", ""), 1);
                if (caso.prepara) caso.prepara(t, raiz);
                if (Falhas() > falhas) return 1;

                EXPECT_EQ(caso.gera(t, raiz), 1) << "on free space: " << t.UltimoErro().second;
                const auto antes = Saidas(raiz);
                EXPECT_FALSE(antes.empty());

                // Full, the earlier files still there: a file rewritten in the room it had may
                // still be written whole; what fails leaves the earlier files as they were.
                Enche(raiz + "enchimento");
                const int cheio = caso.gera(t, raiz);
                const auto depois = Saidas(raiz);
                if (cheio == 1)
                    EXPECT_EQ(depois.size(), antes.size());
                else if (!(caso.traco & ApagaNaFalha))
                    EXPECT_EQ(depois, antes) << "the earlier files changed";
                else
                    for (const auto& [nome, texto] : depois) EXPECT_EQ(texto, antes.at(nome)) << nome;

                // The earlier files gone and the disk full but for a few pages, one more each
                // turn: until the export has the room it needs it fails, leaving no file that
                // could be taken for a whole one it did not write whole; then it writes the
                // same files as on free space.
                for (const auto& [nome, texto] : depois) fs::remove(nome);
                fs::remove(raiz + "enchimento");
                for (int paginas = 0;; ++paginas) {
                    SCOPED_TRACE(std::to_string(paginas) + " pages free");
                    for (const auto& [nome, texto] : Saidas(raiz)) fs::remove(nome);
                    Enche(raiz + "enchimento");
                    fs::resize_file(raiz + "enchimento",
                                    fs::file_size(raiz + "enchimento") -
                                        std::min<std::uintmax_t>(fs::file_size(raiz + "enchimento"),
                                                                 std::uintmax_t(paginas) * 4096));
                    const int r = caso.gera(t, raiz);
                    fs::remove(raiz + "enchimento");
                    if (r == 1) {
                        // The same files of the same sizes (a time read from the printer may
                        // have moved on).
                        EXPECT_EQ(Tamanhos(Saidas(raiz)), Tamanhos(antes))
                            << "written with the disk nearly full";
                        break;
                    }
                    for (const auto& [nome, texto] : Saidas(raiz))
                        EXPECT_TRUE(NaoPassaPorInteiro(texto, antes.count(nome) ? antes.at(nome) : ""))
                            << nome << " (" << texto.size() << " bytes)";
                    if (!(caso.traco & SemUltimoErro)) {
                        EXPECT_NE(t.UltimoErro().second, "");
                    }
                    if (paginas == 0) {
                        EXPECT_NE(r, 1) << "on a full disk";
                    }
                    if (paginas == 512) {
                        ADD_FAILURE() << "no success with 2 MiB free";
                        break;
                    }
                }
            }
            std::fflush(stdout);
            return Falhas() > falhas ? 1 : 0;
        });
        if (r == 77) GTEST_SKIP() << "no mount namespace for a small file system here";
        EXPECT_EQ(r, 0) << "the child process reported failures (above) or died";
    }
}

}  // namespace
