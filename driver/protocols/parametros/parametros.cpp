#include "driver/protocols/parametros/parametros.h"

#include <algorithm>

#include "driver/core/canal.h"
#include "driver/core/configuracao.h"
#include "driver/core/erros.h"
#include "driver/core/estado.h"
#include "driver/core/exclusao.h"
#include "driver/core/exportacao.h"
#include "driver/core/formatadores.h"
#include "driver/core/porta.h"
#include "driver/core/registro.h"
#include "driver/core/troca.h"
#include "driver/protocols/familias.h"
#include "platform/pastas.h"
#include "platform/relogio.h"

namespace tarvo {

namespace {

// Frames of 256 characters or more go out in two writes: the first 255, then the rest,
// as the printers' input buffer expects.
constexpr std::size_t kPrimeiraParte = 255;
// Time-outs of the long-running commands, in seconds.
constexpr int kTempoCmc7 = 40;
constexpr int kTempoFitaDetalhe = 60;
constexpr int kTempoLeImpressao = 40;
// The longest reply taken: anything longer is a babbling line, not a printer's answer.
constexpr std::size_t kMaximoResposta = 64 * 1024;
// The longest command sent (its word and parameters).
constexpr std::size_t kMaximoComando = 16 * 1024;
// The printer's code for a period without data (the monthly reading of a month without sales).
constexpr int kSemDadosNoPeriodo = 8089;

int UltimoDiaDoMes(int mes, int ano) {
    static const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mes == 2 && ((ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0)) return 29;
    return mes >= 1 && mes <= 12 ? dias[mes - 1] : 31;
}

// The text after `chave` in the data (searched in upper case) up to `fim` (or the end of
// the data when `ateOFim`); empty when the key is missing or, without `ateOFim`, when no
// end follows.
std::string ValorApos(const std::string& dados, const std::string& maiusculas, const std::string& chave,
                      char fim, bool ateOFim) {
    std::size_t p = maiusculas.find(chave);
    if (p == std::string::npos) return {};
    p += chave.size();
    std::size_t f = dados.find(fim, p);
    if (f == std::string::npos) return ateOFim ? dados.substr(p) : std::string();
    return dados.substr(p, f - p);
}

// Every text of a frame's body is closed: a text opens at a double quote right after "=" and
// closes at a double quote followed by a blank or by the body's end. A frame cut inside a
// text (at a ";NN}" the text holds) leaves it open. A double quote inside a text comes as
// \x22; one that comes bare, and is not followed by a blank, is read as part of the text.
bool TextosFechados(std::string_view corpo) {
    bool aberto = false;
    for (std::size_t i = 0; i < corpo.size(); ++i) {
        if (corpo[i] != '"') continue;
        if (!aberto)
            aberto = i > 0 && corpo[i - 1] == '=';
        else
            aberto = !(i + 1 == corpo.size() || corpo[i + 1] == ' ');
    }
    return !aberto;
}

// Where the first whole frame of `t` lies: it ends at a "}" preceded by ";" and a length,
// and starts at the "{" that the length points back to, with its texts closed, so that bytes
// before it (noise, a stray "{") and a "}", ";" or ";NN}" inside a text never mislead the cut.
struct Trecho {
    std::size_t inicio = std::string::npos, fim = std::string::npos;
    bool achou() const { return fim != std::string::npos; }
};
Trecho PrimeiroQuadro(std::string_view t) {
    for (std::size_t f = t.find('}'); f != std::string::npos; f = t.find('}', f + 1)) {
        // The ";" before the length lies at most 10 characters back (9 digits): a text full
        // of "}" costs a few steps per "}", never a search back through the whole text.
        std::size_t pv = std::string::npos;
        for (std::size_t k = f; k > 0 && f - k < 10; --k)
            if (t[k - 1] == ';') {
                pv = k - 1;
                break;
            }
        if (pv == std::string::npos || pv + 1 >= f) continue;
        const std::string tamanho(t.substr(pv + 1, f - pv - 1));
        if (!EhNumerico(tamanho)) continue;
        const std::size_t n = static_cast<std::size_t>(std::stoul(tamanho));
        if (n == 0 || n > pv || t[pv - n] != '{') continue;
        if (!TextosFechados(t.substr(pv - n + 1, n - 1))) continue;
        return {pv - n, f};
    }
    return {};
}

// A number of a reply: digits, after an optional "-", with one decimal comma or point among
// them where `decimal`.
bool NumeroDaResposta(std::string_view v, bool decimal) {
    if (!v.empty() && v.front() == '-') v.remove_prefix(1);
    bool digito = false, separador = false;
    for (char c : v) {
        if (c >= '0' && c <= '9')
            digito = true;
        else if (decimal && !separador && (c == ',' || c == '.'))
            separador = true;
        else
            return false;
    }
    return digito;
}

// A value between two `marca` (a date between "#", a text between double quotes) holding only
// digits and `separador` (a date's "/", a time's ":") unless `separador` is 0 (any text).
bool Delimitado(std::string_view v, char marca, char separador) {
    if (v.size() < 2 || v.front() != marca || v.back() != marca) return false;
    if (separador == 0) return true;
    const std::string_view meio = v.substr(1, v.size() - 2);
    return meio.find_first_not_of(std::string("0123456789") + separador) == std::string_view::npos &&
           meio.find_first_of("0123456789") != std::string_view::npos;
}

// The text after `chave` (searched in the upper-cased data) up to the next blank, or npos
// when the key is missing.
std::string_view AposChave(std::string_view dados, const std::string& maiusculas, std::string_view chave) {
    const std::size_t p = maiusculas.find(chave);
    if (p == std::string::npos) return {};
    const std::string_view v = dados.substr(p + chave.size());
    return v.substr(0, v.find(' '));
}

// The data of a successful reading has the shape its command's replies have: the key the
// value extraction goes by, and a value of its kind after it (a number, a date or a time
// between "#", a text or a name in double quotes). A reading of another word needs some data.
// Otherwise the reading has no value, and none may be made up from it.
bool LeituraComValor(const std::string& comando, const std::string& dados) {
    const std::string c = MaiusculasAnsi(comando), m = MaiusculasAnsi(dados);
    auto valor = [&](const char* chave) -> std::string_view {
        return ComecaCom(m, chave) ? std::string_view(dados).substr(std::char_traits<char>::length(chave))
                                   : std::string_view();
    };
    // A name in double quotes after `chave`, closed.
    auto nome = [&](const char* inicio, const std::string& chave) {
        const std::size_t p = m.find(chave);
        return ComecaCom(m, inicio) && p != std::string::npos &&
               dados.find('"', p + chave.size()) != std::string::npos;
    };
    if (c == "LEINTEIRO") return NumeroDaResposta(valor("VALORINTEIRO="), false);
    if (c == "LEMOEDA") return NumeroDaResposta(valor("VALORMOEDA="), true);
    if (c == "LEDATA") return Delimitado(valor("VALORDATA="), '#', '/');
    if (c == "LEHORA") return Delimitado(valor("VALORHORA="), '#', ':');
    if (c == "LETEXTO") return Delimitado(valor("VALORTEXTO="), '"', 0);
    if (c == "LEIMPRESSAO") return Delimitado(valor("TEXTOIMPRESSAO="), '"', 0);
    if (c == "LEINDICADOR") return NumeroDaResposta(AposChave(dados, m, "VALORNUMERICOINDICADOR="), false);
    if (c == "LEALIQUOTA") {
        std::string_view p = AposChave(dados, m, "PERCENTUALALIQUOTA=");
        p = p.substr(0, p.find('"'));
        return ComecaCom(m, "ALIQUOTAICMS=") && NumeroDaResposta(p, true);
    }
    if (c == "LEMEIOPAGAMENTO") return nome("CODMEIOPAGAMENTO", "NOMEMEIOPAGAMENTO=\"");
    if (c == "LENAOFISCAL") return nome("CODNAOFISCAL=", "NOMENAOFISCAL=\"");
    if (c == "LEGERENCIAL") return nome("CODGERENCIAL", "NOMEGERENCIAL=\"");
    if (c == "LEDEPARTAMENTO") return nome("CODDEPARTAMENTO", "NOMEDEPARTAMENTO=\"");
    return !dados.empty();
}

// The named-parameter frame: a reply is a whole frame (its length pointing back to its "{")
// with the packet sent; a whole frame of another packet is a late reply to an earlier
// command. A text that ends in "}" but is no whole frame (a byte lost or added inside, a
// wrong length) is malformed once the line is quiet: never read as a changed value.
class QuadroTxt final : public Enquadramento {
  public:
    explicit QuadroTxt(int pacote) : esperado_(std::to_string(pacote)) {}
    Exame Examina(std::string_view t) const override {
        if (const Trecho q = PrimeiroQuadro(t); q.achou()) {
            const std::string_view quadro = t.substr(q.inicio, q.fim - q.inicio + 1);
            const bool nosso = quadro.substr(1, quadro.find(';') - 1) == esperado_;
            return {nosso ? Exame::Completa : Exame::Alheia, q.inicio, q.fim + 1};
        }
        // Bytes before the first "{" cannot belong to a reply.
        const std::size_t chave = std::min(t.find('{'), t.size());
        const bool fechado = t.size() > chave && t.back() == '}';
        return {fechado ? Exame::Talvez : Exame::Falta, chave, 0};
    }
    std::size_t Maximo() const override { return kMaximoResposta; }
    bool SemNumero() const override { return false; }

  private:
    std::string esperado_;
};

}  // namespace

RespostaTxt& Resposta() {
    static RespostaTxt r;
    return r;
}

std::string Aspas(const std::string& texto) {
    std::string r = "\"";
    for (char c : texto) {
        if (c == '"')
            r += "\\x22";
        else
            r += c;
    }
    return r + "\"";
}

std::string MontaQuadro(int pacote, const std::string& comando, const std::string& parametros) {
    std::string corpo = std::to_string(pacote) + ";" + comando + ";" + parametros + ";";
    return "{" + corpo + std::to_string(corpo.size()) + "}";
}

bool RespostaCompleta(const std::string& recebido) {
    const Trecho q = PrimeiroQuadro(recebido);
    return q.achou() && q.fim + 1 == recebido.size();
}

int EspacamentoValido(long long linhas) {
    constexpr long long kMaximoLinhas = 30;
    return static_cast<int>(std::clamp(linhas, 0LL, kMaximoLinhas));
}

int TempoLimiteComando(const std::string& comando, const std::string& parametros) {
    if (comando == "EmiteReducaoZ" || comando == "EmiteLeituraMF") return Config().TimeOutRedZ;
    if (comando == "LeTexto" && parametros == "NomeTexto=\"CMC7Documento\"") return kTempoCmc7;
    if (comando == "EmiteLeituraFitaDetalhe") return kTempoFitaDetalhe;
    if (comando == "LeImpressao") return kTempoLeImpressao;
    return Config().TimeOutComandos;
}

void DivideResposta(const std::string& resposta, std::string& codigo, std::string& dados) {
    codigo.clear();
    dados.clear();
    std::size_t p1 = resposta.find(';');
    if (p1 == std::string::npos) return;
    std::size_t p2 = resposta.find(';', p1 + 1);
    if (p2 == std::string::npos) {
        codigo = resposta.substr(p1 + 1);
        return;
    }
    codigo = resposta.substr(p1 + 1, p2 - p1 - 1);
    std::size_t ultimo = resposta.rfind(';');
    if (ultimo > p2) dados = resposta.substr(p2 + 1, ultimo - p2 - 1);
}

std::string ExtraiValorResposta(const std::string& dados) {
    RespostaTxt& r = Resposta();
    const std::string m = MaiusculasAnsi(dados);
    auto semUltimo = [&](std::size_t desde) {
        if (dados.size() <= desde) return std::string();
        return dados.substr(desde, dados.size() - desde - 1);
    };
    if (ComecaCom(m, "TEXTOIMPRESSAO")) return semUltimo(16);
    if (ComecaCom(m, "CODGERENCIAL")) return ValorApos(dados, m, "NOMEGERENCIAL=\"", '"', false);
    if (ComecaCom(m, "CODDEPARTAMENTO")) return ValorApos(dados, m, "NOMEDEPARTAMENTO=\"", '"', false);
    if (ComecaCom(m, "VALORMOEDA")) {
        std::string d = SomenteNumeros(dados);
        return d.size() > 2 ? d.substr(0, d.size() - 2) : std::string();
    }
    if (ComecaCom(m, "VALORNUMERICOINDICADOR")) return SomenteNumeros(dados);
    if (ComecaCom(m, "VALORTEXTO")) return semUltimo(12);
    if (ComecaCom(m, "CODMEIOPAGAMENTO")) {
        r.CodigoResposta = ValorApos(dados, m, "CODMEIOPAGAMENTOPROGRAM=", ' ', false);
        std::size_t p = m.find("PERMITEVINCULADO=");
        r.PermiteVinculadoResposta =
            p == std::string::npos || p + 17 >= dados.size() ? "" : dados.substr(p + 17, 1);
        return ValorApos(dados, m, "NOMEMEIOPAGAMENTO=\"", '"', false);
    }
    if (ComecaCom(m, "CODNAOFISCAL")) {
        r.CodigoResposta = ValorApos(dados, m, "CODNAOFISCAL=", ' ', false);
        return ValorApos(dados, m, "NOMENAOFISCAL=\"", '"', false);
    }
    if (ComecaCom(m, "ALIQUOTAICMS")) {
        std::string valor = ValorApos(dados, m, "PERCENTUALALIQUOTA=", '"', true);
        if (r.TipoAliquotaPedido > 0) {
            std::size_t p = m.find("ALIQUOTAICMS=");
            bool icms = p != std::string::npos && p + 13 < m.size() && m[p + 13] == 'Y';
            if (icms != (r.TipoAliquotaPedido >= 3)) valor.clear();
        }
        return valor;
    }
    return SomenteNumeros(dados);
}

namespace {

// One exchange: the frame out and its reply decoded. Nothing is sent before it and no setting
// is changed by it.
// Runs inside EnviaComandoTxt, under its lock.
int TrocaComando(const std::string& comando, const std::string& parametros) {
    Configuracao& c = Config();
    EstadoDriver& e = Estado();
    int resultado = 1;
    // Until this command's reply comes, there is no data to hand back: never an earlier
    // command's (another thread's) after a failure.
    Resposta().DadosResposta.clear();
    if (comando.size() + parametros.size() > kMaximoComando) {
        // No printer takes a frame this long: a caller's text without bound is refused
        // whole instead of going out as one endless frame.
        DefineErro(Falha::ComandoExcessivo);
        GravaLog("---[", Erro().UltimaMensagem, "]---");
        return -2;
    }
    MarcaNaLinha naLinha;
    ZeraStatus();
    const int pacote = ProximoPacote();
    const bool mantemAberta = e.CapturaMantemPortaAberta;

    auto final = [&] {
        if (!mantemAberta) FechaPorta(SlotImpressora);
    };

    // The printer's link: the serial port of slot 1, or the exchange files of the work folder.
    Canal& canal = c.ConfigRede == 1 ? CanalDosArquivos() : CanalDoSlot(SlotImpressora);
    if (c.ConfigRede == 1) {
        if (!canal.Abre(c.Path, {})) {
            DefineErro(Falha::DiretorioPath);
            return -8;
        }
    } else if (!mantemAberta && !AbrePorta(SlotImpressora)) {
        DefineErro(Falha::AberturaPorta);
        final();
        return -5;
    }

    const std::string quadro = MontaQuadro(pacote, comando, parametros);
    std::string resposta;
    Pedido pedido{quadro, c.ConfigRede == 1 ? 0 : kPrimeiraParte,
                  TempoLimiteComando(comando, parametros) * 1000LL, c.ConfigRede != 1 && c.ChecaCTS};
    // The packet number tells a late reply apart: the printer's line is waited on only after
    // it kept sending until an exchange gave up.
    const Desfecho desfecho =
        Troca({&canal, &SlotDaPorta(SlotImpressora).respostaPendente}, QuadroTxt(pacote), pedido, resposta);
    if (c.ConfigRede == 1) canal.Fecha();
    if (desfecho != Desfecho::Resposta) {
        switch (desfecho) {
            case Desfecho::SemCts:
                DefineErro(Falha::ComunicacaoCts);
                break;
            case Desfecho::Excesso:
                DefineErro(Falha::RespostaExcessiva);
                break;
            default:
                DefineErro(Falha::Comunicacao);
                break;
        }
        GravaLog(Erro().UltimaMensagem);
        // End of file, an I/O error or a babbling line: the port is closed even when a
        // capture keeps it open, so that the next command opens it afresh.
        if (desfecho == Desfecho::Caiu || desfecho == Desfecho::Excesso)
            FechaPorta(SlotImpressora);
        else
            final();
        return 0;
    }

    std::string codigo, dados;
    DivideResposta(resposta, codigo, dados);
    Resposta().DadosResposta = dados;
    Erro().EstadoAck = 6;
    GravaLog(resposta);

    const bool leitura = ComecaCom(MaiusculasAnsi(comando), "LE");
    if (codigo == "0" && leitura && !LeituraComValor(comando, dados)) {
        // A reading answered without its value (or with one out of its shape) is no answer:
        // nothing is handed back and nothing may be built from it.
        Resposta().DadosResposta.clear();
        DefineErro(Falha::RespostaSemValor);
        GravaLog(Erro().UltimaMensagem);
        resultado = 0;
    } else if (codigo == "0") {
        Erro().EstadoSt1 = 0;
        DefineErro(Falha::Nenhuma);
        if (leitura) Resposta().ValorResposta = ExtraiValorResposta(dados);
        resultado = 1;
    } else {
        Erro().EstadoSt2 = 1;
        int numero = ParaInteiro(codigo, 9999);
        // The message is the first and second quoted texts of the reply's data.
        DefineErroDaImpressora(numero,
                               CampoDelimitado(dados, 2, '"') + " - " + CampoDelimitado(dados, 4, '"'));
        resultado = 0;
    }
    final();
    return resultado;
}

// The monthly fiscal-memory reading of the previous month, due before `comando` while it is
// neither done nor running and the command is no reading nor the Z reduction. 1 when the
// command may go; otherwise the failure of the reading.
int LeituraMfAutomatica(const std::string& comando) {
    Configuracao& c = Config();
    if (c.LmfAutomaticaFeita || c.LmfAutomaticaRodando || ComecaCom(comando, "Le") ||
        comando == "EmiteReducaoZ")
        return 1;
    c.LmfAutomaticaRodando = true;
    int resultado = TrocaComando("LeData", "NomeData=\"Data\"");
    if (resultado != 1) {
        c.LmfAutomaticaRodando = false;
        return resultado;
    }
    std::string data = SomenteNumeros(Resposta().ValorResposta);
    int mes = ParaInteiro(data.size() >= 4 ? data.substr(2, 2) : "", 1);
    int ano = ParaInteiro(data.size() >= 8 ? data.substr(4, 4) : "", 2010);
    if (--mes == 0) {
        mes = 12;
        --ano;
    }
    std::string mesAno = PreencheZerosEsquerda(std::to_string(mes), 2) + "/" + std::to_string(ano);
    if (mesAno == c.LMFAUT_UltimaData) {
        c.LmfAutomaticaFeita = true;
        c.LmfAutomaticaRodando = false;
        return 1;
    }
    resultado = TrocaComando("LeInteiro", "NomeInteiro=\"TipoDocEmEmissao\"");
    if (resultado != 1) {
        c.LmfAutomaticaRodando = false;
        return resultado;
    }
    if (Resposta().ValorResposta != "0") {
        c.LmfAutomaticaRodando = false;  // a document is open: try again next time
        return 1;
    }
    // The month's real last day: a printer refuses "31/11", and the reading would then fail
    // (and fail the caller's command) in every short month.
    resultado = TrocaComando("EmiteLeituraMF",
                             "LeituraSimplificada=false DataInicial=#01/" + mesAno + "# DataFinal=#" +
                                 std::to_string(UltimoDiaDoMes(mes, ano)) + "/" + mesAno + "#");
    // Done either way; the month is stored as read unless the printer had no data for it. A
    // month without data is no failure of the command the reading went before.
    c.LmfAutomaticaFeita = true;
    const bool semDados = resultado != 1 && Erro().UltimoRetorno == kSemDadosNoPeriodo;
    if (!semDados) GravaUltimaLMF(mesAno);
    c.LmfAutomaticaRodando = false;
    return semDados ? 1 : resultado;
}

// A management report left open is closed before anything but a reading, and before the
// reading of the month (which a report left open would keep from being printed, or whose
// failure would leave the report open under the caller's command). The report counts as
// closed from here on, also when the closing fails, so that no later command tries it again.
// 0 when the printer did not answer (the command must not go), 1 otherwise.
int FechaGerencial(const std::string& comando) {
    Configuracao& c = Config();
    if (c.Gerencial == 0 || ComecaCom(comando, "Le")) return 1;
    c.Gerencial = 0;
    const int r = TrocaComando("EncerraDocumento", "Operador=" + Aspas(Estado().NomeOperador));
    if (c.SubModelo != 0 && c.TipoCorte != 0) {
        plataforma::Dorme(500);
        parametros::Tarvo_AcionaGuilhotinaMFD(c.TipoCorte);
    }
    if (r == 0 && Erro().UltimoRetorno == -1) return 0;
    GravaFlagGerencial(0);
    return 1;
}

// Once per load: the spacing between documents, itself preceded by the closing of a report
// and the reading of the month. A printer that does not answer it will not answer the
// caller's command either: 0 then, and the spacing is tried again at the next command.
int EspacamentoInicial() {
    EstadoDriver& e = Estado();
    if (e.PrimeiroUsoFeito) return 1;
    e.PrimeiroUsoFeito = true;
    const std::string escreve = "EscreveInteiro";
    int r = FechaGerencial(escreve);
    if (r == 1) r = LeituraMfAutomatica(escreve);
    if (r == 1)
        r = TrocaComando(escreve, "NomeInteiro=\"EspacamentoDocumentos\" ValorInteiro=" +
                                      std::to_string(EspacamentoValido(Config().EspacamentoDocumentos) * 30));
    if (r != 1 && Erro().UltimoRetorno < 0) e.PrimeiroUsoFeito = false;
    return r == 0 && Erro().UltimoRetorno == -1 ? 0 : 1;
}

}  // namespace

int EnviaComandoTxt(const std::string& comando, const std::string& parametros) {
    if (ComandoExclusivo::Reentrante()) {
        // A command of this thread is on the wire (a host callback re-entered the library):
        // refuse it rather than claim a success that sent nothing.
        return RecusaReentrante();
    }
    ComandoExclusivo exclusivo;  // other threads wait here until the command and what precedes it are done
    if (EspacamentoInicial() == 0) return 0;
    if (FechaGerencial(comando) == 0) return 0;
    const int r = LeituraMfAutomatica(comando);
    if (r != 1) return r;
    return TrocaComando(comando, parametros);
}

}  // namespace tarvo
