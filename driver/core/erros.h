// The catalogue of the errors the driver reports by itself: each has a name, the code put in
// the last-error record and its text (Windows-1252). A "%s" in a text marks where a detail
// goes (a file name, an export name); details fill the marks in order.
//
// The last-error record is written by two setters only: DefineErro, from the catalogue, and
// DefineErroDaImpressora, with a code and message the printer answered. A failure kept while
// other commands run is put back as it was written (ErroGuardado).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tarvo {

enum class Falha {
    Nenhuma,        // success: code 0, no text
    MensagemLimpa,  // the text cleared, the code left as it was
    // Every family
    AberturaPorta,
    Comunicacao,
    ComunicacaoCts,
    RespostaExcessiva,
    CapturaExcessiva,
    RespostaSemValor,
    ComandoExcessivo,
    ChamadaReentrante,
    ErroInterno,
    ErroInternoSemTexto,  // not even the text could be made
    ParametroRecusado,    // a caller's text refused by a check (TextoRecusado)
    NaoImplementado,
    ComandoInexistente,
    // Named-parameter family
    DiretorioPath,
    GravacaoArquivo,
    ArquivoDestino,
    ArquivoOrigem,
    ChequesIniAusente,
    GravacaoIni,
    ModeloNaoCadastrado,
    ParametroInvalido,
    TotalizadorNaoEncontrado,
    FormaPagamentoNaoEncontrada,
    SemMovimento,
    VelocidadeInvalida,
    // Numeric-code family: a field that does not fit, nothing sent
    FormaPagamentoInvalida,
    ValorInvalido,
    QuantidadeInvalida,
    CodigoInvalido,
    AliquotaInvalida,
    ItemInvalido,
    MensagemLonga,
    DataInvalida,
    ReducaoInvalida,
    PrecoTresCasas,
    PercentualNaoAceito,
    // Non-fiscal printer
    ImpressoraOffline,
    SemInpOut,
    ValorForaDaFaixa,
    // Scale (the code comes from the reading)
    PesoInstavel,
    PesoExcedido,
    PesoNegativo,
    // Fiscal files
    DataInicialPosterior,
    ReducaoInicialPosterior,
    DataInexistente,
    DataReducaoIlegivel,  // under the printer's or the reading's code
    RetornoInvalido,
    CopiaRfd,
    CopiaSintegra,
    CopiaArquivo,
    ConsolidacaoSintegra,
    CriacaoPasta,
    ArquivoNaoEncontrado,
    MesInvalido,
    AnoInvalido,
    DataIlegivel,         // a caller's date that is none
    ArquivoAtoRecusado,   // an ATO file cut short or out of order
    FitaDetalheRecusada,  // a detail tape that lacks what its reduction needs
    SerieInvalida,        // a blank or garbled serial number
    LeituraDesconhecida,  // a code of the memory-reading library without a text of its own
    ErroDoPasso,          // a step that raised an error (ErroArquivoFiscal): its own text
    // The SPED generation's results, by their codes
    SpedGerado,
    SpedGravacao,
    SpedAtoIncompleto,
    SpedAtoIncompletoPorque,  // the same, with what the file lacks
    SpedAtoIlegivel,
    SpedPerfil,
    SpedParametros,
};

struct ItemCatalogo {
    Falha falha;
    std::int32_t codigo;
    const char* texto;
    // The record takes the text only and keeps the code it holds: `codigo` is then what the
    // operation returns (a scale's reading), not the record's.
    bool soTexto = false;
};

const ItemCatalogo& ItemDe(Falha falha);
// The text with its marks filled; a detail without a mark is dropped, a mark without a
// detail is left empty.
std::string TextoFalha(Falha falha, std::initializer_list<std::string_view> detalhes = {});

// The tables of codes, with a text for each known code: the numeric-code printers' answers,
// the memory-reading library's results, the SPED generation's results (the catalogue's
// Spedxxx entries). A code without a text gives nullptr.
enum class Tabela { Numerica, Leitura, Sped };
const char* TextoDoCodigo(Tabela tabela, std::int32_t codigo);
// The catalogue's entry of a SPED generation's result code.
std::optional<Falha> FalhaDoSped(std::int32_t codigo);

// The one way a failure of the driver's own is set: the code and the text of `falha` in the
// last-error record (under the command lock), or its text alone for an entry that keeps the
// code. Returns the text, for the log line that goes with it (the record itself may already
// be another thread's by then).
std::string DefineErro(Falha falha, std::initializer_list<std::string_view> detalhes = {});
inline std::string DefineErro(Falha falha, std::string_view detalhe) {
    return DefineErro(falha, {detalhe});
}

// A code that came from outside the driver: the printer's error number with its message as
// it answered (or as the numeric-code printers' table gives it), a code of the library that
// reads the printer's memories with that library's text, or the printer's code under which a
// reading of it failed. Under the command lock.
void DefineErroDaImpressora(std::int32_t codigo, std::string_view mensagem);

// The last error as it stands, kept while other commands run and put back afterwards as it
// was written (the first failure of a sequence of steps that all run). Taken and put back by
// a thread that holds the printer's line.
class ErroGuardado {
  public:
    ErroGuardado();
    void Restaura() const;

  private:
    std::int32_t codigo_;
    std::string mensagem_;
};

}  // namespace tarvo
