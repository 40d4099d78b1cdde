// Non-fiscal documents on family-0 printers: non-fiscal receipts, cash supply and
// withdrawal, credit/debit vouchers bound to a payment, and management reports.
#include "driver/core/configuracao.h"
#include "driver/core/formatadores.h"
#include "driver/core/recusa.h"
#include "driver/core/registro.h"
#include "driver/core/valores.h"
#include "driver/protocols/familias.h"
#include "driver/protocols/parametros/documentos.h"
#include "driver/protocols/parametros/parametros.h"

namespace tarvo {

namespace {

// COO is register 6, the document subtotal register 100.
constexpr int kRegistradorCOO = 6;
constexpr int kRegistradorSubtotal = 100;

// Both the one-call receipt and the MFD item entry send the item through here, so they build the
// same frame. The totalizer code must be a number and the value goes out with two decimals.
int EmiteItemNaoFiscal(const std::string& totalizador, const std::string& valor) {
    return EnviaComandoTxt("EmiteItemNaoFiscal",
                           "CodNaoFiscal=" + NumeroExigido(totalizador, "CodNaoFiscal") +
                               " Valor=" + ValorDecimal(valor, 2, "Valor", false));
}

// A non-fiscal receipt in one call. Every step runs so that no document stays open. The
// result is 1 only when the open, the item and the close all went through; the payment
// counts too when `pagamentoConta` (the cash-in). The first failure that counts is the one
// reported.
int ReciboEmUmPasso(const std::string& totalizador, const std::string& valor, const std::string& forma,
                    bool pagamentoConta) {
    NumeroExigido(totalizador, "CodNaoFiscal");  // refused before the receipt opens
    // The value and the payment form are checked here only to refuse bad input, and their results
    // are dropped. A bad argument then fails before AbreCupomNaoFiscal, so no receipt is left open
    // by it.
    LeValor(valor, 2, "Valor", true);
    FormaExigida(forma);
    // Each step's result is registered, and the first failure is the one kept for the report.
    PrimeiraFalha falhas;
    falhas.Registra(EnviaComandoTxt("AbreCupomNaoFiscal", ""));
    falhas.Registra(EmiteItemNaoFiscal(totalizador, valor));
    // The payment always runs. Its result counts only for the cash-in, so a payment failure on a
    // withdrawal or a plain receipt does not change the outcome.
    int pagamento = RixPagaCupom(forma, valor);
    if (pagamentoConta) falhas.Registra(pagamento);
    // The close is sent even after an earlier failure, so the printer is never left with an open
    // receipt.
    int r = falhas.Registra(EncerraDocumentoTxt(false, ""));
    // With no failure the close's own result is returned. Otherwise the call returns 0.
    if (!falhas.Houve()) return r;
    falhas.Final(r);
    return 0;
}

// The bound voucher's opening: only the arguments given are sent, the value and the COO
// with a blank on each side of their equals sign.
int AbreCreditoDebito(const std::string& forma, const std::string& valor, const std::string& coo) {
    const std::string numero = ValorDecimal(valor, 2, "Valor", false);
    std::string parametros;
    const std::string f = Apara(forma);
    if (!f.empty())
        parametros += f == "-2" || EhNumerico(f) ? "CodMeioPagamento=" + f : "NomeMeioPagamento=" + Aspas(f);
    if (!valor.empty()) parametros += " Valor = " + numero;
    if (!coo.empty()) parametros += " COO = " + NumeroDoChamador(coo, "COO");
    return EnviaComandoTxt("AbreCreditoDebito", parametros);
}

}  // namespace

namespace parametros {

int Tarvo_AbreRecebimentoNaoFiscalMFD(const char* idConsumidor, const char* nome, const char* endereco) {
    // Every field is quoted, and a missing argument goes out as an empty quoted text.
    return EnviaComandoTxt("AbreCupomNaoFiscal", "IdConsumidor=" + Aspas(TextoArg(idConsumidor)) +
                                                     " EnderecoConsumidor=" + Aspas(TextoArg(endereco)) +
                                                     " NomeConsumidor=" + Aspas(TextoArg(nome)));
}

int Tarvo_EfetuaRecebimentoNaoFiscalMFD(const char* totalizador, const char* valor) {
    return EmiteItemNaoFiscal(TextoArg(totalizador), TextoArg(valor));
}

int Tarvo_AcrescimoItemNaoFiscalMFD(const char*, const char* tipo, const char* modo, const char* valor) {
    // A mode of "%" sends a percentage, and any other mode sends an amount. The sign of the value
    // comes from `tipo`.
    const bool percentual = Apara(TextoArg(modo)) == "%";
    return EnviaComandoTxt("AcresceItemNaoFiscal", std::string("Cancelar=false ") +
                                                       (percentual ? "ValorPercentual=" : "ValorAcrescimo=") +
                                                       ValorComSinal(TextoArg(tipo), TextoArg(valor)));
}

int Tarvo_CancelaAcrescimoNaoFiscalMFD(const char* item, const char*) {
    // Only the item number is sent. It must be numeric, and the second argument is ignored.
    return EnviaComandoTxt("AcresceItemNaoFiscal",
                           "Cancelar=true NumItem=" + NumeroExigido(TextoArg(item), "NumItem"));
}

int Tarvo_CancelaItemNaoFiscalMFD(const char* item) {
    return EnviaComandoTxt("CancelaItemNaoFiscal", "NumItem=" + NumeroExigido(TextoArg(item), "NumItem"));
}

int Tarvo_IniciaFechamentoRecebimentoNaoFiscalMFD(const char* tipo, const char* modo, const char* acrescimo,
                                                  const char* desconto) {
    return IniciaFechamentoComDoisValores(TextoArg(tipo), TextoArg(modo), TextoArg(acrescimo),
                                          TextoArg(desconto));
}

int Tarvo_AcrescimoDescontoSubtotalRecebimentoMFD(const char* tipo, const char* modo, const char* valor) {
    return AcrescimoDescontoSubtotal(TextoArg(tipo), TextoArg(modo), TextoArg(valor));
}

int Tarvo_CancelaAcrescimoDescontoSubtotalRecebimentoMFD(const char*) {
    return EnviaComandoTxt("AcresceSubtotal", "Cancelar=true");
}

int Tarvo_FechaRecebimentoNaoFiscalMFD(const char* mensagem) {
    // The message's refusal stays in the last-error record; the close decides the result.
    PrimeiraFalha falhas;
    falhas.Registra(RixImprimeTextoLivre(TextoArg(mensagem)));
    return falhas.Mantem(EncerraDocumentoTxt(false, ""));
}

// The three arguments are ignored, and the open receipt is cancelled like any coupon.
int Tarvo_CancelaRecebimentoNaoFiscalMFD(const char*, const char*, const char*) {
    return Tarvo_CancelaCupom();
}

// The caller's buffer is not written. On success the subtotal from register 100 is left in the
// error record's return text instead.
int Tarvo_SubTotalComprovanteNaoFiscalMFD(char*) {
    std::string subtotal;
    int r = LeRegistradorTxt(kRegistradorSubtotal, subtotal);
    if (r == 1) Erro().TextoRetorno = subtotal;
    return r;
}

int Tarvo_RecebimentoNaoFiscal(const char* totalizador, const char* valor, const char* formaPagamento) {
    return ReciboEmUmPasso(TextoArg(totalizador), TextoArg(valor), TextoArg(formaPagamento), false);
}

int Tarvo_Suprimento(const char* valor, const char* formaPagamento) {
    std::string forma = TextoArg(formaPagamento);
    // A blank form becomes "-2", which AbreCreditoDebito and the payment treat as a code.
    if (Apara(forma).empty()) forma = "-2";
    // The supply is the only receipt whose payment failure counts.
    return ReciboEmUmPasso(Config().Suprimento, TextoArg(valor), forma, true);
}

int Tarvo_Sangria(const char* valor) {
    // A withdrawal always pays with form "-2". A failed payment does not fail it.
    return ReciboEmUmPasso(Config().Sangria, TextoArg(valor), "-2", false);
}

int Tarvo_AberturaDoDia(const char* valor, const char* formaPagamento) {
    // The value is parsed before anything prints. A bad value is refused before the X reading, and
    // a value of zero skips the supply.
    const std::int64_t v = LeValor(TextoArg(valor), 2, "Valor", false);  // refused before the X reading
    int r = Tarvo_LeituraX();
    // The supply runs only after a successful X reading, and it receives the caller's original
    // text, not the parsed number.
    if (r == 1 && v != 0) r = Tarvo_Suprimento(valor, formaPagamento);
    return r;
}

int Tarvo_AbreComprovanteNaoFiscalVinculado(const char* formaPagamento, const char* valor, const char* coo) {
    return AbreCreditoDebito(TextoArg(formaPagamento), TextoArg(valor), TextoArg(coo));
}

int Tarvo_AbreComprovanteNaoFiscalVinculadoMFD(const char* formaPagamento, const char* valor, const char* coo,
                                               const char*, const char*, const char*) {
    return AbreCreditoDebito(TextoArg(formaPagamento), TextoArg(valor), TextoArg(coo));
}

int Tarvo_UsaComprovanteNaoFiscalVinculado(const char* texto) {
    return RixImprimeTextoLivre(TextoArg(texto));
}

int Tarvo_FechaComprovanteNaoFiscalVinculado() {
    // This is the only close in this file that passes true to EncerraDocumentoTxt.
    return EncerraDocumentoTxt(true, "");
}

int Tarvo_EstornoNaoFiscalVinculadoMFD(const char*, const char*, const char*) {
    std::string coo;
    // The reversal targets the document whose number is now in the COO register, so the register
    // is read first. The three arguments are ignored.
    int r = LeRegistradorTxt(kRegistradorCOO, coo);
    if (r != 1) return r;
    return EnviaComandoTxt("EstornaCreditoDebito", "COO=" + coo);
}

int Tarvo_ReimpressaoNaoFiscalVinculadoMFD() {
    // The command's result goes through CortaSeHabilitado, which decides from the configuration
    // whether the paper is cut.
    return CortaSeHabilitado(EnviaComandoTxt("ReimprimeViaCreditoDebito", ""));
}

int Tarvo_SegundaViaNaoFiscalVinculadoMFD() {
    return CortaSeHabilitado(EnviaComandoTxt("EmiteViaCreditoDebito", ""));
}

int Tarvo_AbreRelatorioGerencial() {
    return AbreGerencialTxt();
}

int Tarvo_AbreRelatorioGerencialMFD(const char* indice) {
    // The report index must be numeric and goes out as CodGerencial.
    return EnviaComandoTxt("AbreGerencial",
                           "CodGerencial=" + NumeroExigido(TextoArg(indice), "CodGerencial"));
}

int Tarvo_UsaRelatorioGerencialMFD(const char* texto) {
    return ImprimeGerencialTxt(TextoArg(texto));
}

int Tarvo_FechaRelatorioGerencial() {
    // The report flag is cleared before the close is sent. It therefore stays cleared even when
    // the close fails, and the command path does not try to close this report again.
    GravaFlagGerencial(0);
    return EncerraDocumentoTxt(false, "");
}

int Tarvo_ImprimeDepartamentos() {
    int r = AbreGerencialTxt();
    if (r != 1) return r;
    // Each step stops the sequence at its first failure. The closing goes through the same
    // function callers use, so the report flag is cleared as well.
    if ((r = EnviaComandoTxt("ImprimeDadosDepartamento", "")) != 1) return r;
    return Tarvo_FechaRelatorioGerencial();
}

}  // namespace parametros

}  // namespace tarvo
