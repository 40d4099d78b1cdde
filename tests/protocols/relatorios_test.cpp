// Reports of the last Z reduction against a scripted printer: layouts, the sums above the
// 32-bit range, the MFD record's cuts.
#include "driver/protocols/parametros/relatorios.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "comum/ambiente.h"
#include "comum/roteiro.h"
#include "driver/core/configuracao.h"
#include "driver/core/estado.h"
#include "driver/core/formatadores.h"
#include "driver/core/registro.h"
#include "driver/protocols/familias.h"
#include "platform/pastas.h"
#include "protocols/respostas.h"

namespace {

using namespace tarvo;
using teste::Roteiro;

// Pads the decimal text of `v` on the left to `n` digits: Zeros(77, 6) gives "000077".
std::string Zeros(std::int64_t v, int n) {
    return PreencheZerosEsquerda(std::to_string(v), n);
}

// A 616-character reduction text: GT, the two amounts of fields 3 and 4, 19 partial
// totalisers, COO, date.
std::string TextoReducao(std::int64_t gt, std::int64_t f3, std::int64_t f4,
                         const std::vector<std::int64_t>& parciais, int coo, const std::string& data) {
    // The first block is 2 + 18 + 14 + 14 + 64 = 112 characters.
    std::string r = "01" + Zeros(gt, 18) + Zeros(f3, 14) + Zeros(f4, 14) + std::string(64, 'X');
    std::string seis;
    // Adds 19 partial totals of 14 digits each, 266 characters in all; slots missing from
    // `parciais` are written as zero.
    for (std::size_t k = 0; k < 19; ++k) seis += Zeros(k < parciais.size() ? parciais[k] : 0, 14);
    r += seis;
    // With the widths above, `r` already holds 378 characters, so this appends no blanks.
    r += std::string(379 - 1 - r.size(), ' ');
    // Nines fill positions 378 to 567, so the block that follows starts at 568.
    r += std::string(568 - r.size(), '9');
    // This adds 6 + 6 + 2 + 6 + 28 = 48 characters, bringing the text to 616.
    r += Zeros(coo, 6) + "000042" + "00" + data + std::string(28, '7');
    return r;
}

TEST(CamposReducao, SixteenFieldsAtFixedWidths) {
    std::string r = TextoReducao(123456, 1, 2, {3}, 77, "040310");
    ASSERT_EQ(r.size(), 616u);
    std::vector<std::string> c = CamposReducao(r);
    ASSERT_EQ(c.size(), 16u);
    EXPECT_EQ(c[0], "01");
    EXPECT_EQ(c[1], Zeros(123456, 18));
    EXPECT_EQ(c[2], Zeros(1, 14));
    // Field 5 is the whole block of 19 partial totals: 19 × 14 = 266.
    EXPECT_EQ(c[5].size(), 266u);
    EXPECT_EQ(c[10], "000077");
    EXPECT_EQ(c[13], "040310");
    // A short text gives short and empty fields, no garbage.
    c = CamposReducao("01");
    EXPECT_EQ(c[0], "01");
    EXPECT_EQ(c[1], "");
    EXPECT_EQ(c[15], "");
}

TEST(CamposReducao, GrossSalesAddUpIn64Bits) {
    // Three totals of R$ 15 million each: R$ 45 million, beyond a 32-bit count of cents.
    std::string r = TextoReducao(0, 1'500'000'000, 0, {1'500'000'000, 0, 1'500'000'000}, 1, "010110");
    EXPECT_EQ(SomaTotalizadores(r), 4'500'000'000LL);
    // A field that is no number counts 0.
    r.replace(20, 14, "12345678901 AB");
    EXPECT_EQ(SomaTotalizadores(r), 3'000'000'000LL);
    EXPECT_EQ(Centavos("45.000.000,0000"), 4'500'000'000'00LL / 100 * 100);
}

TEST(LinhasSintegra, Are126CharactersWithTheirFieldsInPlace) {
    // The amount comes out in 16 digits. The 18-digit total keeps its last 16 digits, so Zeros(99,
    // 18) becomes Zeros(99, 16).
    std::string m = Linha60M("040310", "SERIE123", "1", "", "42", "7", "1", 4'500'000'000LL, Zeros(99, 18));
    ASSERT_EQ(m.size(), 126u);
    // The ddmmyy date "040310" comes out as yyyymmdd with 20 in front: "20100304".
    EXPECT_EQ(m.substr(0, 11), "60M20100304");
    EXPECT_EQ(m.substr(11, 20), "SERIE123            ");
    EXPECT_EQ(m.substr(31, 3), "001");
    EXPECT_EQ(m.substr(34, 2), "2D");
    // The empty fourth argument becomes six zeros.
    EXPECT_EQ(m.substr(36, 6), "000000");
    EXPECT_EQ(m.substr(42, 6), "000042");
    EXPECT_EQ(m.substr(48, 6), "000007");
    EXPECT_EQ(m.substr(54, 3), "001");
    EXPECT_EQ(m.substr(57, 16), "0000004500000000");
    EXPECT_EQ(m.substr(73, 16), Zeros(99, 16));
    EXPECT_EQ(m.substr(89), std::string(37, ' '));
    std::string a = Linha60A("040310", "SERIE123", "1800", "1234");
    ASSERT_EQ(a.size(), 126u);
    EXPECT_EQ(a.substr(0, 31), "60A20100304SERIE123            ");
    EXPECT_EQ(a.substr(31, 4), "1800");
    // The amount "1234" is padded with zeros on the left to 12 digits.
    EXPECT_EQ(a.substr(35, 12), "000000001234");
    // A rate code shorter than four characters is padded on the right with blanks.
    EXPECT_EQ(Linha60A("040310", "S", "F", "1").substr(31, 4), "F   ");
}

// Readings no test names read as zero.
class Relatorios : public teste::ComRespostas {
  protected:
    void SetUp() override {
        ComRespostas::SetUp();
        // Liga is skipped if the base set-up failed fatally.
        if (HasFatalFailure()) return;
        Liga("CorrigeRelogioZ=0\r\n");
    }
    // This gives the default answer for keys with no scripted reply. `rfind(prefix, 0) == 0` tests
    // whether the key starts with the command name and a space; any other command gets empty data.
    std::string Padrao(const std::string& chave) override {
        if (chave.rfind("LeMoeda ", 0) == 0) return "ValorMoeda=0,0000";
        if (chave.rfind("LeInteiro ", 0) == 0) return "ValorInteiro=0";
        if (chave.rfind("LeIndicador ", 0) == 0) return "ValorNumericoIndicador=11";
        return "";
    }
    void Moeda(const std::string& nome, const std::string& valor) {
        // A key is the command, a space and its parameters exactly as sent. The stored pair holds
        // the return code "0" and the reply data.
        respostas["LeMoeda NomeDadoMonetario=\"" + nome + "\""] = {"0", "ValorMoeda=" + valor};
    }
    void Inteiro(const std::string& nome, const std::string& valor) {
        respostas["LeInteiro NomeInteiro=\"" + nome + "\""] = {"0", "ValorInteiro=" + valor};
    }
    void Texto(const std::string& nome, const std::string& valor) {
        respostas["LeTexto NomeTexto=\"" + nome + "\""] = {"0", "ValorTexto=\"" + valor + "\""};
    }
    // Splits the file on CRLF. A final CRLF leaves no empty trailing line, because the loop ends
    // once `i` reaches the size.
    std::vector<std::string> Linhas(const std::string& arquivo) {
        std::vector<std::string> r;
        std::string t = teste::LeArquivo(arquivo);
        for (std::size_t i = 0; i < t.size();) {
            std::size_t f = t.find("\r\n", i);
            if (f == std::string::npos) f = t.size();
            r.push_back(t.substr(i, f - i));
            i = f + 2;
        }
        return r;
    }
};

TEST_F(Relatorios, TheSummaryMapAddsTotalsBeyondTheThirtyTwoBitRangeAndHidesItsPlaceHolder) {
    Inteiro("CRZ", "3");
    Inteiro("COOReducao[3]", "120");
    Moeda("CancelamentosICMSReducao[3]", "12,3400");
    Moeda("DescontosReducao[3]", "1,0000");
    Moeda("TotalAliquotaF1Reducao[3]", "15000000,0000");
    Moeda("TotalAliquotaI1Reducao[3]", "7000000,0000");
    Moeda("TotalAliquotaFS1Reducao[3]", "100,0000");
    Moeda("Aliquota00Reducao[3]", "18,0000");
    Moeda("TotalAliquota00Reducao[3]", "9000000,0000");
    Moeda("Aliquota01Reducao[3]", "5,0000");
    Moeda("TotalAliquota01Reducao[3]", "50,5000");
    respostas["LeIndicador NomeIndicador=\"Aliquota01ICMSReducao[3]\""] = {"0", "ValorNumericoIndicador=00"};
    // Venda Bruta is 15'000'000 + 7'000'000 + 100 + 9'000'000 + 50,50 + 12,34 cancelled + 1,00
    // discounted = 31000163,84. Venda Liquida keeps only the ICMS totals: F1 + I1 + rate 00 =
    // 31000000,00.
    EXPECT_EQ(parametros::Tarvo_MapaResumo(), 1);
    // ISS is FS1 100 plus rate 01 at 50,50, because rate 01 answers indicator 00 while every other
    // rate gets the default 11.
    EXPECT_EQ(Linhas(ArquivoRetorno()),
              (std::vector<std::string>{
                  AlinhaTexto("Contador de Reducao Z..:", "3", 48),
                  AlinhaTexto("COO....................:", "000120", 48),
                  AlinhaTexto("Venda Bruta............:", "31000163,84", 48),
                  AlinhaTexto("Venda Liquida..........:", "31000000,00", 48),
                  AlinhaTexto("Cancelamentos..........:", "12,34", 48),
                  AlinhaTexto("Acr\xE9scimos.............:", "0,00", 48),
                  AlinhaTexto("Descontos..............:", "1,00", 48),
                  AlinhaTexto("ISS....................:", "150,50", 48),
                  AlinhaTexto("Substitui\xE7\xE3o Tribut\xE1ria:", "15000000,00", 48),
                  AlinhaTexto("Isen\xE7\xE3o................:", "7000000,00", 48),
                  AlinhaTexto("N\xE3o Incid\xEAncia.........:", "0,00", 48),
                  // Only the ICMS rate has a line; the slots of rate 0000 have none.
                  AlinhaTexto("1800...................:", "9000000,00", 48),
              }));
    // After a successful run, no scratch file is left in the home folder.
    EXPECT_FALSE(plataforma::ExisteArquivo(home / "RETORNO.DAT"));
}

TEST_F(Relatorios, AFailingReadingStopsTheSummaryMapAndKeepsItsScratchFile) {
    Inteiro("CRZ", "3");
    // Only the discounts reading fails, with 8004, after the earlier readings have succeeded.
    respostas["LeMoeda NomeDadoMonetario=\"DescontosReducao[3]\""] = {"8004",
                                                                      "\"Registrador\" \"Inexistente\""};
    EXPECT_EQ(parametros::Tarvo_MapaResumo(), 0);
    EXPECT_EQ(Erro().UltimoRetorno, 8004);
    std::vector<std::string> l = Linhas(home / "RETORNO.DAT");
    // The four lines written before the failure stay in the scratch file; in it, cancellations
    // come fourth.
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[3], AlinhaTexto("Cancelamentos..........:", "0,00", 48));
}

TEST_F(Relatorios, TheMasterReportOfTheFirstReductionHasNoInitialCoo) {
    Texto("NumeroSerieECF", "TV0105");
    Inteiro("ECF", "7");
    Inteiro("CRO", "2");
    // With CRZ 1 there is no earlier reduction, so COO Inicial is printed as zeros.
    Inteiro("CRZ", "1");
    Inteiro("COOReducao[1]", "55");
    Texto("DadosUltimaReducaoZ", TextoReducao(2'500'000'000LL, 10, 20, {30, 1'000'000'000LL}, 55, "040310"));
    EXPECT_EQ(parametros::Tarvo_RelatorioTipo60Mestre(), 1);
    std::vector<std::string> l = Linhas(ArquivoRetorno());
    ASSERT_EQ(l.size(), 12u);
    for (const std::string& x : l) EXPECT_EQ(x.size(), 48u) << x;
    EXPECT_EQ(l[2], AlinhaTexto("Data de emissao           :", "04/03/10", 48));
    EXPECT_EQ(l[4], AlinhaTexto("N\xFAmero do equipamento     :", "0007", 48));
    EXPECT_EQ(l[6], AlinhaTexto("COO Inicial               :", "000000", 48));
    EXPECT_EQ(l[7], AlinhaTexto("COO Final                 :", "000055", 48));
    EXPECT_EQ(l[8], AlinhaTexto("Contador de reducoes      :", "0001", 48));
    EXPECT_EQ(l[9], AlinhaTexto("Reinicio de Operacao      :", "0002", 48));
    // Venda Bruta is 10 + 20 + 30 + 1'000'000'000 cents (fields 3 and 4 plus the partial totals),
    // which prints as 10000000,60.
    EXPECT_EQ(l[10], AlinhaTexto("Venda Bruta               :", "10000000,60", 48));
    // The 18-digit GT of 2'500'000'000 cents prints as 25000000,00.
    EXPECT_EQ(l[11], AlinhaTexto("Totalizador geral         :", "25000000,00", 48));
    // No reading of reduction 0 was asked for.
    for (const std::string& c : impressora->Comandos()) EXPECT_EQ(c.find("COOReducao[0]"), std::string::npos);
}

TEST_F(Relatorios, TheLastReductionTextJoinedByCommasOr632BlanksWhenItCannotBeRead) {
    respostas["LeTexto NomeTexto=\"DadosUltimaReducaoZ\""] = {"8004", "\"x\" \"y\""};
    EXPECT_EQ(parametros::Tarvo_DadosUltimaReducao(nullptr), 0);
    // When the reading fails, the return text is 632 blanks.
    EXPECT_EQ(Erro().TextoRetorno, std::string(632, ' '));
    std::string r = TextoReducao(1, 2, 3, {4}, 5, "060710");
    Texto("DadosUltimaReducaoZ", r);
    EXPECT_EQ(parametros::Tarvo_DadosUltimaReducao(nullptr), 1);
    // A read text of 616 characters is returned as 16 fields joined by 15 commas: 631 characters.
    EXPECT_EQ(Erro().TextoRetorno.size(), 631u);
    EXPECT_EQ(Erro().TextoRetorno.substr(0, 22), "01," + Zeros(1, 18) + ",");
    // The last 36 characters are the date, a comma and the 28 sevens split into two fields of 14.
    EXPECT_EQ(Erro().TextoRetorno.substr(Erro().TextoRetorno.size() - 36),
              "060710," + std::string(14, '7') + "," + std::string(14, '7'));
}

TEST_F(Relatorios, TheMfdRecordCutsTheCountersOutOfTheReductionsDetailTapeCopy) {
    std::string r = TextoReducao(777, 0, 0, {}, 9, "050310");
    Texto("DadosUltimaReducaoZ", r);
    // The reduction's copy as the printer streams it: 48-column lines without line feeds.
    auto L = [](const std::string& rotulo, const std::string& valor) {
        return AlinhaTexto(rotulo, valor, 48);
    };
    std::string fita = "REDU\xC7\xC3O  Z\nMOVIMENTO DO DIA: 05/03/2010\n" +
                       L("Contador de Rein\xA1"
                         "cio de Opera\x87\xC6o:",
                         "000002") +
                       L("Contador de Redu\x87\xC6o Z:", "000004") +
                       L("Contador de Cupom Fiscal:", "000011") + L("Contador de Fita Detalhe:", "000012") +
                       L("Comprovante de Cr\x82"
                         "dito ou D\x82"
                         "bito:",
                         "000013") +
                       L("Contador Geral de Relat\xA2rio Gerencial:", "000014") +
                       L("Opera\x87\xC6o N\xC6o Fiscal Cancelada:", "000015") +
                       L("Cupom Fiscal Cancelado:", "000016") +
                       L("Contador Geral de Opera\x87\xC6o N\xC6o Fiscal:", "000017") +
                       L("Comprovante N\xC6o Emitido:", "000018");
    // The index [0004] matches the CRZ that the tape copy prints.
    Moeda("TotalAliquotaI1Reducao[0004]", "12,3400");
    Moeda("CancelamentosISSQNReducao[0004]", "1,0000");
    std::string registro;
    // The printer keeps answering the same piece: the capture would not end, so the piece
    // is served once and then nothing.
    bool servido = false;
    // The old scripted printer is destroyed before its replacement is built on the same device
    // folder and port.
    impressora.reset();
    // The handler serves scripted replies by key and answers unscripted LeMoeda with zero;
    // anything else gets code 0 with empty data.
    impressora = std::make_unique<Roteiro>(dev.Caminho(), "COM1", [&](const std::string& q) {
        std::string chave = teste::Roteiro::ComandoEParametros(q);
        std::string dados;
        if (chave == "LeImpressao ") {
            dados = "TextoImpressao=\"" + (servido ? std::string() : fita) + "\"";
            servido = true;
        } else if (auto it = respostas.find(chave); it != respostas.end()) {
            dados = it->second.second;
        } else if (chave.rfind("LeMoeda ", 0) == 0) {
            dados = "ValorMoeda=0,0000";
        }
        return teste::Resposta{{Roteiro::Quadro(Roteiro::Pacote(q), "0", dados)}};
    });
    EXPECT_EQ(RixDadosUltimaReducao(registro), 1);
    std::vector<std::string> f;
    // The split keeps empty fields and the part after the last comma, so 36 commas give 37 fields.
    for (std::size_t i = 0;;) {
        std::size_t v = registro.find(',', i);
        f.push_back(registro.substr(i, v == std::string::npos ? std::string::npos : v - i));
        if (v == std::string::npos) break;
        i = v + 1;
    }
    ASSERT_EQ(f.size(), 37u);
    EXPECT_EQ(registro.size(), 1278u);
    EXPECT_EQ(f[0], "01");
    // Six-digit counters from the tape keep their last four digits here: 000002 becomes 0002.
    EXPECT_EQ(f[1], "0002");    // CRO
    EXPECT_EQ(f[2], "0004");    // CRZ
    EXPECT_EQ(f[3], "000009");  // COO of the reduction
    // This is the "000042" that follows the COO in the reduction text.
    EXPECT_EQ(f[4], "000042");
    EXPECT_EQ(f[5], "000011");
    EXPECT_EQ(f[6], "000014");
    EXPECT_EQ(f[7], "000012");
    EXPECT_EQ(f[8], "0015");
    EXPECT_EQ(f[9], "0016");
    EXPECT_EQ(f[10], std::string(120, '0'));
    EXPECT_EQ(f[12], "0013");
    EXPECT_EQ(f[13], "0018");
    EXPECT_EQ(f[14], "0000");
    EXPECT_EQ(f[15], Zeros(777, 18));
    EXPECT_EQ(f[16].size(), 224u);
    // TotalAliquotaI1Reducao "12,3400" becomes 1234 cents in 14 digits.
    EXPECT_EQ(f[17], Zeros(1234, 14));
    // CancelamentosISSQNReducao "1,0000" becomes 100 cents.
    EXPECT_EQ(f[28], Zeros(100, 14));
    EXPECT_EQ(f[29], std::string(392, '0'));
    // This is the 64-character block at offset 48 of the reduction text.
    EXPECT_EQ(f[35], std::string(64, 'X'));
    EXPECT_EQ(f[36], "050310");
    bool pediuFita = false;
    for (const std::string& c : impressora->Comandos())
        pediuFita |= c == "EmiteLeituraFitaDetalhe;COOInicial=000009 COOFinal=000009 Destino=\"S\"";
    EXPECT_TRUE(pediuFita);
}

}  // namespace
