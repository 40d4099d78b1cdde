// Reading the printer's memories into a dump: the real libtarvo.so with our libleitura.so
// against the emulator on a pseudo-terminal, each scenario in a fresh child process (the
// reading library keeps one reader per process).
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "comum/emulado.h"
#include "platform/codepage.h"
#include "platform/serial.h"

namespace {

using teste::EscreveArquivo;
using teste::LeArquivo;

// The serial the emulated printer reports; readings asked for it pass the serial check, while the
// refusal test shows other serials being refused.
const std::string kSerie = "TV010500000000012345";

// libtarvo.so loaded from a given path (a copy in a folder of its own shows how it behaves
// with or without a reading library beside it).
class Carregada : public teste::Tarvo {
  public:
    using Tarvo::Tarvo;
    // Looks up Tarvo_LeMemoriasBinario by name on each call. A wait flag of 1 returns when the
    // reading has ended. A flag of 0 returns 1 at once while the reading runs on, as the polling
    // tests show.
    int LeMemorias(const std::string& dump, const std::string& serie, unsigned char aguarda) const {
        return Funcao<int(const char*, const char*, unsigned char)>("Tarvo_LeMemoriasBinario")(
            dump.c_str(), serie.c_str(), aguarda);
    }
    // Asks a running reading to stop; it answers -1 when the copy of the library found no reading
    // library beside it.
    int Cancela() const { return Funcao<int()>("Tarvo_CancelaLeituraBinario")(); }
};

// One answer of the status entry. Every number starts at -9, so a field the call never wrote
// stands apart from anything it writes, such as the zeros written without a reading library.
struct Estado {
    int r = -9, situacao = -9, codigo = -9, tamanho = -9, progresso = -9;
    std::string texto;
    // Stays true only while every guard byte past the 129-byte text area still holds its space.
    bool guardaIntacta = true;
};

// Calls the status entry once with pointers to the four numbers and a text buffer, and returns
// what it wrote, its return code and whether it kept inside the text area.
Estado LeEstado(const Carregada& t) {
    Estado e;
    // The buffer holds the 129 bytes the entry may fill plus 8 guard bytes. All are spaces and
    // byte 128 is NUL, so an entry that writes nothing leaves 128 spaces rather than an empty
    // string.
    char texto[129 + 8];
    std::memset(texto, ' ', sizeof texto);
    texto[128] = '\0';
    e.r = t.Funcao<int(int*, int*, int*, int*, char*)>("Tarvo_LeStatusGeraBinario")(
        &e.situacao, &e.codigo, &e.tamanho, &e.progresso, texto);
    e.texto = texto;
    // Any guard byte, index 129 or higher, that is no longer a space means the entry wrote past
    // its 129 bytes.
    for (std::size_t i = 129; i < sizeof texto; ++i) e.guardaIntacta &= texto[i] == ' ';
    return e;
}

// The situations these tests treat as the end of a reading: 256 after a finished one, 1024 after a
// cancel, 512 after a refusal.
bool Final(int situacao) {
    return situacao == 256 || situacao == 512 || situacao == 1024;
}

// Polls until the reading ends (bounded); every state seen goes into `vistos`.
Estado EsperaFim(const Carregada& t, std::vector<Estado>* vistos = nullptr) {
    // The 60-second bound keeps a reading that never ends from hanging the test. On timeout the
    // last state seen is returned, so the caller's checks on it fail instead.
    auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    Estado e;
    do {
        e = LeEstado(t);
        if (vistos) vistos->push_back(e);
        // The state is stored before the break, so `vistos` always ends with the state this
        // function returns.
        if (Final(e.situacao)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < limite);
    return e;
}

// The dump: header, fiscal memory, detail tape.
struct Dump {
    // `marca` holds when the magic and version byte match; `completo` holds when header byte 12 is
    // 1.
    bool marca = false, completo = false;
    std::string serie, mf, mfd;
};
// Bytes 0-7 hold "TARVOTDM", byte 8 the version, byte 12 the complete flag, and 16-39 the
// space-padded serial. Bytes 40-47 and 48-55 give the sizes of the two memories as little-endian
// 64-bit numbers, and the data start at 64. A file under 64 bytes gives both flags false.
Dump LeDump(const std::string& caminho) {
    std::string b = LeArquivo(caminho);
    Dump d;
    if (b.size() < 64) return d;
    // Builds the value from the highest byte down, so bytes 01 02 00 00 00 00 00 00 at offset `o`
    // give 0x0201 = 513.
    auto u64 = [&](std::size_t o) {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(b[o + static_cast<std::size_t>(i)]);
        return v;
    };
    d.marca = b.compare(0, 8, "TARVOTDM") == 0 && b[8] == 1;
    d.completo = b[12] == 1;
    d.serie = b.substr(16, 24);
    while (!d.serie.empty() && d.serie.back() == ' ') d.serie.pop_back();
    std::uint64_t mf = u64(40), mfd = u64(48);
    // substr clips a length running past the end, so a short file yields a shorter fiscal memory.
    d.mf = b.substr(64, mf);
    // The tape is taken only when the whole fiscal memory fits, since substr throws when its start
    // lies past the end.
    if (b.size() >= 64 + mf) d.mfd = b.substr(64 + mf, mfd);
    return d;
}

// Makes the detail tape long: copies of its last closed document with new COOs.
void EnchaFita(emulador::Emulador& e, int copias) {
    // Needs a tape with at least one document, which DiaComReducao leaves. Each copy takes the
    // next COO from the counter, so the counter and the tape stay in step.
    e.Altera([copias](emulador::Impressora& p) {
        emulador::Documento modelo = p.fita.back();
        for (int i = 0; i < copias; ++i) {
            modelo.coo = ++p.contadores.coo;
            p.fita.push_back(modelo);
        }
    });
}

// Each test hands its body to RodaCom, with Carregada as the library type, together with the INI
// text and the library path.
class Memorias : public teste::EmuladorNoFilho {
  protected:
    // The folder the tests without a reading library, or with a partial one, fill with copies
    // before loading the library from it.
    teste::PastaTemporaria copia;
    // A copy of the library sees only the outside libraries put beside it, whatever the
    // machine has installed.
    teste::Variavel soAsDaCopia{"TARVO_LIBDIR", copia.Caminho()};

    // The default library is the one the build names in TARVO_LIB; the tests of a missing or
    // partial reading library pass the copy instead.
    void Roda(const std::string& ini, const std::function<void(Carregada&, emulador::Emulador&)>& corpo,
              const std::string& lib = TARVO_LIB) {
        RodaCom<Carregada>(ini, corpo, lib);
    }

    // A day of sales and its Z reduction, so that both memories hold something.
    static void DiaComReducao(Carregada& t) {
        // A receipt with a consumer, one item of quantity 2,000 at 10,00, a change of -1,00 on
        // item 1, and a payment of 30,00 with means -2. The checks below show -2 as Dinheiro. The
        // receipt is then closed and the Z reduction is issued.
        const std::pair<const char*, std::string> passos[] = {
            {"AbreCupomFiscal", "IdConsumidor=\"123.456.789-09\" NomeConsumidor=\"JOSE\""},
            {"VendeItem",
             "CodAliquota=0 CodProduto=\"001\" NomeProduto=\"ARROZ\" PrecoUnitario=10,00 Quantidade=2,000"},
            {"AcresceItemFiscal", "NumItem=1 ValorAcrescimo=-1,00"},
            {"PagaCupom", "CodMeioPagamento=-2 Valor=30,00"},
            {"EncerraDocumento", ""},
            {"EmiteReducaoZ", ""},
        };
        // A failed ASSERT returns only from this helper, so the calling test goes on and its later
        // checks fail instead.
        for (const auto& [comando, parametros] : passos)
            ASSERT_EQ(t.Comando(comando, parametros), 1) << comando << ": " << t.UltimoErro().second;
    }
};

// --- the reading, waited and not --------------------------------------------------------------------

TEST_F(Memorias, WaitedReadingWritesBothMemoriesIntoTheDumpAndLogsItsSteps) {
    // Only this test passes Homologar=1, and only this test reads LOG.DAT.
    Roda("Homologar=1\r\n", [&](Carregada& t, emulador::Emulador& e) {
        DiaComReducao(t);
        const std::string dump = atual / "mem.tdm";
        ASSERT_EQ(t.LeMemorias(dump, kSerie, 1), 1) << t.UltimoErro().second;
        // A waited reading that succeeds leaves the last error at code 0 with an empty message.
        EXPECT_EQ(t.UltimoErro(), (std::pair<int, std::string>{0, ""}));

        // The emulator's state is taken after the reading, so its images are what the dump must
        // equal byte for byte.
        emulador::Impressora p = e.Impressora();
        Dump d = LeDump(dump);
        EXPECT_TRUE(d.marca);
        EXPECT_TRUE(d.completo);
        EXPECT_EQ(d.serie, kSerie);
        EXPECT_EQ(d.mf, p.imagemMF);
        EXPECT_EQ(d.mfd, p.imagemMFD);
        // What the memories hold: the reduction with its rate, the receipt's data beside its lines.
        EXPECT_NE(d.mf.find("ECF\t" + kSerie + "\t"), std::string::npos);
        EXPECT_NE(d.mf.find("REDUCAO\t1\t"), std::string::npos);
        // The rate line is searched whole, with its trailing newline, so any field added or moved
        // fails the check; the fiscal memory text is printed on failure.
        EXPECT_NE(d.mf.find("ALIQUOTA\t1\t0\tT\t1800\t1900\n"), std::string::npos) << d.mf;
        EXPECT_NE(d.mf.find("REINICIO\t0001\t05/01/2010\t09:00:00\n"), std::string::npos);
        EXPECT_NE(d.mfd.find("CONSUMIDOR\t123.456.789-09\tJOSE\t\n"), std::string::npos);
        EXPECT_NE(d.mfd.find("ITEM\t1\t001\tARROZ\t2000\tUn\t10000\t2\t2000\tT00\t100\t0\t0\t0\t-1\n"),
                  std::string::npos)
            << d.mfd;
        EXPECT_NE(d.mfd.find("PAGAMENTO\t-2\tDinheiro\t3000\t\n"), std::string::npos);
        EXPECT_NE(d.mfd.find("LINHA\t1\t                  CUPOM FISCAL\n"), std::string::npos);

        // The library it loaded stays loaded: the status after a waited reading still answers.
        Estado s = LeEstado(t);
        EXPECT_EQ(s.r, 1);
        EXPECT_EQ(s.situacao, 256);
        EXPECT_EQ(s.codigo, 0);
        // The size reported is both memories together, fiscal memory plus tape, and the progress
        // has reached it.
        EXPECT_EQ(s.tamanho, static_cast<int>(p.imagemMF.size() + p.imagemMFD.size()));
        EXPECT_EQ(s.progresso, s.tamanho);
        EXPECT_EQ(s.texto, "Leitura concluida");
        EXPECT_TRUE(s.guardaIntacta);

        // The expected texts are turned into CP-1252 because the log file is compared byte for
        // byte.
        const std::string w = plataforma::Utf8ParaCp1252("função");
        const std::string esperadas[] = {
            plataforma::Utf8ParaCp1252("Testando comunicação com o ECF"),
            "Chamando a " + w + " DLLReadLeMemorias da Leitura.dll",
            "DLLReadLeMemorias(" + dump + "," + kSerie + ",1)",
            "Tamanho atual do arquivo TDM=0",
            "Tamanho final do arquivo TDM=" + std::to_string(LeArquivo(dump).size()),
            "Retorno da " + w + " Tarvo_LeMemoriasBinario:1 - ",
        };
        // Each expected line is searched as "=>text\r\n" in the log of the working folder.
        std::string log = LeArquivo(atual / "LOG.DAT");
        std::size_t onde = 0;
        for (const std::string& linha : esperadas) {
            // Each search starts where the previous line was found, so the lines must appear in
            // this order. A line not found is reported, and the next search starts from the last
            // line that was found.
            std::size_t achou = log.find("=>" + linha + "\r\n", onde);
            EXPECT_NE(achou, std::string::npos) << linha << "\n" << log;
            if (achou != std::string::npos) onde = achou;
        }
    });
}

TEST_F(Memorias, ReadingThatDoesNotWaitIsPolledFromAnotherThreadToTheEnd) {
    Roda("", [&](Carregada& t, emulador::Emulador& e) {
        DiaComReducao(t);
        // 300 copies make the tape long enough to need many pieces.
        EnchaFita(e, 300);
        e.Atrasa(3, -1);  // the reading takes a while: the polls see it under way
        const std::string dump = atual / "mem.tdm";
        // With a wait flag of 0 the call answers 1 at once while the reading goes on.
        ASSERT_EQ(t.LeMemorias(dump, kSerie, 0), 1) << t.UltimoErro().second;
        std::vector<Estado> outro, este;
        // Two threads poll the same status at once. The other thread's states go into `outro` and
        // this one's into `este`, and each list is checked on its own.
        std::thread poller([&] { EsperaFim(t, &outro); });
        Estado fim = EsperaFim(t, &este);
        poller.join();
        e.LimpaFalhas();
        EXPECT_EQ(fim.situacao, 256);
        emulador::Impressora p = e.Impressora();
        // The final progress equals the total size of the two images.
        EXPECT_EQ(fim.progresso, static_cast<int>(p.imagemMF.size() + p.imagemMFD.size()));
        for (const std::vector<Estado>* vistos : {&outro, &este}) {
            // Ranks the situations a poll may see: 96, then 112, then 256. Any other value ranks
            // 99 and fails the check.
            auto ordem = [](int s) { return s == 96 ? 1 : s == 112 ? 2 : s == 256 ? 3 : 99; };
            bool lendo = false;
            for (std::size_t i = 0; i < vistos->size(); ++i) {
                const Estado& s = (*vistos)[i];
                ASSERT_EQ(s.r, 1);
                ASSERT_NE(ordem(s.situacao), 99) << s.situacao;
                // `lendo` records that at least one poll saw 112; the delay set above makes that
                // possible.
                lendo |= s.situacao == 112;
                if (i == 0) continue;
                const Estado& antes = (*vistos)[i - 1];
                // Between polls the rank never goes back, the progress never decreases, and it
                // never exceeds the size.
                ASSERT_LE(ordem(antes.situacao), ordem(s.situacao));
                ASSERT_LE(antes.progresso, s.progresso) << "progress went back";
                ASSERT_LE(s.progresso, s.tamanho);
            }
            EXPECT_TRUE(lendo);
            EXPECT_EQ(vistos->back().situacao, 256);
        }
        Dump d = LeDump(dump);
        EXPECT_TRUE(d.completo);
        EXPECT_EQ(d.mfd, p.imagemMFD);
    });
}

TEST_F(Memorias, CancelHalfWayLeavesAnIncompleteDump) {
    Roda("", [&](Carregada& t, emulador::Emulador& e) {
        DiaComReducao(t);
        EnchaFita(e, 300);
        const std::string dump = atual / "mem.tdm";
        // A longer delay than in the polling test keeps the reading going long enough to cancel it
        // halfway.
        e.Atrasa(20, -1);
        ASSERT_EQ(t.LeMemorias(dump, kSerie, 0), 1);
        Estado s;
        auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Polls every millisecond until some progress shows, the reading ends, or 30 seconds pass.
        // The assert then requires 112, a reading under way rather than ended.
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            s = LeEstado(t);
        } while (s.progresso <= 0 && !Final(s.situacao) && std::chrono::steady_clock::now() < limite);
        ASSERT_EQ(s.situacao, 112);
        // Cancela answers 1 while a reading runs. The reading then ends in 1024 with code 16394,
        // short of the full size.
        EXPECT_EQ(t.Cancela(), 1);
        Estado fim = EsperaFim(t);
        EXPECT_EQ(fim.situacao, 1024);
        EXPECT_EQ(fim.codigo, 16394);
        EXPECT_LT(fim.progresso, fim.tamanho);
        Dump d = LeDump(dump);
        EXPECT_TRUE(d.marca);
        // The dump keeps its header mark but its byte 12 is not 1, so LeDump reports it
        // incomplete.
        EXPECT_FALSE(d.completo);

        // A waited reading cancelled from another thread reports the incomplete dump.
        int r = 0;
        // The waited call blocks in its own thread, and `r` is read only after the join.
        std::thread leitura([&] { r = t.LeMemorias(dump, kSerie, 1); });
        // Waits for the second reading to show 112 with some progress, so the cancel falls in the
        // middle of it.
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            s = LeEstado(t);
        } while ((s.situacao != 112 || s.progresso <= 0) && std::chrono::steady_clock::now() < limite);
        EXPECT_EQ(t.Cancela(), 1);
        leitura.join();
        e.LimpaFalhas();
        // The waited call returns the same 16394 the status showed for a cancelled reading.
        EXPECT_EQ(r, 16394);
        EXPECT_FALSE(LeDump(dump).completo);
    });
}

TEST_F(Memorias, ReplyFaultsOnTheLineDoNotSpoilTheDump) {
    Roda("", [&](Carregada& t, emulador::Emulador& e) {
        DiaComReducao(t);
        EnchaFita(e, 40);
        const std::string dump = atual / "mem.tdm";
        // Replies in pieces with pauses, then one frame left unanswered: the reader asks again.
        e.Fatia(5, 3, 8);
        ASSERT_EQ(t.LeMemorias(dump, kSerie, 1), 1) << t.UltimoErro().second;
        EnchaFita(e, 40);  // the next reading has pieces of the tape to read
        // The number of exchanges so far. The thread waits for three more frames of the next
        // reading before calling Silencia(1), so the unanswered frame falls inside that reading.
        std::size_t quadros = e.Trocas().size();
        std::thread silencia([&] {
            // A piece of the next reading goes unanswered.
            while (e.Trocas().size() < quadros + 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            e.Silencia(1);
        });
        // Despite the unanswered frame, the waited reading returns 1 and the dump matches both
        // images.
        ASSERT_EQ(t.LeMemorias(dump, kSerie, 1), 1) << t.UltimoErro().second;
        silencia.join();
        emulador::Impressora p = e.Impressora();
        Dump d = LeDump(dump);
        EXPECT_TRUE(d.completo);
        EXPECT_EQ(d.mf, p.imagemMF);
        EXPECT_EQ(d.mfd, p.imagemMFD);
    });
}

// A complete dump of the printer is brought up to date: the fiscal memory read whole, the detail
// tape past what the dump holds when its last piece is still the printer's, else from the start.
TEST_F(Memorias, ASecondReadingReadsOnlyTheTapeThatFollowsWhatTheDumpHolds) {
    Roda("", [&](Carregada& t, emulador::Emulador& e) {
        DiaComReducao(t);
        EnchaFita(e, 60);
        const std::string dump = atual / "mem.tdm";
        // Pieces of the tape asked for since `desde`, and where the first one starts.
        auto pedacos = [&](std::size_t desde, int qual, std::string& primeiro) {
            int n = 0;
            const auto trocas = e.Trocas();
            for (std::size_t i = desde; i < trocas.size(); ++i)
                if (trocas[i].comando == "LeMemorias" &&
                    trocas[i].parametros.find("\"MFD\"") != std::string::npos && n++ == qual)
                    primeiro = trocas[i].parametros;
            return n;
        };
        // The cases run in order on the same dump, each from the state the one before left.
        const struct {
            const char* nome;
            std::function<void()> antes;
            bool inteira;         // the tape read from its start
            bool confere = true;  // its last piece asked first
        } casos[] = {
            {"nothing new: only the check of the last piece", [] {}, false},
            {"the tape grew", [&] { EnchaFita(e, 25); }, false},
            {"a day more and its reduction: the fiscal memory grew, the tape moves down in the dump",
             [&] {
                 e.Altera([](emulador::Impressora& p) {
                     emulador::DataHora d = p.Agora();
                     d.LeData("06/01/2010");
                     p.AjustaRelogio(d);
                 });
                 DiaComReducao(t);
             },
             false},
            {"the dump's last piece is not the printer's any more",
             [&] {
                 std::string b = LeArquivo(dump);
                 // Flips the lowest bit of the byte 10 from the end, which lies in the dump's last
                 // tape piece, without touching the header.
                 b[b.size() - 10] ^= 1;
                 EscreveArquivo(dump, b);
             },
             true},
            {"a dump a reading left incomplete",
             [&] {
                 std::string b = LeArquivo(dump);
                 // Clearing byte 12 makes the dump look like one a reading left unfinished.
                 b[12] = 0;
                 EscreveArquivo(dump, b);
             },
             true, false},
        };
        ASSERT_EQ(t.LeMemorias(dump, kSerie, 1), 1) << t.UltimoErro().second;
        for (const auto& c : casos) {
            c.antes();
            // `tamanhoAntes` is the tape the dump held before this reading; `desde` marks where
            // this reading's exchanges start.
            const std::size_t tamanhoAntes = LeDump(dump).mfd.size(), desde = e.Trocas().size();
            ASSERT_EQ(t.LeMemorias(dump, kSerie, 1), 1) << c.nome << ": " << t.UltimoErro().second;
            const emulador::Impressora p = e.Impressora();
            const Dump d = LeDump(dump);
            EXPECT_TRUE(d.completo) << c.nome;
            EXPECT_EQ(d.mf, p.imagemMF) << c.nome;
            EXPECT_EQ(d.mfd, p.imagemMFD) << c.nome;
            // The file must be exactly header plus both memories, so nothing of an older, longer
            // tape is left at its end.
            EXPECT_EQ(LeArquivo(dump).size(), 64 + d.mf.size() + d.mfd.size()) << c.nome;
            // The check, then the pieces from where the tape is read.
            std::string primeiro;
            const int n = pedacos(desde, c.confere ? 1 : 0, primeiro);
            const std::size_t de = c.inteira ? 0 : tamanhoAntes;
            // Pieces are 8192 bytes, so the count is the check, when made, plus the tape from `de`
            // rounded up. For example, 20000 bytes read from 0 take (20000+8191)/8192 = 3 pieces;
            // with nothing new the tape part is 0.
            EXPECT_EQ(n, (c.confere ? 1 : 0) + static_cast<int>((p.imagemMFD.size() - de + 8191) / 8192))
                << c.nome;
            if (n > (c.confere ? 1 : 0)) {
                // The first piece read must start at `de`: 0 when the tape is read whole, else
                // where the dump's tape ended.
                EXPECT_NE(primeiro.find("Posicao=" + std::to_string(de) + " "), std::string::npos)
                    << c.nome << ": " << primeiro;
            }
            const Estado s = LeEstado(t);
            EXPECT_EQ(s.progresso, s.tamanho) << c.nome;
        }
    });
}

// --- refusals ---------------------------------------------------------------------------------------------

TEST_F(Memorias, WrongSerialAndDumpsOfAnotherPrinterAreRefused) {
    Roda("", [&](Carregada& t, emulador::Emulador& e) {
        const std::string dump = atual / "mem.tdm";
        // A serial the printer does not have answers 16391. The status holds the same code with
        // situation 512, and no dump file is created.
        EXPECT_EQ(t.LeMemorias(dump, "TV019999999999999999", 1), 16391);
        auto [codigo, mensagem] = t.UltimoErro();
        EXPECT_EQ(codigo, 16391);
        EXPECT_EQ(mensagem.rfind("DLLErroECFInvalido N", 0), 0u) << mensagem;
        Estado s = LeEstado(t);
        EXPECT_EQ(s.situacao, 512);
        EXPECT_EQ(s.codigo, 16391);
        EXPECT_FALSE(std::filesystem::exists(dump)) << "a dump made for a failed reading stays behind";

        // A dump of this printer, then the same file asked for another printer.
        ASSERT_EQ(t.LeMemorias(dump, kSerie, 1), 1);
        const std::string antes = LeArquivo(dump);
        // Only the printer's serial changes; the file still holds the old printer's dump, so the
        // reading answers 16390 and leaves the file byte for byte.
        e.Altera([](emulador::Impressora& p) { p.numeroSerie = "TV010500000000099999"; });
        EXPECT_EQ(t.LeMemorias(dump, "TV010500000000099999", 1), 16390);
        EXPECT_EQ(t.UltimoErro().first, 16390);
        EXPECT_EQ(LeArquivo(dump), antes) << "the other printer's dump was touched";

        // A file that is no dump.
        EscreveArquivo(atual / "outro.tdm", "isto nao e um dump");
        // A file without the dump header answers 16387.
        EXPECT_EQ(t.LeMemorias(atual / "outro.tdm", "TV010500000000099999", 1), 16387);
        // A dump that cannot be written (a device that refuses every write).
        EXPECT_EQ(t.LeMemorias("/dev/full", "TV010500000000099999", 1), 16389);
        // The status holds the same code the call returned for the write that /dev/full refuses.
        EXPECT_EQ(LeEstado(t).codigo, 16389);
        // A folder that does not exist.
        EXPECT_EQ(t.LeMemorias(atual / "nao/existe.tdm", "TV010500000000099999", 1), 16393);
    });
}

TEST_F(Memorias, HeldPortOpenDumpAndASecondReadingAreRefusedByTheReader) {
    // The reading library alone, as the console binds it.
    int r = teste::EmProcessoFilho([&] {
        teste::Variavel d{"TARVO_DEVDIR", dev.Caminho()};
        emulador::Emulador e;
        if (!e.Inicia(dev.Caminho(), "COM1")) return 4;
        // The reading library is loaded directly, and its three entries are looked up by name and
        // called through plain function pointers.
        void* h = ::dlopen(LEITURA_LIB, RTLD_NOW | RTLD_LOCAL);
        if (!h) return 5;
        auto le = reinterpret_cast<int (*)(const char*, const char*, const char*, int)>(
            ::dlsym(h, "DLLReadLeMemorias"));
        auto cancela = reinterpret_cast<int (*)()>(::dlsym(h, "DLLReadCancelaLeitura"));
        auto status = reinterpret_cast<int (*)(void*)>(::dlsym(h, "DLLReadStatus"));
        const std::string dump = atual / "mem.tdm";
        {
            // While another PortaSerial holds COM1, the reading is refused with 16386; leaving the
            // block ends that object before the next case.
            plataforma::PortaSerial outro;
            EXPECT_TRUE(outro.Abre("COM1"));
            EXPECT_EQ(le("COM1", dump.c_str(), kSerie.c_str(), 1), 16386);
        }
        {
            // An exclusive flock held on the dump file makes the reader answer 4097.
            int fd = ::open(dump.c_str(), O_RDWR | O_CREAT, 0644);
            EXPECT_EQ(::flock(fd, LOCK_EX), 0);
            EXPECT_EQ(le("COM1", dump.c_str(), kSerie.c_str(), 1), 4097);
            ::close(fd);
        }
        EXPECT_EQ(le("COM7", dump.c_str(), kSerie.c_str(), 1), 16386);  // no such port
        // While one reading runs, a second one is refused; the first goes on to its end.
        e.Atrasa(30, -1);
        // A reading started without waiting answers 0 here, where Tarvo_LeMemoriasBinario answers
        // 1.
        EXPECT_EQ(le("COM1", dump.c_str(), kSerie.c_str(), 0), 0);
        EXPECT_EQ(le("COM1", (atual / "b.tdm").c_str(), kSerie.c_str(), 1), 16386);
        cancela();
        // The status record starts with its own size, 148, in its first 4 bytes, and the situation
        // is read from bytes 4-7. The 16 bytes of 0xEE after it must stay untouched.
        unsigned char registro[148 + 16];
        std::memset(registro, 0xEE, sizeof registro);
        std::uint32_t tamanho = 148;
        std::memcpy(registro, &tamanho, 4);
        auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::uint32_t situacao = 0;
        // Polls every 5 ms, for up to 30 seconds, until the cancelled reading reaches a final
        // situation; 1024 is expected.
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            status(registro);
            std::memcpy(&situacao, registro + 4, 4);
        } while (!Final(static_cast<int>(situacao)) && std::chrono::steady_clock::now() < limite);
        EXPECT_EQ(situacao, 1024u);
        for (std::size_t i = 148; i < sizeof registro; ++i)
            EXPECT_EQ(registro[i], 0xEE) << "wrote past the record";
        // A record that says it is smaller is left alone.
        tamanho = 100;
        // A record claiming 100 bytes, less than 148, makes the call answer -1, and the situation
        // bytes, cleared to 0 first, must stay 0.
        std::memcpy(registro, &tamanho, 4);
        std::memset(registro + 4, 0, 4);
        EXPECT_EQ(status(registro), -1);
        std::memcpy(&situacao, registro + 4, 4);
        EXPECT_EQ(situacao, 0u);
        ::dlclose(h);
        // The child's checks are carried to the parent only through this exit code.
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(r, 0);
}

// --- without the reading library, or without one of its entries ---------------------------------------

TEST_F(Memorias, WithoutTheReadingLibraryTheExportsAnswerMinusOneWithAMessage) {
    // The library is copied alone into `copia`, where TARVO_LIBDIR points, so no reading library
    // stands beside it.
    std::filesystem::copy_file(TARVO_LIB, copia / "libtarvo.so");
    Roda(
        "",
        [&](Carregada& t, emulador::Emulador&) {
            // Without a reading library the status answers -1 and writes zeros and an empty text,
            // not the -9 and space fill.
            Estado s = LeEstado(t);
            EXPECT_EQ(s.r, -1);
            EXPECT_EQ(s.situacao, 0);
            EXPECT_EQ(s.codigo, 0);
            EXPECT_EQ(s.tamanho, 0);
            EXPECT_EQ(s.progresso, 0);
            EXPECT_EQ(s.texto, "");
            auto [codigo, mensagem] = t.UltimoErro();
            EXPECT_EQ(codigo, -1);
            EXPECT_EQ(mensagem, plataforma::Utf8ParaCp1252(
                                    "A Dll Leitura.dll não foi encontrada.\nVerifique se a dll está "
                                    "no mesmo diretório da Tarvo.dll ou no diretório System32 do "
                                    "Windows"));
            EXPECT_EQ(t.Cancela(), -1);
            // A reading answers -1 too, with a general message in place of the missing-library
            // one.
            EXPECT_EQ(t.LeMemorias(atual / "mem.tdm", kSerie, 1), -1);
            EXPECT_EQ(t.UltimoErro().second,
                      "Erro desconhecido. Falha ao acessar a dll Leitura.dll, ATO17.dll ou DLLG2.dll");
        },
        copia / "libtarvo.so");
}

TEST_F(Memorias, AReadingLibraryWithoutItsStatusEntryIsReportedAndTheOtherEntriesWork) {
    std::filesystem::copy_file(TARVO_LIB, copia / "libtarvo.so");
    // LEITURA_PARCIAL_LIB takes the reading library's name in the folder; the status entry is the
    // one reported missing.
    std::filesystem::copy_file(LEITURA_PARCIAL_LIB, copia / "libleitura.so");
    Roda(
        "",
        [&](Carregada& t, emulador::Emulador&) {
            Estado s = LeEstado(t);
            EXPECT_EQ(s.r, -1);
            EXPECT_EQ(s.situacao, 0);
            EXPECT_EQ(s.texto, "");
            EXPECT_EQ(
                t.UltimoErro().second,
                plataforma::Utf8ParaCp1252("A função DLLReadStatus não foi encontrada na Dll Leitura.dll."));
            // Only the status entry fails: a cancel and a waited reading both answer 1.
            EXPECT_EQ(t.Cancela(), 1);
            EXPECT_EQ(t.LeMemorias(atual / "mem.tdm", kSerie, 1), 1);
        },
        copia / "libtarvo.so");
}

// --- the restart counter of the last reduction ---------------------------------------------------------

TEST_F(Memorias, RestartCounterOfTheLastReduction) {
    Roda("", [&](Carregada& t, emulador::Emulador& e) {
        // The 15-byte buffer starts with NUL followed by '#'. The entry may use bytes 0-6 while
        // bytes 7-14 must stay '#', and the value is the C string left in it.
        auto contador = [&](std::string& valor) {
            char b[7 + 8];
            std::memset(b, '#', sizeof b);
            b[0] = '\0';
            int r = t.Funcao<int(char*)>("Tarvo_ContadorReinicioUltimaReducaoZ")(b);
            valor = b;
            for (std::size_t i = 7; i < sizeof b; ++i) EXPECT_EQ(b[i], '#');
            return r;
        };
        std::string valor;
        // No reduction yet: the reading of reduction 0 fails.
        EXPECT_EQ(contador(valor), 0);
        // Before any reduction the call returns 0 with this message.
        EXPECT_EQ(t.UltimoErro().second, "Retorno invalido");
        DiaComReducao(t);
        EXPECT_EQ(contador(valor), 1);
        EXPECT_EQ(valor, "1");
        // A technical intervention counts a restart; the next day's reduction carries it.
        e.Altera([](emulador::Impressora& p) {
            p.intervencaoTecnica = true;
            p.EncerraIntervencao();
            p.AvancaRelogio(86400);
        });
        DiaComReducao(t);
        // The return stays 1 while the value becomes "2", matching the number of the last fiscal
        // memory record.
        EXPECT_EQ(contador(valor), 1);
        EXPECT_EQ(valor, "2");
        EXPECT_EQ(e.Impressora().memoriaFiscal.back().crz, 2);
    });
}

}  // namespace
