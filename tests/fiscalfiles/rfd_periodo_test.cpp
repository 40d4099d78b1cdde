// The RFD files of a range of movement dates, against the emulated printer through the real
// port code.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "comum/ambiente.h"
#include "comum/dia_rfd.h"
#include "driver/core/configuracao.h"
#include "driver/core/estado.h"
#include "driver/core/formatadores.h"
#include "driver/core/registro.h"
#include "driver/fiscalfiles/rfd_conversao.h"
#include "driver/fiscalfiles/sintegra.h"
#include "driver/protocols/parametros/parametros.h"
#include "emulador/emulador.h"
#include "fiscalfiles/pasta_rfd.h"
#include "fiscalfiles/rfd_emulador.h"
#include "tarvo.h"

namespace {

using namespace tarvo;
namespace fs = std::filesystem;

// Adds the printer's own date and a count of the RFD files to the emulator fixture.
class PeriodoRfd : public teste::RfdComEmulador {
  protected:
    std::string hoje;

    void SetUp() override {
        RfdComEmulador::SetUp();
        if (HasFatalFailure()) return;
        Config().Homologar = true;  // the driver log, whose lines these tests read
        // The date comes from the printer's clock, so a test sets the printer's day and not the
        // host's.
        ASSERT_EQ(EnviaComandoTxt("LeData", "NomeData=\"Data\""), 1);
        hoje = FormataData(Resposta().ValorResposta);
    }
    // Config and Sintegra are process-wide, so switches set by one test would leak into the next.
    void TearDown() override {
        RfdComEmulador::TearDown();
        Config().Debugger = false;
        Config().Homologar = false;
        Sintegra() = {};
    }
    std::size_t ArquivosRfd() const {
        std::size_t n = 0;
        // Counts every entry in PathRFD, whatever its name.
        for ([[maybe_unused]] const auto& a : fs::directory_iterator(home / "rfd")) ++n;
        return n;
    }
};

TEST_F(PeriodoRfd, TheDaysReductionGivesItsFileAndAMissingNextOneIsNoFailure) {
    Dia();
    if (HasFatalFailure()) return;
    fs::create_directories(Rfdtemp());
    // Five files are placed in RFDTEMP; the run keeps the three storage inputs and deletes the
    // others before converting.
    for (const char* nome : {"DETALHE.TXT", "ALQ_0001.TXT", "E11_0001.TXT", "LIXO.TXT", "SINT.TXT"})
        teste::EscreveArquivo(Rfdtemp(nome), "x\r\n");
    Estado().GeraSintegraAtivo = true;
    Estado().EmiteLMF_RFD = false;
    // For example "15/03/2010" becomes "15032010", used as both start and end of a one-day period.
    const std::string d = SomenteNumeros(hoje);
    EXPECT_EQ(RFD_ConvertedaMFDData(d.c_str(), d.c_str()), 1) << Erro().UltimaMensagem;
    EXPECT_EQ(ArquivosRfd(), 1u);
    // The storage inputs stay; the rest of the scratch folder went before the loop.
    for (const char* nome : {"DETALHE.TXT", "ALQ_0001.TXT", "E11_0001.TXT"})
        EXPECT_TRUE(fs::exists(Rfdtemp(nome))) << nome;
    EXPECT_FALSE(fs::exists(Rfdtemp("LIXO.TXT")));
    // Reduction 1 of the period, and 2 after it.
    EXPECT_NE(Log().find("*** Lendo intervalo(1 ate 2"), std::string::npos);
    EXPECT_NE(Log().find("*** Debug1(" + d + "," + d + "Inicio=0,0"), std::string::npos);
    // A successful run turns the detail-tape setting on, switches SINTEGRA generation off, and
    // clears the search period.
    EXPECT_TRUE(Estado().EmiteLMF_RFD);
    EXPECT_FALSE(Estado().GeraSintegraAtivo);
    EXPECT_TRUE(PeriodoBuscaSintegra().inicio.empty());
}

TEST_F(PeriodoRfd, APeriodAfterTheLastReductionIsAFailureWithItsMessage) {
    Dia();
    if (HasFatalFailure()) return;
    Estado().GeraSintegraAtivo = true;
    Estado().EmiteLMF_RFD = false;
    // Both dates lie after the only reduction, so the printer reports no data and no file is
    // written.
    const int r = RFD_ConvertedaMFDData("01012090", "31012090");
    EXPECT_NE(r, 1);
    EXPECT_EQ(Erro().UltimoRetorno, 8089) << Erro().UltimaMensagem;
    EXPECT_EQ(Erro().UltimaMensagem, "ErroCMDDataInvalida - Data solicitada inexistente.");
    EXPECT_EQ(ArquivosRfd(), 0u);
    // An early end leaves the detail-tape setting alone.
    EXPECT_FALSE(Estado().EmiteLMF_RFD);
    EXPECT_FALSE(Estado().GeraSintegraAtivo);
}

TEST_F(PeriodoRfd, DebugModeConvertsReduction121Only) {
    Dia();
    if (HasFatalFailure()) return;
    // Debugger mode ignores the requested range and converts only reduction 121.
    Config().Debugger = true;
    RFD_ConvertedaMFDData("01012000", "31122099");
    const std::string log = Log();
    EXPECT_NE(log.find("*** Lendo intervalo(121 ate 121"), std::string::npos);
    EXPECT_NE(log.find("Modo Debug3 - Nao deve ser usado em producao"), std::string::npos);
    // No fiscal-memory reading of the period went to the printer.
    for (const auto& t : e.Trocas()) EXPECT_EQ(t.parametros.find("DataInicial"), std::string::npos);
}

TEST_F(PeriodoRfd, WithSintegraOnTheConversionsEndInTheMonthsFile) {
    Dia();
    if (HasFatalFailure()) return;
    Estado().GeraSintegraAtivo = true;
    Sintegra().Flag60D = Sintegra().Flag60I = Sintegra().Flag60R = true;
    // 107 padded characters, then 16 digits, then "331", for 126 in all; the run puts the period's
    // dates in place of the 16 digits.
    Sintegra().Registro10 =
        PreencheEspacosDireita("1012345678000199ISENTO", 107) + std::string(16, '9') + "331";
    Sintegra().Registro11 = PreencheEspacosDireita("11RUA", 126);
    const std::string d = SomenteNumeros(hoje);
    ASSERT_EQ(RFD_ConvertedaMFDData(d.c_str(), d.c_str()), 1) << Erro().UltimaMensagem;
    auto linhas = teste::LinhasCrLf(teste::LeArquivo(Rfdtemp("SINTEGRA.TXT")));
    ASSERT_GE(linhas.size(), 6u);
    for (const auto& l : linhas) EXPECT_EQ(l.size(), 126u) << l;
    // Turns ddmmyyyy into yyyymmdd, for example "15032010" into "20100315".
    const std::string aaaammdd = d.substr(4, 4) + d.substr(2, 2) + d.substr(0, 2);
    EXPECT_EQ(linhas[0].substr(107), aaaammdd + aaaammdd + "331");
    EXPECT_EQ(linhas[2].substr(0, 3), "60M");
    std::map<std::string, int> tipos;
    for (const auto& l : linhas) ++tipos[l.substr(0, 3)];
    EXPECT_EQ(tipos["60M"], 1);
    EXPECT_GE(tipos["60A"], 1);
    EXPECT_GE(tipos["60D"], 1);
    // Each 60D line has at least one 60I line, so there are never fewer 60I lines than 60D lines.
    EXPECT_GE(tipos["60I"], tipos["60D"]);
    EXPECT_GE(tipos["60R"], 1);
    // The closing type 90 record repeats the CNPJ and IE of register 10.
    EXPECT_EQ(linhas.back().substr(0, 30), "9012345678000199ISENTO        ");
    EXPECT_FALSE(Estado().GeraSintegraAtivo);
}

// A run downloads the tape of its reductions in one batch and takes each reduction's documents
// out of it: the files, and the text kept of each reduction, are those each reduction made alone
// gives.
TEST_F(PeriodoRfd, ARunDownloadsItsTapeOnceAndGivesTheFilesOfEachReductionAlone) {
    // Three days, each closed by its own reduction Z, so reductions 1 to 3 cover the period.
    const char* const dias[] = {"08/03/2010", "09/03/2010", "10/03/2010"};
    for (const char* dia : dias) {
        Relogio(dia);
        Dia();
        if (HasFatalFailure()) return;
    }
    auto saida = [&] {
        std::map<std::string, std::vector<std::string>> r;  // file name -> its document lines
        for (const auto& a : fs::directory_iterator(home / "rfd")) {
            for (const auto& l : teste::LinhasCrLf(teste::LeArquivo(a.path())))
                if (l.substr(0, 3) >= "E12") r[a.path().filename()].push_back(l);
            fs::remove(a.path());
        }
        return r;
    };
    // DET_n.TXT holds the text kept of reduction n in the scratch folder.
    auto texto = [&](int n) { return teste::LeArquivo(Rfdtemp("DET_" + std::to_string(n) + ".TXT")); };
    auto downloads = [&] {
        int n = 0;
        for (const auto& t : e.Trocas()) n += t.comando == "EmiteLeituraFitaDetalhe";
        return n;
    };
    // Clears the exchange log so downloads() counts only the run that follows.
    e.LimpaRegistros();
    ASSERT_EQ(RFD_ConvertedaMFDData("08032010", "10032010"), 1) << Erro().UltimaMensagem;
    EXPECT_EQ(downloads(), 1);
    const auto emLote = saida();
    const std::string textos[] = {texto(1), texto(2), texto(3)};
    ASSERT_EQ(emLote.size(), 3u);
    e.LimpaRegistros();
    for (int n = 1; n <= 3; ++n) {
        // Converting each reduction alone must give the same kept text and the same files as the
        // batch run.
        ASSERT_EQ(RFD_ConvertedaMFDTexto(std::to_string(n)), 1) << Erro().UltimaMensagem;
        EXPECT_EQ(texto(n), textos[n - 1]) << n;
        EXPECT_NE(textos[n - 1].find("REDU\xC7\xC3O  Z"), std::string::npos) << n;
    }
    EXPECT_EQ(downloads(), 3);
    EXPECT_EQ(saida(), emLote);

    // A batch the printer refuses: the run downloads each reduction alone, with the same files.
    e.ErroEm("EmiteLeituraFitaDetalhe", 8089, "SemDadosNoPeriodo", "Falha provocada", 1);
    e.LimpaRegistros();
    ASSERT_EQ(RFD_ConvertedaMFDData("08032010", "10032010"), 1) << Erro().UltimaMensagem;
    // One refused batch download, then one download for each of the three reductions.
    EXPECT_EQ(downloads(), 1 + 3);
    EXPECT_EQ(saida(), emLote);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(texto(n), textos[n - 1]) << n;
}

}  // namespace
