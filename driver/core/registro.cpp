/*
 * Keeps the shared last-error record and its status triple, writes the driver log, and hands
 * answer texts back to callers. Every log line passes through GravaLogTexto under one process-wide
 * lock, which writes a plain dated line and a scrambled, time-stamped copy. Exports fill
 * TextoRetorno or TextoValor in the record from Erro(), then call a Devolve function: the main
 * answer goes to the caller's buffer and, with CRLF, into RETORNO.TXT, while the second answer
 * goes only to the buffer.
 */
#include "driver/core/registro.h"

#include <charconv>
#include <cstring>
#include <mutex>
#include <random>

#include "driver/core/configuracao.h"
#include "driver/core/erros.h"
#include "driver/core/formatadores.h"
#include "platform/arquivo.h"
#include "platform/pastas.h"
#include "platform/relogio.h"

namespace tarvo {

const char* const kBannerVersao = "---------------[1.0.0.22]------------";

// A function-local static, so one record is shared by every caller and is built on first use.
UltimoErro& Erro() {
    static UltimoErro e;
    return e;
}

void ZeraStatus() {
    Erro().EstadoAck = 6;
    Erro().EstadoSt1 = 0;
    Erro().EstadoSt2 = 0;
}

namespace {

// One lock covers both log files, so concurrent threads cannot interleave their lines and the two
// files keep the same order.
std::mutex& TravaLog() {
    static std::mutex m;
    return m;
}

std::string Dois(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// Time of day in seconds with its fraction, written with the decimal comma of the
// Brazilian number format.
std::string SegundosDoDia(const plataforma::DataHora& t) {
    // At 10:30:15.250 this is 36000 + 1800 + 15 + 0.25 = 37815.25, which is written "37815,25".
    double s = t.hora * 3600.0 + t.minuto * 60.0 + t.segundo + t.milissegundo / 1000.0;
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, s);
    std::string texto(b, r.ptr);
    for (char& c : texto)
        if (c == '.') c = ',';
    return texto;
}

}  // namespace

std::string EmbaralhaTexto(const std::string& texto, std::uint64_t semente) {
    // The seed's high 32 bits are folded into the low ones before the cast, so seeds that differ
    // only above bit 31 still give different key sequences.
    std::mt19937 gerador(static_cast<std::mt19937::result_type>(semente ^ (semente >> 32)));
    std::uniform_int_distribution<int> sorteio(0, 254);
    std::string r;
    // Each input byte yields two hex pairs, the scrambled byte and then its key, so the result has
    // four characters per byte.
    r.reserve(texto.size() * 4);
    for (unsigned char c : texto) {
        int chave = sorteio(gerador);
        if (chave % 2 == 0) chave += 1;  // odd: 1 to 255
        unsigned char x = static_cast<unsigned char>(c ^ chave);
        r += DoisHex(x);
        r += DoisHex(static_cast<unsigned char>(chave));
    }
    return r;
}

bool LogLigado() {
    return Config().Homologar;
}

void GravaLogTexto(const std::string& texto) {
    // Tested again here because this function can be called directly, not only through GravaLog.
    if (!Config().Homologar) return;
    std::lock_guard<std::mutex> trava(TravaLog());
    plataforma::DataHora t = plataforma::Agora();
    // The clock is read once, so both files carry the same instant; the high-resolution counter
    // seeds a fresh key sequence for each line.
    std::string homol = EmbaralhaTexto(SegundosDoDia(t) + "**" + texto, plataforma::ContadorAltaResolucao());
    std::string data = Dois(t.dia) + "/" + Dois(t.mes) + "/" + std::to_string(t.ano);
    std::string hora = Dois(t.hora) + ":" + Dois(t.minuto) + ":" + Dois(t.segundo);
    // A log that cannot be written must not disturb the command being logged.
    GravaLinhaArquivo("HOMOL.DAT", homol);
    GravaLinhaArquivo("LOG.DAT", data + " " + hora + "=>" + texto);
}

void GravaVersaoLog() {
    GravaLog(kBannerVersao);
}

int InformaNaoImplementado(const std::string& nome) {
    // Both answers are emptied so that a Devolve call after this one hands back nothing rather
    // than an earlier export's text.
    Erro().TextoRetorno.clear();
    Erro().TextoValor.clear();  // nor may a second buffer keep an earlier export's answer
    DefineErro(Falha::NaoImplementado, nome);
    GravaLog("---[", Erro().UltimaMensagem, "]---");
    return 0;
}

int InformaComandoInexistente(const std::string& nome) {
    DefineErro(Falha::ComandoInexistente, nome);
    GravaLog("---[", Erro().UltimaMensagem, "]---");
    // An unknown command leaves the triple at 6, 4, 1, where ZeraStatus sets 6, 0, 0.
    Erro().EstadoAck = 6;
    Erro().EstadoSt1 = 4;
    Erro().EstadoSt2 = 1;
    return 0;
}

void CopiaParaBuffer(char* buffer, std::size_t capacidade, const std::string& texto) {
    if (!buffer || capacidade == 0) return;
    // A capacity of 0 is turned away above, so capacity - 1 cannot wrap; with capacity 5 and
    // "123456", the buffer gets "1234" and a NUL.
    std::size_t n = std::min(texto.size(), capacidade - 1);
    std::memcpy(buffer, texto.data(), n);
    buffer[n] = '\0';
}

std::string ArquivoRetorno() {
    return Config().Path + "RETORNO.TXT";
}

namespace {
void EntregaRetorno(char* buffer, std::size_t capacidade) {
    CopiaParaBuffer(buffer, capacidade, Erro().TextoRetorno);
    // Hosts read RETORNO.TXT while later commands rewrite it: it is replaced whole, never
    // emptied first. A file that cannot be written does not fail the export.
    std::string linha;
    // Room for the answer plus the CRLF appended below.
    linha.reserve(Erro().TextoRetorno.size() + 2);
    linha += Erro().TextoRetorno;
    linha += "\r\n";
    plataforma::SubstituiArquivo(ArquivoRetorno(), linha);
}
}  // namespace

void DevolveRetorno(char* buffer, std::size_t capacidade) {
    // Logs the length of what the caller's buffer holds before it is overwritten; strnlen stops at
    // the capacity, so it reads no further than the buffer's stated size.
    if (LogLigado()) GravaLog("LenParm=", buffer && capacidade ? ::strnlen(buffer, capacidade) : 0);
    EntregaRetorno(buffer, capacidade);
}

void DevolveRetornoZeros(int n, char* buffer, std::size_t capacidade) {
    // The padded text replaces the stored one, so the buffer, RETORNO.TXT and any later read of
    // TextoRetorno all get the padded form.
    Erro().TextoRetorno = PreencheZerosEsquerda(Erro().TextoRetorno, n);
    EntregaRetorno(buffer, capacidade);
}

void DevolveRetornoBrancos(int n, char* buffer, std::size_t capacidade) {
    Erro().TextoRetorno = PreencheEspacosDireita(Erro().TextoRetorno, n);
    EntregaRetorno(buffer, capacidade);
}

// The second answer goes only to the buffer, and RETORNO.TXT keeps whatever the last main answer
// wrote.
void DevolveValor(char* buffer, std::size_t capacidade) {
    CopiaParaBuffer(buffer, capacidade, Erro().TextoValor);
}

void DevolveValorZeros(int n, char* buffer, std::size_t capacidade) {
    Erro().TextoValor = PreencheZerosEsquerda(Erro().TextoValor, n);
    DevolveValor(buffer, capacidade);
}

void DevolveValorBrancos(int n, char* buffer, std::size_t capacidade) {
    Erro().TextoValor = PreencheEspacosDireita(Erro().TextoValor, n);
    DevolveValor(buffer, capacidade);
}

}  // namespace tarvo
