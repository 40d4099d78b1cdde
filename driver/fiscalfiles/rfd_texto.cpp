/*
 * Turns the text of a printer's detail tape into the file's records, one document at a time.
 * LeCabecalho reads the day's heading items: the movement date, the grand total, the printer's
 * identity from its banner, and the serial from a foot. In storage mode it also takes the user
 * from the tape's head. LeDocumentos then passes each line to Linha. A COO line opens a document
 * and closes the one before it, a title line sets the document's kind in tipo_, and body lines go
 * to LinhaCupom or LinhaReducao. Records live in the shared temporary store by type and index
 * until the "FAB:" foot (Rodape) stamps them. JanelaTexto keeps the latest lines so foot, date and
 * label lookups can look back four lines.
 */
#include "driver/fiscalfiles/rfd_texto.h"

#include <cctype>

#include "driver/core/formatadores.h"
#include "driver/fiscalfiles/consolidacao_rfd.h"

namespace tarvo {

namespace {

bool Digito(char c) {
    return c >= '0' && c <= '9';
}
// Digits of the last n characters of a line (the amount right-aligned at its end).
std::string DigitosFinais(const std::string& linha, int n) {
    return SomenteNumeros(ParteDireita(linha, n));
}
// Ten dashes. A line beginning or ending with them closes the user's head block, the payments of a
// receipt and the reduction's non-fiscal totals.
const std::string kSeparador10(10, '-');
// The digits of the percentage a line prints before its "%" ("DESCONTO 10,00%" gives "1000");
// empty when it prints none.
std::string PercentualImpresso(const std::string& linha) {
    const std::size_t p = linha.find('%');
    // A "%" in the first column has no word before it. Returning early also keeps p - 1 from
    // wrapping around below zero.
    if (p == std::string::npos || p == 0) return {};
    // The percentage is the word just before the "%": the last blank before it marks its start, or
    // the line's start when there is none. In "DESCONTO 10,00%" the blank is at 8 and the "%" at
    // 14, so the word is "10,00" and its digits are "1000".
    const std::size_t branco = linha.find_last_of(' ', p - 1);
    const std::size_t i = branco == std::string::npos ? 0 : branco + 1;
    return SomenteNumeros(linha.substr(i, p - i));
}

// A discount or increase line of the subtotal into its amount and kind: kind "P" holds the
// printed percentage, kind "V" the amount. The first of the two sets the order (`ordem`).
void AjusteSubtotal(const std::string& linha, Campo<13>& valor, Campo<1>& tipo, RegistroE14& cupom,
                    const char* ordem) {
    const std::string percentual = PercentualImpresso(linha);
    // With no printed percentage the amount is taken as the digits of the line's last 15
    // characters.
    valor.Define(percentual.empty() ? DigitosFinais(linha, 15) : percentual);
    tipo.Define(percentual.empty() ? "V" : "P");
    // Only the first adjustment of a receipt sets the order. A discount followed by an increase
    // keeps "D".
    if (cupom.OrdemDescontoAcrescimo.Texto().empty()) cupom.OrdemDescontoAcrescimo.Define(ordem);
}

// Partial totalizers of a reduction by the label at the start of their line.
struct RotuloTotalizador {
    const char* rotulo;
    const char* codigo;
};
// Checked with ComecaCom in this order, and the first match wins. Each long label and its short
// "code=" form give the same code.
const RotuloTotalizador kTotalizadores[] = {
    {"SUBSTITUI\xC7\xC3O TRIBUT\xC1RIA ICMS:", "F1"},
    {"F1=", "F1"},
    {"ISENTO ICMS:", "I1"},
    {"I1=", "I1"},
    {"N\xC3O INCID\xCANCIA ICMS:", "N1"},
    {"N1=", "N1"},
    {"SUBSTITUI\xC7\xC3O TRIBUT\xC1RIA ISSQN:", "FS1"},
    {"FS1=", "FS1"},
    {"ISENTO ISSQN:", "IS1"},
    {"IS1=", "IS1"},
    {"N\xC3O INCID\xCANCIA ISSQN:", "NS1"},
    {"NS1=", "NS1"},
    {"CANCELAMENTO ICMS:", "Can-T"},
    {"DESCONTO ICMS:", "DT"},
    {"ACR\xC9SCIMO ICMS:", "AT"},
    {"CANCELAMENTO ISSQN:", "Can-S"},
    // The ISSQN twins of the ICMS discount and increase.
    {"DESCONTO ISSQN:", "DS"},
    {"ACR\xC9SCIMO ISSQN:", "AS"},
    {"TOTAL OPERA\xC7\xD5"
     "ES N\xC3O-FISCAIS",
     "OPNF"},
};

}  // namespace

// --- text routines ---------------------------------------------------------------------------------

void JanelaTexto::Adiciona(const std::string& linha) {
    // The index moves to the next slot, modulo kLinhas, before the write. Once the ring is full,
    // each new line overwrites the oldest one, and quantas_ stops growing at kLinhas.
    ultima_ = (ultima_ + 1) % kLinhas;
    linhas_[ultima_].assign(linha);
    if (quantas_ < kLinhas) ++quantas_;
}

const std::string& JanelaTexto::Atual() const {
    static const std::string vazio;
    return quantas_ == 0 ? vazio : linhas_[ultima_];
}

std::string JanelaTexto::Anterior(std::size_t k) const {
    // k counts back from the latest line, and k = 0 is the latest itself. Adding kLinhas before
    // the modulo keeps the index from wrapping below zero. A k that reaches past the stored lines
    // gives an empty text.
    return k < quantas_ ? linhas_[(ultima_ + kLinhas - k) % kLinhas] : std::string();
}

// Looks only at the four lines before the current one, nearest first. Returns the first word of up
// to 48 characters that follow the label, or empty when no line holds it.
std::string ValorAposRotulo(const std::string& rotulo, const JanelaTexto& janela) {
    for (std::size_t k = 1; k <= 4; ++k) {
        std::string linha = janela.Anterior(k);
        std::size_t p = linha.find(rotulo);
        if (p == std::string::npos) continue;
        return PrimeiraPalavra(Apara(linha.substr(p + rotulo.size(), 48)));
    }
    return {};
}

// Checks the current line and then the four before it. A date is found when a "/" has two
// characters before it and another "/" three places on, and a time the same way with ":". The text
// starts two characters before the first separator and is 10 wide ("dd/mm/yyyy") or 8 wide
// ("hh:mm:ss").
std::string DataHoraNoTexto(char separador, const JanelaTexto& janela) {
    std::size_t largura = separador == '/' ? 10 : 8;
    for (std::size_t k = 0; k <= 4; ++k) {
        std::string linha = k == 0 ? janela.Atual() : janela.Anterior(k);
        std::size_t p = linha.find(separador);
        if (p == std::string::npos || p < 2 || p + 3 >= linha.size() || linha[p + 3] != separador) continue;
        return PrimeiraPalavra(Apara(linha.substr(p - 2, largura)));
    }
    return {};
}

// The leading digits, commas and dots form the number, and the rest of the word is the unit. The
// result always has three implied decimals: "3UN" gives "3000" and unit "UN", and "2,5KG" gives
// "2" + "5" + "00" = "2500" and unit "KG".
Quantidade SeparaQuantidade(const std::string& impressa) {
    std::size_t fim = 0;
    while (fim < impressa.size() && (Digito(impressa[fim]) || impressa[fim] == ',' || impressa[fim] == '.'))
        ++fim;
    std::string numero = impressa.substr(0, fim);
    std::string unidade = impressa.substr(fim);
    std::size_t virgula = numero.find(',');
    if (virgula == std::string::npos) {
        numero += "000";
    } else {
        std::string decimais = numero.substr(virgula + 1);
        if (decimais.size() >= 4) {
            unidade = decimais.substr(3) + unidade;
            decimais.resize(3);
        }
        numero = numero.substr(0, virgula) + decimais + std::string(3 - decimais.size(), '0');
    }
    // Dots used as thousands marks go here, after the decimals have been padded.
    numero = SomenteNumeros(numero);
    // A quantity that reads as none is one unit.
    if (RemoveZerosEsquerda(numero).empty()) numero = "1000";
    return {numero, unidade};
}

// A rate line prints both "=" and "%" and starts with the tax letter T or S. LinhaCupom ends the
// payments at such a line.
bool EhLinhaAliquota(const std::string& linha) {
    return Contem(linha, "=") && Contem(linha, "%") && !linha.empty() && (linha[0] == 'T' || linha[0] == 'S');
}

NumeroFabricacao SeparaNumeroFabricacao(const std::string& linha) {
    // TrechoLinha starts counting at 1, so column 5 is the first character after "FAB:". Up to 21
    // characters of the serial are read.
    std::string texto = Apara(TrechoLinha(linha, 5, 21));
    // A trailing "A" or "B" is split off as the additional letter. Any other serial gets a blank
    // letter.
    if (!texto.empty() && (texto.back() == 'A' || texto.back() == 'B'))
        return {texto.substr(0, texto.size() - 1), texto.substr(texto.size() - 1)};
    return {texto, " "};
}

bool EhLinhaConsumidor(const std::string& linha) {
    // Every label ends in ":"; the line is compared once, upper-cased and without blanks.
    if (linha.find(':') == std::string::npos) return false;
    static const std::string rotulos[] = {TextoSemEspacos("CNPJ/CPF CONSUMIDOR:"),
                                          TextoSemEspacos("CPF do adquirente:"), TextoSemEspacos("Cliente:")};
    // Blanks are removed from the line too, so "C P F do adquirente:" still matches.
    std::string texto = TextoSemEspacos(linha);
    for (const std::string& r : rotulos)
        if (texto.find(r) != std::string::npos) return true;
    return false;
}

std::string DataParaAAAAMMDD(const std::string& texto) {
    // The digits are padded on the left to eight, then ddmmyyyy is reordered to yyyymmdd. A day
    // printed with one digit gains its leading zero this way.
    std::string d = PreencheZerosEsquerda(texto, 8);
    return d.substr(4, 4) + d.substr(2, 2) + d.substr(0, 2);
}

std::string IncrementaTresDigitos(const std::string& texto) {
    // Text that is not a number counts as 0, so the next item becomes "001". "009" gives "010".
    return PreencheZerosEsquerda(std::to_string(ParaInteiro(Apara(texto), 0) + 1), 3);
}

// The head block is the non-blank lines before the first "CNPJ:" line or separator. The first is
// the name, padded to 40 characters, and up to three more are joined as the address, each padded
// to 48. An empty block returns false and leaves both outputs untouched.
bool UsuarioDoTexto(const std::vector<std::string>& linhas, std::string& nome, std::string& endereco) {
    std::vector<std::string> bloco;
    for (const std::string& linha : linhas) {
        if (ComecaCom(linha, "CNPJ:") || ComecaCom(linha, kSeparador10)) break;
        if (!Apara(linha).empty()) bloco.push_back(linha);
    }
    if (bloco.empty()) return false;
    nome = PreencheEspacosDireita(Apara(bloco[0]), 40);
    endereco.clear();
    for (std::size_t i = 1; i < bloco.size() && i <= 3; ++i) endereco += PreencheEspacosDireita(bloco[i], 48);
    return true;
}

std::array<bool, 16> AliquotasDoTexto(const std::vector<std::string>& linhas) {
    std::array<bool, 16> usadas{};
    for (const std::string& linha : linhas) {
        // A rate line with "%" in column 7 belongs to a printer that numbers its rates by
        // position; such a line counts as slot 0 in use.
        if (linha.size() >= 7 && linha[6] == '%' && (linha[0] == 'T' || linha[0] == 'S')) usadas[0] = true;
        for (std::size_t i = 0; i + 3 <= linha.size(); ++i) {
            // Any other T or S followed by two digits, standing alone between blanks or at the
            // line's ends, marks its slot. "T03" marks slot 3, and slots from 16 up are ignored.
            if ((linha[i] != 'T' && linha[i] != 'S') || (i > 0 && linha[i - 1] != ' ') ||
                (i + 3 < linha.size() && linha[i + 3] != ' ') || !Digito(linha[i + 1]) ||
                !Digito(linha[i + 2]))
                continue;
            const int slot = (linha[i + 1] - '0') * 10 + (linha[i + 2] - '0');
            if (slot < 16) usadas[static_cast<std::size_t>(slot)] = true;
        }
    }
    return usadas;
}

std::string FaltaNoTextoReducao(const std::vector<std::string>& linhas, const std::string& reducao) {
    // An unreadable requested number becomes -1, while an unreadable counter becomes -2, so the
    // two never match.
    const int pedida = ParaInteiro(Apara(reducao), -1);
    bool emReducao = false, contadorCerto = false, achada = false;
    std::string serie;
    bool temSerie = false;
    for (const std::string& linha : linhas) {
        // Each COO line opens a new document, so whatever was seen of the previous one no longer
        // counts.
        if (LinhaDeCoo(linha)) {
            emReducao = contadorCerto = false;
            continue;
        }
        if (Contem(linha, "REDU\xC7\xC3O  Z")) emReducao = true;
        if (emReducao && ComecaCom(MaiusculasAnsi(linha), "CONTADOR DE REDU"))
            contadorCerto = ParaInteiro(Apara(TrechoLinha(linha, 43, 6)), -2) == pedida;
        // Only a foot settles a document: its serial is checked, and the reduction counts as found
        // only if it reached its foot.
        if (!ComecaCom(linha, "FAB:")) continue;
        const std::string esta = SeparaNumeroFabricacao(linha).serie;
        if (!SerieValida(esta)) return "rodap\xE9 sem n\xFAmero de fabrica\xE7\xE3o v\xE1lido";
        // Every foot in the text must carry the same serial. The first mismatch is reported with
        // both serials.
        if (temSerie && esta != serie)
            return "n\xFAmeros de fabrica\xE7\xE3o diferentes (" + serie + ", " + esta + ")";
        serie = esta;
        temSerie = true;
        achada |= emReducao && contadorCerto;
        emReducao = contadorCerto = false;
    }
    // An empty result means the reduction is present with its foot. Otherwise the text describes
    // the first problem found.
    if (!achada) return "Redu\xE7\xE3o Z " + Apara(reducao) + " ausente ou incompleta";
    return {};
}

// --- identity ----------------------------------------------------------------------------------------

const std::vector<LinhaBanner>& TabelaBanners() {
    // Banner: maker word blank-filled to 11 characters, model, blank, ECF type.
    static const std::vector<LinhaBanner> tabela = {
        {"TARVO      RIX 4000 ECF-IF", "TARVO", "RIX 4000", "ECF-IF", "TV", "A", true, false},
        {"TARVO      RIX FS-700 ECF-IF", "TARVO", "RIX FS-700", "ECF-IF", "TV", "B", true, false},
        {"ORVIKTH    ORVIKTH MP-4000 ECF-IF", "ORVIKTH", "ORVIKTH MP-4000", "ECF-IF", "OR", "A", false,
         false},
        {"DASK       DASK 300 ECF-PDV", "DASK", "DASK 300", "ECF-PDV", "OR", "B", false, false},
        {"NARDO      NARDO NT-2000 ECF-IF", "NARDO", "NARDO NT-2000", "ECF-IF", "OR", "C", false, true},
        {"VESK       VESK V-90 ECF-IF", "VESK", "VESK V-90", "ECF-IF", "OR", "D", false, true},
    };
    return tabela;
}

// --- the conversion ------------------------------------------------------------------------------------

ConversorDetalhe::ConversorDetalhe(IdentificacaoEcfRfd& identificacao, bool armazenamento)
    : id_(identificacao), armazenamento_(armazenamento) {}

// The test for "ECF-" skips the table scan for most lines. The first banner the line contains
// wins, and banner_ points into the static table, so it stays valid.
void ConversorDetalhe::Banner(const std::string& linha) {
    if (linha.find("ECF-") == std::string::npos) return;  // every banner ends in its ECF type
    for (const LinhaBanner& b : TabelaBanners()) {
        if (!Contem(linha, b.banner)) continue;
        banner_ = &b;
        id_.Marca = b.marca;
        id_.Modelo = b.modelo;
        id_.TipoECF = b.tipo;
        id_.CodigoFabricante = b.fabricante;
        id_.LetraModelo = b.letra;
        // Some banners' printers print the basic software's version in the lines just above the
        // banner.
        if (b.versaoDoTexto) {
            std::string versao = ValorAposRotulo("VERS\xC3O:", janela_);
            if (!versao.empty()) Registros().E01.VersaoSB.Define(versao);
        }
        return;
    }
}

ResultadoCabecalho ConversorDetalhe::LeCabecalho(const std::vector<std::string>& linhas) {
    RegistrosAto& r = Registros();
    ResultadoCabecalho resultado;
    // The window starts empty here so that label lookups never see lines left over from an earlier
    // pass.
    janela_.Limpa();
    bool documentos = false;
    if (armazenamento_) {
        std::string nome, endereco;
        if (UsuarioDoTexto(linhas, nome, endereco)) {
            r.E02.NomeUsuario.Define(nome);
            r.E02.Endereco.Define(endereco);
        }
    }
    for (const std::string& linha : linhas) {
        janela_.Adiciona(linha);
        // Lines before the first COO line (the tape's head) only enter the window. They are
        // scanned for nothing.
        if (!documentos) {
            if (!LinhaDeCoo(linha)) continue;
            documentos = true;
        }
        if (ComecaCom(linha, "MOVIMENTO DO DIA:")) {
            // The printed date occupies the line's last 15 characters. Its digits are reordered
            // into yyyymmdd.
            resultado.DataMovimentoImpressa = ParteDireita(linha, 15);
            resultado.DataMovimento = DataParaAAAAMMDD(SomenteNumeros(resultado.DataMovimentoImpressa));
        }
        if (Contem(linha, "TOTALIZADOR GERAL:"))
            r.GTReducao = SomenteNumeros(TrechoLinha(linha, 20, linha.size()));
        Banner(linha);
        if (ComecaCom(linha, "FAB:")) {
            NumeroFabricacao fab = SeparaNumeroFabricacao(linha);
            // The serial and letter stay in cabecalho_, and AbreDocumento carries them into every
            // document opened afterward.
            cabecalho_.NumeroSerie.Define(fab.serie);
            cabecalho_.MFAdicional.Define(fab.letra);
            std::string versao = ValorAposRotulo("VERS\xC3O:", janela_);
            if (!versao.empty()) r.E01.VersaoSB.Define(versao);
        }
    }
    return resultado;
}

void ConversorDetalhe::LeDocumentos(const std::vector<std::string>& linhas,
                                    const std::array<std::string, 16>& aliquotas, bool permiteIss,
                                    const std::string& primeiroCoo) {
    // These settings are kept for the whole pass: Item reads the rate table, and Rodape reads the
    // ISSQN parameter and the first COO for E12.
    aliquotas_ = aliquotas;
    permiteIss_ = permiteIss;
    primeiroCoo_ = primeiroCoo;
    ApagaRegistrosTemporarios();
    janela_.Limpa();
    pendente_ = false;
    for (const std::string& linha : linhas) {
        janela_.Adiciona(linha);
        Linha(linha);
    }
    // The last document has no COO line after it to close it, so it is closed here.
    FechaPendente();
}

void ConversorDetalhe::Linha(const std::string& linha) {
    // A COO line is tested first, because it must close the open document before anything else
    // happens. Until the first COO line, no document is pending and lines are ignored.
    if (LinhaDeCoo(linha)) return AbreDocumento(linha);
    if (!pendente_) return;
    if (ComecaCom(linha, "FAB:")) return Rodape(linha);

    RegistroE14& cupom = Registros().E14;
    // Both label forms carry a ":", so p is always found. Only a label followed by digits sets the
    // buyer's CPF/CNPJ.
    if (EhLinhaConsumidor(linha) || ComecaCom(linha, "CGC / CPF:-")) {
        std::size_t p = linha.find(':');
        std::string digitos = SomenteNumeros(linha.substr(p + 1));
        if (!digitos.empty()) cupom.CPFCNPJAdquirente.Define(digitos);
        return;
    }
    if (ComecaCom(linha, "NOME:")) {
        cupom.NomeAdquirente.Define(Apara(linha.substr(5)));
        return;
    }

    std::string titulo = Apara(linha);
    if (titulo == "CUPOM FISCAL" || titulo == "CUPOM FISCAL CANCELADO") {
        // Kinds 1 (sale), 2 (cancelled receipt) and 3 (receipt cancelled while open) get an E14.
        // Kinds 4 to 9 get an E16 at the foot.
        tipo_ = titulo == "CUPOM FISCAL" ? 1 : 2;
        cupom.DataInicio.Define(dataCabecalho_);
        if (tipo_ == 2) cupom.IndicadorCancelamento.Define("S");
        return;
    }
    // A cancellation title only changes an open sale (kind 1). In any other kind of document the
    // line is ignored.
    if (titulo == "CANCELAMENTO" && tipo_ == 1) {
        tipo_ = 3;
        // A receipt cancelled during its payments: what follows is no payment.
        emPagamentos_ = false;
        cupom.IndicadorCancelamento.Define("S");
        return;
    }
    if (tipo_ == 2 && ComecaCom(titulo, "COO DO CUPOM CANCELADO:")) {
        // The receipt cancelled after its close was written as sold: it is cancelled too.
        MarcaCupomCancelado(SomenteNumeros(titulo));
        return;
    }
    // A title line only sets the kind. Body lines are handled only for a reduction or a receipt,
    // so the lines of other documents are dropped until their foot.
    if (titulo == "LEITURA  X")
        tipo_ = 4;
    else if (titulo == "RELATORIO GERENCIAL")
        tipo_ = 6;
    else if (titulo == "COMPROVANTE NAO-FISCAL" || titulo == "COMPROVANTE NAO-FISCAL CANCELADO")
        tipo_ = 9;
    else if (titulo == "COMPROVANTE CREDITO OU DEBITO" ||
             titulo == "ESTORNO DE COMPROVANTE CREDITO OU DEBITO")
        tipo_ = 7;
    else if (Contem(linha, "REDU\xC7\xC3O  Z"))
        tipo_ = 5;
    else if (Contem(linha, "LEITURA MEMORIA FISCAL"))
        tipo_ = 8;
    else if (tipo_ == 5)
        LinhaReducao(linha);
    else if (tipo_ >= 1 && tipo_ <= 3)
        LinhaCupom(linha);
}

void ConversorDetalhe::AbreDocumento(const std::string& linha) {
    // The previous document must be written out before its records in the shared store are
    // cleared.
    FechaPendente();
    LimpaRegistrosDocumento();
    // The serial and letter survive the reset of the head. Everything else, including the COO and
    // CCF, comes from this document's line.
    std::string serie = cabecalho_.NumeroSerie.Texto(), letra = cabecalho_.MFAdicional.Texto();
    cabecalho_ = {};
    cabecalho_.NumeroSerie.Define(serie);
    cabecalho_.MFAdicional.Define(letra);
    cabecalho_.Modelo.Define(id_.Modelo);
    std::string usuario = Registros().E02.NumeroUsuario.Texto();
    // Without a user number from E02, "01" is used.
    cabecalho_.NumeroUsuario.Define(usuario.empty() ? "01" : usuario);
    // The COO is at column 43, 6 wide. The CCF is at column 32, and only when "CCF:" stands at
    // column 28.
    cabecalho_.COO.Define(TrechoLinha(linha, 43, 6));
    if (TrechoLinha(linha, 28, 4) == "CCF:") cabecalho_.CCF.Define(TrechoLinha(linha, 32, 6));
    dataCabecalho_ = DataParaAAAAMMDD(SomenteNumeros(TrechoLinha(linha, 1, 10)));
    pendente_ = true;
    tipo_ = 0;
    ultimoItem_ = "000";
    itens_ = pagamentos_ = totalizadores_ = naoFiscais_ = meios_ = 0;
    numeroAliquota_ = -1;
    descricaoItem_.clear();
    emPagamentos_ = emNaoFiscais_ = emMeios_ = posPagamentos_ = false;
}

// Always written at slot 0. Both the foot and FechaPendente may call this, and the second write
// replaces the first.
void ConversorDetalhe::GravaE14() {
    RegistroE14& cupom = Registros().E14;
    CopiaCabecalhoECF(cabecalho_, cupom.Cabecalho);
    cupom.Cabecalho.Tipo.Define("E14");
    GravaRegistroTemporario(kTipoE14, 0);
}

void ConversorDetalhe::FechaPendente() {
    if (!pendente_) return;
    // The flag is cleared first, so a later close of the same document does nothing.
    pendente_ = false;
    // A receipt whose foot never arrived still gets its E14.
    if (tipo_ >= 1 && tipo_ <= 3) GravaE14();
    // The records gathered for this document are handed on to GeraArquivosRFDSintegra, then
    // cleared so the next document starts empty.
    GeraArquivosRFDSintegra();
    ApagaRegistrosTemporarios();
}

std::string ConversorDetalhe::DataFinal() const {
    // For banners flagged dataNaLinhaAnterior, the date is 10 characters at column 29 of the line
    // just above the foot.
    if (banner_ && banner_->dataNaLinhaAnterior)
        return DataParaAAAAMMDD(SomenteNumeros(TrechoLinha(janela_.Anterior(1), 29, 10)));
    return DataParaAAAAMMDD(SomenteNumeros(DataHoraNoTexto('/', janela_)));
}

std::string ConversorDetalhe::HoraFinal() const {
    if (banner_ && banner_->dataNaLinhaAnterior) {
        std::string l = janela_.Anterior(1);
        // Hours, minutes and seconds are two digits each, at columns 40, 43 and 46, and give
        // hhmmss.
        return TrechoLinha(l, 40, 2) + TrechoLinha(l, 43, 2) + TrechoLinha(l, 46, 2);
    }
    return SomenteNumeros(DataHoraNoTexto(':', janela_));
}

namespace {
// Puts the document's head into every stored record of a type, keeping each record's type.
template <class R>
void ReescreveCabecalhos(int t, R& memoria, const CabecalhoECF& cabecalho, const char* nome,
                         const std::string& crz = std::string()) {
    // LeRegistroTemporario loads record i into the shared record that memoria refers to. That
    // record is changed there and written back at the same index.
    for (int i = 0, n = ContaRegistrosTemporarios(t); i < n; ++i) {
        LeRegistroTemporario(t, i);
        CopiaCabecalhoECF(cabecalho, memoria.Cabecalho);
        // The type name is set after the head is copied, so each record keeps its own.
        memoria.Cabecalho.Tipo.Define(nome);
        // Checked at compile time: only record types with a CRZ field get the reduction's counter,
        // and only when it is known.
        if constexpr (requires { memoria.CRZ; }) {
            if (!crz.empty()) memoria.CRZ.Define(crz);
        }
        GravaRegistroTemporario(t, i);
    }
}
}  // namespace

void ConversorDetalhe::Rodape(const std::string& linha) {
    RegistrosAto& r = Registros();
    NumeroFabricacao fab = SeparaNumeroFabricacao(linha);
    // The records were written with the head known when the document opened; the foot's
    // serial, letter and model normally repeat it, and only a change is written again.
    const bool mudou = cabecalho_.NumeroSerie.Texto() != fab.serie ||
                       cabecalho_.MFAdicional.Texto() != fab.letra || cabecalho_.Modelo.Texto() != id_.Modelo;
    cabecalho_.NumeroSerie.Define(fab.serie);
    cabecalho_.MFAdicional.Define(fab.letra);
    cabecalho_.Modelo.Define(id_.Modelo);
    std::string ecf = ValorAposRotulo("ECF:", janela_);
    if (!ecf.empty()) r.E01.NumeroSequencialECF.Define(ecf);
    std::string versao = ValorAposRotulo("VERS\xC3O:", janela_);
    if (!versao.empty()) r.E01.VersaoSB.Define(versao);

    // LinhaReducao set the CRZ from the counter line earlier in the reduction.
    std::string crz = tipo_ == 5 ? r.E12.CRZ.Texto() : std::string();
    // Items and payments were stamped with the head as it stood when the document opened. They are
    // rewritten only when the foot gives a different serial, letter or model.
    if (mudou) {
        ReescreveCabecalhos(kTipoE15, r.E15, cabecalho_, "E15");
        ReescreveCabecalhos(kTipoE21, r.E21, cabecalho_, "E21");
    }
    // A reduction's records are always rewritten, because the CRZ becomes known only after they
    // were stored.
    if (tipo_ == 5) {
        ReescreveCabecalhos(kTipoE13, r.E13, cabecalho_, "E13", crz);
        ReescreveCabecalhos(kTipoE17, r.E17, cabecalho_, "E17", crz);
        ReescreveCabecalhos(kTipoE18, r.E18, cabecalho_, "E18", crz);
    }
    if (tipo_ >= 1 && tipo_ <= 3) GravaE14();

    // Receipts get no E16, and neither does a document whose title was never recognised (kind 0).
    if (tipo_ < 4) return;
    // Indexed by tipo_. Only entries 4 to 9 are used, since smaller kinds return just above.
    static const char* const kDenominacao[] = {"", "", "", "", "LX", "RZ", "RG", "CC", "MF", "CN"};
    RegistroE16& doc = r.E16;
    CopiaCabecalhoECF(cabecalho_, doc.Cabecalho);
    doc.Cabecalho.Tipo.Define("E16");
    doc.GNF.Define(ValorAposRotulo("GNF:", janela_));
    // Every line among the four above that starts with "GRG:" sets the value, so the one farthest
    // back wins.
    for (std::size_t k = 1; k <= 4; ++k)
        if (ComecaCom(janela_.Anterior(k), "GRG:")) doc.GRG.Define(TrechoLinha(janela_.Anterior(k), 5, 6));
    doc.CDC.Define(ValorAposRotulo("CDC:", janela_));
    doc.Denominacao.Define(kDenominacao[tipo_]);
    doc.DataFinal.Define(DataFinal());
    doc.HoraFinal.Define(HoraFinal());
    // A reduction also gets its E12, which takes its emission date and time from the E16 just
    // filled in.
    if (tipo_ == 5) {
        doc.CRZ.Define(crz);
        RegistroE12& z = r.E12;
        CopiaCabecalhoECF(cabecalho_, z.Cabecalho);
        z.Cabecalho.Tipo.Define("E12");
        z.DataMovimento.Define(r.DataMovimento);
        z.DataEmissao.Define(doc.DataFinal.Texto());
        z.HoraEmissao.Define(doc.HoraFinal.Texto());
        z.ParametroDescontoISSQN.Define(permiteIss_ ? "S" : "N");
        z.PrimeiroCOO.Define(primeiroCoo_);
        GravaRegistroTemporario(kTipoE12, 0);
    }
    GravaRegistroTemporario(kTipoE16, 0);
}

void ConversorDetalhe::LinhaReducao(const std::string& linha) {
    RegistrosAto& r = Registros();
    std::string maiusculas = MaiusculasAnsi(linha);
    // Both counters sit at column 43, 6 wide. The match is made on the upper-cased line.
    if (ComecaCom(maiusculas, "CONTADOR DE REDU")) return r.E12.CRZ.Define(TrechoLinha(linha, 43, 6));
    if (ComecaCom(maiusculas, "CONTADOR DE REIN")) return r.E12.CRO.Define(TrechoLinha(linha, 43, 6));
    if (ComecaCom(linha, "VENDA BRUTA DI\xC1RIA:"))
        return r.E12.VendaBrutaDiaria.Define(SomenteNumeros(TrechoLinha(linha, 20, 43)));

    if (Contem(linha, "TOTALIZADORES N\xC3O FISCAIS")) {
        emNaoFiscais_ = true;
        return;
    }
    if (emNaoFiscais_) {
        // The section ends at a line whose last ten characters are dashes. The non-fiscal
        // discount, increase and cancellation totals are skipped; each other line there becomes an
        // E17 at the next index.
        if (linha.size() >= 10 && ParteDireita(linha, 10) == kSeparador10) {
            emNaoFiscais_ = false;
        } else if (!ComecaCom(linha, "DESCONTOS N\xC3O-FISCAIS") &&
                   !ComecaCom(linha, "ACR\xC9SCIMOS N\xC3O-FISCAIS") &&
                   !ComecaCom(linha, "CANCELAMENTOS N\xC3O-FISCAIS")) {
            r.E17 = {};
            r.E17.TotalizadorNaoFiscal.Define(TrechoLinha(linha, 4, 16));
            r.E17.ValorAcumulado.Define(SomenteNumeros(TrechoLinha(linha, 30, 40)));
            GravaRegistroTemporario(kTipoE17, naoFiscais_++);
        }
        return;
    }
    if (Contem(linha, "MEIOS DE PAGAMENTO")) {
        emMeios_ = true;
        return;
    }
    if (emMeios_) {
        // Each payment means line becomes an E18, until the change line ("TROCO") ends the
        // section.
        if (Contem(linha, "TROCO")) {
            emMeios_ = false;
        } else {
            r.E18 = {};
            r.E18.MeioPagamento.Define(TrechoLinha(linha, 5, 16));
            r.E18.ValorAcumulado.Define(SomenteNumeros(TrechoLinha(linha, 24, 40)));
            GravaRegistroTemporario(kTipoE18, meios_++);
        }
        return;
    }

    std::string codigo;
    // Two ways of printing a rate. "T01=18,00%" gives slot "01", letter "T" and the digits of 5
    // characters from column 5, which makes "01T1800".
    if (linha.size() >= 4 && linha[3] == '=' && (linha[0] == 'T' || linha[0] == 'S')) {
        codigo = linha.substr(1, 2) + linha[0] +
                 PreencheZerosEsquerda(SomenteNumeros(TrechoLinha(linha, 5, 5)), 4);
    } else if (linha.size() >= 7 && linha[6] == '%' && (linha[0] == 'T' || linha[0] == 'S')) {
        // Printers that number their rates by position: the first entry is slot 1 when the
        // table's entry 0 is unused.
        if (numeroAliquota_ < 0)
            numeroAliquota_ = (aliquotas_[0] == "T0000" || aliquotas_[0] == "S0000") ? 1 : 0;
        // Positional lines take the next slot number. "T18,00%" after a table whose slot 0 is
        // "T0000" gives "01T1800", then 02 for the next line.
        codigo = PreencheZerosEsquerda(std::to_string(numeroAliquota_++), 2) + linha[0] +
                 PreencheZerosEsquerda(SomenteNumeros(TrechoLinha(linha, 2, 5)), 4);
    } else {
        for (const RotuloTotalizador& t : kTotalizadores)
            if (ComecaCom(linha, t.rotulo)) {
                codigo = t.codigo;
                break;
            }
    }
    if (codigo.empty()) return;
    r.E13 = {};
    r.E13.CodigoTotalizador.Define(codigo);
    // The amount is the line's last word, padded to 12 digits.
    r.E13.ValorAcumulado.Define(PreencheZerosEsquerda(SomenteNumeros(PalavraDaDireita(linha, 1)), 12));
    GravaRegistroTemporario(kTipoE13, totalizadores_++);
}

bool ConversorDetalhe::LeItem(const std::string& numero) {
    // Searches the stored items in order. The match is left loaded in Registros().E15, with its
    // index in itemLido_, so callers can change it and write it back. When no item matches,
    // callers do nothing.
    for (int i = 0, n = ContaRegistrosTemporarios(kTipoE15); i < n; ++i) {
        LeRegistroTemporario(kTipoE15, i);
        if (Registros().E15.NumeroItem.Texto() == numero) {
            itemLido_ = i;
            return true;
        }
    }
    return false;
}

void ConversorDetalhe::CancelaItem(const std::string& numero, const std::string& quantidade,
                                   const std::string& valor) {
    if (!LeItem(numero)) return;
    RegistroE15& item = Registros().E15;
    item.IndicadorCancelamento.Define("S");
    // A cancellation that prints no quantity cancels the whole quantity.
    item.QuantidadeCancelada.Define(quantidade.empty() ? item.Quantidade.Texto() : quantidade);
    item.ValorCancelado.Define(valor);
    GravaRegistroTemporario(kTipoE15, itemLido_);
}

void ConversorDetalhe::AjustaItem(const std::string& numero, bool desconto, const std::string& valor) {
    if (!LeItem(numero)) return;
    RegistroE15& item = Registros().E15;
    // The net total follows: the printed value - discount + increase.
    const std::int64_t bruto = ValorImpressoItem(item);
    (desconto ? item.Desconto : item.Acrescimo).Define(valor);
    item.ValorTotalLiquido.Define(
        std::to_string(bruto - NumeroDoCampo(item.Desconto.Texto()) + NumeroDoCampo(item.Acrescimo.Texto())));
    GravaRegistroTemporario(kTipoE15, itemLido_);
}

void ConversorDetalhe::CancelaAjusteItem(const std::string& numero) {
    if (!LeItem(numero)) return;
    RegistroE15& item = Registros().E15;
    // Only an increase that was not zero is kept as the cancelled increase.
    if (NumeroDoCampo(item.Acrescimo.Texto()) != 0) item.AcrescimoCancelado.Define(item.Acrescimo.Texto());
    // The item is back at its printed value.
    const std::int64_t bruto = ValorImpressoItem(item);
    item.Desconto.Define("");
    item.Acrescimo.Define("");
    item.ValorTotalLiquido.Define(std::to_string(bruto));
    GravaRegistroTemporario(kTipoE15, itemLido_);
}

void ConversorDetalhe::Item(const std::string& linha) {
    LinhaAliquota aliquota = ValidaLinhaAliquota(true, linha);
    // Words are counted from the right: 1 is the total, 2+d the tax, 3+d the unit value and 5+d
    // the quantity.
    int d = aliquota.tipo ? 1 : 0;  // the rounding letter stands between the tax word and the value
    // A value line that starts with a three-digit number and a blank holds the whole item.
    // Otherwise the code and description come from the lines gathered before it.
    bool umaLinha =
        linha.size() > 3 && Digito(linha[0]) && Digito(linha[1]) && Digito(linha[2]) && linha[3] == ' ';
    std::string descricao = umaLinha ? linha : descricaoItem_;
    CodigoDescricao cd =
        umaLinha ? SeparaCodigoDescricao(2 + d, 0, linha) : SeparaCodigoDescricao(0, 1, descricaoItem_);
    // A description without a leading number takes the previous item's number plus one.
    std::string numero = descricao.size() >= 3 && Digito(descricao[0]) ? descricao.substr(0, 3)
                                                                       : IncrementaTresDigitos(ultimoItem_);
    Quantidade q = SeparaQuantidade(PalavraDaDireita(linha, 5 + d));
    std::string tributo = PalavraDaDireita(linha, 2 + d);
    std::string totalizador;
    // A tax word such as "T03" names a slot of the rate table: with slot 3 set to "T1800", the
    // code is "03T1800".
    if (tributo.size() >= 3 && Digito(tributo[1]) && Digito(tributo[2])) {
        int i = std::stoi(tributo.substr(1, 2));
        // A slot outside the table takes its code from the word itself.
        totalizador = i <= 15 ? tributo.substr(1, 2) + aliquotas_[static_cast<std::size_t>(i)]
                              : Apara(tributo.substr(0, 3));
    } else {
        totalizador = Apara(tributo.substr(0, 3));
    }

    RegistroE15& item = Registros().E15;
    item = {};
    CopiaCabecalhoECF(cabecalho_, item.Cabecalho);
    item.Cabecalho.Tipo.Define("E15");
    item.NumeroItem.Define(numero);
    item.CodigoProduto.Define(cd.codigo);
    item.Descricao.Define(cd.descricao);
    item.Quantidade.Define(q.quantidade);
    item.Unidade.Define(q.unidade);
    item.ValorUnitario.Define(SomenteNumeros(PalavraDaDireita(linha, 3 + d)));
    item.ValorTotalLiquido.Define(SomenteNumeros(PalavraDaDireita(linha, 1)));
    item.CodigoTotalizador.Define(totalizador);
    item.IndicadorCancelamento.Define("N");
    if (aliquota.tipo) item.IndicadorArredondamento.Define(std::string(1, *aliquota.tipo));
    item.DecimaisQuantidade.Define("3");
    item.DecimaisValorUnitario.Define(std::to_string(aliquota.decimais));
    // Items are stored at consecutive indexes. The number and the gathered description are reset
    // for the next item.
    GravaRegistroTemporario(kTipoE15, itens_++);
    ultimoItem_ = numero;
    descricaoItem_.clear();
}

void ConversorDetalhe::LinhaCupom(const std::string& linha) {
    RegistroE14& cupom = Registros().E14;
    // After the payments only the payments' texts, the host's free texts and the consumer are
    // printed: a free text that begins like an amount line ("TOTAL", "DESCONTO") is none.
    if (posPagamentos_) return;
    // The payments run from the "TOTAL R$" line until a separator, "SOMA" or a rate line. Each
    // other non-blank line, except the change, becomes an E21: the means from its first 15
    // characters and the amount from the digits of its last 12.
    if (emPagamentos_) {
        if (ComecaCom(linha, kSeparador10) || ComecaCom(linha, "SOMA") || EhLinhaAliquota(linha)) {
            emPagamentos_ = false;
            posPagamentos_ = true;
        } else if (!ComecaCom(linha, "TROCO") && !Apara(linha).empty()) {
            RegistroE21& pagamento = Registros().E21;
            pagamento = {};
            CopiaCabecalhoECF(cabecalho_, pagamento.Cabecalho);
            pagamento.Cabecalho.Tipo.Define("E21");
            pagamento.MeioPagamento.Define(Apara(linha.substr(0, 15)));
            pagamento.ValorPago.Define(DigitosFinais(linha, 12));
            pagamento.IndicadorEstorno.Define("N");
            GravaRegistroTemporario(kTipoE21, pagamentos_++);
        }
        return;
    }
    // The specific lower-case lines are tested before the generic "DESCONTO", "acr\xE9scimo" and
    // "TOTAL" prefixes, which would otherwise take them.
    if (ComecaCom(linha, "item cancelado:"))
        return CancelaItem(TrechoLinha(linha, 16, 3), "", DigitosFinais(linha, 15));
    if (ComecaCom(linha, "cancelamento item:"))
        return CancelaItem(TrechoLinha(linha, 1, 3), SomenteNumeros(TrechoLinha(linha, 1, 10)),
                           DigitosFinais(linha, 15));
    if (ComecaCom(linha, "canc. acr\xE9sc./desc. item:")) return CancelaAjusteItem(TrechoLinha(linha, 26, 3));
    if (ComecaCom(linha, "cancelamento ajuste subtotal")) {
        // The printer takes the subtotal's discount or increase back: the receipt is as if it
        // had none, until a new one is printed. An increase taken back ("-" amount) is recorded
        // as the cancelled increase.
        if (ComecaCom(PalavraDaDireita(linha, 1), "-"))
            cupom.AcrescimoCancelado.Define(std::to_string(NumeroDoCampo(cupom.AcrescimoCancelado.Texto()) +
                                                           ParaInteiro64(DigitosFinais(linha, 15), 0)));
        cupom.DescontoSubtotal.Define("");
        cupom.TipoDesconto.Define("");
        cupom.AcrescimoSubtotal.Define("");
        cupom.TipoAcrescimo.Define("");
        cupom.OrdemDescontoAcrescimo.Define("");
        return;
    }
    if (ComecaCom(linha, "desconto item"))
        return AjustaItem(TrechoLinha(linha, 15, 3), true, DigitosFinais(linha, 15));
    if (ComecaCom(linha, "acr\xE9scimo item"))
        return AjustaItem(TrechoLinha(linha, 16, 3), false, DigitosFinais(linha, 15));
    if (ComecaCom(linha, "SUBTOTAL")) return cupom.Subtotal.Define(DigitosFinais(linha, 15));
    if (ComecaCom(linha, "DESCONTO"))
        return AjusteSubtotal(linha, cupom.DescontoSubtotal, cupom.TipoDesconto, cupom, "D");
    if (ComecaCom(linha, "acr\xE9scimo"))
        return AjusteSubtotal(linha, cupom.AcrescimoSubtotal, cupom.TipoAcrescimo, cupom, "A");
    if (tipo_ == 3 && ComecaCom(linha, "VALOR DA OPERA") && Contem(linha, "CANCELADA")) {
        // A receipt cancelled while open prints no SUBTOTAL when it had no adjustment: its
        // subtotal is the value cancelled.
        if (cupom.Subtotal.Texto().empty()) cupom.Subtotal.Define(DigitosFinais(linha, 15));
        return;
    }
    // A "TOTAL" line always sets the total. Only "TOTAL R$" opens the payments.
    if (ComecaCom(linha, "TOTAL")) {
        cupom.ValorTotalLiquido.Define(DigitosFinais(linha, 15));
        // Without a SUBTOTAL line (no adjustment) the total is the subtotal.
        if (cupom.Subtotal.Texto().empty()) cupom.Subtotal.Define(cupom.ValorTotalLiquido.Texto());
        if (ComecaCom(linha, "TOTAL R$")) emPagamentos_ = true;
        return;
    }
    // Only a line whose last character is the item mark can be an item's value line.
    std::string aparada = AparaDireita(linha);
    if (!aparada.empty() && aparada.back() == '\xB0' && ValidaLinhaAliquota(true, linha).valida)
        return Item(linha);
    // A line starting with an item number begins a new description. Later lines that are neither
    // amounts nor value lines are appended to it until the item's value line arrives.
    bool inicioItem =
        linha.size() > 3 && Digito(linha[0]) && Digito(linha[1]) && Digito(linha[2]) && linha[3] == ' ';
    if (inicioItem)
        descricaoItem_ = linha;
    else if (!descricaoItem_.empty())
        descricaoItem_ += linha;
}

}  // namespace tarvo
