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

// Position of the code (and of a reading's value) after the STX, and the width of the
// status reading's value.
constexpr std::size_t kDesvioCodigo = 6;
constexpr std::size_t kTamanhoStatus = 10;
constexpr int kComandoStatus = 32;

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
    if (v.empty() || (f.largura && v.size() != f.largura) || v.size() % f.multiplo != 0) return false;
    for (unsigned char c : v)
        if (c < 0x20 || c == 0x7F) return false;  // a control byte inside: no printer's value
    if (f.tipo == FormaValor::Digitos && !Digitos(v)) return false;
    if (f.tipo == FormaValor::Hexa && v.find_first_not_of("0123456789ABCDEFabcdef") != std::string_view::npos)
        return false;
    return f.digitosFinais == 0 ||
           (v.size() >= f.digitosFinais && Digitos(v.substr(v.size() - f.digitosFinais)));
}

// The numeric-code frame for one command: STX ... ETX, from the last STX before the ETX; an
// ETX with no STX before it, or a frame out of shape, is malformed; a well-formed reply that
// names another command number is a late reply to an earlier command.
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
        return {r.alheia ? Exame::Alheia : Exame::Completa, r.inicio, r.fim};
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
    if (numero == 30) return {0, 4, T::Digitos};
    if (numero == kComandoStatus) return {kTamanhoStatus, 1, T::Hexa};
    if (numero == 33) return {12, 1, T::Digitos};
    if (numero != 34 || comando.size() < 5) return {};
    const int r = ParaInteiro(comando.substr(3, 2), -1);
    if (r == 41) return {6, 1, T::Digitos};
    if (r == 42 || r == 43 || r == 48) return {4, 1, T::Digitos};
    if (r == 39) return {18, 1, T::Digitos};
    if ((r >= 36 && r <= 38) || r == 40 || r == 96) return {14, 1, T::Digitos};
    if (r == 83) return {12, 1, T::Digitos};
    if (r == 86) return {4, 1, T::Hexa};
    if (r == 47) return {8};
    if (r == 49) return {20};
    if (r >= 50 && r <= 65) return {30, 1, T::Texto, 14};  // name (16) and the day's total (14)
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
    // After the STX: marker, command number (2), document state (2), then the code (2) or a
    // reading's value.
    const std::string_view quadro = bytes.substr(r.inicio + 1, etx - r.inicio - 1);
    if (quadro.size() < kDesvioCodigo + 1 || !Digitos(quadro.substr(3, 2))) return r;
    const bool leitura = Leitura(numeroComando);
    const char marca = quadro[0];
    const bool sucesso = marca == '+' || (leitura && marca == 'S');
    const std::string_view numero = quadro.substr(1, 2);
    if (!Digitos(numero)) return r;
    if (numeroComando >= 0 && (numero[0] - '0') * 10 + (numero[1] - '0') != numeroComando) {
        r.valida = r.alheia = true;  // another command's reply: its value is none of this one's
        return r;
    }
    if (sucesso && leitura) {
        FormaValor f = forma;
        if (numeroComando == kComandoStatus && f.largura == 0) f = {kTamanhoStatus, 1, FormaValor::Hexa};
        const std::string_view valor = quadro.substr(kDesvioCodigo - 1);
        if (!ConfereForma(valor, f)) return r;
        r.valor = std::string(valor);
    } else {
        if (quadro.size() != kDesvioCodigo + 1) return r;
        r.codigo = std::string(quadro.substr(kDesvioCodigo - 1, 2));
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

    const std::string& porta = Config().PortaDispositivo;
    GravaVersaoLog();
    if (!canal.Abre(porta, LinhaDoSlot(SlotImpressora))) {
        GravaLog("<<Falha na Abertura da Porta (", porta, "): ", canal.MotivoFalha(), ">>");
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
        // A success still carries the printer's code: a command that is not a reading keeps
        // it as the last error ("43", still running), with no message.
        const int codigo = leitura ? 0 : CodigoDecimal(r.codigo);
        DefineErro(codigo == kCodigoIlegivel ? 0 : codigo, "");
        if (leitura) Valor() = r.valor;
        return 1;
    }
    const int codigo = CodigoDecimal(r.codigo);
    DefineErro(codigo, MensagemErroNum(codigo, r.codigo));
    Erro().EstadoSt2 = 1;
    GravaLog("---[", Erro().UltimaMensagem, "]---");
    return 0;
}

}  // namespace tarvo::numerico
