/*
 * Tests how the program's INI file is loaded. Each case writes a file into a temporary program
 * folder, runs tarvo::CarregaConfiguracao, then checks two things: the values held in memory
 * through Config(), and the keys written back to the file. Loading is expected to fill in missing
 * keys, replace bad or out-of-range values with defaults, and reset the run-time state. Paths and
 * ports are reshaped in memory while the file keeps what the operator wrote. The packet counter
 * and the flag writers are checked against the same file after a load.
 */
#include "driver/core/configuracao.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "comum/ambiente.h"
#include "driver/core/estado.h"
#include "platform/ini.h"

namespace {

using plataforma::ArquivoIni;
using tarvo::Config;

class Carga : public ::testing::Test {
  protected:
    // The order of these two members matters: home must be built before v, because v's initializer
    // reads home.Caminho(). Swapping the two declarations would read a folder that does not exist
    // yet.
    teste::PastaTemporaria home;
    teste::Variavel v{"TARVO_HOME", home.Caminho()};
    std::string Ini() const { return home / "TARVO.INI"; }
    std::string Chave(const char* secao, const char* chave) {
        return ArquivoIni::LeChave(Ini(), secao, chave, "<none>");
    }
    // Each call replaces the whole file before loading, so keys from an earlier case in the same
    // test do not carry over unless loading itself wrote them back.
    void Carrega(const std::string& conteudo) {
        teste::EscreveArquivo(Ini(), conteudo);
        tarvo::CarregaConfiguracao();
    }
};

TEST_F(Carga, AnEmptyProgramFolderGetsACompleteNormalisedFile) {
    tarvo::CarregaConfiguracao();
    EXPECT_EQ(teste::LeArquivo(Ini()),
              "[Sistema]\r\n"
              "ModeloImp=TARVO_RIX\r\n"
              "Porta=COM1\r\n"
              "Path=C:\\\r\n"
              "HabilitaICMSCupom=0\r\n"
              "TimeOutRedZ=40\r\n"
              "TimeOutComandos=10\r\n"
              "EspacamentoDocumentos=7\r\n"
              "ChecaCTS=1\r\n"
              "CorrigeRelogioZ=1\r\n"
              "SANGRIA=1\r\n"
              "SUPRIMENTO=0\r\n"
              "LMFAutomatico=0\r\n");
    EXPECT_EQ(Config().FamiliaModelo, 0);
    EXPECT_EQ(Config().Path, home.Caminho());
    EXPECT_EQ(Config().PathRFD, home.Caminho());
    EXPECT_EQ(Config().PortaDispositivo, "\\\\.\\COM1");
    EXPECT_EQ(Config().PortaBaud, "115200");
    EXPECT_TRUE(Config().LmfAutomaticaFeita);
}

// Model codes match exactly and by case, so "tarvo_sarto" falls back to family 0 like an empty
// code. Whatever was read, unknown or not, is written back unchanged.
TEST_F(Carga, ModelCodesChooseFamilyAndSubModel) {
    struct Caso {
        const char* modelo;
        int familia, submodelo;
    } casos[] = {{"TARVO_SARTO", 2, 0},
                 {"TARVO_LISKO", 1, 0},
                 {"TARVO_NARDO", 0, 2},
                 {"TARVO_VESK", 0, 3},
                 {"TARVO_KELT_LPT", 4, 0},
                 {"TARVO_KELT_SERIAL", 5, 0},
                 {"TARVO_ORVIKTH", 0, 1},
                 {"TARVO_DASK300", 0, 1},
                 {"TARVO_RIX", 0, 0},
                 {"tarvo_sarto", 0, 0},
                 {"", 0, 0}};
    for (const Caso& c : casos) {
        Carrega(std::string("[Sistema]\r\nModeloImp=") + c.modelo + "\r\n");
        EXPECT_EQ(Config().FamiliaModelo, c.familia) << c.modelo;
        EXPECT_EQ(Config().SubModelo, c.submodelo) << c.modelo;
        EXPECT_EQ(Chave("Sistema", "ModeloImp"), c.modelo);
    }
}

// A timeout of 3 is raised to 5. A non-numeric value falls back to its default (40, 7) and the
// default is written back. Switch values other than 0 or 1 are rewritten: 2 becomes "0" and 7
// becomes "1".
TEST_F(Carga, NumbersAreNormalisedAndWrittenBack) {
    Carrega(
        "[Sistema]\r\nTimeOutComandos=3\r\nTimeOutRedZ=x\r\nEspacamentoDocumentos=abc\r\n"
        "HabilitaICMSCupom=2\r\nChecaCTS=0\r\nCorrigeRelogioZ=7\r\nConfigRede=sim\r\n");
    EXPECT_EQ(Config().TimeOutComandos, 5);
    EXPECT_EQ(Chave("Sistema", "TimeOutComandos"), "5");
    EXPECT_EQ(Chave("Sistema", "TimeOutRedZ"), "40");
    EXPECT_EQ(Config().EspacamentoDocumentos, 7);
    EXPECT_FALSE(Config().HabilitaICMSCupom);
    EXPECT_EQ(Chave("Sistema", "HabilitaICMSCupom"), "0");
    EXPECT_FALSE(Config().ChecaCTS);
    EXPECT_EQ(Chave("Sistema", "CorrigeRelogioZ"), "1");
    EXPECT_EQ(Config().ConfigRede, 0);

    // A non-numeric TimeOutComandos gives the default 10, not the floor of 5, so the floor applies
    // only to numbers that are too small.
    Carrega("[Sistema]\r\nTimeOutComandos=abc\r\n");
    EXPECT_EQ(Config().TimeOutComandos, 10);
}

// The drive letter is dropped and the rest is placed under the program folder with a trailing "/":
// D:\work becomes home + "work/". The file keeps "D:\work".
TEST_F(Carga, WorkFolderGetsItsSeparatorInMemoryOnly) {
    Carrega("[Sistema]\r\nPath=D:\\work\r\n");
    EXPECT_EQ(Config().Path, home.Caminho() + "work/");
    EXPECT_EQ(Chave("Sistema", "Path"), "D:\\work");
}

// With no RFD subfolder the PathRFD key stays absent. Once the subfolder exists, its full path is
// chosen and written to the file. An explicit key wins and keeps its own spelling in the file.
TEST_F(Carga, FiscalFileFoldersDefaultToTheProgramFolderOrItsSubFolder) {
    Carrega("");
    EXPECT_EQ(Chave("Sistema", "PathRFD"), "<none>");
    std::filesystem::create_directory(home / "RFD");
    std::filesystem::create_directory(home / "Memorias");
    Carrega("");
    EXPECT_EQ(Config().PathRFD, home.Caminho() + "RFD/");
    EXPECT_EQ(Chave("Sistema", "PathRFD"), home.Caminho() + "RFD/");
    EXPECT_EQ(Config().PathTDM, home.Caminho() + "Memorias/");
    Carrega("[Sistema]\r\nPathRFD=C:\\fiscal\r\n");
    EXPECT_EQ(Config().PathRFD, home.Caminho() + "fiscal/");
    EXPECT_EQ(Chave("Sistema", "PathRFD"), "C:\\fiscal");
}

// UF is upper-cased. RJ turns the campaign on by itself, while MG needs HabilitaICMSCupom=1.
TEST_F(Carga, StateCampaignFollowsTheStateAndTheIcmsSwitch) {
    Carrega("[ECF]\r\nUF=rj\r\n");
    EXPECT_EQ(Config().UF, "RJ");
    EXPECT_TRUE(Config().CampanhaEstadual);
    Carrega("[ECF]\r\nUF=MG\r\n");
    EXPECT_FALSE(Config().CampanhaEstadual);
    Carrega("[ECF]\r\nUF=MG\r\n[Sistema]\r\nHabilitaICMSCupom=1\r\n");
    EXPECT_TRUE(Config().CampanhaEstadual);
}

// HabilitaCorte is ignored for a model with no sub-model (TipoCorte stays 0). With TARVO_VESK
// (sub-model 3) it is kept, and a non-numeric value is rewritten as "0".
TEST_F(Carga, CutterSettingCountsOnlyForSubModels) {
    Carrega("[Sistema]\r\nHabilitaCorte=3\r\n");
    EXPECT_EQ(Config().TipoCorte, 0);
    Carrega("[Sistema]\r\nModeloImp=TARVO_VESK\r\nHabilitaCorte=3\r\n");
    EXPECT_EQ(Config().TipoCorte, 3);
    EXPECT_EQ(Chave("Sistema", "HabilitaCorte"), "3");
    Carrega("[Sistema]\r\nModeloImp=TARVO_VESK\r\nHabilitaCorte=x\r\n");
    EXPECT_EQ(Chave("Sistema", "HabilitaCorte"), "0");
}

TEST_F(Carga, SwitchesAreReadOnceAsTheirKeysMeanThem) {
    // GERA_RFD_REDZ only on "1"; the memory-dump way on anything but "0"; the drawer
    // inverted only on "1".
    struct Caso {
        const char* chaves;
        bool geraRfd, pelasMemorias, gavetaInvertida;
    };
    for (const Caso& caso :
         {Caso{"", false, false, false},
          Caso{"GERA_RFD_REDZ=1\r\nTIPO_GERA_RFD_REDZ=1\r\nModoGaveta=1\r\n", true, true, true},
          Caso{"GERA_RFD_REDZ=2\r\nTIPO_GERA_RFD_REDZ=2\r\nModoGaveta=2\r\n", false, true, false},
          Caso{"GERA_RFD_REDZ=0\r\nTIPO_GERA_RFD_REDZ=0\r\nModoGaveta=0\r\n", false, false, false}}) {
        Carrega(std::string("[Sistema]\r\n") + caso.chaves);
        EXPECT_EQ(Config().GeraRfdRedZ, caso.geraRfd) << caso.chaves;
        EXPECT_EQ(Config().RfdPelasMemorias, caso.pelasMemorias) << caso.chaves;
        EXPECT_EQ(Config().GavetaInvertida, caso.gavetaInvertida) << caso.chaves;
    }
}

// The port is upper-cased (Com12 becomes COM12) and gets the device prefix. For the default family
// the baud is fixed at 115200, and the BAUD key is left as written. An unreadable port such as
// COMX is rewritten as COM1.
TEST_F(Carga, PortKeysArePerFamily) {
    Carrega("[Sistema]\r\nPorta=Com12\r\nBAUD=4800\r\n");
    EXPECT_EQ(Config().PortaDispositivo, "\\\\.\\COM12");
    EXPECT_EQ(Chave("Sistema", "Porta"), "COM12");
    EXPECT_EQ(Config().PortaBaud, "115200");
    EXPECT_EQ(Chave("Sistema", "BAUD"), "4800");  // not written back
    Carrega("[Sistema]\r\nPorta=COMX\r\nBAUD=19200\r\n");
    EXPECT_EQ(Chave("Sistema", "Porta"), "COM1");
    EXPECT_EQ(Config().PortaBaud, "19200");
    Carrega("[Sistema]\r\nModeloImp=TARVO_KELT_SERIAL\r\nBAUD=4800\r\n");
    EXPECT_EQ(Config().PortaBaud, "4800");
    // Under the LPT family each spelling maps to the fixed name in this table. A COM port becomes
    // LPT1.
    for (auto [porta, esperado] : {std::pair{"LPT", "LPT1"},
                                   {"LPT12", "LPT1"},
                                   {"LPT2", "LPT2"},
                                   {"COM1", "LPT1"},
                                   {"LPTX", "LPT1"},
                                   {"LPT3X", "LPT1"},
                                   {"LPT3XY", "LPT3"}}) {
        // Endereco is read as hexadecimal: 278 gives the data port 632, with status at 633 and
        // control at 634.
        Carrega(std::string("[Sistema]\r\nModeloImp=TARVO_KELT_LPT\r\nPorta=") + porta +
                "\r\nEndereco=278\r\n");
        EXPECT_EQ(Chave("Sistema", "Porta"), esperado) << porta;
        EXPECT_EQ(Config().PortaDados, 632);
        EXPECT_EQ(Config().PortaStatus, 633);
        EXPECT_EQ(Config().PortaControle, 634);
    }
    // A non-hex address gives the data port 888.
    Carrega("[Sistema]\r\nModeloImp=TARVO_KELT_LPT\r\nEndereco=zz\r\n");
    EXPECT_EQ(Config().PortaDados, 888);
}

// Each call adds one to NumPkt and stores it. 254 leads to 255, then wraps to 1. A non-numeric
// value counts as 1, so the next call gives 2. The out-of-range 900 gives 1, and "1" is written
// back.
TEST_F(Carga, PacketNumbersRunFromOneTo255) {
    Carrega("");
    EXPECT_EQ(tarvo::ProximoPacote(), 2);  // missing NumPkt counts as 1
    EXPECT_EQ(tarvo::ProximoPacote(), 3);
    ArquivoIni::GravaChave(Ini(), "Flags", "NumPkt", "254");
    EXPECT_EQ(tarvo::ProximoPacote(), 255);
    EXPECT_EQ(tarvo::ProximoPacote(), 1);
    ArquivoIni::GravaChave(Ini(), "Flags", "NumPkt", "lixo");
    EXPECT_EQ(tarvo::ProximoPacote(), 2);
    ArquivoIni::GravaChave(Ini(), "Flags", "NumPkt", "900");
    EXPECT_EQ(tarvo::ProximoPacote(), 1);
    EXPECT_EQ(Chave("Flags", "NumPkt"), "1");
}

// LMFAutomatico=1 leaves LmfAutomaticaFeita false. Each writer must update memory and the file
// together.
TEST_F(Carga, FlagWritersKeepMemoryAndFileTogether) {
    Carrega("[Flags]\r\nGerencial=1\r\n[Sistema]\r\nLMFAutomatico=1\r\n");
    EXPECT_EQ(Config().Gerencial, 1);
    EXPECT_FALSE(Config().LmfAutomaticaFeita);
    tarvo::GravaFlagGerencial(0);
    EXPECT_EQ(Config().Gerencial, 0);
    EXPECT_EQ(Chave("Flags", "Gerencial"), "0");
    tarvo::GravaUltimaLMF("12/2010");
    EXPECT_EQ(Config().LMFAUT_UltimaData, "12/2010");
    EXPECT_EQ(Chave("Flags", "LMFAUT_UltimaData"), "12/2010");
}

// Run-time fields set before the load must come back cleared, and EmiteLMF_RFD must come back set.
TEST_F(Carga, LoadResetsTheRunTimeState) {
    tarvo::Estado().PrimeiroUsoFeito = true;
    tarvo::Estado().NomeOperador = "ANA";
    tarvo::Estado().ArmazenamentoRFD = true;
    Carrega("");
    EXPECT_FALSE(tarvo::Estado().PrimeiroUsoFeito);
    EXPECT_EQ(tarvo::Estado().NomeOperador, "");
    EXPECT_FALSE(tarvo::Estado().ArmazenamentoRFD);
    EXPECT_TRUE(tarvo::Estado().EmiteLMF_RFD);
}

TEST_F(Carga, CommentsAndUnknownSectionsSurviveTheWriteBack) {
    const std::string original =
        "; configured by the installer\r\n[Loja]\r\nNome=Mercado\r\n\r\n[Sistema]\r\nPorta=COM2\r\n";
    Carrega(original);
    std::string depois = teste::LeArquivo(Ini());
    // The compared prefix covers the comment line and the start of the [Loja] section, which must
    // keep their bytes.
    EXPECT_EQ(depois.substr(0, 46), original.substr(0, 46));
    // The missing keys are appended after the existing Porta key inside [Sistema], not in a new
    // section.
    EXPECT_NE(depois.find("[Sistema]\r\nPorta=COM2\r\nModeloImp=TARVO_RIX\r\n"), std::string::npos) << depois;
}

}  // namespace
