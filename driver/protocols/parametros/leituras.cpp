/*
 * Sends the family-0 reading commands and turns what they return into results. Each export builds
 * a parameter string from date or reduction ranges, the simplified flag and, for a serial reading,
 * Destino="S", then sends it with EnviaComandoTxt. A paper reading is followed by the configured
 * cut; a serial reading is captured into a file of the work folder and converted. The Z reduction
 * first reads the printer's clock and dates and keeps them in the shared EstadoReducaoZ while the
 * command runs. It hands the RFD file to run after the printer's line is released. Parsers walk
 * captured fiscal-memory text line by line for the basic software's date and time and the range of
 * reductions.
 */
#include "driver/protocols/parametros/leituras.h"

#include <algorithm>
#include <cstdlib>

#include "driver/core/configuracao.h"
#include "driver/core/erros.h"
#include "driver/core/estado.h"
#include "driver/core/exportacao.h"
#include "driver/core/formatadores.h"
#include "driver/core/recusa.h"
#include "driver/core/registro.h"
#include "driver/fiscalfiles/ato.h"
#include "driver/protocols/familias.h"
#include "driver/protocols/parametros/captura.h"
#include "driver/protocols/parametros/parametros.h"
#include "platform/pastas.h"
#include "platform/relogio.h"

namespace tarvo {

namespace {

// A wanted time further than this from the printer's clock moves the clock by
// kPassoRelogio only: the printers refuse larger steps at a reduction.
constexpr int kToleranciaRelogio = 290;
// The difference is measured in seconds (Segundos), so 290 is just under this five-minute step.
constexpr int kPassoRelogioMinutos = 5;
// How far (whole minutes) the computer's clock may be from the printer's for its time to
// be sent: further in the summer-time months (March to September).
constexpr int kMaximoMinutos = 31;
// Both limits are compared with a strict "<": up to 30 whole minutes pass all year, and up to 60
// pass from March to September.
constexpr int kMaximoMinutosVerao = 61;
// Attempts of a detail-tape download while the link fails.
constexpr int kTentativasFitaDetalhe = 3;
// The reduction list of a fiscal-memory text, and its head.
const char* const kTituloReducoes =
    "REDU\xC7\xD5"
    "ES DI\xC1RIAS";
// Opens the section whose lines DataHoraSoftwareBasicoNoTexto reads; a line with "MOEDA:" or one
// starting with "MFD:" closes it.
const char* const kSoftwareBasico = "SOFTWARE B\xC1SICO:";

// Two-digit field of a time, zero-padded on the left: 7 becomes "07".
std::string Dois(int v) {
    return PreencheZerosEsquerda(std::to_string(v), 2);
}

// Seconds since midnight of a six-character hhmmss: "123045" gives 43200 + 1800 + 45 = 45045.
int Segundos(const std::string& hhmmss) {
    return ParaInteiro(hhmmss.substr(0, 2), 0) * 3600 + ParaInteiro(hhmmss.substr(2, 2), 0) * 60 +
           ParaInteiro(hhmmss.substr(4, 2), 0);
}

// The paper cut after a document when [Sistema] HabilitaCorte asks for it.
void Corta() {
    // TipoCorte 0 means no cut; any other value goes to the guillotine command as it is.
    if (Config().TipoCorte != 0) parametros::Tarvo_AcionaGuilhotinaMFD(Config().TipoCorte);
}

std::string ArquivoNoPath(const char* nome) {
    return plataforma::ArquivoNaPasta(Config().Path, nome);
}

// The literal values that the LeituraSimplificada parameter takes.
std::string Simplificada(bool sim) {
    return sim ? "true" : "false";
}

std::string FaixaDatas(const char* inicio, const char* fim) {
    return "DataInicial=#" + FormataData(TextoArg(inicio)) + "# DataFinal=#" + FormataData(TextoArg(fim)) +
           "#";
}

// Each bound goes through NumeroExigido with its own parameter name.
std::string FaixaReducoes(const char* inicio, const char* fim) {
    return "ReducaoInicial=" + NumeroExigido(TextoArg(inicio), "ReducaoInicial") +
           " ReducaoFinal=" + NumeroExigido(TextoArg(fim), "ReducaoFinal");
}

// A fiscal-memory reading sent through the port into IMPRESSAO.TXT of the work folder.
int LeituraMFSerial(const std::string& parametros) {
    // The capture runs only after the printer accepted the command; otherwise the command's result
    // is returned.
    int r = EnviaComandoTxt("EmiteLeituraMF", "Destino=\"S\" " + parametros);
    if (r != 1) return r;
    return CapturaEConverte(ArquivoNoPath("IMPRESSAO.TXT"));
}

// A fiscal-memory reading on paper.
int LeituraMFPapel(const std::string& parametros) {
    int r = EnviaComandoTxt("EmiteLeituraMF", parametros);
    // The paper is cut only when the reading was printed.
    if (r == 1) Corta();
    return r;
}

// Calls `f` with each '\n'-separated line after Apara. A final newline adds no empty line, an
// empty text calls `f` never, and blank lines in between arrive empty.
template <typename F>
void PorLinha(const std::string& texto, F&& f) {
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fim = texto.find('\n', inicio);
        if (fim == std::string::npos) fim = texto.size();
        f(Apara(texto.substr(inicio, fim - inicio)));
        inicio = fim + 1;
    }
}

}  // namespace

// A function-local static: one reduction state for the whole process, read and written by
// RixReducaoZ.
EstadoReducaoZ& ReducaoZ() {
    static EstadoReducaoZ z;
    return z;
}

std::string ParametroHoraReducao(const std::string& desejada, const std::string& impressora,
                                 bool doComputador, int mesDoComputador) {
    // Both times are padded to six so that "93000" reads as "093000".
    const std::string quero = PreencheZerosEsquerda(desejada, 6);
    const std::string agora = PreencheZerosEsquerda(impressora, 6);
    // Positive when the wanted time is ahead of the printer's clock.
    const int diferenca = Segundos(quero) - Segundos(agora);
    std::string envio = quero;
    // Beyond the tolerance only one five-minute step from the printer's own time is sent, keeping
    // its seconds: printer 100000, wanted 101000 gives a difference of 600 and sends "100500".
    if (std::abs(diferenca) > kToleranciaRelogio) {
        int h = ParaInteiro(agora.substr(0, 2), 0);
        int m = ParaInteiro(agora.substr(2, 2), 0) +
                (diferenca > 0 ? kPassoRelogioMinutos : -kPassoRelogioMinutos);
        // The step can cross an hour or midnight: printer 235800 plus five gives m = 63, so m = 3,
        // h = 0 and "000300" is sent.
        if (m >= 60) {
            m -= 60;
            h = (h + 1) % 24;
        } else if (m < 0) {
            m += 60;
            h = (h + 23) % 24;
        }
        envio = Dois(h) + Dois(m) + agora.substr(4, 2);
    }
    if (doComputador) {
        // The computer's time is sent only when close enough. A difference of 45 minutes passes in
        // July but returns empty in December, so the reduction runs without a Hora parameter.
        const int minutos = std::abs(diferenca) / 60;
        const bool verao = mesDoComputador >= 3 && mesDoComputador <= 9;
        if (!(minutos < kMaximoMinutos || (verao && minutos < kMaximoMinutosVerao))) return {};
    }
    return "Hora=#" + envio.substr(0, 2) + ":" + envio.substr(2, 2) + ":" + envio.substr(4, 2) + "#";
}

int RixReducaoZ(const std::string& horaPedida) {
    const Configuracao& c = Config();
    std::string hora = Apara(horaPedida);
    bool doComputador = false;
    const plataforma::DataHora relogio = plataforma::Agora();
    // The computer's clock stands in only when the caller gave no time and CorrigeRelogioZ is on.
    if (hora.empty() && c.CorrigeRelogioZ) {
        hora = Dois(relogio.hora) + Dois(relogio.minuto) + Dois(relogio.segundo);
        doComputador = true;
    }

    std::string parametros;
    if (!hora.empty()) {
        // A failing clock reading ends the reduction before any state or file is touched.
        int r = EnviaComandoTxt("LeHora", "NomeHora=\"Hora\"");
        if (r != 1) return r;
        parametros = ParametroHoraReducao(hora, Resposta().ValorResposta, doComputador, relogio.mes);
    }

    EstadoReducaoZ& z = ReducaoZ();
    // A failing date reading leaves the date empty rather than stopping the reduction.
    z.DataAberturaZ =
        EnviaComandoTxt("LeData", "NomeData=\"DataAbertura\"") == 1 ? Resposta().ValorResposta : "";
    z.DataZ = EnviaComandoTxt("LeData", "NomeData=\"Data\"") == 1 ? Resposta().ValorResposta : "";
    // Set before the command is sent, so the state already shows a reduction in progress while
    // EmiteReducaoZ runs; AberturaDia is stored in the ini right away.
    z.ReducaoEmAndamento = 1;
    GravaChaveIni("Flags", "AberturaDia", z.DataAberturaZ);

    const std::string& operador = Estado().NomeOperador;
    if (!Apara(operador).empty()) parametros += " Operador=" + Aspas(operador);

    auto encerra = [&z] {
        z.ReducaoEmAndamento = 0;
        z.DataAberturaZ.clear();
        z.DataZ.clear();
    };

    int r = EnviaComandoTxt("EmiteReducaoZ", parametros);
    if (r != 1) {
        // No reduction was made: nothing is in progress for the fiscal files.
        encerra();
        return r;
    }
    Corta();
    if (c.GeraRfdRedZ) {
        std::string crz;
        // The CRZ is read from register 9 only when the RFD is wanted; a failed read just logs and
        // skips the file.
        if (LeRegistradorTxt(9, crz) != 1) {
            GravaLog("---[Reducao Z feita; CRZ nao lido para o RFD: ", Erro().UltimaMensagem, "]---");
        } else {
            // The file is made once this command has let the printer's line go: its
            // conversion keeps no other call waiting. The day the reduction closes goes with it.
            AposALinha([crz, emCurso = ato::ReducaoEmCurso{true, z.DataAberturaZ, z.DataZ}] {
                ato::RfdDaReducao(crz, emCurso);
            });
        }
    }
    encerra();
    // The day is closed: whatever failed after the reduction stays in the last-error
    // record, but the caller must not be led to try a second reduction.
    return 1;
}

int LeituraFitaDetalheTxt(const std::string& destino, const std::string& tipo, const std::string& inicio,
                          const std::string& fim, const std::string& proprietario) {
    std::string parametros;
    // An empty kind takes the default branch: no range is sent.
    switch (tipo.empty() ? '\0' : tipo[0]) {
        case '0':
            parametros = "COOInicial=1 COOFinal=999999";
            break;
        case '1':
            parametros = "DataInicial=#" + FormataData(inicio) + "# DataFinal=#" + FormataData(fim) + "#";
            break;
        case '2':
            parametros = "COOInicial=" + NumeroExigido(inicio, "COOInicial") +
                         " COOFinal=" + NumeroExigido(fim, "COOFinal");
            break;
        default:
            break;
    }
    parametros += " Destino=\"S\"";
    if (!proprietario.empty())
        parametros += " Proprietario=" + NumeroDoChamador(proprietario, "Proprietario");

    // A capture that lost the line (-1) is tried again.
    int r = 0;
    // At most three attempts. A refused command stops at once, and only a capture whose last
    // return is -1 is tried again.
    for (int tentativa = 0; tentativa < kTentativasFitaDetalhe; ++tentativa) {
        r = EnviaComandoTxt("EmiteLeituraFitaDetalhe", parametros);
        if (r != 1) break;
        r = CapturaImpressao();
        if (r == 1 || Erro().UltimoRetorno != -1) break;
    }
    if (r != 1) {
        ApagaArquivo(destino);  // no stale download may pass for this one
        return r;
    }
    if (!CopiaArquivo(ArquivoImpr(), destino, false)) {
        ApagaArquivo(destino);  // a copy cut short by a full disk is no download
        DefineErro(Falha::GravacaoArquivo, destino);
        GravaLog("---[", Erro().UltimaMensagem, "]---");
        // The copy failure sets GravacaoArquivo and yields 0, not the printer's result.
        return 0;
    }
    return 1;
}

void DataHoraSoftwareBasicoNoTexto(const std::string& texto, std::string& data, std::string& hora) {
    bool naSecao = false;
    PorLinha(texto, [&](const std::string& linha) {
        // Blank lines neither open nor close the section, nor overwrite the values.
        if (linha.empty()) return;
        if (ContemTexto(linha, kSoftwareBasico)) {
            naSecao = true;
        } else if (ContemTexto(linha, "MOEDA:") || ComecaComTexto(linha, "MFD:")) {
            naSecao = false;
        } else if (naSecao) {
            // Date digits from columns 9 to 18, keeping day, month and the two last year digits:
            // "01/02/2003" becomes "01022003" and then "010203".
            std::string d = SomenteNumeros(linha.size() > 9 ? linha.substr(9, 10) : std::string());
            data = d.substr(0, 4) + (d.size() > 6 ? d.substr(6, 2) : std::string());
            // Time digits from columns 22 to 29: "12:34:56" becomes "123456".
            hora = SomenteNumeros(linha.size() > 22 ? linha.substr(22, 8) : std::string());
        }
    });
}

int ReducoesNoTexto(const std::string& texto, ReducoesDoPeriodo& saida) {
    // Sentinels: if they are unchanged after the scan, no reduction line was seen.
    int primeira = 9999, ultima = 0;
    int cabecalho = 0;
    std::string endereco;
    bool naLista = false;
    saida.nome.clear();
    PorLinha(texto, [&](const std::string& linha) {
        // The first four non-blank lines are the head: the name padded to 40, then three address
        // lines padded to 48 each.
        if (cabecalho < 4 && !linha.empty()) {
            if (cabecalho == 0)
                saida.nome = PreencheEspacosDireita(linha, 40);
            else
                endereco += PreencheEspacosDireita(linha, 48);
            ++cabecalho;
            return;
        }
        // Once the title is seen the list never closes; every later matching line counts.
        if (ContemTexto(linha, kTituloReducoes)) {
            naLista = true;
            return;
        }
        // A reduction line starts with four digits and a blank; keeping the minimum and maximum
        // makes the order of lines irrelevant.
        if (naLista && linha.size() >= 5 && EhNumerico(linha.substr(0, 4)) && linha[4] == ' ') {
            const int crz = ParaInteiro(linha.substr(0, 4), 0);
            primeira = std::min(primeira, crz);
            ultima = std::max(ultima, crz);
            GravaLog("***Lido(", primeira, ",", ultima, ")=>", linha);
        }
    });
    saida.endereco = PreencheEspacosDireita(endereco, 120);
    if (saida.nome.empty()) saida.nome = std::string(40, ' ');
    // With no reduction the name and address are still filled but primeira and ultima keep their
    // old values.
    if (primeira == 9999 || ultima == 0) return 0;
    saida.primeira = PreencheZerosEsquerda(std::to_string(primeira), 4);
    saida.ultima = PreencheZerosEsquerda(std::to_string(ultima), 4);
    return 1;
}

int RixReducoesDoPeriodo(const std::string& dataInicial, const std::string& dataFinal,
                         ReducoesDoPeriodo& saida) {
    const std::string d1 = FormataData(dataInicial), d2 = FormataData(dataFinal);
    int r = EnviaComandoTxt("EmiteLeituraMF", "Destino=\"S\" LeituraSimplificada=false DataInicial=#" + d1 +
                                                  "# DataFinal=#" + d2 + "#");
    if (r != 1) return r;
    const std::string arquivo = ArquivoNoPath("LEITMF.TXT");
    r = CapturaEConverte(arquivo);
    // A reading that did not arrive is a failure of its own, not a period without sales.
    if (r != 1) return r;
    GravaLog("***(CMD) Analisando arq:", arquivo);
    // A reading that arrived with no reduction line sets SemMovimento and returns 0.
    if (ReducoesNoTexto(LeArquivo(arquivo), saida) != 1) {
        DefineErro(Falha::SemMovimento);
        GravaLog(Erro().UltimaMensagem, " Dt. Inicial:", d1, " Dt. Final:", d2);
        return 0;
    }
    return 1;
}

namespace parametros {

int Tarvo_LeituraX() {
    // The operator's name is always sent, quoted, even when it is empty.
    int r = EnviaComandoTxt("EmiteLeituraX", "Operador=" + Aspas(Estado().NomeOperador));
    if (r == 1) Corta();
    return r;
}

int Tarvo_LeituraXSerial() {
    int r = EnviaComandoTxt("EmiteLeituraX", "Destino=\"S\"");
    if (r != 1) return r;
    return CapturaEConverte(ArquivoNoPath("IMPRESSAO.TXT"));
}

int Tarvo_ReducaoZ(const char* /*Data*/, const char* Hora) {
    return RixReducaoZ(TextoArg(Hora));
}

int Tarvo_LeituraMemoriaFiscalData(const char* DataInicial, const char* DataFinal, const char* FlagLeitura) {
    // Only "C" gives the complete paper reading; anything else is simplified. The serial variants
    // invert this default, and only "S" makes them simplified.
    const bool completa = MaiusculasAnsi(TextoArg(FlagLeitura)) == "C";
    return LeituraMFPapel("LeituraSimplificada=" + Simplificada(!completa) + " " +
                          FaixaDatas(DataInicial, DataFinal));
}

int Tarvo_LeituraMemoriaFiscalReducao(const char* ReducaoInicial, const char* ReducaoFinal,
                                      const char* FlagLeitura) {
    const bool completa = MaiusculasAnsi(TextoArg(FlagLeitura)) == "C";
    return LeituraMFPapel("LeituraSimplificada=" + Simplificada(!completa) + " " +
                          FaixaReducoes(ReducaoInicial, ReducaoFinal));
}

int Tarvo_LeituraMemoriaFiscalSerialData(const char* DataInicial, const char* DataFinal,
                                         const char* FlagLeitura) {
    const bool simplificada = MaiusculasAnsi(TextoArg(FlagLeitura)) == "S";
    return LeituraMFSerial("LeituraSimplificada=" + Simplificada(simplificada) + " " +
                           FaixaDatas(DataInicial, DataFinal));
}

int Tarvo_LeituraMemoriaFiscalSerialReducao(const char* ReducaoInicial, const char* ReducaoFinal,
                                            const char* FlagLeitura) {
    const bool simplificada = MaiusculasAnsi(TextoArg(FlagLeitura)) == "S";
    return LeituraMFSerial("LeituraSimplificada=" + Simplificada(simplificada) + " " +
                           FaixaReducoes(ReducaoInicial, ReducaoFinal));
}

// Reads reduction 1 only, since its text carries the basic software section. The date and time go
// into the last-error record's TextoRetorno and TextoValor.
int Tarvo_DataHoraSoftwareBasico(char* /*DataSW*/, char* /*HoraSW*/) {
    int r = EnviaComandoTxt("EmiteLeituraMF",
                            "Destino=\"S\" LeituraSimplificada=false ReducaoInicial=1 ReducaoFinal=1");
    if (r != 1) return r;
    const std::string arquivo = ArquivoNoPath("LEITMF.TXT");
    r = CapturaEConverte(arquivo);
    if (r != 1) return r;
    std::string data, hora;
    DataHoraSoftwareBasicoNoTexto(LeArquivo(arquivo), data, hora);
    Erro().TextoRetorno = data;
    Erro().TextoValor = hora;
    return r;
}

int Tarvo_DownloadMFD(const char* Arquivo, const char* TipoDownload, const char* Inicio, const char* Fim,
                      const char* Usuario) {
    const std::string destino = ArquivoDoUsuario(TextoArg(Arquivo));
    // A destination that cannot be resolved is refused with -8 before anything is sent.
    if (destino.empty()) {
        DefineErro(Falha::ArquivoDestino);
        return -8;
    }
    return LeituraFitaDetalheTxt(destino, TextoArg(TipoDownload), TextoArg(Inicio), TextoArg(Fim),
                                 TextoArg(Usuario));
}

int Tarvo_FormatoDadosMFD(const char* ArquivoOrigem, const char* ArquivoDestino, const char* TipoFormato,
                          const char* /*TipoDownload*/, const char* /*Inicio*/, const char* /*Fim*/,
                          const char* /*Usuario*/) {
    const std::string origem = ArquivoDoUsuario(TextoArg(ArquivoOrigem));
    if (origem.empty() || !plataforma::ExisteArquivo(origem)) {
        DefineErro(Falha::ArquivoOrigem);
        return -8;
    }
    const std::string destino = ArquivoDoUsuario(TextoArg(ArquivoDestino));
    // "1" converts to rich text; any other kind converts to plain text.
    const FormatoConversao formato =
        TextoArg(TipoFormato) == "1" ? FormatoConversao::RichText : FormatoConversao::Texto;
    // A missing destination and a failed conversion both report ArquivoDestino with 0, unlike the
    // -8 of a missing source.
    if (destino.empty() || !ConverteImpressao(origem, formato, destino)) {
        DefineErro(Falha::ArquivoDestino);
        return 0;
    }
    return 1;
}

}  // namespace parametros

}  // namespace tarvo
