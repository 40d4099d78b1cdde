// ATO files from a month of the emulated printer: the real libtarvo.so with our libleitura.so
// and libato17.so, each scenario in a child process that starts the emulator itself.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "comum/emulado.h"

namespace {

namespace fs = std::filesystem;
using teste::EscreveArquivo;
using teste::LeArquivo;

// The serial passed to Tarvo_LeMemoriasBinario; it also names the RFD files the tests look for, as
// rfd/<serial>.txt and rfd/PAF-RJ_<serial>.txt.
const std::string kSerie = "TV010500000000012345";

// libtarvo.so loaded from a given path, with the exports these tests call most.
class Biblioteca : public teste::Tarvo {
  public:
    using Tarvo::Tarvo;
    // Looks up Tarvo_LeMemoriasBinario by name and calls it with the dump path and the fixed
    // serial. The tests pass 1 where they use the dump right after the call, and 0 where they poll
    // Tarvo_LeStatusGeraBinario while the reading runs.
    int LeMemorias(const std::string& dump, unsigned char aguarda) const {
        return Funcao<int(const char*, const char*, unsigned char)>("Tarvo_LeMemoriasBinario")(
            dump.c_str(), kSerie.c_str(), aguarda);
    }
    // The sixth argument is always "01". `tipo` is a mode character: 'D' or 'M' with a date range,
    // or a counter mode in the low byte. `leitura` picks which record types come out; the default
    // "TDM" gives both the E11-E13 and the E14-E21 groups.
    int Gera(const std::string& dump, const std::string& saida, const char* inicio, const char* fim, int tipo,
             const char* leitura = "TDM") const {
        return Funcao<int(const char*, const char*, const char*, const char*, int, const char*, const char*)>(
            "Tarvo_GeraArquivoATO17Binario")(dump.c_str(), saida.c_str(), inicio, fim, tipo, "01", leitura);
    }
    // `nome` is a caller buffer that receives the path of the file written. The tests check that
    // it is NUL-terminated and that no byte from index 256 on is written.
    int GeraRFD(const char* inicio, const char* fim, int tipo, int leitura, char* nome) const {
        return Funcao<int(const char*, const char*, int, int, char*)>("Tarvo_GeraRFDBinario")(
            inicio, fim, tipo, leitura, nome);
    }
};

// Lines of a file by type ("E12" ...), each checked at its type's width.
std::map<std::string, std::vector<std::string>> PorTipo(const std::string& arquivo) {
    // The fixed width of each record type. A type missing from this table fails the test, and so
    // does a line of the wrong width.
    static const std::map<std::string, std::size_t> kLargura = {
        {"E01", 166}, {"E02", 272}, {"E11", 136}, {"E12", 101}, {"E13", 72},  {"E14", 191},
        {"E15", 267}, {"E16", 90},  {"E17", 80},  {"E18", 80},  {"E21", 106}, {"EAD", 259}};
    std::map<std::string, std::vector<std::string>> r;
    std::string texto = LeArquivo(arquivo);
    EXPECT_FALSE(texto.empty()) << arquivo;
    // Every line must end in CR LF. A trailing piece without one, such as "E12...\r\nE13", fails
    // once and stops the parse, so the last line is not counted.
    for (std::size_t i = 0; i < texto.size();) {
        std::size_t fim = texto.find("\r\n", i);
        EXPECT_NE(fim, std::string::npos) << "a line without its CR LF";
        if (fim == std::string::npos) break;
        std::string l = texto.substr(i, fim - i);
        i = fim + 2;
        // On a line shorter than three characters, `substr` gives the shorter text, which then
        // fails the table lookup below.
        std::string tipo = l.substr(0, 3);
        auto w = kLargura.find(tipo);
        EXPECT_TRUE(w != kLargura.end()) << l;
        if (w != kLargura.end()) {
            EXPECT_EQ(l.size(), w->second) << l;
        }
        // A line is kept even when its width is wrong, so the callers' counts still see it.
        r[tipo].push_back(l);
    }
    return r;
}

// Lists only which record types appear, so a test can compare what a reading type produced without
// counting lines.
std::set<std::string> Tipos(const std::map<std::string, std::vector<std::string>>& m) {
    std::set<std::string> r;
    for (const auto& [t, v] : m) r.insert(t);
    return r;
}

// Left-pads with zeros to width `w`; for example N(750, 14) gives "00000000000750", the form the
// E12 and E14 fields are compared against.
std::string N(std::int64_t v, int w) {
    std::string s = std::to_string(v);
    return std::string(static_cast<std::size_t>(w) - s.size(), '0') + s;
}

// Whether the EAD line closing `texto` is the signature of every byte before it under the public
// half of the stand-in's test key.
bool AssinaturaConfere(const std::string& texto) {
    // The last "\r\nEAD" starts the signature line. The signed body is everything up to and
    // including that CR LF (ead + 2). The hex text starts right after the three-letter type (ead +
    // 5), and its 256 characters make 128 bytes.
    const std::size_t ead = texto.rfind("\r\nEAD");
    if (ead == std::string::npos) return false;
    const std::string corpo = texto.substr(0, ead + 2), hex = texto.substr(ead + 5, 256);
    // Each byte is parsed from two hex digits, in the order they appear in the line.
    unsigned char assinatura[128];
    for (std::size_t i = 0; i < sizeof assinatura; ++i)
        assinatura[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    // CHAVE_PUBLICA is a PEM public-key file; if it can't be opened, the check is false.
    std::FILE* f = std::fopen(CHAVE_PUBLICA, "r");
    if (!f) return false;
    EVP_PKEY* chave = PEM_read_PUBKEY(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Verifies with an MD5 digest over the body. Short-circuiting makes a key that failed to load,
    // or a failed context allocation, give false instead of a call on null.
    const bool ok = chave && ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_md5(), nullptr, chave) == 1 &&
                    EVP_DigestVerify(ctx, assinatura, sizeof assinatura,
                                     reinterpret_cast<const unsigned char*>(corpo.data()), corpo.size()) == 1;
    // Both frees run on every path; OpenSSL accepts null in these free functions.
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(chave);
    return ok;
}

// Runs each scenario through RodaCom from teste::EmuladorNoFilho, with the folders `home` and
// `atual` taken from that base.
class AtoMes : public teste::EmuladorNoFilho {
  protected:
    // This is declared before `soAsDaCopia`, so the folder exists when its path is read into
    // TARVO_LIBDIR; member initialisation follows declaration order.
    teste::PastaTemporaria sozinha;
    // A copy of the library sees only the outside libraries put beside it, whatever the
    // machine has installed.
    teste::Variavel soAsDaCopia{"TARVO_LIBDIR", sozinha.Caminho()};

    // With the log, PathRFD (the program folder's "rfd" unless given) and PathTDM.
    void Roda(const std::string& ini, const std::function<void(Biblioteca&, emulador::Emulador&)>& corpo,
              const std::string& lib = TARVO_LIB, std::string pathRfd = "") {
        // The default keeps a trailing slash, as the ini value does below. Both folders are
        // created first because the library writes into them. Each ini entry ends in CR LF, and
        // the caller's `ini` lines are added after the three fixed ones.
        if (pathRfd.empty()) pathRfd = home / "rfd/";
        fs::create_directories(home / "rfd");
        fs::create_directories(home / "tdm");
        RodaCom<Biblioteca>(
            "Homologar=1\r\nPathRFD=" + pathRfd + "\r\nPathTDM=" + home / "tdm/" + "\r\n" + ini, corpo, lib);
    }

    // Days of March 2010 from the 1st, then the 1st and 2nd of April: a receipt of two items
    // (the second with `d` in its price) paid in cash, a management report, and the Z.
    static void Mes(Biblioteca& t, emulador::Emulador& e, int diasMarco) {
        // `diasMarco` days of March plus two of April, one Z per day. For example, Mes(t, e, 6)
        // gives eight reductions, and Mes(t, e, 3) gives five, numbered 1-3 in March and 4-5 in
        // April.
        std::vector<std::pair<int, int>> dias;
        for (int d = 1; d <= diasMarco; ++d) dias.push_back({3, d});
        dias.push_back({4, 1});
        dias.push_back({4, 2});
        for (auto [mes, dia] : dias) {
            e.Altera([&](emulador::Impressora& p) {
                // The clock is moved to 09:00 of the day before its documents, so each Z and its
                // receipt carry that day's date.
                p.AjustaRelogio(emulador::DataHora{2010, mes, dia, 9, 0, 0});
            });
            // The day's number sets the second item's price. The receipt total in cents is 3 x 100
            // + dia x 100 + 50; on the 4th that is 300 + 400 + 50 = 750.
            const std::string preco = std::to_string(dia) + ",50";
            const std::pair<const char*, std::string> passos[] = {
                {"AbreCupomFiscal", ""},
                {"VendeItem",
                 "CodAliquota=0 CodProduto=\"1\" NomeProduto=\"PAO\" PrecoUnitario=1,00 Quantidade=3,000"},
                {"VendeItem", "CodAliquota=-2 CodProduto=\"2\" NomeProduto=\"OLEO\" PrecoUnitario=" + preco +
                                  " Quantidade=1,000"},
                {"PagaCupom", "CodMeioPagamento=-2 Valor=100,00"},
                {"EncerraDocumento", ""},
                {"AbreGerencial", "CodGerencial=0"},
                {"EncerraDocumento", ""},
                {"EmiteReducaoZ", ""},
            };
            // A failing ASSERT here returns only from this lambda, which is why each caller checks
            // HasFatalFailure before going on.
            for (const auto& [comando, parametros] : passos)
                ASSERT_EQ(t.Comando(comando, parametros), 1) << comando << ": " << t.UltimoErro().second;
        }
    }
};

TEST_F(AtoMes, AMonthsDumpBecomesFilesByDatesByMonthAndByCountersCheckedAgainstThePrinter) {
    Roda("", [&](Biblioteca& t, emulador::Emulador& e) {
        Mes(t, e, 6);
        if (HasFatalFailure()) return;
        const std::string dump = atual / "mes.tdm";
        // Reads the whole printer into one dump file, and waits for the reading to end before the
        // dump is used.
        ASSERT_EQ(t.LeMemorias(dump, 1), 1) << t.UltimoErro().second;
        emulador::Impressora p = e.Impressora();
        // Eight reductions: six March days plus two in April.
        ASSERT_EQ(p.memoriaFiscal.size(), 8u);

        // Days 3 to 5 of March: three reductions, three receipts, their items and payments.
        const std::string dias = atual / "dias.txt";
        // 'D' with dd/mm/yyyy dates: the 3rd to the 5th of March.
        ASSERT_EQ(t.Gera(dump, dias, "03/03/2010", "05/03/2010", 'D'), 1);
        auto l = PorTipo(dias);
        ASSERT_EQ(l["E12"].size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // The fiscal memory is 0-based from 1 March, so day i + 3 is entry i + 2.
            const auto& z = p.memoriaFiscal[static_cast<std::size_t>(i + 2)];
            const std::string& e12 = l["E12"][static_cast<std::size_t>(i)];
            // Columns 46-63 hold CRZ, COO and CRO at six digits each, 64-71 hold the yyyymmdd
            // movement date, and 86-99 hold the gross sale.
            EXPECT_EQ(e12.substr(46, 18), N(z.crz, 6) + N(z.coo, 6) + N(z.cro, 6)) << e12;
            EXPECT_EQ(e12.substr(64, 8), "201003" + N(z.movimento.dia, 2));
            EXPECT_EQ(e12.substr(86, 14), N(z.VendaBruta(), 14));
            // For i = 0, day 3: 300 + 300 + 50 = 650 cents.
            EXPECT_EQ(z.VendaBruta(), 300 + (i + 3) * 100 + 50);
        }
        EXPECT_EQ(l["E14"].size(), 3u);
        EXPECT_EQ(l["E15"].size(), 6u);
        EXPECT_EQ(l["E21"].size(), 3u);
        EXPECT_EQ(l["E16"].size(), 6u);  // the reports and the reductions
        EXPECT_EQ(l["E01"].size(), 1u);
        // From column 112: the reading type, then the first and last CRZ (3 and 5), then the first
        // and last dates.
        EXPECT_EQ(l["E01"][0].substr(112, 31),
                  "TDM000003000005"
                  "2010030320100305");
        // The second E14 line is the 4th's receipt: 300 + 400 + 50 = 750.
        EXPECT_EQ(l["E14"][1].substr(66, 14), N(300 + 4 * 100 + 50, 14));  // the 4th's receipt
        // The EAD line (its width checked above): the signature under the stand-in's test key.
        std::string texto = LeArquivo(dias);
        EXPECT_TRUE(AssinaturaConfere(texto));
        // Flipping one bit in the middle of the file, which lies in the signed body, must make
        // verification fail.
        texto[texto.size() / 2] ^= 1;
        EXPECT_FALSE(AssinaturaConfere(texto));

        // The month by movement date, the period given as yyyymmdd: March only.
        const std::string mes = atual / "mes.txt";
        // 'M' with yyyymmdd dates: only the six March reductions, not the two in April.
        ASSERT_EQ(t.Gera(dump, mes, "20100301", "20100331", 'M'), 1);
        l = PorTipo(mes);
        EXPECT_EQ(l["E12"].size(), 6u);
        EXPECT_EQ(l["E14"].size(), 6u);

        // By counters, the character in the low byte of the integer: reductions 7 and 8 (April).
        const std::string crz = atual / "crz.txt";
        // Higher bits are set around the mode character, so the check passes only if the library
        // reads just the low byte.
        ASSERT_EQ(t.Gera(dump, crz, "7", "8", 0x4300 | 'C'), 1);
        l = PorTipo(crz);
        ASSERT_EQ(l["E12"].size(), 2u);
        // Z 7 is the first April day.
        EXPECT_EQ(l["E12"][0].substr(64, 8), "20100401");
        EXPECT_EQ(l["E01"][0].substr(112, 31),
                  "TDM000007000008"
                  "2010040120100402");

        // Each reading type gives its own lines.
        const std::string so = atual / "so.txt";
        // The same output path is reused for each call. "MF" gives only E11-E13 of the detail
        // groups, "MFD" gives only E14-E21, and "TDM" gives both.
        ASSERT_EQ(t.Gera(dump, so, "01/03/2010", "31/03/2010", 'M', "MF"), 1);
        EXPECT_EQ(Tipos(PorTipo(so)), (std::set<std::string>{"E01", "E02", "E11", "E12", "E13", "EAD"}));
        ASSERT_EQ(t.Gera(dump, so, "01/03/2010", "31/03/2010", 'M', "MFD"), 1);
        l = PorTipo(so);
        EXPECT_EQ(Tipos(l),
                  (std::set<std::string>{"E01", "E02", "E14", "E15", "E16", "E17", "E18", "E21", "EAD"}));
        EXPECT_EQ(l["E01"][0].substr(112, 3), "MFD");
        ASSERT_EQ(t.Gera(dump, so, "01/03/2010", "31/03/2010", 'M', "TDM"), 1);
        EXPECT_EQ(Tipos(PorTipo(so)), (std::set<std::string>{"E01", "E02", "E11", "E12", "E13", "E14", "E15",
                                                             "E16", "E17", "E18", "E21", "EAD"}));
        // The converter's call is logged as it was made.
        EXPECT_NE(
            LeArquivo(atual / "LOG.DAT").find("DLLATO17GeraArquivo(" + dump + "," + crz + ",7,8,C,01,TDM)"),
            std::string::npos);
    });
}

TEST_F(AtoMes, TheRfdExportsReadConvertNameTheirFileAndTheRjExportWritesThePafRjForm) {
    Roda("", [&](Biblioteca& t, emulador::Emulador& e) {
        // Three March days give reductions 1-3, then 4 and 5 in April.
        Mes(t, e, 3);
        if (HasFatalFailure()) return;
        // Spaces fill 264 bytes with a NUL at 255, so any write past byte 255 would show in the
        // loop below.
        char nome[256 + 8];
        std::memset(nome, ' ', sizeof nome);
        nome[255] = '\0';
        ASSERT_EQ(t.GeraRFD("01/03/2010", "31/03/2010", 5, 7, nome), 1) << t.UltimoErro().second;
        const std::string esperado = home / ("rfd/" + kSerie + ".txt");
        EXPECT_EQ(std::string(nome), esperado);
        for (std::size_t i = 256; i < sizeof nome; ++i) EXPECT_EQ(nome[i], ' ');
        // Only the three March reductions fall in the range.
        EXPECT_EQ(PorTipo(esperado)["E12"].size(), 3u);
        EXPECT_TRUE(fs::exists(home / "tdm/MemoriasTV02345.tdm"));
        std::string log = LeArquivo(atual / "LOG.DAT");
        EXPECT_NE(log.find("Lendo as mem\xF3rias do ECF..."), std::string::npos);
        // The log shows that the dump was read to tdm/MemoriasTV02345.tdm and then converted with
        // mode M and reading TDM.
        EXPECT_NE(log.find("GeraArquivoATO17( " + home / "tdm/MemoriasTV02345.tdm" + "," + esperado +
                           ",01/03/2010,31/03/2010,M,01,TDM )"),
                  std::string::npos);
        EXPECT_NE(log.find("Retorno da fun\xE7\xE3o Tarvo_GeraRFDBinario:1 - "), std::string::npos);

        // By counters: the dates of reductions 2 and 3, the detail tape only.
        auto crz = t.Funcao<int(const char*, const char*, int, int, char*)>("Tarvo_GeraRFDBinarioCRZ");
        // The counters are turned into the dates of Z 2 and Z 3. With these arguments the file is
        // rewritten with detail-tape lines only, so it has no E12 lines.
        ASSERT_EQ(crz("2", "3", 0, 2, nome), 1) << t.UltimoErro().second;
        auto l = PorTipo(esperado);
        EXPECT_EQ(l["E14"].size(), 2u);
        EXPECT_EQ(l["E12"].size(), 0u);
        EXPECT_NE(LeArquivo(atual / "LOG.DAT")
                      .find("Tarvo_GeraRFDBinarioCRZ=>Data Inicial:20100302;Data final:20100303"),
                  std::string::npos);
        // A counter with no reduction: its own failure, never a success.
        EXPECT_NE(crz("2", "99", 0, 2, nome), 1);
        EXPECT_EQ(t.UltimoErro().second, "Falha ao ler a data da Redu\xE7\xE3o Z n\xBA 99");

        // The RJ export: the detail-tape file and its PAF-RJ form beside it.
        auto rj = t.Funcao<int(const char*, const char*, int)>("Tarvo_GeraRFDBinarioRJ");
        // Writes the PAF-RJ file beside the RFD file. That file has only the detail-tape types,
        // with no EAD line.
        ASSERT_EQ(rj("01/03/2010", "31/03/2010", 1), 1) << t.UltimoErro().second;
        auto paf = PorTipo(home / ("rfd/PAF-RJ_" + kSerie + ".txt"));
        EXPECT_EQ(Tipos(paf),
                  (std::set<std::string>{"E01", "E02", "E14", "E15", "E16", "E17", "E18", "E21"}));
        EXPECT_EQ(paf["E01"][0].substr(112, 3), "MFD");
        EXPECT_EQ(paf["E14"].size(), 3u);
        EXPECT_NE(LeArquivo(atual / "LOG.DAT").find("Retorno da fun\xE7\xE3o Tarvo_GeraRFDBinarioRJ:1 - "),
                  std::string::npos);
    });
}

TEST_F(AtoMes, AZReductionMakesItsFileThroughTheStandInsWhenTheDumpWayIsChosen) {
    // The ini turns on the RFD at each Z and chooses the dump way for it.
    Roda("GERA_RFD_REDZ=1\r\nTIPO_GERA_RFD_REDZ=1\r\nCorrigeRelogioZ=0\r\n", [&](Biblioteca& t,
                                                                                 emulador::Emulador& e) {
        // One 1,00 receipt on 9 March 2010, then the Z.
        e.Altera([](emulador::Impressora& p) { p.AjustaRelogio(emulador::DataHora{2010, 3, 9, 9, 0, 0}); });
        ASSERT_EQ(t.Comando("AbreCupomFiscal", ""), 1);
        ASSERT_EQ(t.Comando("VendeItem",
                            "CodAliquota=0 CodProduto=\"1\" NomeProduto=\"PAO\" PrecoUnitario=1,00 "
                            "Quantidade=1,000"),
                  1);
        ASSERT_EQ(t.Comando("PagaCupom", "CodMeioPagamento=-2 Valor=1,00"), 1);
        ASSERT_EQ(t.Comando("EncerraDocumento", ""), 1);
        ASSERT_EQ(t.Funcao<int(const char*, const char*)>("Tarvo_ReducaoZ")("", ""), 1)
            << t.UltimoErro().second;
        // 9 March 2010: day 9, month 3, year 10 (A).
        auto l = PorTipo(home / "rfd/TV02345.93A");
        ASSERT_EQ(l["E12"].size(), 1u);
        // The first reduction: CRZ 000001.
        EXPECT_EQ(l["E12"][0].substr(46, 6), "000001");
        EXPECT_EQ(l["E14"].size(), 1u);
        EXPECT_NE(LeArquivo(atual / "LOG.DAT").find("Retorno da fun\xE7\xE3o RFD_ConvertedaMFD: 1"),
                  std::string::npos);
    });
}

TEST_F(AtoMes, ANameThatWouldNotFitTheBufferIsRefusedBeforeTheReading) {
    // A 240-character folder makes the RFD path longer than the 256-byte name buffer.
    const std::string longa = home / (std::string(240, 'p') + "/");
    Roda(
        "",
        [&](Biblioteca& t, emulador::Emulador&) {
            char nome[256];
            std::memset(nome, 'x', sizeof nome);
            nome[255] = '\0';
            // The call must return 16393 and leave the buffer exactly as it was.
            EXPECT_EQ(t.GeraRFD("01/03/2010", "31/03/2010", 1, 0, nome), 16393);
            EXPECT_EQ(std::string(nome), std::string(255, 'x'));
            // No dump file shows that the length check ran before the memories were read.
            EXPECT_FALSE(fs::exists(home / "tdm/MemoriasTV02345.tdm"));  // nothing was read
            // The last error's code matches the value returned.
            EXPECT_EQ(t.UltimoErro().first, 16393);
        },
        TARVO_LIB, longa);
}

TEST_F(AtoMes, ADumpCutByACancelIsRefusedAsIncomplete) {
    Roda("", [&](Biblioteca& t, emulador::Emulador& e) {
        Mes(t, e, 1);
        if (HasFatalFailure()) return;
        e.Altera([](emulador::Impressora& p) {
            // Three hundred copies of the last document, each with the next COO, make the detail
            // tape long enough for the reading to be caught in progress.
            emulador::Documento modelo = p.fita.back();
            for (int i = 0; i < 300; ++i) {
                modelo.coo = ++p.contadores.coo;
                p.fita.push_back(modelo);
            }
        });
        e.Atrasa(20, -1);
        const std::string dump = atual / "cortado.tdm";
        // With 0 the call returns while the reading goes on.
        ASSERT_EQ(t.LeMemorias(dump, 0), 1);
        auto status = t.Funcao<int(int*, int*, int*, int*, char*)>("Tarvo_LeStatusGeraBinario");
        int situacao = 0, codigo = 0, tamanho = 0, progresso = 0;
        char texto[129];
        auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Polls every millisecond until progress shows, the state reaches 256 or more, or the
        // 30-second deadline passes.
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            status(&situacao, &codigo, &tamanho, &progresso, texto);
        } while (progresso <= 0 && situacao < 256 && std::chrono::steady_clock::now() < limite);
        ASSERT_EQ(situacao, 112);
        // The cancel must be accepted while the state is 112.
        EXPECT_EQ(t.Funcao<int()>("Tarvo_CancelaLeituraBinario")(), 1);
        // Polls until 1024 or 256 comes back; `limite` is not reset, so both loops share the same
        // 30 seconds.
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            status(&situacao, &codigo, &tamanho, &progresso, texto);
        } while (situacao != 1024 && situacao != 256 && std::chrono::steady_clock::now() < limite);
        ASSERT_EQ(situacao, 1024);
        e.LimpaFalhas();
        // Converting the cut dump must return 16394 and must not create the output file.
        EXPECT_EQ(t.Gera(dump, atual / "x.txt", "01/03/2010", "31/03/2010", 'M'), 16394);
        EXPECT_FALSE(fs::exists(atual / "x.txt"));
    });
}

TEST_F(AtoMes, EachOutsideLibraryMissingIsAFailureWithItsMessageAndNeverACrash) {
    // libtarvo.so alone in a folder: neither the reader nor the converter.
    fs::copy_file(TARVO_LIB, sozinha / "libtarvo.so");
    Roda(
        "",
        [&](Biblioteca& t, emulador::Emulador&) {
            // Generation, the RFD export and the RJ export each return -1 instead of crashing.
            EXPECT_EQ(t.Gera(atual / "a.tdm", atual / "a.txt", "01/03/2010", "31/03/2010", 'M'), -1);
            char nome[256] = "";
            EXPECT_EQ(t.GeraRFD("01/03/2010", "31/03/2010", 1, 0, nome), -1);
            EXPECT_EQ(t.UltimoErro().second,
                      "Erro desconhecido. Falha ao acessar a dll Leitura.dll, ATO17.dll ou DLLG2.dll");
            auto rj = t.Funcao<int(const char*, const char*, int)>("Tarvo_GeraRFDBinarioRJ");
            EXPECT_EQ(rj("01/03/2010", "31/03/2010", 1), -1);
        },
        sozinha / "libtarvo.so");
    // With the reader beside it but no converter: the memories are read, the file is not made.
    fs::copy_file(fs::path(TARVO_LIB).parent_path() / "libleitura.so", sozinha / "libleitura.so");
    Roda(
        "TIPO_GERA_RFD_REDZ=1\r\n",
        [&](Biblioteca& t, emulador::Emulador& e) {
            Mes(t, e, 1);
            if (HasFatalFailure()) return;
            char nome[256] = "";
            // The export fails, but only after the dump was written; no RFD file is made.
            EXPECT_EQ(t.GeraRFD("01/03/2010", "31/03/2010", 1, 0, nome), -1);
            EXPECT_TRUE(fs::exists(home / "tdm/MemoriasTV02345.tdm"));
            EXPECT_FALSE(fs::exists(home / ("rfd/" + kSerie + ".txt")));
            // The dump way of a reduction says which step failed.
            auto rfd = t.Funcao<int(const char*)>("RFD_ConvertedaMFD");
            // Removing the log first means the search below sees only this call's lines.
            fs::remove(atual / "LOG.DAT");
            EXPECT_NE(rfd("1"), 1);
            EXPECT_NE(LeArquivo(atual / "LOG.DAT")
                          .find("Falha ao gerar o arquivo do ATO COTEPE da Redu\xE7\xE3o Z n\xBA 1"),
                      std::string::npos);
        },
        sozinha / "libtarvo.so");
}

// Every export that takes a range: first after last, no reduction in it or a Z that does not
// exist fails with a named last error and leaves the earlier file as it was; a success leaves
// no error behind.
TEST_F(AtoMes, EveryRangeExportRefusesAnImpossibleOrEmptyRangeWithANamedErrorAndNoFile) {
    Roda("", [&](Biblioteca& t, emulador::Emulador& e) {
        Mes(t, e, 3);  // reductions 1-3 on 1-3 March 2010, 4 and 5 on 1 and 2 April
        if (HasFatalFailure()) return;
        char nome[256] = {};
        // A first success writes the RFD file; each failure below must leave it byte for byte as
        // `anterior`.
        ASSERT_EQ(t.GeraRFD("01/03/2010", "31/03/2010", 0, 0, nome), 1) << t.UltimoErro().second;
        const std::string rfd = home / ("rfd/" + kSerie + ".txt"), anterior = LeArquivo(rfd);
        auto porData = t.Funcao<int(const char*, const char*)>("RFD_ConvertedaMFDData");
        auto crz = t.Funcao<int(const char*, const char*, int, int, char*)>("Tarvo_GeraRFDBinarioCRZ");
        auto rj = t.Funcao<int(const char*, const char*, int)>("Tarvo_GeraRFDBinarioRJ");
        auto sped = t.Funcao<int(const char*, const char*, const char*, const char*, const char*, const char*,
                                 const char*, const char*, const char*, unsigned char, const char*)>(
            "Tarvo_GeraRegistrosSpedTDM");
        auto sintegra = t.Funcao<int(int, const char*, const char*, const char*, const char*, const char*,
                                     const char*, const char*, const char*, const char*, const char*,
                                     const char*, const char*, const char*)>("Tarvo_RelatorioSintegraMFD");
        auto lmf =
            t.Funcao<int(const char*, const char*, const char*)>("Tarvo_LeituraMemoriaFiscalSerialReducao");
        auto download = t.Funcao<int(const char*, const char*, const char*, const char*, const char*)>(
            "Tarvo_DownloadMFD");
        const std::string fita = atual / "fita.txt", saidaSped = atual / "sped.txt", mes = atual / "mes.txt";
        const std::string inexistente = "ErroCMDDataInvalida - Data solicitada inexistente.";
        // Each case calls one export with a reversed, empty or unknown range. A `codigo` of 0
        // accepts any nonzero code, and an empty `mensagem` accepts any non-empty message.
        const struct {
            const char* caso;
            std::function<int()> chamada;
            int codigo;            // the last error's code; 0: any code but 0
            std::string mensagem;  // a part of the last error's message
        } casos[] = {
            {"dates", [&] { return t.GeraRFD("31/03/2010", "01/03/2010", 0, 0, nome); }, 8089, "posterior"},
            {"counters", [&] { return t.GeraRFD("3", "1", 2, 0, nome); }, 8089, "posterior"},
            {"Z counters", [&] { return crz("3", "1", 0, 0, nome); }, 8089, "posterior"},
            {"missing Z", [&] { return crz("2", "99", 0, 0, nome); }, 0, "Z n\xBA 99"},
            {"before the first Z", [&] { return t.GeraRFD("01/01/2009", "31/01/2009", 0, 0, nome); }, 8089,
             inexistente},
            {"PAF-RJ", [&] { return rj("31/03/2010", "01/03/2010", 0); }, 8089, "posterior"},
            {"RFD by date", [&] { return porData("31/03/2010", "01/03/2010"); }, 8089, "posterior"},
            {"RFD before the first Z", [&] { return porData("01/01/2009", "31/01/2009"); }, 8089,
             inexistente},
            {"RFD after the last Z", [&] { return porData("01/05/2010", "31/05/2010"); }, 8089, inexistente},
            {"RFD between two Zs", [&] { return porData("30/03/2010", "31/03/2010"); }, 8089, inexistente},
            {"SPED",
             [&] {
                 return sped("x", saidaSped.c_str(), "31/03/2010", "01/03/2010", "T", "5102", "", "0", "0", 0,
                             "");
             },
             0, "incorretos"},
            {"SINTEGRA month without Z",
             [&] {
                 return sintegra(8, mes.c_str(), "05", "2010", "EMPRESA", "RUA", "1", "", "CENTRO", "SP",
                                 "01234567", "1155551234", "", "MARIA");
             },
             8089, inexistente},
            {"fiscal-memory reading", [&] { return lmf("3", "1", "S"); }, 0, ""},
            {"detail-tape download", [&] { return download(fita.c_str(), "1", "310310", "010310", "1"); }, 0,
             ""},
        };
        EscreveArquivo(atual / "x", "");
        for (const auto& c : casos) {
            SCOPED_TRACE(c.caso);
            // Every refusal returns 0.
            EXPECT_EQ(c.chamada(), 0);
            const auto [codigo, mensagem] = t.UltimoErro();
            EXPECT_TRUE(c.codigo ? codigo == c.codigo : codigo != 0) << codigo;
            EXPECT_TRUE(!mensagem.empty() && mensagem.find(c.mensagem) != std::string::npos) << mensagem;
            // The RFD file is unchanged, and the rfd folder still holds exactly one entry.
            EXPECT_EQ(LeArquivo(rfd), anterior);
            EXPECT_EQ(std::distance(fs::directory_iterator(home / "rfd"), {}), 1);
            // No case may create the tape, SPED or month output file.
            for (const std::string& f : {fita, saidaSped, mes}) EXPECT_FALSE(fs::exists(f)) << f;
        }
        // Successes clear what the failures left, also when the reduction after the range's last
        // one does not exist yet.
        ASSERT_EQ(crz("4", "5", 0, 0, nome), 1);
        EXPECT_EQ(t.UltimoErro().first, 0);
        // A single day inside March, after the failures, must leave both code and message empty.
        ASSERT_EQ(porData("03/03/2010", "03/03/2010"), 1) << t.UltimoErro().second;
        EXPECT_EQ(t.UltimoErro(), (std::pair<int, std::string>{0, ""}));
        ASSERT_EQ(porData("01/04/2010", "02/04/2010"), 1) << t.UltimoErro().second;
        EXPECT_EQ(t.UltimoErro(), (std::pair<int, std::string>{0, ""}));
    });
}

}  // namespace
