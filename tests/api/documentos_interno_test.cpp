// The receipt, non-fiscal and facade exports against a scripted printer: the frames they
// send, how they combine the steps' results, and what they leave in the last-error record,
// the status triple, TARVO.INI and the exchange files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <new>
#include <optional>
#include <system_error>

#include "comum/ambiente.h"
#include "comum/roteiro.h"
#include "driver/core/configuracao.h"
#include "driver/core/estado.h"
#include "driver/core/exportacao.h"
#include "driver/core/registro.h"
#include "driver/protocols/parametros/parametros.h"
#include "platform/ini.h"
#include "platform/pastas.h"

namespace {

using namespace tarvo;
using teste::Roteiro;

// A printer that answers every frame with success and the data of `Dados`, unless `Falha`
// gives an error code for that command and parameters.
class Impressora {
  public:
    using Dados = std::function<std::string(const std::string& comando, const std::string& parametros)>;
    using Falha =
        std::function<std::optional<int>(const std::string& comando, const std::string& parametros)>;

    // With both callbacks left null every frame is answered with status 0 and empty data, which
    // most tests need; the port is COM1 under `devdir`, the folder the fixture exports as
    // TARVO_DEVDIR.
    Impressora(const std::string& devdir, Dados dados = nullptr, Falha falha = nullptr)
        : dados_(std::move(dados)),
          falha_(std::move(falha)),
          roteiro_(devdir, "COM1", [this](const std::string& q) { return Responde(q); }) {}

    // Each frame the library sent, as "word;parameters", in the order sent; the tests compare
    // against this form.
    std::vector<std::string> Comandos() { return roteiro_.Comandos(); }
    // The commands whose word is `comando`, parameters only.
    std::vector<std::string> Parametros(const std::string& comando) {
        std::vector<std::string> r;
        // Comparing `comando` plus ';' keeps "VendeItem" from matching a longer word that starts
        // with it, and a shorter command compares unequal because compare clips to what is there.
        // Example: "PagaCupom;Valor=1,00" with "PagaCupom" yields "Valor=1,00".
        for (const std::string& c : Comandos())
            if (c.compare(0, comando.size() + 1, comando + ";") == 0)
                r.push_back(c.substr(comando.size() + 1));
        return r;
    }
    std::vector<std::string> Palavras() {
        std::vector<std::string> r;
        // A command with no ';' makes find give npos, and substr then returns the whole text.
        for (const std::string& c : Comandos()) r.push_back(c.substr(0, c.find(';')));
        return r;
    }

  private:
    // The frame is split at ';': the command sits between the first and second separators and the
    // parameters run from the second to the last, so a ';' inside the parameters stays in them.
    // Example: "a;VendeItem;Quantidade=1;z" gives comando "VendeItem" and parametros
    // "Quantidade=1".
    teste::Resposta Responde(const std::string& quadro) {
        std::size_t a = quadro.find(';'), b = quadro.find(';', a + 1), c = quadro.rfind(';');
        std::string comando = quadro.substr(a + 1, b - a - 1), parametros = quadro.substr(b + 1, c - b - 1);
        // A refusal answers the frame's packet with the code as status and an Erro/Causa pair; the
        // tests expect the library to report it as "Recusado <word> - codigo <n>", so the messages
        // checked below come from this text.
        if (falha_)
            if (auto codigo = falha_(comando, parametros))
                return {{Roteiro::Quadro(
                    Roteiro::Pacote(quadro), std::to_string(*codigo),
                    "Erro=\"Recusado " + comando + "\" Causa=\"codigo " + std::to_string(*codigo) + "\"")}};
        // Success is status "0", carrying the data callback's text, or nothing when no callback
        // was given.
        return {{Roteiro::Quadro(Roteiro::Pacote(quadro), "0", dados_ ? dados_(comando, parametros) : "")}};
    }

    Dados dados_;
    Falha falha_;
    // Members are built in declaration order, so this one comes after dados_ and falha_: the
    // answering callback it holds reads both, and they must exist before it can run.
    Roteiro roteiro_;
};

// Each test gets three fresh folders: `home` holds TARVO.INI and RETORNO.TXT, `dev` is where the
// port COM1 is found, and `atual` becomes the working directory, where the exchange files
// AUMENTA.TXT and ID.TXT appear.
class Documentos : public ::testing::Test {
  protected:
    teste::PastaTemporaria home, dev, atual;
    teste::Variavel v1{"TARVO_HOME", home.Caminho()};
    teste::Variavel v2{"TARVO_DEVDIR", dev.Caminho()};
    // Taken while the fixture is built, before SetUp moves into `atual`, so TearDown can go back
    // to the folder the run started in.
    std::string pastaAnterior = plataforma_atual();

    static std::string plataforma_atual() {
        char b[4096];
        // When getcwd fails (a path longer than the buffer, for one) the way back is "/".
        return ::getcwd(b, sizeof b) ? b : "/";
    }
    // ASSERT in SetUp stops the test before its body runs if the folder cannot be entered, so no
    // exchange file lands elsewhere.
    void SetUp() override { ASSERT_EQ(::chdir(atual.Caminho().c_str()), 0); }
    // The (void)! pair discards chdir's result without a warning; a failure here leaves the next
    // test's SetUp to move again.
    void TearDown() override { (void)!::chdir(pastaAnterior.c_str()); }

    // `sistema` is appended straight after the [Sistema] keys, so it must hold whole
    // "key=value\r\n" lines of that section; `resto` follows and may open other sections, such as
    // "[ECF]\r\nUF=MG\r\n". Calling it again rewrites the file and reloads, which the tests use to
    // switch model or state within one test.
    void Carrega(const std::string& sistema = "", const std::string& resto = "") {
        teste::EscreveArquivo(home / "TARVO.INI",
                              "[Sistema]\r\nPorta=COM1\r\nTimeOutComandos=5\r\n" + sistema + resto);
        CarregaConfiguracao();
        Estado().PrimeiroUsoFeito = true;  // no spacing command before the first frame
    }
    std::string Chave(const char* s, const char* k) {
        return plataforma::ArquivoIni::LeChave(home / "TARVO.INI", s, k, "<none>");
    }
    // The text half of the last-error record, beside Erro().UltimoRetorno.
    static std::string Mensagem() { return Erro().UltimaMensagem; }
};

// --- item sale -------------------------------------------------------------------------------

TEST_F(Documentos, ASaleSendsTheRateQuantityUnitAndEscapedName) {
    Carrega();
    Impressora p(dev.Caminho());
    // Expected frames: aliquot "ff" goes out as CodAliquota=-2, "1299" with 2 decimals as 12,99,
    // quantity "1,5" as 1,500, the unit "Kg" kept and the name's quotes as \x22; a discount of "0"
    // adds no AcresceItemFiscal frame.
    EXPECT_EQ(Tarvo_VendeItem("789", "CAFE \"BOM\"", "ff", "Kg", "1,5", 2, "1299", "$", "0"), 1);
    // "01" goes out as it is and "1500" with 3 decimals as 1,500; the frame carries
    // Quantidade=2,000 and Unidade="Un".
    EXPECT_EQ(Tarvo_VendeItem("1", "PAO", "01", "I", "2un", 3, "1500", "%", "0,00"), 1);
    // "NS" becomes -13, a price already holding a comma ("4,99") keeps it, and an empty discount
    // sends nothing more.
    EXPECT_EQ(Tarvo_VendeItem("2", "LEITE", "NS", "F", "1500", 2, "4,99", "$", ""), 1);
    EXPECT_EQ(p.Comandos(),
              (std::vector<std::string>{
                  "VendeItem;CodAliquota=-2 CodProduto=\"789\" NomeProduto=\"CAFE \\x22BOM\\x22\" "
                  "PrecoUnitario=12,99 Quantidade=1,500 Unidade=\"Kg\"",
                  "VendeItem;CodAliquota=01 CodProduto=\"1\" NomeProduto=\"PAO\" PrecoUnitario=1,500 "
                  "Quantidade=2,000 Unidade=\"Un\"",
                  "VendeItem;CodAliquota=-13 CodProduto=\"2\" NomeProduto=\"LEITE\" PrecoUnitario=4,99 "
                  "Quantidade=1,500 Unidade=\"F\""}));
}

TEST_F(Documentos, APercentageRateIsRetriedWithoutIcmsAfter8005AndTheDiscountFollowsTheSale) {
    Carrega();
    // Only the attempt with AliquotaICMS=true is refused with 8005; the expected frames show the
    // same sale sent again with false, then the discount once the sale has gone through.
    Impressora p(dev.Caminho(), nullptr,
                 [](const std::string& c, const std::string& par) -> std::optional<int> {
                     if (c == "VendeItem" && par.rfind("AliquotaICMS=true", 0) == 0) return 8005;
                     return std::nullopt;
                 });
    // "500" is read as a 5,00 percent rate and sent as PercentualAliquota instead of a code; the
    // 10 percent discount goes out as -10,00.
    EXPECT_EQ(Tarvo_VendeItem("7", "SERVICO", "500", "I", "1", 2, "1000", "%", "10"), 1);
    EXPECT_EQ(
        p.Comandos(),
        (std::vector<std::string>{
            "VendeItem;AliquotaICMS=true PercentualAliquota=5,00 CodProduto=\"7\" NomeProduto=\"SERVICO\" "
            "PrecoUnitario=10,00 Quantidade=1,000 Unidade=\"Un\"",
            "VendeItem;AliquotaICMS=false PercentualAliquota=5,00 CodProduto=\"7\" NomeProduto=\"SERVICO\" "
            "PrecoUnitario=10,00 Quantidade=1,000 Unidade=\"Un\"",
            "AcresceItemFiscal;Cancelar=false ValorPercentual=-10,00"}));
}

TEST_F(Documentos, ARefusedSaleGivesNoDiscountAndReportsThePrinter) {
    Carrega();
    // Every VendeItem is refused, so the discount of 50 must never be sent.
    Impressora p(dev.Caminho(), nullptr, [](const std::string& c, const std::string&) -> std::optional<int> {
        if (c == "VendeItem") return 8010;
        return std::nullopt;
    });
    EXPECT_EQ(Tarvo_VendeItem("7", "X", "1800", "I", "1", 2, "100", "$", "50"), 0);
    EXPECT_EQ(p.Palavras(), (std::vector<std::string>{"VendeItem"}));  // no retry: not 8005
    EXPECT_EQ(Erro().UltimoRetorno, 8010);
    // The Erro and Causa texts of the refusal are joined with " - ".
    EXPECT_EQ(Mensagem(), "Recusado VendeItem - codigo 8010");
}

TEST_F(Documentos, TheLongDescriptionWaitsInAFileForTheNextSale) {
    Carrega();
    Impressora p(dev.Caminho());
    // The description lands in AUMENTA.TXT of the working directory with a closing CRLF added and
    // its quotes kept raw.
    EXPECT_EQ(Tarvo_AumentaDescricaoItem("LINHA UM\r\nLINHA \"DOIS\""), 1);
    EXPECT_EQ(teste::LeArquivo(atual / "AUMENTA.TXT"), "LINHA UM\r\nLINHA \"DOIS\"\r\n");
    EXPECT_EQ(Tarvo_VendeItem("1", "CURTA", "FF", "I", "1", 2, "100", "$", "0"), 1);
    EXPECT_EQ(Tarvo_VendeItem("2", "CURTA", "FF", "I", "1", 2, "100", "$", "0"), 1);
    auto v = p.Parametros("VendeItem");
    ASSERT_EQ(v.size(), 2u);
    // The first sale takes the stored text as its name, its CRLF turned into \n and its quotes
    // into \x22; the second uses its own name, and the file is gone once used.
    EXPECT_NE(v[0].find("NomeProduto=\"LINHA UM\nLINHA \\x22DOIS\\x22\""), std::string::npos) << v[0];
    EXPECT_NE(v[1].find("NomeProduto=\"CURTA\""), std::string::npos);
    EXPECT_FALSE(plataforma::ExisteArquivo(atual / "AUMENTA.TXT"));
}

TEST_F(Documentos, ADepartmentSaleNamesItsMeasureAndGivesOneDiscountOrSurcharge) {
    Carrega();
    Impressora p(dev.Caminho());
    // After the aliquot come price, quantity, surcharge, discount, department and unit. With both
    // a surcharge of 1,00 and a discount of 0,50 given, only the discount goes out (-0,50), and
    // "Kg" makes the name a 30-column field followed by a weight header.
    EXPECT_EQ(Tarvo_VendeItemDepartamento("9", "QUEIJO", "II", "32,5", "0,75", "1,00", "0,50", "3", "Kg"), 1);
    // A blank department sends no CodDepartamento, an empty unit goes out as "UN" and adds no
    // header, and a surcharge alone goes out as ValorAcrescimo=1,00.
    EXPECT_EQ(Tarvo_VendeItemDepartamento("8", "PILHA", "II", "2", "2", "1,00", "0", " ", ""), 1);
    // Another unit is named in the header as "Metro(Metro)" and "Preco(R$/Metro)"; zero surcharge
    // and zero discount add no frame.
    EXPECT_EQ(Tarvo_VendeItemDepartamento("7", "FIO", "II", "2", "2", "0", "0", "", "Metro"), 1);
    const std::string nome =
        "QUEIJO" + std::string(24, ' ') + "Peso (Kg)    X    Preco(R$/Kg)            Valor";
    EXPECT_EQ(p.Comandos(),
              (std::vector<std::string>{
                  "VendeItem;CodAliquota=-3 CodProduto=\"9\" NomeProduto=\"" + nome +
                      "\" PrecoUnitario=32,500 Quantidade=0,750 Unidade=\"Kg\" CodDepartamento=3",
                  "AcresceItemFiscal;Cancelar=false ValorAcrescimo=-0,50",
                  "VendeItem;CodAliquota=-3 CodProduto=\"8\" NomeProduto=\"PILHA\" PrecoUnitario=2,000 "
                  "Quantidade=2,000 Unidade=\"UN\"",
                  "AcresceItemFiscal;Cancelar=false ValorAcrescimo=1,00",
                  "VendeItem;CodAliquota=-3 CodProduto=\"7\" NomeProduto=\"FIO" + std::string(27, ' ') +
                      "Metro(Metro)    X    Preco(R$/Metro)            Valor\" PrecoUnitario=2,000 "
                      "Quantidade=2,000 Unidade=\"Metro\""}));
}

TEST_F(Documentos, NoCallerTextCanEndItsValueEarly) {
    Carrega();
    Impressora p(dev.Caminho());
    // A code holding a quote and what looks like another key must stay inside its own value: every
    // quote goes out as \x22, so the printer sees one CodProduto and the aliquot the call gave.
    EXPECT_EQ(Tarvo_VendeItemDepartamento("1\" CodAliquota=\"9", "TV 32\"", "II", "1", "1", "0", "0", "", ""),
              1);
    EXPECT_EQ(Tarvo_UsaComprovanteNaoFiscalVinculado("VIA \"CLIENTE\""), 1);
    EXPECT_EQ(p.Comandos(),
              (std::vector<std::string>{
                  "VendeItem;CodAliquota=-3 CodProduto=\"1\\x22 CodAliquota=\\x229\" "
                  "NomeProduto=\"TV 32\\x22\" PrecoUnitario=1,000 Quantidade=1,000 Unidade=\"UN\"",
                  "ImprimeTexto;TextoLivre=\"VIA \\x22CLIENTE\\x22\""}));
}

TEST_F(Documentos, ItemAndSubtotalSurchargesAndDiscounts) {
    Carrega();
    Impressora p(dev.Caminho());
    // Positive amounts carry a leading blank (" 1,50") and negatives a minus; "150" with "$" is
    // read as hundredths.
    EXPECT_EQ(Tarvo_AcrescimoDescontoItemMFD("2", "A", "$", "150"), 1);
    EXPECT_EQ(Tarvo_AcrescimoDescontoItemMFD("3", "D", "%", "5,00"), 1);
    EXPECT_EQ(Tarvo_CancelaAcrescimoDescontoItemMFD("A", "3"), 1);
    EXPECT_EQ(Tarvo_CancelaItemGenerico("4"), 1);
    EXPECT_EQ(Tarvo_CancelaItemAnterior(), 1);
    EXPECT_EQ(Tarvo_IniciaFechamentoCupom("D", "%", "0,00"), 1);  // zero: nothing sent
    EXPECT_EQ(Tarvo_IniciaFechamentoCupom("A", "$", "2,00"), 1);
    EXPECT_EQ(Tarvo_AcrescimoDescontoSubtotalMFD("D", "$", "1,00"), 1);
    // "3" as a percentage goes out as 0,03, read as hundredths like the money values, while "5,00"
    // above keeps its comma.
    EXPECT_EQ(Tarvo_AcrescimoDescontoSubtotalMFD("A", "%", "3"), 1);
    EXPECT_EQ(Tarvo_CancelaAcrescimoDescontoSubtotalMFD(""), 1);
    // An empty type sends the surcharge and then the discount as two frames, without the leading
    // blank; "D" sends the discount alone.
    EXPECT_EQ(Tarvo_IniciaFechamentoCupomMFD("", "$", "1,00", "0,50"), 1);
    EXPECT_EQ(Tarvo_IniciaFechamentoCupomMFD("D", "%", "1,00", "2,00"), 1);
    EXPECT_EQ(p.Comandos(), (std::vector<std::string>{
                                "AcresceItemFiscal;Cancelar=false NumItem=2 ValorAcrescimo= 1,50",
                                "AcresceItemFiscal;Cancelar=false NumItem=3 ValorPercentual=-5,00",
                                "AcresceItemFiscal;Cancelar=true NumItem=3",
                                "CancelaItemFiscal;NumItem=4",
                                "CancelaItemFiscal;",
                                "AcresceSubtotal;Cancelar=false ValorAcrescimo= 2,00",
                                "AcresceSubtotal;Cancelar=false ValorAcrescimo=-1,00",
                                "AcresceSubtotal;Cancelar=false ValorPercentual= 0,03",
                                "AcresceSubtotal;Cancelar=true",
                                "AcresceSubtotal;Cancelar=false ValorAcrescimo=1,00",
                                "AcresceSubtotal;Cancelar=false ValorAcrescimo=-0,50",
                                "AcresceSubtotal;Cancelar=false ValorPercentual=-2,00",
                            }));
    // An unknown type such as "X" is refused with -2 and a message naming the call.
    EXPECT_EQ(Tarvo_IniciaFechamentoCupomMFD("X", "$", "1", "1"), 0);
    EXPECT_EQ(Erro().UltimoRetorno, -2);
    EXPECT_EQ(Mensagem(),
              "Comando Inexistente para este modelo:IniciaFechamentoCupomMFD com Desconto e Acrescimo");
}

// --- payments and close ----------------------------------------------------------------------

TEST_F(Documentos, PaymentFormsByCashNameCodeOrName) {
    Carrega();
    Impressora p(dev.Caminho());
    // The blanks and case of " dinheiro " do not matter: it maps to the cash code -2, and "1000"
    // is read as 10,00.
    EXPECT_EQ(Tarvo_EfetuaFormaPagamento(" dinheiro ", "1000"), 1);
    // A number is taken as the form's code, and "5,5" is padded to 5,50.
    EXPECT_EQ(Tarvo_EfetuaFormaPagamento("3", "5,5"), 1);
    // A name goes out as NomeMeioPagamento with non-ASCII bytes unchanged and quotes escaped; the
    // 100-character additional text is cut to 80.
    EXPECT_EQ(Tarvo_EfetuaFormaPagamentoDescricaoForma("Cart\xE3o \"VISA\"", "12,34",
                                                       std::string(100, 'x').c_str()),
              1);
    // The expected frame shows cash code -2 and "1" read as 0,01.
    EXPECT_EQ(Tarvo_EfetuaFormaPagamentoMFD("-2", "1", "3", "parcelado"), 1);
    EXPECT_EQ(p.Parametros("PagaCupom"),
              (std::vector<std::string>{
                  "CodMeioPagamento=-2 Valor=10,00", "CodMeioPagamento=3 Valor=5,50",
                  "NomeMeioPagamento=\"Cart\xE3o \\x22VISA\\x22\" Valor=12,34 TextoAdicional=\"" +
                      std::string(80, 'x') + "\"",
                  "CodMeioPagamento=-2 Valor=0,01"}));
}

TEST_F(Documentos, ARefusedDiscountStaysInTheLastErrorWhileTheCloseSaysTheReceiptIsClosed) {
    Carrega();
    Estado().NomeOperador = "ANA";
    Impressora p(dev.Caminho(), nullptr, [](const std::string& c, const std::string&) -> std::optional<int> {
        if (c == "AcresceSubtotal") return 8040;
        return std::nullopt;
    });
    // The refused discount stops neither the payment, the closing text nor the close, so the call
    // returns 1 while the last error keeps 8040; the operator set in Estado() goes into
    // EncerraDocumento.
    EXPECT_EQ(Tarvo_FechaCupom("Dinheiro", "D", "$", "1,00", "20,00", "OBRIGADO"), 1);
    EXPECT_EQ(Erro().UltimoRetorno, 8040);
    EXPECT_EQ(Mensagem(), "Recusado AcresceSubtotal - codigo 8040");
    EXPECT_EQ(p.Comandos(), (std::vector<std::string>{"AcresceSubtotal;Cancelar=false ValorAcrescimo=-1,00",
                                                      "PagaCupom;CodMeioPagamento=-2 Valor=20,00",
                                                      "ImprimeTexto;TextoLivre=\"OBRIGADO\"",
                                                      "EncerraDocumento;Operador=\"ANA\""}));
}

TEST_F(Documentos, ARefusedPaymentStaysInTheLastErrorOfTheClose) {
    Carrega();
    {
        Impressora p(dev.Caminho(), nullptr,
                     [](const std::string& c, const std::string&) -> std::optional<int> {
                         if (c == "PagaCupom") return 8014;
                         return std::nullopt;
                     });
        // The payment is refused with 8014; the text and the close are still sent and the call
        // returns 1.
        EXPECT_EQ(Tarvo_FechaCupom("CHEQUE", "", "", "", "5,00", ""), 1);
        EXPECT_EQ(Erro().UltimoRetorno, 8014);
        EXPECT_EQ(p.Palavras(), (std::vector<std::string>{"PagaCupom", "ImprimeTexto", "EncerraDocumento"}));
    }
    // Without a printer the first failure is the port's, and so is the result.
    EXPECT_EQ(Tarvo_TerminaFechamentoCupom("FIM"), -5);
    EXPECT_EQ(Erro().UltimoRetorno, -5);
}

TEST_F(Documentos, TheSummaryClosePaysTheWholeSubtotalWithItsCents) {
    Carrega();
    Impressora p(dev.Caminho(), [](const std::string& c, const std::string&) -> std::string {
        return c == "LeMoeda" ? "ValorMoeda=1234,5600" : "";
    });
    // "dinheiro" pays the net total read with LeMoeda: "1234,5600" from the printer goes out as
    // 1234,56, and an empty message still sends an empty ImprimeTexto.
    EXPECT_EQ(Tarvo_FechaCupomResumido("dinheiro", ""), 1);
    EXPECT_EQ(p.Comandos(),
              (std::vector<std::string>{"LeMoeda;NomeDadoMonetario=\"TotalDocLiquido\"",
                                        "PagaCupom;CodMeioPagamento=-2 Valor=1234,56",
                                        "ImprimeTexto;TextoLivre=\"\"", "EncerraDocumento;Operador=\"\""}));
}

TEST_F(Documentos, TheClosingTextGoesOutIn480CharacterPiecesWithTheApplicationLine) {
    Carrega("IdAplicativo=PDV 2.0\r\n");
    Impressora p(dev.Caminho());
    std::string texto(1000, 'a');
    texto[479] = '\\';  // an escape is never cut in two
    texto[480] = 'n';
    EXPECT_EQ(Tarvo_TerminaFechamentoCupom(texto.c_str()), 1);
    auto v = p.Parametros("ImprimeTexto");
    ASSERT_EQ(v.size(), 3u);
    // Worked numbers: 1000 characters plus "\nAplicativo:PDV 2.0" (2 + 18) make 1020. The escape
    // at 479 and 480 would straddle the 480 mark, so the first piece stops at 479, the second
    // holds 480 from there, and the third the last 61.
    const std::string todo = texto + "\\nAplicativo:PDV 2.0";
    EXPECT_EQ(v[0], "TextoLivre=\"" + todo.substr(0, 479) + "\"");
    EXPECT_EQ(v[1], "TextoLivre=\"" + todo.substr(479, 480) + "\"");
    EXPECT_EQ(v[2], "TextoLivre=\"" + todo.substr(959) + "\"");
    EXPECT_EQ(p.Palavras().back(), "EncerraDocumento");
}

TEST_F(Documentos, EscapesAreNeverCutAtAPieceBoundary) {
    Carrega();
    // A caller's "\x1D" starting at each position around the end of the first piece.
    for (std::size_t inicio = 475; inicio <= 481; ++inicio) {
        Impressora p(dev.Caminho());
        // Each text is 704 characters: `inicio` a's, the 4-character escape and 700 - inicio b's.
        const std::string texto = std::string(inicio, 'a') + "\\x1D" + std::string(700 - inicio, 'b');
        ASSERT_EQ(Tarvo_UsaComprovanteNaoFiscalVinculado(texto.c_str()), 1);
        std::string junto;
        int comEscape = 0;
        for (const std::string& par : p.Parametros("ImprimeTexto")) {
            ASSERT_EQ(par.rfind("TextoLivre=\"", 0), 0u);
            // 12 is the length of `TextoLivre="`, and the 13 also drops the closing quote, leaving
            // the piece as sent.
            const std::string pedaco = par.substr(12, par.size() - 13);
            EXPECT_LE(pedaco.size(), 480u) << inicio;
            if (pedaco.find("\\x1D") != std::string::npos) ++comEscape;
            junto += pedaco;
        }
        EXPECT_EQ(junto, texto) << inicio;
        EXPECT_EQ(comEscape, 1) << "the escape at " << inicio << " was cut";
        // The first piece is 480 long when the escape ends by the mark (inicio up to 476) or
        // starts at or past it (480, 481); for 477 to 479 it would cross, so the piece stops just
        // before it, at `inicio` characters.
        EXPECT_EQ(p.Parametros("ImprimeTexto")[0].size() - 13,
                  inicio + 4 <= 480 || inicio >= 480 ? 480u : inicio)
            << inicio;
    }
    // The payment's additional text is cut to 80 characters the same way.
    {
        Impressora p(dev.Caminho());
        const std::string texto = std::string(78, 't') + "\\x1Dfim";
        // 78 characters plus the escape would be 82, over the 80 kept, so the cut falls before the
        // escape and "fim" goes with it; "100" is 1,00.
        ASSERT_EQ(Tarvo_EfetuaFormaPagamentoDescricaoForma("Dinheiro", "100", texto.c_str()), 1);
        EXPECT_EQ(p.Parametros("PagaCupom"),
                  (std::vector<std::string>{"CodMeioPagamento=-2 Valor=1,00 TextoAdicional=\"" +
                                            std::string(78, 't') + "\""}));
    }
    // "\n" and a lone backslash: only real escapes move the boundary.
    Impressora p(dev.Caminho());
    // "\q" is no escape and counts as two plain characters at 478 and 479; "\n" then starts
    // exactly at 480, so the cut stays at 480.
    const std::string texto = std::string(478, 'a') + "\\q\\n" + std::string(10, 'c');
    ASSERT_EQ(Tarvo_UsaComprovanteNaoFiscalVinculado(texto.c_str()), 1);
    auto v = p.Parametros("ImprimeTexto");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0], "TextoLivre=\"" + texto.substr(0, 480) + "\"");
    EXPECT_EQ(v[1], "TextoLivre=\"" + texto.substr(480) + "\"");
}

TEST_F(Documentos, TheConsumerIdentificationIsPrintedAtTheCloseOfTheReceiptItWasGivenFor) {
    Carrega();
    Impressora p(dev.Caminho());
    // An identification left over from an earlier document.
    teste::EscreveArquivo(atual / "ID.TXT", "old\r\n");
    EXPECT_EQ(Tarvo_AbreCupom(""), 1);  // forgets an identification left over
    EXPECT_FALSE(plataforma::ExisteArquivo(atual / "ID.TXT"));
    EXPECT_EQ(Tarvo_IdentificaConsumidor("123.456.789-09", " MARIA \"M\" ", ""), 1);
    // The file holds the three lines as given, each ended by CRLF, blanks and quotes untouched.
    EXPECT_EQ(teste::LeArquivo(atual / "ID.TXT"), "123.456.789-09\r\n MARIA \"M\" \r\n\r\n");
    EXPECT_EQ(Tarvo_FechaCupom("", "", "", "", "", ""), 1);
    // At the close the identification comes after the closing text and before EncerraDocumento,
    // its name trimmed and escaped; the empty third line sends no field.
    EXPECT_EQ(p.Comandos(),
              (std::vector<std::string>{
                  "AbreCupomFiscal;", "ImprimeTexto;TextoLivre=\"\"",
                  "IdentificaConsumidor;IdConsumidor=\"123.456.789-09\" NomeConsumidor=\"MARIA \\x22M\\x22\"",
                  "EncerraDocumento;Operador=\"\""}));
    EXPECT_FALSE(plataforma::ExisteArquivo(atual / "ID.TXT"));
    // An empty first argument and a blank third send only the name, the parameters starting with a
    // blank.
    EXPECT_EQ(Tarvo_AbreCupomMFD("", "JOSE", " "), 1);
    EXPECT_EQ(Tarvo_AbreCupom("  12345678909 "), 1);
    auto abre = p.Parametros("AbreCupomFiscal");
    EXPECT_EQ(abre[1], " NomeConsumidor=\"JOSE\"");
    // Given to AbreCupom, the identification goes out with its blanks kept, unlike the one printed
    // at the close.
    EXPECT_EQ(abre[2], "IdConsumidor=\"  12345678909 \"");
}

TEST_F(Documentos, AnIdentificationOfThreeEmptyLinesIsStillSentAndItsRefusalDoesNotUndoTheClose) {
    Carrega();
    Impressora p(dev.Caminho(), nullptr, [](const std::string& c, const std::string&) -> std::optional<int> {
        if (c == "IdentificaConsumidor") return 8077;
        return std::nullopt;
    });
    // Three empty lines still count as an identification: a parameterless IdentificaConsumidor
    // frame is sent at the close.
    EXPECT_EQ(Tarvo_IdentificaConsumidor("", "", ""), 1);
    // Its refusal with 8077 stays in the last error, yet the close goes out and the call returns
    // 1.
    EXPECT_EQ(Tarvo_FechaCupom("", "", "", "", "", ""), 1);
    EXPECT_EQ(Erro().UltimoRetorno, 8077);
    EXPECT_EQ(Mensagem(), "Recusado IdentificaConsumidor - codigo 8077");
    EXPECT_EQ(p.Comandos(), (std::vector<std::string>{"ImprimeTexto;TextoLivre=\"\"", "IdentificaConsumidor;",
                                                      "EncerraDocumento;Operador=\"\""}));
    EXPECT_FALSE(plataforma::ExisteArquivo(atual / "ID.TXT"));
}

TEST_F(Documentos, TheApplicationLineFollowsAnEmptyMessageWithoutABreak) {
    Carrega("IdAplicativo=PDV\r\n");
    Impressora p(dev.Caminho());
    // With no message the closing text is just "Aplicativo:PDV".
    EXPECT_EQ(Tarvo_FechaComprovanteNaoFiscalVinculado(), 1);
    // Per the expected frames, a message starting with the escape "\n" is followed by the
    // application line directly, while "FIM" gets a "\n" before it.
    EXPECT_EQ(Tarvo_TerminaFechamentoCupom("\\nFIM"), 1);
    EXPECT_EQ(Tarvo_TerminaFechamentoCupom("FIM"), 1);
    EXPECT_EQ(
        p.Parametros("ImprimeTexto"),
        (std::vector<std::string>{"TextoLivre=\"Aplicativo:PDV\"", "TextoLivre=\"\\nFIMAplicativo:PDV\"",
                                  "TextoLivre=\"FIM\\nAplicativo:PDV\""}));
}

TEST_F(Documentos, ARefusedClosingTextLeavesTheResultToTheClose) {
    Carrega();
    // Switched on only for the last two calls, so EncerraDocumento goes through for the first
    // three.
    bool fechaRecusado = false;
    auto subtotal = [](const std::string& c, const std::string&) {
        return c == "LeMoeda" ? std::string("ValorMoeda=10,0000") : std::string();
    };
    Impressora p(dev.Caminho(), subtotal,
                 [&](const std::string& c, const std::string&) -> std::optional<int> {
                     if (c == "ImprimeTexto") return 8003;
                     if (c == "EncerraDocumento" && fechaRecusado) return 8004;
                     return std::nullopt;
                 });
    // Every closing text is refused with 8003, yet each of these closes returns 1 and keeps 8003
    // as the last error.
    EXPECT_EQ(Tarvo_FechaRecebimentoNaoFiscalMFD("OBRIGADO"), 1);
    EXPECT_EQ(Erro().UltimoRetorno, 8003);
    EXPECT_EQ(Tarvo_FechaComprovanteNaoFiscalVinculado(), 1);
    EXPECT_EQ(Erro().UltimoRetorno, 8003);
    EXPECT_EQ(Tarvo_FechaCupomResumido("Dinheiro", "OBRIGADO"), 1);
    EXPECT_EQ(Erro().UltimoRetorno, 8003);
    // The close refused as well: the document is still open, and the first refusal is reported.
    fechaRecusado = true;
    // The close refused with 8004 makes the call return 0, while the record still shows 8003, the
    // first refusal.
    EXPECT_EQ(Tarvo_FechaCupom("", "", "", "", "", "OBRIGADO"), 0);
    EXPECT_EQ(Erro().UltimoRetorno, 8003);
    EXPECT_EQ(Tarvo_FechaRecebimentoNaoFiscalMFD("OBRIGADO"), 0);
    EXPECT_EQ(Erro().UltimoRetorno, 8003);
}

// --- the state campaigns -----------------------------------------------------------------------

class Campanha : public Documentos {
  protected:
    // Read by Dados() at every answer, so a test can change the tax total between the start of a
    // document and its close.
    std::string imposto = "ValorMoeda=10,0000";
    // Answers for the readings the campaigns make: money totals, the "IE" text, the other text
    // readings, the date, COO and ECF number.
    Impressora::Dados Dados() {
        return [this](const std::string& c, const std::string& par) -> std::string {
            if (c == "LeMoeda" && par == "NomeDadoMonetario=\"TotalDiaImpostoICMS\"") return imposto;
            if (c == "LeMoeda") return "ValorMoeda=25,9000";
            if (c == "LeTexto" && par == "NomeTexto=\"IE\"") return "ValorTexto=\"12.345.678\"";
            if (c == "LeTexto") return "ValorTexto=\"12.345.678/0001-90\"";
            if (c == "LeData") return "ValorData=#09/12/2024#";
            if (par == "NomeInteiro=\"COO\"") return "ValorInteiro=123";
            if (par == "NomeInteiro=\"ECF\"") return "ValorInteiro=4";
            return "";
        };
    }
};

TEST_F(Campanha, RioDeJaneiroPrintsItsBlockAndTheDocumentsTax) {
    // UF given in lower case still selects RJ.
    Carrega("HabilitaICMSCupom=1\r\nIdAplicativo=APP\r\n", "[ECF]\r\nUF=rj\r\n");
    Impressora p(dev.Caminho(), Dados());
    EXPECT_EQ(Tarvo_AbreCupom(""), 1);
    EXPECT_EQ(Tarvo_VendeItem("1", "A", "FF", "I", "1", 2, "100", "$", "0"), 1);  // read once per document
    // What the start read stays in memory; TARVO.INI is written at the close only.
    EXPECT_TRUE(Config().CupomManiaLido);
    EXPECT_EQ(Chave("Flags", "CupomManiaLido"), "<none>");
    EXPECT_EQ(Chave("Flags", "CupomManiaValorAux"), "<none>");
    imposto = "ValorMoeda=12,3400";
    EXPECT_EQ(Tarvo_FechaCupom("", "", "", "", "", ""), 1);
    // Two LeMoeda frames in all: one at the start of the document, one at the close.
    EXPECT_EQ(p.Parametros("LeMoeda").size(), 2u);
    auto texto = p.Parametros("ImprimeTexto");
    ASSERT_EQ(texto.size(), 1u);
    // The code after the SMS number comes from the readings: 12345678 from IE, 091224 the date as
    // DDMMYY, 000123 the COO in six digits and 004 the ECF number in three. The application line
    // follows without a break.
    EXPECT_EQ(texto[0],
              "TextoLivre=\"CUPOM MANIA, CONCORRA A PREMIOS \\nENVIE SMS P/ 6789:12345678091224000123004\\n"
              "PROCON - R da Ajuda 5 - RJ - (21) 151 \\nALERJ - R 1\xA7 de Mar\x87o s/n - RJ - (21) 25881418"
              "Aplicativo:APP\"");
    // 12,34 at the close minus 10,00 at the start gives 2.34, stored with a dot.
    EXPECT_EQ(Chave("Flags", "CupomManiaTotalImp"), "2.34");
    EXPECT_EQ(Chave("Flags", "CupomManiaLido"), "0");
    EXPECT_EQ(Config().CupomManiaTotalImp, "2.34");
}

TEST_F(Campanha, MinasGeraisNeedsTheSwitchAndPrintsItsLineAfterTheMessage) {
    Carrega("HabilitaICMSCupom=1\r\n", "[ECF]\r\nUF=MG\r\n");
    Impressora p(dev.Caminho(), Dados());
    // The MG line follows the message after a "\n": the company number's digits, the date as
    // DDMMYY and 2590 from 25,90, ending with its own "\n".
    EXPECT_EQ(Tarvo_FechaCupom("", "", "", "", "", "VOLTE SEMPRE"), 1);
    EXPECT_EQ(p.Parametros("ImprimeTexto"),
              (std::vector<std::string>{
                  "TextoLivre=\"VOLTE SEMPRE\\nMINAS LEGAL: 12345678000190 091224 2590\\n\""}));
}

TEST_F(Campanha, OtherStatesAndAnOffSwitchPrintNoCampaign) {
    Carrega("HabilitaICMSCupom=1\r\n", "[ECF]\r\nUF=SP\r\n");
    {
        Impressora p(dev.Caminho(), Dados());
        // UF=SP has no campaign: only the message is printed.
        EXPECT_EQ(Tarvo_FechaCupom("", "", "", "", "", "OI"), 1);
        EXPECT_EQ(p.Parametros("ImprimeTexto"), (std::vector<std::string>{"TextoLivre=\"OI\""}));
    }
    // The state of the previous test but without HabilitaICMSCupom: no reading is sent, only the
    // sale, the text and the close.
    Carrega("", "[ECF]\r\nUF=MG\r\n");
    Impressora p(dev.Caminho(), Dados());
    EXPECT_EQ(Tarvo_VendeItem("1", "A", "FF", "I", "1", 2, "100", "$", "0"), 1);
    EXPECT_EQ(Tarvo_FechaCupom("", "", "", "", "", "OI"), 1);
    EXPECT_EQ(p.Palavras(), (std::vector<std::string>{"VendeItem", "ImprimeTexto", "EncerraDocumento"}));
}

TEST_F(Campanha, AFailingCampaignReadingStillClosesTheDocument) {
    for (const char* uf : {"RJ", "MG"}) {
        SCOPED_TRACE(uf);
        Carrega("HabilitaICMSCupom=1\r\n", std::string("[ECF]\r\nUF=") + uf + "\r\n");
        auto falha = [](const std::string& c, const std::string&) -> std::optional<int> {
            // Only the date reading fails, with 9001.
            if (c == "LeData") return 9001;
            return std::nullopt;
        };
        Impressora p(dev.Caminho(), Dados(), falha);
        // The receipt is closed without the campaign text; the reading's failure stays readable.
        EXPECT_EQ(Tarvo_FechaCupom("", "", "", "", "", "OI"), 1);
        // The reading's code stays in the last error though the call returns 1.
        EXPECT_EQ(Erro().UltimoRetorno, 9001);
        auto palavras = p.Palavras();
        // One close only, and the printed text is the message alone.
        EXPECT_EQ(std::count(palavras.begin(), palavras.end(), "EncerraDocumento"), 1);
        EXPECT_EQ(p.Parametros("ImprimeTexto"), (std::vector<std::string>{"TextoLivre=\"OI\""}));
    }
}

// --- cancel, cutter, reversal --------------------------------------------------------------------

TEST_F(Documentos, TheCutterFollowsTheSubModel) {
    Carrega("ModeloImp=TARVO_ORVIKTH\r\nHabilitaCorte=1\r\n");
    Estado().NomeOperador = "JO";
    {
        Impressora p(dev.Caminho());
        // On this model 12 sends TipoCorte=0, and with HabilitaCorte=1 a cancelled receipt is
        // followed by TipoCorte=1.
        EXPECT_EQ(Tarvo_AcionaGuilhotinaMFD(12), 1);
        EXPECT_EQ(Tarvo_CancelaCupomMFD(1, 2, 3), 1);
        EXPECT_EQ(p.Comandos(),
                  (std::vector<std::string>{"CortaPapel;TipoCorte=0", "CancelaCupom;Operador=\"JO\"",
                                            "CortaPapel;TipoCorte=1"}));
    }
    Carrega("ModeloImp=TARVO_VESK\r\n");
    {
        Impressora p(dev.Caminho());
        // On this model 2 also sends TipoCorte=0; the additional receipt feeds 250 before it
        // prints.
        EXPECT_EQ(Tarvo_AcionaGuilhotinaMFD(2), 1);
        EXPECT_EQ(Tarvo_CupomAdicionalMFD(), 1);  // HabilitaCorte 0: no cut
        EXPECT_EQ(p.Comandos(), (std::vector<std::string>{"CortaPapel;TipoCorte=0", "AvancaPapel;Avanco=250",
                                                          "ImprimeCupomAdicional;"}));
    }
    Carrega();
    // Without a model line the call is refused with -2, not with the port's -5, so it stops before
    // the port is needed.
    EXPECT_EQ(Tarvo_AcionaGuilhotinaMFD(1), 0);
    EXPECT_EQ(Erro().UltimoRetorno, -2);
    EXPECT_EQ(Mensagem(), "Comando Inexistente para este modelo:Tarvo_AcionaGuilhotinaMFD");
}

TEST_F(Documentos, AReversalResolvesItsFormsFirst) {
    Carrega();
    Impressora p(
        dev.Caminho(),
        [](const std::string& c, const std::string& par) -> std::string {
            // Every form reading answers code 4, so "Cartao" resolves to 4.
            if (c == "LeMeioPagamento")
                return "CodMeioPagamentoProgram=4 NomeMeioPagamento=\"CARTAO\" PermiteVinculado=Y";
            (void)par;
            return "";
        },
        [](const std::string& c, const std::string& par) -> std::optional<int> {
            if (c == "LeMeioPagamento" && par.find("VALE") != std::string::npos) return 8014;
            return std::nullopt;
        });
    // "dinheiro" maps to -2 without a reading; only the named form is read.
    EXPECT_EQ(Tarvo_EstornoFormasPagamento("Cartao", "dinheiro", "5,00"), 1);
    // "2" is taken as a code and not read; the refused reading of "VALE" returns 0 and no reversal
    // frame is sent.
    EXPECT_EQ(Tarvo_EstornoFormasPagamento("2", "VALE", "5,00"), 0);
    EXPECT_EQ(Erro().UltimoRetorno, 8014);
    EXPECT_EQ(p.Comandos(),
              (std::vector<std::string>{
                  "LeMeioPagamento;NomeMeioPagamento=\"Cartao\"",
                  "EstornaMeioPagamento;CodMeioPagamentoOrigem=4 CodMeioPagamentoDestino=-2 Valor=5,00",
                  "LeMeioPagamento;NomeMeioPagamento=\"VALE\""}));
}

// --- non-fiscal documents -------------------------------------------------------------------------

TEST_F(Documentos, WithdrawalAndSupplyUseTheirTotalisersAndCash) {
    // SUPRIMENTO=3 selects non-fiscal code 3 for the supply.
    Carrega("SUPRIMENTO=3\r\n");
    Impressora p(dev.Caminho());
    // "1000" is 10,00, paid in cash (-2).
    EXPECT_EQ(Tarvo_Sangria("1000"), 1);
    // A blank form pays in cash; a named one goes by NomeMeioPagamento.
    EXPECT_EQ(Tarvo_Suprimento("50,00", " "), 1);
    EXPECT_EQ(Tarvo_Suprimento("50,00", "CHEQUE"), 1);
    EXPECT_EQ(p.Comandos(),
              (std::vector<std::string>{
                  "AbreCupomNaoFiscal;", "EmiteItemNaoFiscal;CodNaoFiscal=1 Valor=10,00",
                  "PagaCupom;CodMeioPagamento=-2 Valor=10,00", "EncerraDocumento;Operador=\"\"",
                  "AbreCupomNaoFiscal;", "EmiteItemNaoFiscal;CodNaoFiscal=3 Valor=50,00",
                  "PagaCupom;CodMeioPagamento=-2 Valor=50,00", "EncerraDocumento;Operador=\"\"",
                  "AbreCupomNaoFiscal;", "EmiteItemNaoFiscal;CodNaoFiscal=3 Valor=50,00",
                  "PagaCupom;NomeMeioPagamento=\"CHEQUE\" Valor=50,00", "EncerraDocumento;Operador=\"\""}));
}

TEST_F(Documentos, OneStepReceiptsRunToTheCloseAndReportTheFirstFailure) {
    Carrega();
    std::string recusado = "AbreCupomNaoFiscal";
    bool fechaRecusado = true;
    // Refuses the word held in `recusado` with 8100 and, while `fechaRecusado` holds, every close
    // with 8200.
    Impressora p(dev.Caminho(), nullptr, [&](const std::string& c, const std::string&) -> std::optional<int> {
        if (c == recusado) return 8100;
        if (c == "EncerraDocumento" && fechaRecusado) return 8200;
        return std::nullopt;
    });
    // The refused opening stops neither the item, the payment nor the close; the result is 0 and
    // the first failure, 8100, is reported.
    EXPECT_EQ(Tarvo_RecebimentoNaoFiscal("05", "2,50", "Dinheiro"), 0);
    EXPECT_EQ(Erro().UltimoRetorno, 8100);
    EXPECT_EQ(Mensagem(), "Recusado AbreCupomNaoFiscal - codigo 8100");
    EXPECT_EQ(p.Palavras(), (std::vector<std::string>{"AbreCupomNaoFiscal", "EmiteItemNaoFiscal", "PagaCupom",
                                                      "EncerraDocumento"}));
    // The payment counts for the cash-in only: a withdrawal or a receipt whose payment is
    // refused but whose close goes through is done; a cash-in is not.
    recusado = "PagaCupom";
    // Payment and close both refused: the withdrawal fails with the close's 8200, its payment's
    // refusal not counting.
    EXPECT_EQ(Tarvo_Sangria("1,00"), 0);
    EXPECT_EQ(Erro().UltimoRetorno, 8200);
    fechaRecusado = false;
    EXPECT_EQ(Tarvo_Sangria("1,00"), 1);
    EXPECT_EQ(Tarvo_RecebimentoNaoFiscal("05", "2,50", "Dinheiro"), 1);
    // With the close accepted, only the cash-in fails, reporting its payment's 8100.
    EXPECT_EQ(Tarvo_Suprimento("1,00", ""), 0);
    EXPECT_EQ(Erro().UltimoRetorno, 8100);
    EXPECT_EQ(Mensagem(), "Recusado PagaCupom - codigo 8100");
}

TEST_F(Documentos, NonFiscalReceiptStepByStep) {
    Carrega();
    Impressora p(dev.Caminho(), [](const std::string& c, const std::string&) -> std::string {
        return c == "LeMoeda" ? "ValorMoeda=7,5000" : "";
    });
    // 15 bytes for the subtotal text and its terminating zero.
    char subtotal[15];
    // The id, name and address go out in the order id, address, name.
    EXPECT_EQ(Tarvo_AbreRecebimentoNaoFiscalMFD("1", "ANA \"A\"", "RUA"), 1);
    EXPECT_EQ(Tarvo_EfetuaRecebimentoNaoFiscalMFD("02", "750"), 1);
    // "10" as a percentage is 0,10, and "D" makes it negative.
    EXPECT_EQ(Tarvo_AcrescimoItemNaoFiscalMFD("1", "D", "%", "10"), 1);
    // The second argument does not show in the frame: only the item number is sent.
    EXPECT_EQ(Tarvo_CancelaAcrescimoNaoFiscalMFD("1", "x"), 1);
    EXPECT_EQ(Tarvo_CancelaItemNaoFiscalMFD("1"), 1);
    // Reads TotalDocLiquido: 7,5000 comes back and is written as "750", in cents, to the buffer
    // and to RETORNO.TXT in `home`.
    EXPECT_EQ(Tarvo_SubTotalComprovanteNaoFiscalMFD(subtotal), 1);
    EXPECT_EQ(Tarvo_FechaRecebimentoNaoFiscalMFD("FIM"), 1);
    EXPECT_EQ(p.Comandos(),
              (std::vector<std::string>{
                  "AbreCupomNaoFiscal;IdConsumidor=\"1\" EnderecoConsumidor=\"RUA\" "
                  "NomeConsumidor=\"ANA \\x22A\\x22\"",
                  "EmiteItemNaoFiscal;CodNaoFiscal=02 Valor=7,50",
                  "AcresceItemNaoFiscal;Cancelar=false ValorPercentual=-0,10",
                  "AcresceItemNaoFiscal;Cancelar=true NumItem=1", "CancelaItemNaoFiscal;NumItem=1",
                  "LeMoeda;NomeDadoMonetario=\"TotalDocLiquido\"", "ImprimeTexto;TextoLivre=\"FIM\"",
                  "EncerraDocumento;Operador=\"\""}));
    EXPECT_EQ(std::string(subtotal), "750");
    EXPECT_EQ(teste::LeArquivo(home / "RETORNO.TXT"), "750\r\n");
}

TEST_F(Documentos, ABoundVoucherOpensWithTheGivenArgumentsOnly) {
    Carrega();
    Impressora p(dev.Caminho(), [](const std::string& c, const std::string&) -> std::string {
        return c == "LeInteiro" ? "ValorInteiro=321" : "";
    });
    // Form code 2 and value "1234" give "Valor = 12,34" with blanks around '='; an empty COO adds
    // nothing.
    EXPECT_EQ(Tarvo_AbreComprovanteNaoFiscalVinculado("2", "1234", ""), 1);
    // This form sends only the form name and COO; the three last arguments do not appear in the
    // frame.
    EXPECT_EQ(Tarvo_AbreComprovanteNaoFiscalVinculadoMFD("Cartao", "", "55", "1", "2", "3"), 1);
    EXPECT_EQ(Tarvo_UsaComprovanteNaoFiscalVinculado("VIA DO CLIENTE"), 1);
    EXPECT_EQ(Tarvo_FechaComprovanteNaoFiscalVinculado(), 1);
    // With no COO given, the reversal reads the current one (321 here) and sends that.
    EXPECT_EQ(Tarvo_EstornoNaoFiscalVinculadoMFD("", "", ""), 1);
    EXPECT_EQ(Tarvo_ReimpressaoNaoFiscalVinculadoMFD(), 1);
    EXPECT_EQ(Tarvo_SegundaViaNaoFiscalVinculadoMFD(), 1);
    EXPECT_EQ(p.Comandos(),
              (std::vector<std::string>{"AbreCreditoDebito;CodMeioPagamento=2 Valor = 12,34",
                                        "AbreCreditoDebito;NomeMeioPagamento=\"Cartao\" COO = 55",
                                        "ImprimeTexto;TextoLivre=\"VIA DO CLIENTE\"",
                                        "ImprimeTexto;TextoLivre=\"\"", "EncerraDocumento;Operador=\"\"",
                                        "LeInteiro;NomeInteiro=\"COO\"", "EstornaCreditoDebito;COO=321",
                                        "ReimprimeViaCreditoDebito;", "EmiteViaCreditoDebito;"}));
}

TEST_F(Documentos, ManagementReportsOpenOnTheFirstFreeIndexAndCloseBeforeTheNextCommand) {
    Carrega();
    // AbreGerencial for any index below this value is refused with 8018.
    int livreDesde = 3;
    // The answer to TipoDocEmEmissao; with "0" the expected frames show a report being opened.
    std::string tipo = "0";
    Impressora p(
        dev.Caminho(),
        [&](const std::string& c, const std::string&) -> std::string {
            return c == "LeInteiro" ? "ValorInteiro=" + tipo : "";
        },
        [&](const std::string& c, const std::string& par) -> std::optional<int> {
            if (c == "AbreGerencial" && std::stoi(par.substr(par.find('=') + 1)) < livreDesde) return 8018;
            return std::nullopt;
        });
    // Indexes 0 to 3 are tried until 3 is accepted, then the line is printed and Flags/Gerencial
    // set to 1.
    EXPECT_EQ(Tarvo_RelatorioGerencial("LINHA"), 1);
    EXPECT_EQ(Chave("Flags", "Gerencial"), "1");
    tipo = "15";  // open now: the next text is printed at once
    EXPECT_EQ(Tarvo_RelatorioGerencial("MAIS"), 1);
    // Closes with EncerraDocumento and clears the flag.
    EXPECT_EQ(Tarvo_FechaRelatorioGerencial(), 1);
    EXPECT_EQ(Chave("Flags", "Gerencial"), "0");
    // A report left open is closed before the next command that is not a reading.
    EXPECT_EQ(Tarvo_RelatorioGerencial("FIM"), 1);
    // The frames show the report printed just before closed with EncerraDocumento before
    // CancelaItemFiscal goes out.
    EXPECT_EQ(Tarvo_CancelaItemAnterior(), 1);
    EXPECT_EQ(Chave("Flags", "Gerencial"), "0");
    EXPECT_EQ(
        p.Comandos(),
        (std::vector<std::string>{
            "LeInteiro;NomeInteiro=\"TipoDocEmEmissao\"", "AbreGerencial;CodGerencial=0",
            "AbreGerencial;CodGerencial=1", "AbreGerencial;CodGerencial=2", "AbreGerencial;CodGerencial=3",
            "ImprimeTexto;TextoLivre=\"LINHA\"", "LeInteiro;NomeInteiro=\"TipoDocEmEmissao\"",
            "ImprimeTexto;TextoLivre=\"MAIS\"", "EncerraDocumento;Operador=\"\"",
            "LeInteiro;NomeInteiro=\"TipoDocEmEmissao\"", "ImprimeTexto;TextoLivre=\"FIM\"",
            "EncerraDocumento;Operador=\"\"", "CancelaItemFiscal;"}));
    livreDesde = 99;  // every index refused
    // Twenty more indexes are tried and all refused, so the call returns 0 with 8018: 4 + 20
    // opening frames in all.
    EXPECT_EQ(Tarvo_AbreRelatorioGerencial(), 0);
    EXPECT_EQ(Erro().UltimoRetorno, 8018);
    EXPECT_EQ(p.Parametros("AbreGerencial").size(), 4u + 20u);
    livreDesde = 0;
    EXPECT_EQ(Tarvo_ImprimeDepartamentos(), 1);
    // With every index free, the department print opens at 0 and closes itself, and this call
    // opens the index it is given.
    EXPECT_EQ(Tarvo_AbreRelatorioGerencialMFD("7"), 1);
    auto palavras = p.Comandos();
    EXPECT_EQ(std::vector<std::string>(palavras.end() - 4, palavras.end()),
              (std::vector<std::string>{"AbreGerencial;CodGerencial=0", "ImprimeDadosDepartamento;",
                                        "EncerraDocumento;Operador=\"\"", "AbreGerencial;CodGerencial=7"}));
}

// --- the facade's own exports ---------------------------------------------------------------------

TEST_F(Documentos, SpacingIsCappedStoredAndProgrammed) {
    Carrega();
    Impressora p(dev.Caminho());
    // 45 is capped to 30, stored in TARVO.INI and in memory, and programmed as 900, thirty per
    // line, as FeedAndCut's 2 lines give Avanco=60.
    EXPECT_EQ(Tarvo_LinhasEntreCupons(45), 1);
    EXPECT_EQ(Chave("Sistema", "EspacamentoDocumentos"), "30");
    EXPECT_EQ(Config().EspacamentoDocumentos, 30);
    EXPECT_EQ(
        p.Comandos(),
        (std::vector<std::string>{"EscreveInteiro;NomeInteiro=\"EspacamentoDocumentos\" ValorInteiro=900"}));
}

TEST_F(Documentos, BaudRateIsCheckedAndStoredOnlyWhenThePrinterTakesIt) {
    Carrega("BAUD=9600\r\n");
    bool aceita = false;
    Impressora p(dev.Caminho(), nullptr, [&](const std::string&, const std::string&) -> std::optional<int> {
        // Until `aceita` is set every frame is answered with code 1.
        if (!aceita) return 1;
        return std::nullopt;
    });
    // 4800 is not in the accepted list: -7 and the list in the message.
    EXPECT_EQ(Tarvo_ProgramaBaudRate("4800"), 0);
    EXPECT_EQ(Erro().UltimoRetorno, -7);
    EXPECT_EQ(Mensagem(), "Valores aceitos para esta fun\xE7\xE3o[9600,19200,38400,57600,115200]");
    // The printer refuses the change, so BAUD stays 9600.
    EXPECT_EQ(Tarvo_ProgramaBaudRate("19200"), 0);
    EXPECT_EQ(Chave("Sistema", "BAUD"), "9600");
    aceita = true;
    EXPECT_EQ(Tarvo_ProgramaBaudRate("19200"), 1);
    EXPECT_EQ(Chave("Sistema", "BAUD"), "19200");
    // Once accepted the rate is stored and the frame programs BaudRate.
    EXPECT_EQ(p.Parametros("EscreveInteiro").back(), "NomeInteiro=\"BaudRate\" ValorInteiro=19200");
}

TEST_F(Documentos, ExtendedStatusAndTheScrambledSerialNumber) {
    Carrega();
    std::string estado = "ESTADO_PAGAMENTO";
    Impressora p(dev.Caminho(), [&](const std::string&, const std::string& par) -> std::string {
        // The state name comes back with a trailing blank, which must not stop it from matching.
        if (par == "NomeTexto=\"NomeEstadoFiscal\"") return "ValorTexto=\"" + estado + " \"";
        return "ValorTexto=\"BE091234567890123456\"";
    });
    int valor = -1;
    // Payment and totalising both give 8, a management report 4, a bound voucher 2, a non-fiscal
    // sale 1 and the free state 0.
    for (auto [nome, esperado] : std::vector<std::pair<std::string, int>>{{"ESTADO_PAGAMENTO", 8},
                                                                          {"ESTADO_TOTALIZANDO", 8},
                                                                          {"ESTADO_GERENCIAL", 4},
                                                                          {"ESTADO_VINCULADO", 2},
                                                                          {"ESTADO_VENDA_NFISCAL", 1},
                                                                          {"ESTADO_LIVRE", 0}}) {
        estado = nome;
        EXPECT_EQ(Tarvo_StatusEstendidoMFD(&valor), 1);
        EXPECT_EQ(valor, esperado) << nome;
    }
    // Twenty characters and the terminating zero each.
    char cripto[21], serie[21];
    EXPECT_EQ(Tarvo_NumeroSerieCriptografado(cripto), 1);
    // The first character of the scrambled number is 'B' XOR 65; the round trip below gives the
    // serial number back whole.
    EXPECT_EQ(cripto[0], 'B' ^ 65);
    EXPECT_EQ(Tarvo_NumeroSerieDescriptografado(cripto, serie), 1);
    EXPECT_EQ(std::string(serie), "BE091234567890123456");
}

TEST_F(Documentos, FeedAndCut) {
    Carrega();
    Impressora p(dev.Caminho());
    // Zero lines with cut type 9 send nothing.
    EXPECT_EQ(Tarvo_AvancaCorta(0, 9), 1);
    EXPECT_TRUE(p.Comandos().empty());
    // 2 lines feed 60, then cut type 1 follows.
    EXPECT_EQ(Tarvo_AvancaCorta(2, 1), 1);
    EXPECT_EQ(p.Comandos(), (std::vector<std::string>{"AvancaPapel;Avanco=60", "CortaPapel;TipoCorte=1"}));
}

TEST_F(Documentos, OperatorAndApplicationIdAreKept) {
    Carrega();
    Impressora p(dev.Caminho());
    // The operator is kept in memory and sent with the cancel; neither setting call sends a frame
    // of its own.
    EXPECT_EQ(Tarvo_ProgramaOperador("CAIXA 1"), 1);
    EXPECT_EQ(Tarvo_ProgramaIdAplicativoMFD("LOJA V3"), 1);
    // The application id is written to TARVO.INI.
    EXPECT_EQ(Chave("Sistema", "IdAplicativo"), "LOJA V3");
    EXPECT_EQ(Tarvo_CancelaCupom(), 1);
    EXPECT_EQ(p.Comandos(), (std::vector<std::string>{"CancelaCupom;Operador=\"CAIXA 1\""}));
}

// The exports that run another export's work under a name of their own hold their texts to
// the size their own entry gives: one byte over is refused with -2 before anything reaches the
// printer, while a text within it goes out.
TEST_F(Documentos, ATextOverItsSizeInAnExportRunningAnothersWorkSendsNothing) {
    Carrega();
    // Sized as the export's value buffer so every call below has room for its answer.
    char valor[cap::Tarvo_ValorFormaPagamentoMFD::Valor];
    struct Caso {
        const char* texto;
        std::size_t maximo;
        std::function<int(const char*)> chama;
    };
    const Caso casos[] = {
        {"Totalizador", cap::Tarvo_ValorTotalizadorNaoFiscalMFD::Totalizador,
         [&](const char* t) { return Tarvo_ValorTotalizadorNaoFiscalMFD(t, valor); }},
        {"FormaPagamento", cap::Tarvo_ValorFormaPagamentoMFD::FormaPagamento,
         [&](const char* t) { return Tarvo_ValorFormaPagamentoMFD(t, valor); }},
        {"mensagem", cap::Tarvo_TerminaFechamentoCupom::mensagem,
         [](const char* t) { return Tarvo_TerminaFechamentoCupom(t); }},
    };
    for (const Caso& c : casos) {
        Impressora p(dev.Caminho());
        // One byte over the cap.
        const std::string longo(c.maximo + 1, '1');
        EXPECT_EQ(c.chama(longo.c_str()), -2) << c.texto;
        EXPECT_EQ(Erro().UltimoRetorno, -2) << c.texto;
        EXPECT_EQ(Mensagem(), std::string("Parametro invalido: ") + c.texto + " acima de " +
                                  std::to_string(c.maximo) + " bytes");
        // Nothing reached the printer.
        EXPECT_TRUE(p.Comandos().empty()) << c.texto;
        // Within the cap ("1") the work runs and sends frames.
        c.chama("1");
        EXPECT_FALSE(p.Comandos().empty()) << c.texto;
    }
}

// --- every export without an implementation in the family: the status triple ---------------------

#define ARG(k, ...) TARVO_PP_CAT(ARG_, k)(__VA_ARGS__)
// Each argument kind gives one dummy value: s and c an empty string, i a zero, x an empty string
// and a zero count, b a zero byte, p the address of the static int, o and r the static buffer, n
// nothing; extra fields such as a size or mode are ignored.
#define ARG_s(n, ...) ""
#define ARG_c(n) ""
#define ARG_i(n) 0
#define ARG_x(n, quantos) "", 0
#define ARG_b(n) static_cast<unsigned char>(0)
#define ARG_p(n) &inteiro
#define ARG_o(n, max) buffer
#define ARG_r(n, max, modo, largura) buffer
#define ARG_n(...)

// One export: its name, its dispatch kind as written in tarvo_exports.def, and a call with dummy
// arguments.
struct Chamada {
    const char* nome;
    const char* despacho;
    void (*chama)();
};

// Expanded once per entry of tarvo_exports.def. buffer and inteiro are static, so each lambda
// keeps one 8192-byte buffer that outlives the call; the (void) casts keep entries that use
// neither from warning.
#define TARVO_EXPORT(ret, nome, despacho, ...) \
    {#nome, #despacho, [] {                    \
         static char buffer[8192];             \
         static int inteiro;                   \
         (void)buffer;                         \
         (void)inteiro;                        \
         nome(TARVO_MAP(ARG, __VA_ARGS__));    \
     }},
// Every export listed in the file, in file order; the macro is dropped right after so later code
// sees no stale definition.
const Chamada kChamadas[] = {
#include "tarvo_exports.def"
};
#undef TARVO_EXPORT

TEST_F(Documentos, NotImplementedLeavesTheStatusTripleAndNoCommandHasOneOfItsOwn) {
    // In this family every export dispatched as PARAMETROS or PARAMETROS_NUM is expected to answer
    // -3.
    Carrega("ModeloImp=TARVO_KELT_SERIAL\r\n");
    for (const Chamada& c : kChamadas) {
        const std::string despacho = c.despacho;
        if (despacho != "PARAMETROS" && despacho != "PARAMETROS_NUM") continue;
        // Packed as Ack*10000 + St1*100 + St2, the values 21, 22, 23 give 212223, so any change to
        // the triple shows.
        Erro().EstadoAck = 21;
        Erro().EstadoSt1 = 22;
        Erro().EstadoSt2 = 23;
        c.chama();
        EXPECT_EQ(Erro().UltimoRetorno, -3) << c.nome;
        EXPECT_EQ(Erro().EstadoAck * 10000 + Erro().EstadoSt1 * 100 + Erro().EstadoSt2, 212223) << c.nome;
    }
    // An export that reaches this family's work resets the triple: 60401 is Ack 6, St1 4, St2 1.
    Tarvo_TerminaFechamentoCupomCodigoBarrasMFD("", "", "", 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Erro().EstadoAck * 10000 + Erro().EstadoSt1 * 100 + Erro().EstadoSt2, 60401);
    // St1 set back to 22 to see whether the next call resets it.
    Erro().EstadoSt1 = 22;
    Tarvo_LinhasEntreCupons(3);
    EXPECT_EQ(Erro().EstadoSt1, 22);  // refused before the triple is reset
}

}  // namespace

namespace {

using namespace tarvo;

// --- the export boundary ------------------------------------------------------------------------

TEST(ErroInterno, AnExceptionBecomesAPortugueseMessageOfTheLibrary) {
    struct Caso {
        // Each body throws, or, for "ab".substr(5), lets std::string throw std::out_of_range since
        // 5 is past the size 2.
        std::function<int()> corpo;
        std::string mensagem;
    };
    // "c\xF3" and "digo 5" are separate literals because a hex escape takes every hex digit after
    // it, and 'd' is one.
    const Caso casos[] = {
        {[]() -> int { throw std::bad_alloc(); }, "Erro interno: mem\xF3ria insuficiente"},
        {[]() -> int { return static_cast<int>(std::string("ab").substr(5).size()); },
         "Erro interno: valor fora dos limites"},
        {[]() -> int { throw std::system_error(std::error_code(5, std::generic_category())); },
         "Erro interno: falha do sistema (c\xF3"
         "digo 5)"},
        {[]() -> int { throw 42; }, "Erro interno: falha inesperada"},
    };
    for (const Caso& c : casos) {
        // Clears the record so each message checked is the one this case produced.
        DefineErroDaImpressora(0, "");
        // Protegido returns 0 and records -1 with a message for bad_alloc, out_of_range,
        // system_error with its code, and a thrown value not derived from std::exception.
        EXPECT_EQ(Protegido(c.corpo), 0);
        EXPECT_EQ(Erro().UltimoRetorno, -1);
        EXPECT_EQ(Erro().UltimaMensagem, c.mensagem);
    }
}

}  // namespace
