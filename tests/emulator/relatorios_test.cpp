// Readings and the day: X reading, Z reduction and the fiscal memory, the day rules, the print
// capture, the detail-tape download and the fiscal-memory reading, with the printed layouts
// that the driver's text readers rely on.
#include <gtest/gtest.h>

#include <algorithm>

#include "auxiliar.h"

using namespace emulador;

namespace {

// Fixture on an emulated printer p. Ok runs a command that must succeed, X returns the reply with
// its codigo and dados, and Erro returns the error code.
class Dia : public teste::ComImpressora {
  protected:
    // Issues one whole fiscal receipt, which takes one COO: a single item of quantity 1 at preco,
    // paid in full with forma, then closed. The default -2 is the slot that the table tests read
    // as "Dinheiro".
    void Venda(const std::string& aliquota, const std::string& preco, const std::string& forma = "-2") {
        Ok("AbreCupomFiscal");
        Ok("VendeItem", aliquota + R"( NomeProduto="P" PrecoUnitario=)" + preco + " Quantidade=1,000");
        Ok("PagaCupom", "CodMeioPagamento=" + forma + " Valor=" + preco);
        Ok("EncerraDocumento");
    }
    // Keeps only the digits, so indicator replies are compared by value whatever text surrounds
    // it, e.g. "11" or "00".
    static std::string Digitos(const std::string& s) {
        std::string d;
        for (char c : s)
            if (c >= '0' && c <= '9') d += c;
        return d;
    }
    // Removing the line feeds keeps the fixed offsets valid across the line ends of a download.
    static std::string SemQuebras(std::string s) {
        s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
        return s;
    }
};

}  // namespace

TEST_F(Dia, ReducaoZFechaODiaNaMemoriaFiscal) {
    // The two sales make 100,00 + 20,00 = 120,00, so the GT is 12000 centavos. The 30,00 of the
    // non-fiscal receipt goes to naoFiscal[0], not to the GT.
    Venda("CodAliquota=0", "100,00");
    Venda("CodAliquota=3", "20,00", "0");
    Ok("AbreCupomNaoFiscal");
    Ok("EmiteItemNaoFiscal", "CodNaoFiscal=0 Valor=30,00");
    Ok("PagaCupom", "CodMeioPagamento=-2 Valor=30,00");
    Ok("EncerraDocumento");
    Ok("EmiteLeituraX", R"(Operador="")");
    EXPECT_EQ(p.fita.back().tipo, TipoDocumento::LeituraX);
    // The non-fiscal receipt and the X reading are the two documents counted in GNF.
    EXPECT_EQ(p.contadores.gnf, 2);
    Ok("EmiteReducaoZ", R"(Operador="ANA")");

    // The COOs run as follows: 1 and 2 are the receipts, 3 the non-fiscal one, 4 the X reading, 5
    // the reduction. Hence coo 5, cooInicial 1 and cooInicioDia 6.
    ASSERT_EQ(p.memoriaFiscal.size(), 1u);
    const RegistroZ& z = p.memoriaFiscal[0];
    EXPECT_EQ(z.crz, 1);
    EXPECT_EQ(z.coo, 5);
    EXPECT_EQ(z.cooInicial, 1);
    EXPECT_EQ(z.gt, 12000);
    EXPECT_EQ(z.VendaBruta(), 12000);
    EXPECT_EQ(z.totais.aliquota[0], 10000);
    EXPECT_EQ(z.totais.naoFiscal[0], 3000);
    EXPECT_EQ(z.movimento.Data(), "15/03/2010");
    // The day starts again.
    EXPECT_EQ(p.dia.aliquota[0], 0);
    EXPECT_EQ(p.dia.dinheiro, 0);
    EXPECT_EQ(p.gtInicial, 12000);
    EXPECT_EQ(p.cooInicioDia, 6);
    EXPECT_FALSE(p.movimentoAberto);

    std::string r = X("LeTexto", R"(NomeTexto="DadosUltimaReducaoZ")").dados;
    // The reply reads ValorTexto="…": a 12-character prefix and one closing quote around 616 data
    // characters.
    ASSERT_EQ(r.size(), 13u + 616u);
    std::string d = r.substr(12, 616);
    EXPECT_EQ(d.substr(0, 2), "00");
    // The GT in 18 digits, in centavos.
    EXPECT_EQ(d.substr(2, 18), "000000000000012000");
    EXPECT_EQ(d.substr(48, 8), "18001200");                   // rates of slots 0 and 1
    EXPECT_EQ(d.substr(112, 14), "00000000010000");           // total of slot 0
    // Slot 3's total starts at 112 + 3 × 14 = 154.
    EXPECT_EQ(d.substr(112 + 3 * 14, 14), "00000000002000");  // slot 3 (ISS)
    EXPECT_EQ(d.substr(406, 14), "00000000003000");           // non-fiscal totaliser 0
    EXPECT_EQ(d.substr(568, 6), "000005");                    // COO of the reduction
    EXPECT_EQ(d.substr(574, 6), "000002");                    // GNF
    // 616 − 33 − 1 = 582, where the date sits as ddmmyy.
    EXPECT_EQ(d.substr(616 - 33 - 1, 6), "150310");           // 33 before the end, counted from 1

    EXPECT_EQ(X("LeMoeda", R"(NomeDadoMonetario="TotalAliquota00Reducao[1]")").dados, "ValorMoeda=100,0000");
    EXPECT_EQ(X("LeMoeda", R"(NomeDadoMonetario="Aliquota03Reducao[1]")").dados, "ValorMoeda=5,0000");
    EXPECT_EQ(X("LeMoeda", R"(NomeDadoMonetario="Aliquota09Reducao[1]")").dados, "ValorMoeda=0,0000");
    EXPECT_EQ(Digitos(X("LeIndicador", R"(NomeIndicador="Aliquota00ICMSReducao[1]")").dados), "11");
    EXPECT_EQ(Digitos(X("LeIndicador", R"(NomeIndicador="Aliquota03ICMSReducao[1]")").dados), "00");
    EXPECT_EQ(X("LeInteiro", R"(NomeInteiro="COOReducao[1]")").dados, "ValorInteiro=5");
    EXPECT_EQ(X("LeData", R"(NomeData="DataReducao[1]")").dados, "ValorData=#15/03/2010#");
    // Reductions are numbered from 1. With a single one stored, both [0] and [2] give kSemDados.
    EXPECT_EQ(Erro("LeInteiro", R"(NomeInteiro="COOReducao[0]")"), erro::kSemDados);
    EXPECT_EQ(Erro("LeInteiro", R"(NomeInteiro="COOReducao[2]")"), erro::kSemDados);

    // The same day stays closed; the next one opens.
    EXPECT_EQ(Erro("AbreCupomFiscal"), erro::kDiaFechado);
    EXPECT_EQ(Erro("EmiteReducaoZ"), erro::kDiaFechado);
    EXPECT_EQ(Digitos(X("LeIndicador", R"(NomeIndicador="DiaFechado")").dados), "11");
    // Day closed (32), CNPJ and IE (2048) and header (4096) loaded, on line (8192).
    EXPECT_EQ(X("LeInteiro", R"(NomeInteiro="Indicadores")").dados, "ValorInteiro=14368");
    // 86400 seconds is one day. The sale opens the new day, gtInicial keeps the value the
    // reduction set, and the sale's COO 6 stays the start of the day.
    p.AvancaRelogio(86400);
    Venda("CodAliquota=0", "1,00");
    EXPECT_EQ(p.gtInicial, 12000);
    EXPECT_EQ(X("LeInteiro", R"(NomeInteiro="COOInicioDia")").dados, "ValorInteiro=6");
}

TEST_F(Dia, ReducaoPendenteFechaODiaAnterior) {
    Venda("CodAliquota=0", "10,00");
    // The sale left the movement of 15/03 open, so after a day the reduction is pending and
    // documents are refused.
    p.AvancaRelogio(86400);
    EXPECT_EQ(Erro("AbreCupomFiscal"), erro::kReducaoZPendente);
    EXPECT_EQ(Erro("EmiteLeituraX"), erro::kReducaoZPendente);
    // Day open (64) and Z pending (128), CNPJ and IE (2048) and header (4096) loaded, on line
    // (8192).
    EXPECT_EQ(X("LeInteiro", R"(NomeInteiro="Indicadores")").dados, "ValorInteiro=14528");
    EXPECT_EQ(X("LeData", R"(NomeData="DataAbertura")").dados, "ValorData=#15/03/2010#");
    // The printed X reading was refused just above; the same reading sent to the port is accepted.
    Ok("EmiteLeituraX", R"(Destino="S")");  // a reading to the port is no document
    Ok("EmiteReducaoZ");
    // DataMovimentoReducao keeps the day of the sales (15/03), while DataReducao is the day the Z
    // was issued (16/03).
    EXPECT_EQ(X("LeData", R"(NomeData="DataMovimentoReducao[1]")").dados, "ValorData=#15/03/2010#");
    EXPECT_EQ(X("LeData", R"(NomeData="DataReducao[1]")").dados, "ValorData=#16/03/2010#");
    Venda("CodAliquota=0", "10,00");  // the new day is open
}

TEST_F(Dia, HoraNaReducaoAcertaORelogioAteCincoMinutos) {
    DataHora antes = p.Agora();
    DataHora quer = antes;
    quer.minuto += 10;
    // Ten minutes is beyond the five allowed, so the reduction is refused and nothing reaches the
    // fiscal memory.
    EXPECT_EQ(Erro("EmiteReducaoZ", "Hora=#" + quer.Hora() + "#"), erro::kRelogio);
    EXPECT_TRUE(p.memoriaFiscal.empty());
    quer.minuto -= 6;
    Ok("EmiteReducaoZ", "Hora=#" + quer.Hora() + "#");
    // 10 − 6 leaves 4 minutes, which is accepted: the clock moves by about 240 s, give or take 2
    // s.
    EXPECT_NEAR(static_cast<double>(p.Agora().Segundos() - antes.Segundos()), 240.0, 2.0);
}

TEST_F(Dia, LeituraXCapturadaEmPedacos) {
    Venda("CodAliquota=0", "1.234,56");
    // The total is 1.234,56 on slot 0 plus 20 × 3,00 = 60,00 on -2, which is 1.294,56, all paid in
    // cash. The 21 receipts give COO 21.
    for (int i = 0; i < 20; ++i) Venda("CodAliquota=-2", "3,00");
    Ok("EmiteLeituraX", R"(Destino="S")");
    EXPECT_EQ(p.contadores.coo, 21) << "no document for a reading sent to the port";
    std::size_t pedacos = 0;
    std::string fluxo;
    while (true) {
        Resposta r = X("LeImpressao");
        ASSERT_EQ(r.codigo, 0);
        ASSERT_EQ(r.dados.rfind("TextoImpressao=\"", 0), 0u);
        // The 16-character prefix TextoImpressao=" and the closing quote are cut off: 16 + 1 = 17
        // characters. An empty piece ends the capture.
        std::string v = r.dados.substr(16, r.dados.size() - 17);
        EXPECT_LE(v.size(), 1024u);
        if (v.empty()) break;
        fluxo += v;
        ++pedacos;
    }
    // At least three pieces of at most 1024 characters each.
    EXPECT_GE(pedacos, 3u);
    EXPECT_EQ(X("LeImpressao").dados, "TextoImpressao=\"\"") << "keeps answering empty";
    auto linhas = teste::Linhas(fluxo);
    auto tem = [&](const std::string& l) {
        return std::find(linhas.begin(), linhas.end(), l) != linhas.end();
    };
    EXPECT_TRUE(tem("                   LEITURA  X"));
    EXPECT_TRUE(tem("MOVIMENTO DO DIA: 15/03/2010"));
    EXPECT_TRUE(tem("TOTALIZADOR GERAL:                      1.294,56"));
    EXPECT_TRUE(tem("VENDA BRUTA DI\xB5RIA:                     1.294,56"));
    EXPECT_TRUE(tem("T00=18,00%                              1.234,56"));
    EXPECT_TRUE(tem("SUBSTITUI\x80\xC7O TRIBUT\xB5RIA ICMS:              60,00"));
    EXPECT_TRUE(tem("-2  Dinheiro                            1.294,56"));
    EXPECT_TRUE(tem("Contador de Cupom Fiscal:                 000021"));
    // No line of the reading is wider than 48 columns.
    for (const std::string& l : linhas) EXPECT_LE(l.size(), 48u) << l;
    // Labels with line feeds never sit in a 48-column line: a full line carries none.
    EXPECT_EQ(fluxo.find(std::string(48, '-') + "\n"), std::string::npos);
}

TEST_F(Dia, DownloadDaFitaPorCooEPorData) {
    Venda("CodAliquota=0", "10,00");
    Venda("CodAliquota=1", "20,00");
    Ok("AbreGerencial", "CodGerencial=0");
    Ok("ImprimeTexto", R"(TextoLivre="barra \ invertida")");
    Ok("EncerraDocumento");
    Ok("EmiteReducaoZ");
    // COOs 1 and 2 are the receipts, 3 the management report, 4 the reduction.
    ASSERT_EQ(p.contadores.coo, 4);

    Ok("EmiteLeituraFitaDetalhe", R"(COOInicial=2 COOFinal=3 Destino="S")");
    std::string fluxo = teste::Captura(p);
    // The tape is indexed from 0, so COOs 2 to 3 are fita[1] and fita[2].
    EXPECT_EQ(fluxo, p.fita[1].Fluxo() + p.fita[2].Fluxo());
    // The text holds one backslash; the search string, written with four, looks for two.
    EXPECT_NE(fluxo.find("barra \\\\ invertida"), std::string::npos) << "backslash doubled in the stream";
    EXPECT_NE(fluxo.find("\x1b"
                         "E1                  CUPOM FISCAL\x1b"
                         "E0\n"),
              std::string::npos);
    int cabecalhos = 0;
    for (const std::string& l : teste::Linhas(fluxo))
        if (l.size() == 48 && l.substr(38, 4) == "COO:") ++cabecalhos;
    EXPECT_EQ(cabecalhos, 2);

    Ok("EmiteLeituraFitaDetalhe", R"(DataInicial=#15/03/2010# DataFinal=#15/03/2010# Destino="S")");
    // The date range takes all four documents of 15/03, in order around the capture above.
    EXPECT_EQ(teste::Captura(p), p.fita[0].Fluxo() + fluxo + p.fita[3].Fluxo());
    EXPECT_EQ(
        Erro("EmiteLeituraFitaDetalhe", R"(DataInicial=#16/03/2010# DataFinal=#20/03/2010# Destino="S")"),
        erro::kSemDados);
    // No document has a COO from 50 to 60, just as none falls in the dates above.
    EXPECT_EQ(Erro("EmiteLeituraFitaDetalhe", R"(COOInicial=50 COOFinal=60 Destino="S")"), erro::kSemDados);
    // On paper it is a detail-tape print: no document, the CFD counter moves.
    Ok("EmiteLeituraFitaDetalhe", R"(Destino="I" COOInicial=1 COOFinal=1)");
    EXPECT_EQ(p.contadores.coo, 4);
    EXPECT_EQ(p.contadores.cfd, 1);
}

TEST_F(Dia, ContadoresDaReducaoNasPosicoesFixas) {
    // The reduction's counters are found in the joined lines of its download at fixed
    // distances from "Contador de Reinício de Operação".
    Venda("CodAliquota=0", "10,00", "0");
    // The documents are: the receipt paid with 0 (CCF 1), the credit/debit receipt on it (CDC 1),
    // a second receipt (CCF 2) that is cancelled (CFC 1), the report (GRG 1) and the reduction.
    Ok("AbreCreditoDebito", "CodMeioPagamento=0");
    Ok("EncerraDocumento");
    Venda("CodAliquota=0", "5,00");
    Ok("CancelaCupom");
    Ok("AbreGerencial", "CodGerencial=0");
    Ok("EncerraDocumento");
    Ok("EmiteReducaoZ");
    // The reduction is the last COO, so downloading that single COO captures only its printout.
    int coo = p.contadores.coo;
    Ok("EmiteLeituraFitaDetalhe",
       "COOInicial=" + std::to_string(coo) + " COOFinal=" + std::to_string(coo) + R"( Destino="S")");
    std::string t = SemQuebras(teste::Captura(p));
    ASSERT_NE(t.find("Geral de Opera"), std::string::npos);
    std::size_t pos = t.find(
        "Contador de Rein\xA1"
        "cio de Opera");
    ASSERT_NE(pos, std::string::npos);
    // Each counter then sits at a fixed distance from q. The helper z pads v with zeros to width
    // w, e.g. z(2, 6) gives "000002".
    std::size_t q = pos + 45;  // the record's p, counted from 0
    const Contadores& c = p.contadores;
    auto z = [](int v, int w) {
        std::string s = std::to_string(v);
        return std::string(static_cast<std::size_t>(w) - s.size(), '0') + s;
    };
    EXPECT_EQ(t.substr(q, 3), z(c.cro, 3));
    EXPECT_EQ(t.substr(q + 47, 4), z(c.crz, 4));
    EXPECT_EQ(t.substr(q + 93, 6), z(c.ccf, 6));
    EXPECT_EQ(t.substr(q + 141, 6), z(c.cfd, 6));
    EXPECT_EQ(t.substr(q + 191, 4), z(c.cdc, 4));
    EXPECT_EQ(t.substr(q + 237, 6), z(c.grg, 6));
    EXPECT_EQ(t.substr(q + 287, 4), z(c.nfc, 4));
    EXPECT_EQ(t.substr(q + 335, 4), z(c.cfc, 4));
    // The NCN field is found from its own label, 44 characters after it.
    std::size_t ncn = t.find("Comprovante N");
    ASSERT_NE(ncn, std::string::npos);
    EXPECT_EQ(t.substr(ncn + 44, 4), z(c.ncn, 4));
    EXPECT_EQ(c.ccf, 2);
    EXPECT_EQ(c.cdc, 1);
    EXPECT_EQ(c.cfc, 1);
    EXPECT_EQ(c.grg, 1);
}

TEST_F(Dia, LeituraDaMemoriaFiscal) {
    // Before any reduction the fiscal memory is empty.
    EXPECT_EQ(
        Erro("EmiteLeituraMF", R"(Destino="S" LeituraSimplificada=false ReducaoInicial=1 ReducaoFinal=1)"),
        erro::kSemDados);
    Venda("CodAliquota=0", "10,00");
    Ok("EmiteReducaoZ");
    p.AvancaRelogio(86400);
    Venda("CodAliquota=-2", "7,00");
    // Two reductions are made: 15/03 with COO 2 (sale 1, Z 2) and 16/03 with COO 4 (sale 3, Z 4).
    Ok("EmiteReducaoZ");

    EXPECT_EQ(
        Erro("EmiteLeituraMF", "LeituraSimplificada=false DataInicial=#01/02/2010# DataFinal=#31/02/2010#"),
        erro::kSemDados)
        << "the 31st of any month is its last day";
    // Day 31 is taken for any month, but day 32 is an invalid parameter.
    EXPECT_EQ(Erro("EmiteLeituraMF", "DataInicial=#01/02/2010# DataFinal=#32/02/2010#"),
              erro::kParametroInvalido);
    Ok("EmiteLeituraMF",
       R"(Destino="S" LeituraSimplificada=false DataInicial=#01/03/2010# DataFinal=#31/03/2010#)");
    auto linhas = teste::Linhas(teste::Captura(p));
    auto indice = [&](const std::string& trecho) {
        for (std::size_t i = 0; i < linhas.size(); ++i)
            if (linhas[i].find(trecho) != std::string::npos) return static_cast<int>(i);
        return -1;
    };
    EXPECT_EQ(linhas[0], "TARVO COMERCIO DE TESTES LTDA");
    int red = indice(
        "REDU\x80\xE5"
        "ES DI\xB5RIAS");
    ASSERT_GT(red, 0);
    // Two lines under the title is the first reduction: CRZ 0001, COO 000002, then 001 and its
    // date.
    EXPECT_EQ(linhas[static_cast<std::size_t>(red) + 2].substr(0, 5), "0001 ");
    EXPECT_EQ(linhas[static_cast<std::size_t>(red) + 2].substr(5, 23), "000002 001 15/03/2010  ");
    // The second reduction comes two lines after the first.
    EXPECT_EQ(indice("0002 000004 001 16/03/2010"), red + 4);
    int sb = indice("SOFTWARE B\xB5SICO:");
    ASSERT_GT(sb, 0);
    EXPECT_EQ(linhas[static_cast<std::size_t>(sb) + 1].substr(9, 10), "05/01/2010");
    EXPECT_EQ(linhas[static_cast<std::size_t>(sb) + 1].substr(22, 8), "09:00:00");
    EXPECT_EQ(linhas[static_cast<std::size_t>(sb) + 2].substr(0, 6), "MOEDA:");
    int usuario = indice("Usuario:");
    ASSERT_GT(usuario, 0);
    EXPECT_EQ(linhas[static_cast<std::size_t>(usuario)].substr(8, 2), "01");
    EXPECT_EQ(linhas[static_cast<std::size_t>(usuario)].substr(21, 10), "05/01/2010");
    EXPECT_EQ(p.contadores.coo, 4) << "to the port: no document";

    // Simplified and on paper: a document, and no list of reductions.
    Ok("EmiteLeituraMF", "LeituraSimplificada=true ReducaoInicial=1 ReducaoFinal=2");
    EXPECT_EQ(p.contadores.coo, 5);
    EXPECT_EQ(p.fita.back().Texto().find("REDU\x80\xE5"
                                         "ES DI\xB5RIAS"),
              std::string::npos);
    EXPECT_NE(p.fita.back().Texto().find("VENDA BRUTA:                               17,00"),
              std::string::npos);
    EXPECT_FALSE(p.movimentoAberto) << "the fiscal-memory reading opens no day";
}
