// Table readings with their empty-slot codes, programming followed by reading, the clock and
// summer time, indicators, cheques, authentication and barcodes.
#include <gtest/gtest.h>

#include "auxiliar.h"

using namespace emulador;

namespace {

// Fixture on an emulated printer p, with the Ok, X and Erro helpers used by these tests.
class Tabelas : public teste::ComImpressora {};

}  // namespace

TEST_F(Tabelas, LeiturasDeTabelasECodigosDePosicaoVazia) {
    EXPECT_EQ(
        X("LeAliquota", "CodAliquotaProgramavel=0").dados,
        R"(AliquotaICMS=Yes CodAliquotaProgramavel=0 DescricaoAliquota="ICMS 18" PercentualAliquota=18,00)");
    EXPECT_EQ(X("LeAliquota", "CodAliquotaProgramavel=3").dados.substr(0, 15), "AliquotaICMS=No");
    // Slots run from 0 to 15: 4 is empty, and 16 is out of range, which is a different error.
    EXPECT_EQ(Erro("LeAliquota", "CodAliquotaProgramavel=4"), erro::kAliquotaNaoProgramada);
    EXPECT_EQ(Erro("LeAliquota", "CodAliquotaProgramavel=16"), erro::kParametroInvalido);
    EXPECT_EQ(
        X("LeMeioPagamento", "CodMeioPagamentoProgram=-2").dados,
        R"(CodMeioPagamentoProgram=-2 DescricaoMeioPagamento="Dinheiro" NomeMeioPagamento="Dinheiro" PermiteVinculado=No)");
    // A payment slot can be read by name as well as by code.
    EXPECT_EQ(X("LeMeioPagamento", R"(NomeMeioPagamento="CARTAO DEBITO")").dados.substr(0, 26),
              "CodMeioPagamentoProgram=1 ");
    EXPECT_EQ(Erro("LeMeioPagamento", "CodMeioPagamentoProgram=3"), erro::kMeioPagamentoNaoProgramado);
    EXPECT_EQ(
        X("LeNaoFiscal", "CodNaoFiscal=1").dados,
        R"(CodNaoFiscal=1 DescricaoNaoFiscal="Sangria de caixa" NomeNaoFiscal="SANGRIA" TipoNaoFiscal=No)");
    // An empty non-fiscal slot answers with the same code as an empty rate slot.
    EXPECT_EQ(Erro("LeNaoFiscal", "CodNaoFiscal=2"), erro::kAliquotaNaoProgramada);
    EXPECT_EQ(X("LeGerencial", "CodGerencial=0").dados, R"(CodGerencial=0 NomeGerencial="RELATORIO GERAL")");
    EXPECT_EQ(Erro("LeGerencial", "CodGerencial=1"), erro::kGerencialIndisponivel);
    EXPECT_EQ(Erro("LeDepartamento", "CodDepartamento=0"), erro::kDepartamentoNaoProgramado);
    EXPECT_EQ(Erro("LeInteiro", R"(NomeInteiro="NaoExiste")"), erro::kRegistradorInexistente);
    EXPECT_EQ(Erro("LeMoeda", R"(NomeDadoMonetario="COO")"), erro::kRegistradorInexistente);
    EXPECT_EQ(Erro("LeMoeda", R"(NomeDadoMonetario="TotalDiaNaoFiscal[15]")"), erro::kParametroInvalido);
    // The first free rate slot, with 0 to 3 programmed.
    EXPECT_EQ(X("LeInteiro", R"(NomeInteiro="AliquotaDisponivel")").dados, "ValorInteiro=4");
    // 64 << 20 = 67108864 bytes free on a fresh tape.
    EXPECT_EQ(X("LeInteiro", R"(NomeInteiro="MFDLivre")").dados,
              "ValorInteiro=" + std::to_string(64LL << 20));
    EXPECT_EQ(X("LeInteiro", R"(NomeInteiro="PercentualMFDUtilizada")").dados, "ValorInteiro=0");
    // The percentage is in hundredths. 64 MiB × 95 / 100 = 63753420 bytes, and adding 100 gives
    // 63753520, which is 0.950001 of the total and truncates to 9500.
    p.mfdOcupadaExtra = 64LL * 1024 * 1024 * 95 / 100 + 100;
    EXPECT_EQ(X("LeInteiro", R"(NomeInteiro="PercentualMFDUtilizada")").dados, "ValorInteiro=9500");
    EXPECT_EQ(X("LeTexto", R"(NomeTexto="CNPJ")").dados, R"(ValorTexto="11.222.333/0001-81")");
}

TEST_F(Tabelas, ProgramacaoSeguidaDaLeitura) {
    Ok("DefineAliquota", "CodAliquotaProgramavel=4 PercentualAliquota=25,00");
    // Spaces around '=' are accepted, and a slot can be given without ICMS.
    Ok("DefineAliquota", "CodAliquotaProgramavel=5 PercentualAliquota=2,00 AliquotaICMS = false");
    EXPECT_EQ(X("LeAliquota", "CodAliquotaProgramavel=5").dados.substr(0, 15), "AliquotaICMS=No");
    EXPECT_EQ(Erro("DefineAliquota", "CodAliquotaProgramavel=5 PercentualAliquota=3,00"),
              erro::kPosicaoOcupada);
    // The first free slot is now 6. The ten definitions without a slot fill 6 to 15, after which
    // both reading the free slot and defining another give kTabelaCheia.
    EXPECT_EQ(X("LeInteiro", R"(NomeInteiro="AliquotaDisponivel")").dados, "ValorInteiro=6");
    for (int k = 6; k < 16; ++k) Ok("DefineAliquota", "PercentualAliquota=1," + std::to_string(10 + k));
    EXPECT_EQ(Erro("LeInteiro", R"(NomeInteiro="AliquotaDisponivel")"), erro::kTabelaCheia);
    EXPECT_EQ(Erro("DefineAliquota", "PercentualAliquota=3,00"), erro::kTabelaCheia);

    // A name already programmed is redefined in its own slot, whatever its case.
    Ok("DefineMeioPagamento", R"(NomeMeioPagamento="cartao credito" PermiteVinculado=false)");
    std::string forma = X("LeMeioPagamento", "CodMeioPagamentoProgram=0").dados;
    EXPECT_EQ(forma.substr(forma.find("NomeMeio")),
              R"(NomeMeioPagamento="cartao credito" PermiteVinculado=No)");
    // "Vale" gets slot 3 and is found again by its name in capitals.
    Ok("DefineMeioPagamento", R"(NomeMeioPagamento="Vale" PermiteVinculado=true)");
    EXPECT_EQ(X("LeMeioPagamento", R"(NomeMeioPagamento="VALE")").dados.substr(0, 26),
              "CodMeioPagamentoProgram=3 ");
    // Dinheiro already holds a slot, so redefining it is refused.
    EXPECT_EQ(Erro("DefineMeioPagamento", R"(NomeMeioPagamento="Dinheiro")"), erro::kPosicaoOcupada);
    Ok("DefineNaoFiscal",
       R"(CodNaoFiscal=2 NomeNaoFiscal="RECARGA" DescricaoNaoFiscal="Recarga" TipoNaoFiscal=Yes)");
    EXPECT_EQ(X("LeNaoFiscal", R"(NomeNaoFiscal="recarga")").dados.substr(0, 15), "CodNaoFiscal=2 ");
    Ok("DefineGerencial", R"(CodGerencial=3 NomeGerencial="SANGRIAS")");
    // A management slot that has been defined refuses another name.
    EXPECT_EQ(Erro("DefineGerencial", R"(CodGerencial=3 NomeGerencial="OUTRO")"),
              erro::kGerencialIndisponivel);
    Ok("DefineDepartamento", R"(CodDepartamento=2 NomeDepartamento="BEBIDAS")");
    EXPECT_EQ(X("LeDepartamento", "CodDepartamento=2").dados,
              R"(CodDepartamento=2 NomeDepartamento="BEBIDAS")");
    Ok("EscreveTexto", R"(NomeTexto="SimboloMoeda" ValorTexto="US$")");
    EXPECT_EQ(X("LeTexto", R"(NomeTexto="SimboloMoeda")").dados, R"(ValorTexto="US$")");
    Ok("EscreveInteiro", R"(NomeInteiro="Arredondamento" ValorInteiro=0)");
    EXPECT_EQ(X("LeInteiro", R"(NomeInteiro="Arredondamento")").dados, "ValorInteiro=0");
    // 4800 is refused as a value for BaudRate.
    EXPECT_EQ(Erro("EscreveInteiro", R"(NomeInteiro="BaudRate" ValorInteiro=4800)"),
              erro::kParametroInvalido);

    // Sales on the department and the rounding just programmed.
    Ok("AbreCupomFiscal");
    Ok("VendeItem",
       R"(CodAliquota=4 NomeProduto="A" PrecoUnitario=0,333 Quantidade=1,500 CodDepartamento=2)");
    // 0,333 × 1,500 = 0,4995, which is stored as 50 centavos.
    EXPECT_EQ(p.dia.aliquota[4], 50);  // 0,4995 rounded
    // The 1,5 sold on department 2 reads as money with four decimals and as an integer in
    // thousandths.
    EXPECT_EQ(X("LeMoeda", R"(NomeDadoMonetario="TotalDiaQuantidadeVendasDepartamento[2]")").dados,
              "ValorMoeda=1,5000");
    EXPECT_EQ(X("LeInteiro", R"(NomeInteiro="TotalDiaQuantidadeVendasDepartamento[2]")").dados,
              "ValorInteiro=1500");
}

TEST_F(Tabelas, ExclusaoEIdentificacaoSoEmIntervencao) {
    // Outside technical intervention, deleting a rate and setting the owner or the header are all
    // refused.
    EXPECT_EQ(Erro("ExcluiAliquota", "CodAliquotaProgramavel=1"), erro::kForaDeIntervencao);
    EXPECT_EQ(Erro("DefineProprietario", R"(CNPJ="1" InscricaoEstadual="2" Senha=123)"),
              erro::kForaDeIntervencao);
    EXPECT_EQ(Erro("DefineDadosCabecalho", R"(Loja=2 ECF=3 TextoCabecalho="X")"), erro::kForaDeIntervencao);
    p.intervencaoTecnica = true;
    // Intervention (1), CNPJ and IE (2048) and header (4096) loaded, on line (8192).
    EXPECT_EQ(X("LeInteiro", R"(NomeInteiro="Indicadores")").dados, "ValorInteiro=14337");
    Ok("ExcluiAliquota", "CodAliquotaProgramavel=1");
    EXPECT_EQ(Erro("LeAliquota", "CodAliquotaProgramavel=1"), erro::kAliquotaNaoProgramada);
    // The escaped \n in the parameter becomes a line feed. Cliche reads it back with one more line
    // feed at the end.
    Ok("DefineDadosCabecalho",
       "Loja=2 ECF=3 TextoCabecalho=\"NOVA LOJA\x1b"
       "E1 LTDA\x1b"
       "E0\\nRUA B\"");
    Ok("DefineProprietario",
       R"(CNPJ="22.333.444/0001-55" InscricaoEstadual="111" InscricaoMunicipal="9" Senha=123)");
    Ok("IniciaFitaDetalhe",
       R"(NumSerie="MFD99" CNPJ="22.333.444/0001-55" InscricaoEstadual="111" InscricaoMunicipal="9" Senha=1)");
    // In intervention no document is issued.
    for (const char* comando : {"AbreCupomFiscal", "AbreCupomNaoFiscal", "EmiteLeituraX"})
        EXPECT_EQ(Erro(comando, ""), erro::kEmIntervencao) << comando;
    EXPECT_EQ(Erro("AbreGerencial", "CodGerencial=0"), erro::kEmIntervencao);
    EXPECT_EQ(p.contadores.coo, 0);
    p.EncerraIntervencao();
    // Ending the intervention raises CRO to 2 and adds the owner set above as a second user.
    EXPECT_EQ(p.contadores.cro, 2);
    EXPECT_EQ(p.usuarios.size(), 2u);
    EXPECT_EQ(X("LeInteiro", R"(NomeInteiro="ContadorProprietarios")").dados, "ValorInteiro=2");
    EXPECT_EQ(X("LeTexto", R"(NomeTexto="NumeroSerieMFD")").dados, R"(ValorTexto="MFD99")");
    EXPECT_EQ(X("LeTexto", R"(NomeTexto="Cliche")").dados,
              "ValorTexto=\"NOVA LOJA\x1b"
              "E1 LTDA\x1b"
              "E0\nRUA B\n\"");
    Ok("AbreGerencial", "CodGerencial=0");
    const auto& ls = p.fita.back().linhas;
    EXPECT_EQ(ls[0].texto,
              "NOVA LOJA\x1b"
              "E1 LTDA\x1b"
              "E0");
    EXPECT_EQ(ls[2].texto, "CNPJ:22.333.444/0001-55 IE:111");
    std::string fluxo = p.fita.back().Fluxo();
    // The header is 21 characters: "NOVA LOJA" (9), escape (1), "E1 LTDA" (7), escape (1), "E0"
    // (2) and the line feed (1).
    EXPECT_EQ(fluxo.substr(0, 21),
              "NOVA LOJA\x1b"
              "E1 LTDA\x1b"
              "E0\n");
}

TEST_F(Tabelas, RelogioEHorarioDeVerao) {
    Ok("AcertaHorarioVerao", "EntradaHV=1");
    EXPECT_EQ(X("LeHora", R"(NomeHora="Hora")").dados.substr(0, 13), "ValorHora=#11");
    EXPECT_EQ(X("LeIndicador", R"(NomeIndicador="HorarioVerao")").dados.substr(0, 24),
              "ValorNumericoIndicador=1");
    // Entering summer time a second time is a sequence error.
    EXPECT_EQ(Erro("AcertaHorarioVerao", "EntradaHV=1"), erro::kSequenciaInvalida);
    Ok("AcertaHorarioVerao", "EntradaHV=0");
    // The two-digit year "10" reads back as 2010.
    Ok("ProgramaRelogio", "Data=#20/04/10# Hora=#08:30:00#");
    EXPECT_EQ(X("LeData", R"(NomeData="Data")").dados, "ValorData=#20/04/2010#");
    Ok("AbreCupomFiscal");
    Ok("CancelaCupom");
    // Opening and cancelling a receipt opened the movement, so the clock can no longer be
    // programmed.
    EXPECT_EQ(Erro("ProgramaRelogio", "Hora=#09:00:00#"), erro::kRelogio) << "movement open";
    EXPECT_EQ(Erro("AcertaHorarioVerao", "EntradaHV=0"), erro::kSequenciaInvalida);
    Ok("AcertaHorarioVerao", "EntradaHV=1");
    // Once summer time is entered again, leaving it with the movement open is a clock error, not a
    // sequence error.
    EXPECT_EQ(Erro("AcertaHorarioVerao", "EntradaHV=0"), erro::kRelogio) << "going back an hour needs the Z";
}

TEST_F(Tabelas, EstadosEIndicadores) {
    // The state follows the receipt: LIVRE, then VENDA, TOTALIZANDO after the increase, and
    // PAGAMENTO.
    auto estado = [&] { return X("LeTexto", R"(NomeTexto="NomeEstadoFiscal")").dados; };
    EXPECT_EQ(estado(), R"(ValorTexto="ESTADO_LIVRE")");
    Ok("AbreCupomFiscal");
    EXPECT_EQ(estado(), R"(ValorTexto="ESTADO_VENDA")");
    // Day open (64), a document open (1024), CNPJ and IE (2048) and header (4096) loaded, on
    // line (8192).
    EXPECT_EQ(X("LeInteiro", R"(NomeInteiro="Indicadores")").dados, "ValorInteiro=15424");
    Ok("VendeItem", R"(CodAliquota=0 NomeProduto="A" PrecoUnitario=2,00 Quantidade=1,000)");
    Ok("AcresceSubtotal", "ValorPercentual=10,00");
    EXPECT_EQ(estado(), R"(ValorTexto="ESTADO_TOTALIZANDO")");
    // 2,00 plus 10 % is 2,20, so the GT is 220 centavos even before payment.
    EXPECT_EQ(p.gt, 220);
    Ok("PagaCupom", "CodMeioPagamento=-2 Valor=2,20");
    EXPECT_EQ(estado(), R"(ValorTexto="ESTADO_PAGAMENTO")");
    Ok("EncerraDocumento");
    EXPECT_EQ(X("LeInteiro", R"(NomeInteiro="TipoUltimoDocEmitido")").dados, "ValorInteiro=3");
    Ok("AbreGaveta");
    p.poucoPapel = true;
    // Paper low and the drawer have no bit of their own: day open, CNPJ and IE, header, on line.
    EXPECT_EQ(X("LeInteiro", R"(NomeInteiro="Indicadores")").dados, "ValorInteiro=14400");
    EXPECT_EQ(X("LeIndicador", R"(NomeIndicador="SensorPoucoPapel")").dados.substr(0, 24),
              "ValorNumericoIndicador=1");
    EXPECT_EQ(X("LeIndicador", R"(NomeIndicador="SensorGaveta")").dados.substr(0, 24),
              "ValorNumericoIndicador=1");
}

TEST_F(Tabelas, ChequeComPosicoesEAutenticacao) {
    EXPECT_EQ(Erro("ImprimeAutenticacao"), erro::kAutenticacaoNaoPermitida);
    Ok("ImprimeCheque",
       R"(Cidade="SAO PAULO" Data=#15/03/2010# Favorecido="FULANO DE TAL" Valor=1234,56 MensagemDocLinha1 ="PAGAR ATE 20" )"
       "HPosAno=5 HPosCidade=20 HPosDia=40 HPosExtensoLinha1=10 HPosExtensoLinha2=2 HPosFavorecido=8 "
       "HPosMes=44 "
       "HPosMsgLinha1=1 HPosValor=60 VPosCidade=6 VPosExtensoLinha1=2 VPosExtensoLinha2=3 VPosFavorecido=4 "
       "VPosMsgLinha1=8 VPosValor=0");
    ASSERT_EQ(p.folhas.size(), 1u);
    const auto& l = p.folhas[0].linhas;
    ASSERT_EQ(l.size(), 9u);
    EXPECT_EQ(l[0], std::string(60, ' ') + "#1.234,56#");
    EXPECT_EQ(l[2].substr(10), "(MIL DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS) ***");
    // The second line of the amount in words is filled with asterisks: 2 + 78 = 80 columns.
    EXPECT_EQ(l[3], "  " + std::string(78, '*'));
    EXPECT_EQ(l[4], "        FULANO DE TAL");
    // "SAO PAULO," is 10 characters starting at column 20, so it ends at 30. Ten spaces bring the
    // day to HPosDia 40, and after "15" and two spaces the month starts at HPosMes 44.
    EXPECT_EQ(l[6], std::string(20, ' ') + "SAO PAULO," + std::string(10, ' ') + "15  MAR\x80O     2010");
    EXPECT_EQ(l[8], " PAGAR ATE 20");
    // Printing releases the cheque; the CMC7 reading needs one inserted.
    EXPECT_FALSE(p.chequeInserido);
    EXPECT_EQ(Erro("LeTexto", R"(NomeTexto="CMC7Documento")"), erro::kDocumentoNaoAberto);
    p.chequeInserido = true;
    EXPECT_EQ(X("LeTexto", R"(NomeTexto="CMC7Documento")").dados,
              R"(ValorTexto="<00100012<0010000015>000000012345:")");

    Ok("AbreCupomFiscal");
    Ok("VendeItem", R"(CodAliquota=0 NomeProduto="A" PrecoUnitario=2,00 Quantidade=1,000)");
    // Authentication is refused while a receipt is open.
    EXPECT_EQ(Erro("ImprimeAutenticacao"), erro::kDocumentoAberto);
    Ok("PagaCupom", "CodMeioPagamento=-2 Valor=2,00");
    Ok("EncerraDocumento");
    // After the closed receipt, five authentications pass and the sixth is refused.
    for (int i = 0; i < 5; ++i) Ok("ImprimeAutenticacao", R"(TextoAutenticacao="\n\n\nPAGO")");
    EXPECT_EQ(Erro("ImprimeAutenticacao"), erro::kAutenticacaoNaoPermitida);
    const auto& a = p.folhas.back().linhas;
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[3].substr(19), " COO:000001 ECF:001 R$ 2,00 2345");
    EXPECT_EQ(a[4], "PAGO");
}

TEST_F(Tabelas, CodigosDeBarrasNoTextoLivre) {
    // Settings alone need no document; printing does.
    Ok("ImprimeTexto", R"(TextoLivre="\x1Dw\x03\x1Dh\xA2\x1DH\x03\x1Df\x00")");
    // Settings given alone in a free text change the printer's barcode height and text position
    // with no document open.
    EXPECT_EQ(p.barrasAltura, 162);
    EXPECT_EQ(p.barrasPosicaoTexto, 3);
    EXPECT_EQ(Erro("ImprimeTexto", R"(TextoLivre="\x1Dk\x02789100000001\x00")"), erro::kDocumentoNaoAberto);
    Ok("AbreGerencial", "CodGerencial=0");
    std::size_t antes = p.fita.back().linhas.size();
    Ok("ImprimeTexto", R"(TextoLivre="ANTES\x1Dk\x02789100000001\x00DEPOIS")");
    const auto& ls = p.fita.back().linhas;
    // Seven lines are added, as noted.
    ASSERT_EQ(ls.size(), antes + 7);  // text, number, 3 lines of bars, number, text
    EXPECT_EQ(ls[antes].texto, "ANTES");
    // Twelve digits are sent and thirteen printed. The last digit comes from weights 1 and 3: 7 +
    // 24 + 9 + 3 + 3 = 46, and 10 − 6 = 4.
    EXPECT_EQ(ls[antes + 1].texto, std::string(17, ' ') + "7891000000014");
    // The bar lines hold only spaces and the bar character.
    EXPECT_EQ(ls[antes + 2].texto.find_first_not_of(" \xDB"), std::string::npos);
    EXPECT_EQ(ls[antes + 5].texto, ls[antes + 1].texto);
    EXPECT_EQ(ls[antes + 6].texto, "DEPOIS");
    // These three codes are refused, and none of them adds a line, as the check below confirms.
    EXPECT_EQ(Erro("ImprimeTexto", R"(TextoLivre="\x1Dk\x02ABC\x00")"), erro::kCodigoBarrasInvalido);
    EXPECT_EQ(Erro("ImprimeTexto", R"(TextoLivre="\x1Dk\x0512345\x00")"), erro::kCodigoBarrasInvalido);
    EXPECT_EQ(Erro("ImprimeTexto", R"(TextoLivre="\x1Dk\x03123\x00")"), erro::kCodigoBarrasInvalido);
    EXPECT_EQ(p.fita.back().linhas.size(), antes + 7) << "a refused text prints nothing";
    // Two codes in one text, each ended by its own NUL, are accepted.
    Ok("ImprimeTexto", R"(TextoLivre="\x1Dk\x041234-ABC\x00\x1Dk\x061234\x00")");
}
