// The numeric-code printers' document commands: receipts, sales, payments, non-fiscal
// documents, reports, readings and the drawer.
#include <cstdint>
#include <string>
#include <vector>

#include "driver/core/configuracao.h"
#include "driver/core/formatadores.h"
#include "driver/core/recusa.h"
#include "driver/core/registro.h"
#include "driver/core/valores.h"
#include "driver/protocols/familias.h"
#include "driver/protocols/numerico/campos.h"
#include "driver/protocols/numerico/motor.h"
#include "driver/protocols/numerico/proprios.h"

namespace tarvo::numerico {

namespace {

// A null text from the host reads as empty.
std::string T(const char* s) {
    return s ? s : "";
}

bool Familia2() {
    return Config().FamiliaModelo == FamiliaNumerica2;
}

std::string Texto(const std::string& t, int largura) {
    return PreencheEspacosDireita(t, largura);
}

// The columns of a report or voucher line: 40 on family 1, 48 on family 2.
int ColunasDaLinha() {
    return Familia2() ? 48 : 40;
}

// A report's or voucher's text, all of it: one command a printed line, the text broken at its
// line ends (a line feed, CR LF, or the two characters backslash and n the receipts' texts
// use) and a line longer than the printer's width continued on the next. An empty text is one
// blank line. Stops at the first failure.
int LinhasDeTexto(const char* texto) {
    std::string t = T(texto);
    for (std::size_t p; (p = t.find("\\n")) != std::string::npos;) t.replace(p, 2, "\n");
    std::vector<std::string> linhas = LinhasDoTexto(t);
    if (linhas.empty()) linhas.emplace_back();
    const std::size_t colunas = static_cast<std::size_t>(ColunasDaLinha());
    for (const std::string& linha : linhas) {
        std::size_t i = 0;
        do {
            const int r = EnviaComandoNum("260" + Texto(linha.substr(i, colunas), static_cast<int>(colunas)));
            if (r != 1) return r;
            i += colunas;
        } while (i < linha.size());
    }
    return 1;
}

// The printer's payment-form code for the host's form: "Dinheiro" (any case, blanks around) is
// the cash register ([Sistema] DINHEIRO); a number counts from it (1 is cash); a name is looked
// up among the printer's payment forms (their registers' names, blanks and case aside). A
// form that is none gives 0 with the reason in the last error.
int CodigoForma(const std::string& forma, std::string& campo) {
    const int dinheiro = Config().Dinheiro;
    const std::string t = Apara(forma);
    // An empty form is no form, as on every family; a signed number is no form, nor a name
    // to look for.
    const bool comSinal = t.size() > 1 && (t[0] == '-' || t[0] == '+') &&
                          t.find_first_not_of("0123456789", 1) == std::string::npos;
    if (t.empty() || comSinal) throw TextoRecusado("FormaPagamento");
    std::int64_t codigo = dinheiro;
    if (t.find_first_not_of("0123456789") == std::string::npos) {
        if (t.size() > 9) return RecusaCampo(Falha::FormaPagamentoInvalida);
        codigo = std::stoll(t) + dinheiro - 1;
    } else if (MaiusculasAnsi(t) != "DINHEIRO") {
        codigo = 0;
        std::string valor;
        for (int k = 1; k <= kFormasPagamento && codigo == 0; ++k) {
            const int r = LeRegistradorNum(kRegistroPrimeiraForma + k - 1, valor);
            if (r != 1) return r;
            if (MaiusculasAnsi(Apara(valor.substr(0, kLarguraNomeForma))) == MaiusculasAnsi(t)) codigo = k;
        }
        if (codigo == 0) {
            DefineErro(Falha::FormaPagamentoNaoEncontrada, t);
            return 0;
        }
    }
    if (codigo < 0 || codigo > 99) return RecusaCampo(Falha::FormaPagamentoInvalida);
    campo = PreencheZerosEsquerda(std::to_string(codigo), 2);
    return 1;
}

// An amount of the caller's in a field of 15 digits (two places).
std::optional<std::string> CampoValor(const char* texto, const char* parametro, bool exigido) {
    return CampoNumero(LeValor(T(texto), 2, parametro, exigido), 15);
}

// These printers take a surcharge or discount as an amount only: a percentage is refused
// rather than sent as an amount.
bool Percentual(const char* modo) {
    return Apara(T(modo)) == "%";
}

// "22", then "23" with the register and the value when it opened, then "21" in every case.
int OperacaoNaoFiscal(const std::string& registrador, const char* valor) {
    std::optional<std::string> r = CampoInteiro(registrador, 2, "FormaPagamento");
    if (!r) return RecusaCampo(Falha::FormaPagamentoInvalida);
    std::optional<std::string> v = CampoValor(valor, "Valor", true);
    if (!v) return RecusaCampo(Falha::ValorInvalido);
    int resultado = EnviaComandoNum("22");
    if (resultado == 1) resultado = EnviaComandoNum("23" + *r + *v + "%0000");
    if (resultado == 1) return EnviaComandoNum("21");
    // The document is closed whatever happened to its item; the caller still learns what
    // failed first, not how the closing went.
    const ErroGuardado falha;
    EnviaComandoNum("21");
    falha.Restaura();
    return resultado;
}

}  // namespace

// --- receipts -------------------------------------------------------------------------------

int Tarvo_AbreCupom(const char* idConsumidor) {
    return EnviaComandoNum(Familia2() ? "10" + Texto(T(idConsumidor), 28) : std::string("10"));
}

int Tarvo_AbreCupomMFD(const char* idConsumidor, const char*, const char*) {
    return Tarvo_AbreCupom(idConsumidor);
}

int Tarvo_VendeItem(const char* codigo, const char* descricao, const char* aliquota,
                    const char* tipoQuantidade, const char* quantidade, int casasDecimais,
                    const char* valorUnitario, const char* tipoDesconto, const char* desconto) {
    const bool f2 = Familia2();
    // The quantity type as every family reads it: "I" whole units (the caller's digits; the
    // unit "Un"), "F" thousandths, anything else a decimal quantity in that unit.
    const std::string tipo = MaiusculasAnsi(Apara(T(tipoQuantidade)));
    const std::int64_t milesimos = tipo == "I"   ? LeQuantidade(SomenteNumeros(T(quantidade)), "Quantidade")
                                   : tipo == "F" ? LeQuantidade(T(quantidade), "Quantidade", true)
                                                 : LeQuantidade(T(quantidade), "Quantidade");
    const std::string unidade = tipo == "I" ? std::string("Un") : T(tipoQuantidade);
    std::int64_t valorPreco = LeValor(T(valorUnitario), casasDecimais == 3 ? 3 : 2, "ValorUnitario", true);
    const std::int64_t valorDesconto = LeValorCompletado(T(desconto), 2, "Desconto", false);
    std::optional<std::string> qtd = CampoNumero(milesimos, f2 ? 7 : 6);
    if (!qtd) return RecusaCampo(Falha::QuantidadeInvalida);
    // Three places in the price only where the family can say so (family 2's marker "H");
    // family 1 takes a three-place price whose last place is 0 as the same price in two.
    if (casasDecimais == 3 && !f2) {
        if (valorPreco % 10 != 0) return RecusaCampo(Falha::PrecoTresCasas);
        valorPreco /= 10;
    }
    if (valorDesconto != 0 && Percentual(tipoDesconto)) return RecusaCampo(Falha::PercentualNaoAceito);
    std::optional<std::string> preco = CampoNumero(valorPreco, 11);
    std::optional<std::string> desc = CampoNumero(valorDesconto, 15);
    if (!preco || !desc) return RecusaCampo(Falha::ValorInvalido);
    // The product code is an identifier, not an amount: its digits fill the field as they
    // always did.
    std::optional<std::string> cod = CampoInteiro(SomenteNumeros(T(codigo)), 13, "Codigo");
    if (!cod) return RecusaCampo(Falha::CodigoInvalido);

    const std::string tributo = T(aliquota);
    std::string campoTributo;
    if (tributo == "FF")
        campoTributo = "F00";
    else if (tributo == "II")
        campoTributo = "I00";
    else if (tributo == "NN")
        campoTributo = "N00";
    else if (ParaInteiro(tributo, -1) == 16)
        campoTributo = "T00";
    else if (std::optional<std::string> slot = CampoInteiro(tributo, 2, "Aliquota"))
        campoTributo = "T" + *slot;
    else
        return RecusaCampo(Falha::AliquotaInvalida);

    const std::string marca = !f2 ? "-" : (casasDecimais == 3 ? "H" : "G");
    std::string comando =
        "11" + marca + *qtd + *preco + campoTributo + "&" + *desc + Texto(unidade, 2) + *cod;
    if (MaiusculasAnsi(unidade) == "UN") {
        comando += "0" + Texto(T(descricao), 20);
    } else {
        // Two lines: the description, then what the quantity measures.
        const char inicial =
            unidade.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(unidade[0])));
        const std::string palavra = inicial == 'K'   ? "Peso "
                                    : inicial == 'L' ? "Litro"
                                    : inicial == 'M' ? "Metro"
                                                     : "";
        const std::string linha2 = palavra + "(" + unidade + ") X Preco(R$/" + unidade + ")         Valor";
        comando += "2" + Texto(T(descricao), 38) + Texto(linha2, 38);
    }
    return EnviaComandoNum(comando);
}

int Tarvo_CancelaItemGenerico(const char* item) {
    std::optional<std::string> n = CampoInteiro(T(item), 3, "Item");
    if (!n) return RecusaCampo(Falha::ItemInvalido);
    return EnviaComandoNum("12" + *n);
}

int Tarvo_CancelaCupom(void) {
    return EnviaComandoNum("14");
}

int Tarvo_IniciaFechamentoCupom(const char* tipo, const char* modo, const char* valor) {
    std::optional<std::string> v = CampoValor(valor, "Valor", false);
    if (!v) return RecusaCampo(Falha::ValorInvalido);
    if (Percentual(modo) && *v != std::string(15, '0')) return RecusaCampo(Falha::PercentualNaoAceito);
    return EnviaComandoNum((T(tipo) == "A" ? "06@&" : "06&") + *v);
}

int Tarvo_EfetuaFormaPagamento(const char* formaPagamento, const char* valor) {
    std::optional<std::string> v = CampoValor(valor, "Valor", true);
    if (!v) return RecusaCampo(Falha::ValorInvalido);
    std::string forma;
    const int r = CodigoForma(T(formaPagamento), forma);
    if (r != 1) return r;
    return EnviaComandoNum("07" + forma + *v + "1");
}

int Tarvo_FechaCupom(const char* formaPagamento, const char*, const char*, const char*, const char*,
                     const char* mensagem) {
    const std::string texto = T(mensagem);
    if (texto.size() > 999) return RecusaCampo(Falha::MensagemLonga);
    // What is left to pay is settled in the form, read as the payments read it (an empty form
    // settles nothing: the receipt is paid already). The settling may fail (the receipt may be
    // paid already): the closing says whether the receipt ended.
    if (!Apara(T(formaPagamento)).empty()) {
        std::string forma;
        const int r = CodigoForma(T(formaPagamento), forma);
        if (r != 1) return r;
        EnviaComandoNum("07" + forma + std::string(15, '0') + "0");
    }
    return EnviaComandoNum("08S" + PreencheZerosEsquerda(std::to_string(texto.size()), 3) + texto);
}

// --- non-fiscal documents and reports ----------------------------------------------------------

int Tarvo_AbreRelatorioGerencial(void) {
    return EnviaComandoNum("151");
}
int Tarvo_AbreRelatorioGerencialMFD(const char*) {
    return EnviaComandoNum("151");
}
int Tarvo_RelatorioGerencial(const char* texto) {
    return LinhasDeTexto(texto);
}
int Tarvo_UsaRelatorioGerencialMFD(const char* texto) {
    return LinhasDeTexto(texto);
}
int Tarvo_UsaComprovanteNaoFiscalVinculado(const char* texto) {
    return LinhasDeTexto(texto);
}
int Tarvo_FechaRelatorioGerencial(void) {
    return EnviaComandoNum("21");
}
int Tarvo_FechaComprovanteNaoFiscalVinculado(void) {
    return EnviaComandoNum("21");
}
int Tarvo_AbreComprovanteNaoFiscalVinculado(const char*, const char*, const char*) {
    return EnviaComandoNum("20");
}

int Tarvo_Suprimento(const char* valor, const char* formaPagamento) {
    return OperacaoNaoFiscal(T(formaPagamento), valor);
}

int Tarvo_Sangria(const char* valor) {
    return OperacaoNaoFiscal("1", valor);
}

int Tarvo_AcionaGaveta(void) {
    return EnviaComandoNum(std::string("240") + '\x14' + "P");
}

int Tarvo_Autenticacao(void) {
    int r = EnviaComandoNum("01000");
    if (r == 1 || Erro().UltimoRetorno == 44) return EnviaComandoNum("03     ");
    return r;
}

// --- readings and the Z reduction ------------------------------------------------------------

int Tarvo_LeituraX(void) {
    return EnviaComandoNum("150");
}

int Tarvo_ReducaoZ(const char*, const char*) {
    return EnviaComandoNum("160");
}

int Tarvo_LeituraMemoriaFiscalData(const char* DataInicial, const char* DataFinal, const char*) {
    std::optional<std::string> de = CampoData(T(DataInicial)), ate = CampoData(T(DataFinal));
    if (!de || !ate) return RecusaCampo(Falha::DataInvalida);
    return EnviaComandoNum("17" + *de + *ate);
}

int Tarvo_LeituraMemoriaFiscalReducao(const char* ReducaoInicial, const char* ReducaoFinal, const char*) {
    std::optional<std::string> de = CampoInteiro(T(ReducaoInicial), 4, "ReducaoInicial"),
                               ate = CampoInteiro(T(ReducaoFinal), 4, "ReducaoFinal");
    if (!de || !ate) return RecusaCampo(Falha::ReducaoInvalida);
    return EnviaComandoNum("18" + *de + *ate);
}

}  // namespace tarvo::numerico
