#include "driver/protocols/numerico/motor.h"

#include <cctype>
#include <iterator>

#include "driver/core/canal.h"
#include "driver/core/configuracao.h"
#include "driver/core/erros.h"
#include "driver/core/exclusao.h"
#include "driver/core/formatadores.h"
#include "driver/core/porta.h"
#include "driver/core/registro.h"
#include "driver/core/troca.h"
#include "platform/relogio.h"

namespace tarvo::numerico {

namespace {

constexpr char STX = 0x02, ETX = 0x03, ESC = 0x1B;

// Commands that print long reports wait longer for their reply.
struct TempoComando {
    int numero;
    int segundos;
};
constexpr TempoComando kTemposLongos[] = {
    {3, 60},   // authentication: the operator inserts the slip
    {15, 60},  // X reading
    {16, 60},  // Z reduction
    {8, 20},   // closing a receipt
    {14, 20},  // cancelling a receipt
};
constexpr int kTempoPadrao = 10;

// The most a reply may grow to before its ETX: a printer that streams bytes without ever
// ending a frame cannot make the library hold more than this.
constexpr std::size_t kMaximoResposta = 16 * 1024;

// Position of the code (and of a reading's value) after the STX, and the code's width.
constexpr std::size_t kDesvioCodigo = 6;
constexpr std::size_t kTamanhoCodigo = 2;
// The widths the command set fixes: the status is ten hexadecimal characters, the clock's
// date and time the first twelve digits, a rate four digits per slot, and the rate kinds two
// hexadecimal bytes (register 86).
constexpr std::size_t kTamanhoStatus = 10;
constexpr int kComandoStatus = 32;
constexpr std::size_t kDigitosRelogio = 12;
constexpr std::size_t kLarguraTaxa = 4;
constexpr int kRegistroTiposAliquota = 86;

const char* const kPrefixoErroEcf = "Erro retornado pelo ECF: ";

std::string& Valor() {
    static std::string v;
    return v;
}

// Number of a command text: its first two characters when both are digits, else -1.
int NumeroDoComando(const std::string& comando) {
    if (comando.size() < 2 || !std::isdigit(static_cast<unsigned char>(comando[0])) ||
        !std::isdigit(static_cast<unsigned char>(comando[1])))
        return -1;
    return (comando[0] - '0') * 10 + (comando[1] - '0');
}

bool Leitura(int numero) {
    return numero >= 30 && numero <= 34;
}

// The reply's two-character code as a signed decimal number ("00", "18", "-5", " 8"); a
// code that is no such number has no text and keeps its characters in the message.
constexpr int kCodigoIlegivel = 9999;
int CodigoDecimal(const std::string& c) {
    std::size_t i = c.find_first_not_of(' ');
    if (i == std::string::npos) return kCodigoIlegivel;
    bool negativo = c[i] == '-';
    if (c[i] == '-' || c[i] == '+') ++i;
    if (i >= c.size()) return kCodigoIlegivel;
    int v = 0;
    for (; i < c.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(c[i]))) return kCodigoIlegivel;
        v = v * 10 + (c[i] - '0');
    }
    return negativo ? -v : v;
}

bool Digitos(std::string_view t) {
    return !t.empty() && EhNumerico(t);
}

bool ConfereForma(std::string_view v, const FormaValor& f) {
    if (v.size() < f.minimo || v.empty() || (f.largura && v.size() != f.largura) ||
        v.size() % f.multiplo != 0)
        return false;
    for (unsigned char c : v)
        if (c < 0x20 || c == 0x7F) return false;  // a control byte inside: no printer's value
    if (f.tipo == FormaValor::Digitos) return Digitos(v);
    if (f.tipo == FormaValor::Hexa)
        return v.find_first_not_of("0123456789ABCDEFabcdef") == std::string_view::npos;
    return true;
}

// The numeric-code frame for one command: STX ... ETX, from the last STX before the ETX; an
// ETX with no STX before it, or a frame out of shape, is malformed. Nothing in a reply names
// the command it answers: a late reply is told apart by the quiet around it alone (the
// exchange core's drain and quiet after an exchange that lost its reply).
class QuadroNum final : public Enquadramento {
  public:
    QuadroNum(int numero, FormaValor forma) : numero_(numero), forma_(forma) {}
    Exame Examina(std::string_view t) const override {
        const LeituraResposta r = AnalisaRespostaNum(t, numero_, forma_);
        if (!r.completa) {
            const std::size_t stx = t.find(STX);
            if (t.find(ETX) < stx) return {Exame::Malformada};  // a frame that never began
            if (stx == std::string_view::npos) return {Exame::Falta, t.size()};
            // A frame that outgrows the largest reply gives way to the last STX in it.
            const std::size_t ultimo = t.rfind(STX);
            if (t.size() - stx > kMaximoResposta) return {Exame::Falta, ultimo == stx ? t.size() : ultimo};
            return {Exame::Falta, stx};
        }
        if (!r.valida) return {Exame::Malformada};
        return {Exame::Completa, r.inicio, r.fim};
    }
    std::size_t Maximo() const override { return kMaximoResposta; }

  private:
    int numero_;
    FormaValor forma_;
};

}  // namespace

const std::string& ValorRespostaNum() {
    return Valor();
}

int TempoLimiteNum(int numero) {
    for (const TempoComando& t : kTemposLongos)
        if (t.numero == numero) return t.segundos;
    return kTempoPadrao;
}

std::string MensagemErroNum(int codigo, const std::string& caracteres) {
    if (const char* texto = TextoDoCodigo(Tabela::Numerica, codigo)) return texto;
    return kPrefixoErroEcf + caracteres;
}

FormaValor FormaDaLeitura(const std::string& comando) {
    using T = FormaValor;
    const int numero = NumeroDoComando(comando);
    if (numero == 30) return {.multiplo = kLarguraTaxa, .tipo = T::Digitos};  // one rate per slot
    if (numero == kComandoStatus) return {.largura = kTamanhoStatus, .tipo = T::Hexa};
    if (numero == 33) return {.minimo = kDigitosRelogio, .tipo = T::Digitos};  // ddmmyy, then hhmmss
    if (numero != 34 || comando.size() < 5) return {};
    const int r = ParaInteiro(comando.substr(3, 2), -1);
    if (r == kRegistroTiposAliquota) return {.minimo = 4, .tipo = T::Hexa};  // two kind bytes
    // Registers that hold a number: counters, totals, the last reduction's date and time.
    if ((r >= 36 && r <= 43) || r == 48 || r == 83 || r == 96) return {.tipo = T::Digitos};
    return {};
}

LeituraResposta AnalisaRespostaNum(std::string_view bytes, int numeroComando, const FormaValor& forma) {
    LeituraResposta r;
    const std::size_t primeiro = bytes.find(STX);
    if (primeiro == std::string::npos) return r;
    const std::size_t etx = bytes.find(ETX, primeiro);
    if (etx == std::string::npos) return r;
    r.completa = true;
    r.fim = etx + 1;
    // A later STX before the ETX starts the frame over.
    r.inicio = bytes.rfind(STX, etx);
    // After the STX: the marker, four bytes without a meaning, then the code (two bytes) or a
    // reading's value up to the ETX.
    const std::string_view quadro = bytes.substr(r.inicio + 1, etx - r.inicio - 1);
    if (quadro.size() < kDesvioCodigo) return r;
    const bool leitura = Leitura(numeroComando);
    const char marca = quadro[0];
    const bool sucesso = marca == '+' || (leitura && marca == 'S');
    const std::string_view resto = quadro.substr(kDesvioCodigo - 1);
    if (sucesso && leitura) {
        FormaValor f = forma;
        if (numeroComando == kComandoStatus && f.largura == 0)
            f = {.largura = kTamanhoStatus, .tipo = FormaValor::Hexa};
        if (!ConfereForma(resto, f)) return r;
        r.valor = std::string(resto);
    } else {
        if (resto.size() != kTamanhoCodigo) return r;
        r.codigo = std::string(resto);
    }
    r.sucesso = sucesso;
    r.valida = true;
    return r;
}

int EnviaComandoNum(const std::string& comando) {
    if (ComandoExclusivo::Reentrante()) {
        // A command of this thread is on the wire (a host callback re-entered the library):
        // refuse it rather than claim a success that sent nothing.
        return RecusaReentrante();
    }
    ComandoExclusivo exclusivo;  // other threads wait here for their turn
    exclusivo.NaLinha();
    ZeraStatus();
    Valor().clear();

    const int numero = NumeroDoComando(comando);
    const bool leitura = Leitura(numero);
    Slot& slot = SlotDaPorta(SlotImpressora);
    Canal& canal = CanalDoSlot(SlotImpressora);
    struct Fechamento {
        Canal& c;
        ~Fechamento() { c.Fecha(); }
    } fechamento{canal};

    // The port's opening logs the banner and its line, as on every line of the printer.
    if (!AbrePorta(SlotImpressora)) {
        DefineErro(Falha::AberturaPorta);
        return -5;
    }
    const std::string quadro = std::string{STX, ESC, '$'} + comando + ETX;
    std::string resposta;
    const FormaValor forma = FormaDaLeitura(comando);
    const Desfecho d = Troca({&canal, &slot.respostaPendente}, QuadroNum(numero, forma),
                             {quadro, 0, TempoLimiteNum(numero) * 1000LL, false}, resposta);
    if (!resposta.empty()) GravaLog(resposta);
    if (d != Desfecho::Resposta) {
        DefineErro(Falha::Comunicacao);
        GravaLog(Erro().UltimaMensagem);
        return 0;
    }
    const LeituraResposta r = AnalisaRespostaNum(resposta, numero, forma);
    if (r.sucesso) {
        // A success clears the message. A command that is not a reading keeps the printer's
        // code as the last error ("43", still running); a reading leaves the code as it was.
        if (leitura) {
            DefineErro(Falha::MensagemLimpa);
            Valor() = r.valor;
        } else {
            const int codigo = CodigoDecimal(r.codigo);
            DefineErroDaImpressora(codigo == kCodigoIlegivel ? 0 : codigo, "");
        }
        return 1;
    }
    const int codigo = CodigoDecimal(r.codigo);
    DefineErroDaImpressora(codigo, MensagemErroNum(codigo, r.codigo));
    Erro().EstadoSt2 = 1;
    GravaLog("---[", Erro().UltimaMensagem, "]---");
    return 0;
}

}  // namespace tarvo::numerico
