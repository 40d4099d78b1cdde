/*
 * Holds the driver's error catalogue and its code-to-text tables, and is the only place in this
 * file that writes the last-error record returned by Erro(). DefineErro fills a catalogue text's
 * "%s" marks through TextoFalha and passes the code and text to Escreve. DefineErroDaImpressora
 * passes an outside code and message to Escreve unchanged. Escreve takes the command lock and then
 * the record's mutex, while LeUltimoErro takes only the mutex, so neither path sees half of one
 * write. ErroGuardado copies the record when it is built and writes the copy back in Restaura.
 */
#include "driver/core/erros.h"

#include <iterator>
#include <mutex>

#include "driver/core/exclusao.h"
#include "driver/core/registro.h"

namespace tarvo {

namespace {

// The record's own mutex is a function-local static, built on first use. Readers that do not hold
// the printer's line use only this mutex, so it has to guard every write of the record.
std::mutex& TravaDoRegistro() {
    static std::mutex m;
    return m;
}

// The record's one writer: code (unless `codigo` is empty, which keeps the one it holds) and
// text together. The printer commands read the record under the command lock: a run that
// does not hold the printer's line takes it here. The record's own lock is for the readers
// that do not take the line (LeUltimoErro). Neither sees the code of one failure with the
// text of another.
void Escreve(std::optional<std::int32_t> codigo, std::string_view mensagem) {
    // The command lock comes first and the record's mutex second. The command lock is recursive,
    // so a thread that already holds the line passes at once. A thread that holds no line waits
    // here for the command in progress to finish reading the record.
    ComandoExclusivo vez;
    std::lock_guard<std::mutex> trava(TravaDoRegistro());
    // Entries marked soTexto arrive with an empty optional, so UltimoRetorno keeps the value it
    // had before.
    if (codigo) Erro().UltimoRetorno = *codigo;
    Erro().UltimaMensagem = mensagem;
}

// In the order of the enumeration: ItemDe indexes it.
constexpr ItemCatalogo kCatalogo[] = {
    {Falha::Nenhuma, 0, ""},
    {Falha::MensagemLimpa, 0, "", true},
    {Falha::AberturaPorta, -5, "Erro Abertura Porta Serial"},
    {Falha::Comunicacao, -1, "Falha de comunica\xE7\xE3o"},
    {Falha::ComunicacaoCts, -1, "Falha de comunica\xE7\xE3o(CTS)"},
    {Falha::RespostaExcessiva, -1, "Falha de comunica\xE7\xE3o: resposta acima de 64 KiB"},
    {Falha::CapturaExcessiva, -1, "Falha de comunica\xE7\xE3o: captura acima de 64 MiB"},
    {Falha::RespostaSemValor, -1, "Falha de comunica\xE7\xE3o: leitura sem valor"},
    {Falha::ComandoExcessivo, -2, "Parametro invalido: comando acima de 16 KiB"},
    {Falha::ChamadaReentrante, -1, "Comando em execucao: chamada recusada"},
    {Falha::ErroInterno, -1, "Erro interno: %s"},
    {Falha::ErroInternoSemTexto, -1, ""},
    {Falha::ParametroRecusado, -2, "Parametro invalido: %s"},
    {Falha::NaoImplementado, -3, "Nao Implementado:%s"},
    {Falha::ComandoInexistente, -2, "Comando Inexistente para este modelo:%s"},
    {Falha::DiretorioPath, -8, "Erro no Diretorio especificado em Path"},
    {Falha::GravacaoArquivo, -8, "Erro na gravacao do arquivo %s"},
    {Falha::ArquivoDestino, -8, "Erro no Arquivo Destino"},
    {Falha::ArquivoOrigem, -8, "Erro no Arquivo Origem"},
    {Falha::ChequesIniAusente, -8, "CHEQUES.INI n\xE3o encontrado"},
    {Falha::GravacaoIni, -8, "Erro ao gravar %s"},
    {Falha::ModeloNaoCadastrado, -12, "Modelo nao cadastrado"},
    {Falha::ParametroInvalido, -2, "Parametro invalido"},
    {Falha::TotalizadorNaoEncontrado, -2, "Totalizador nao encontrado:%s"},
    {Falha::FormaPagamentoNaoEncontrada, -2, "Forma de pagamento nao encontrada:%s"},
    {Falha::SemMovimento, 0, "N\xE3o existe movimenta\xE7\xE3o no per\xEDodo de datas informado.", true},
    {Falha::VelocidadeInvalida, -7, "Valores aceitos para esta fun\xE7\xE3o[9600,19200,38400,57600,115200]"},
    {Falha::FormaPagamentoInvalida, -6, "Forma de pagamento inv\xE1lida"},
    {Falha::ValorInvalido, -6, "Valor inv\xE1lido"},
    {Falha::QuantidadeInvalida, -6, "Quantidade inv\xE1lida"},
    {Falha::CodigoInvalido, -6,
     "C\xF3"
     "digo inv\xE1lido"},
    {Falha::AliquotaInvalida, -6, "Al\xEDquota inv\xE1lida"},
    {Falha::ItemInvalido, -6, "Item inv\xE1lido"},
    {Falha::MensagemLonga, -6, "Mensagem com mais de 999 caracteres"},
    {Falha::DataInvalida, -6, "Data inv\xE1lida"},
    {Falha::ReducaoInvalida, -6, "Redu\xE7\xE3o inv\xE1lida"},
    {Falha::PrecoTresCasas, -6, "Pre\xE7o com tr\xEAs casas decimais n\xE3o aceito por este modelo"},
    {Falha::PercentualNaoAceito, -6,
     "Acr\xE9scimo ou desconto percentual n\xE3o aceito por este modelo: informe o valor"},
    {Falha::ImpressoraOffline, -10, "Impressora offline ou desligada"},
    {Falha::SemInpOut, -11, "N\xE3o foi poss\xEDvel carregar INPOUT32.DLL"},
    {Falha::ValorForaDaFaixa, -2, "Valor fora da faixa:%s"},
    {Falha::PesoInstavel, -34, "Peso inst\xE1vel", true},
    {Falha::PesoExcedido, -35, "Peso excedido", true},
    {Falha::PesoNegativo, -33, "Peso negativo", true},
    {Falha::DataInicialPosterior, 8089, "ErroCMDDataInvalida - Data inicial posterior \xE0 data final."},
    {Falha::ReducaoInicialPosterior, 8089,
     "ErroCMDReducaoInvalida - Redu\xE7\xE3o inicial posterior \xE0 redu\xE7\xE3o final."},
    {Falha::DataInexistente, 8089, "ErroCMDDataInvalida - Data solicitada inexistente."},
    {Falha::DataReducaoIlegivel, 8089, "Falha ao ler a data da Redu\xE7\xE3o Z n\xBA %s"},
    {Falha::RetornoInvalido, 0, "Retorno invalido", true},
    {Falha::CopiaRfd, -8, "Erro ao copiar o arquivo RFD para %s"},
    {Falha::CopiaSintegra, -1, "Erro ao copiar o arquivo do Sintegra para %s"},
    {Falha::CopiaArquivo, -1, "Erro ao copiar %s para %s"},
    {Falha::ConsolidacaoSintegra, -1, "%s: Falha na consolida\xE7\xE3o do Sintegra, erro: %s"},
    {Falha::CriacaoPasta, -1, "Impossivel Criar%s"},
    {Falha::ArquivoNaoEncontrado, -7, "Arquivo n\xE3o encontrado: %s"},
    {Falha::MesInvalido, -7, "M\xEAs inv\xE1lido: %s"},
    {Falha::AnoInvalido, -7, "Ano inv\xE1lido: %s"},
    {Falha::DataIlegivel, -2, "Data inv\xE1lida: \"%s\""},
    {Falha::ArquivoAtoRecusado, -2, "Arquivo do ato cotepe recusado: %s"},
    {Falha::FitaDetalheRecusada, -1, "Fita detalhe da Redu\xE7\xE3o Z %s recusada: %s"},
    {Falha::SerieInvalida, -1, "N\xFAmero de s\xE9rie do ECF inv\xE1lido: \"%s\""},
    {Falha::LeituraDesconhecida, 0,
     "Erro desconhecido. Falha ao acessar a dll Leitura.dll, ATO17.dll ou DLLG2.dll"},
    {Falha::ErroDoPasso, -1, "%s"},
    {Falha::SpedGerado, 1, "Sucesso na gera\xE7\xE3o dos Arquivos do Sped Fiscal"},
    {Falha::SpedGravacao, -1, "Erro na impress\xE3o do Arquivo"},
    {Falha::SpedAtoIncompleto, -2, "Arquivo do ato cotepe incompleto"},
    {Falha::SpedAtoIncompletoPorque, -2, "Arquivo do ato cotepe incompleto: %s"},
    {Falha::SpedAtoIlegivel, -3,
     "Erro na gera\xE7\xE3"
     "do Arquivo do ato cotepe, verifique se a impressora esta conectado ao pc "
     "corretamente"},
    {Falha::SpedPerfil, -4, "A variavel perfil esta com valores incorretos."},
    {Falha::SpedParametros, -5, "Parametros utilizados na fun\xE7\xE3o est\xE3o incorretos"},
};

// The numeric-code printers' error texts, by code from -5 to 62 (nullptr: no text of its own).
constexpr int kPrimeiroNumerico = -5;
// An entry's index is its code minus kPrimeiroNumerico. For example, code -5 is index 0, code 1 is
// index 6 and code 62 is index 67. A nullptr entry makes TextoDoCodigo report that the code has no
// text.
const char* const kNumericos[] = {
    "Erro ao abrir a porta de comunica\xE7\xE3o",  // -5
    "O arquivo de inicializa\xE7\xE3o \"TARVO.INI\" n\xE3o foi encontrado no diret\xF3rio do "
    "aplicativo",  // -4
    nullptr,
    nullptr,
    nullptr,
    nullptr,  // -3 .. 0
    "O cabe\xE7"
    "alho cont\xE9m caracteres invalidados",  // 1
    "Comando inexistente",
    "Valor n\xE3o num\xE9rico em campo num\xE9rico",
    "Valor fora da faixa entre 20h E 7Fh",
    "Campo deve iniciar com @, & ou %",  // 5
    "Campo deve iniciar com $,# ou ?",
    "O intervalo \xE9 inconsistente.",
    nullptr,  // 8
    "A string \x93TOTAL\x94 n\xE3o \xE9 aceita",
    "A sintaxe do comando est\xE1 errada",  // 10
    "Excedeu o n\xBA m\xE1ximo de linhas permitidas pelo comando",
    "O terminador enviado n\xE3o est\xE1 obedecendo o protocolo de comunica\xE7\xE3o",
    "O checksum enviado est\xE1 incorreto",
    nullptr,                                                        // 14
    "A situa\xE7\xE3o tribut\xE1ria deve iniciar com T, F,I ou N",  // 15
    "Data inv\xE1lida",
    "Hora inv\xE1lida",
    "Al\xEDquota n\xE3o programada ou fora do intervalo",
    "O campo de sinal est\xE1 incorreto",
    "Comando s\xF3 aceito em Interven\xE7\xE3o Fiscal",  // 20
    "Comando s\xF3 aceito em modo Normal",
    "Necess\xE1rio abrir cupom fiscal",
    "Comando n\xE3o aceito durante cupom fiscal",
    "Necess\xE1rio abrir cupom n\xE3o Fiscal",
    "Comando n\xE3o aceito durante Cupom N\xE3o Fiscal",  // 25
    "O  rel\xF3gio j\xE1 est\xE1 em hor\xE1rio de ver\xE3o",
    "O  rel\xF3gio n\xE3o est\xE1 em hor\xE1rio de ver\xE3o",
    "Necess\xE1rio realizar Redu\xE7\xE3o Z",
    "Fechamento do dia (Redu\xE7\xE3o Z ) j\xE1 executado",
    "Necess\xE1rio programar legenda",  // 30
    "Item inexistente ou j\xE1 cancelado",
    "O  cupom anterior n\xE3o pode ser cancelado",
    "Detectado falta de papel",
    nullptr,
    nullptr,                                                // 34, 35
    "Necess\xE1rio programar os dados do estabelecimento",  // 36
    "Necess\xE1rio realizar Interven\xE7\xE3o Fiscal",
    "A MF n\xE3o permite mais realizar vendas. S\xF3 \xE9 poss\xEDvel executar LX ou LMF",
    nullptr,                                         // 39
    "Necess\xE1rio programar a data do rel\xF3gio",  // 40
    "N\xFAmero m\xE1ximo de itens por cupom ultrapassado",
    "J\xE1 foi realizado o ajuste de hora di\xE1rio",
    "Comando v\xE1lido ainda em execu\xE7\xE3o",
    "Est\xE1 em estado de impress\xE3o de cheque",
    "N\xE3o est\xE1 em estado de impress\xE3o de cheque",  // 45
    "Necess\xE1rio inserir o cheque",
    "Necess\xE1rio inserir nova bobina",
    "Necess\xE1rio executar uma Leitura X",
    "Detectado algum problema na impressora ( paper jam, sobretens\xE3o, etc).",
    "Cupom j\xE1 foi totalizado",  // 50
    "Necess\xE1rio totalizar cupom antes de fechar",
    "Necess\xE1rio finalizar cupom com comando correto",
    "Ocorreu erro de grava\xE7\xE3o na mem\xF3ria fiscal",
    "Excedeu n\xFAmero m\xE1ximo de estabelecimentos",
    "Mem\xF3ria Fiscal n\xE3o inicializada",  // 55
    "Ultrapassou valor do pagamento",
    "Registrador n\xE3o programado ou troco j\xE1 realizado",
    "Falta completar valor do pagamento",
    "Campo somente de caracteres n\xE3o n\xFAmericos (Alfab\xE9ticos)",
    "Excedeu campo m\xE1ximo de caracteres",  // 60
    "Troco n\xE3o realizado",
    "Cmd desabilitado",
};
// The count is 62 - (-5) + 1 = 68. Adding or removing an entry without shifting the codes stops
// the build.
static_assert(std::size(kNumericos) == 68, "one text per code from -5 to 62");

// One row of a table that is searched by value. The codes need not be contiguous, so the rows are
// scanned rather than indexed.
struct TextoDeCodigo {
    std::int32_t codigo;
    const char* texto;
};

// The outside memory-reading library's codes.
constexpr TextoDeCodigo kLeitura[] = {
    {4097,
     "DLLErroAbreArquivo - Arquivo bin\xE1rio encontra-se aberto. Esta a\xE7\xE3o poder\xE1 ser "
     "repetida, solicitando ao usu\xE1rio que o arquivo seja fechado."},
    {16385,
     "DLLErroCargaDLL - DLL de comunica\xE7\xE3o do protocolo Lurdex (DLLG2.DLL) n\xE3o p\xF4"
     "de ser carregada."},
    {16386,
     "DLLErroCanalCOM - Canal de comunica\xE7\xE3o indicado n\xE3o p\xF4"
     "de ser aberto."},
    {16387,
     "DLLErroBinarioInvalido - Formato do arquivo bin\xE1rio indicado \xE9 inv\xE1lido para esta "
     "vers\xE3o da DLL."},
    {16388, "DLLErroLeituraArquivo - Erro de leitura do arquivo bin\xE1rio indicado."},
    {16389, "DLLErroEscritaArquivo - Erro de escrita no arquivo bin\xE1rio."},
    {16390,
     "DLLErroBinarioECF - N\xFAmero de fabrica\xE7\xE3o do ECF gravado anteriormente no arquivo "
     "bin\xE1rio informado n\xE3o confere com o n\xFAmero de fabrica\xE7\xE3o informado no par\xE2"
     "metro <szSerieECF> da fun\xE7\xE3o <DLLReadLeMemorias>."},
    {16391,
     "DLLErroECFInvalido N\xFAmero de fabrica\xE7\xE3o indicado no par\xE2metro <szSerieECF> da "
     "fun\xE7\xE3o <DLLReadLeMemorias> n\xE3o confere com o n\xFAmero de fabrica\xE7\xE3o do ECF "
     "conectado na porta de comunica\xE7\xE3o indicada."},
    {16392,
     "DLLErroFaltaRAM N\xE3o h\xE1 mem\xF3ria suficiente para a execu\xE7\xE3o satisfat\xF3ria da "
     "DLL de leitura."},
    {16393, "DLLErroCriaArquivo N\xE3o foi poss\xEDvel criar o arquivo com o nome especificado."},
    {16394,
     "DLLErroArquivoIncompleto N\xE3o foi poss\xEDvel gerar dados a partir do arquivo bin\xE1rio "
     "especificado pois este n\xE3o encontra-se com a leitura completa."},
};

// The results of the SPED generation: their entries of the catalogue.
constexpr Falha kSped[] = {Falha::SpedGerado,      Falha::SpedGravacao, Falha::SpedAtoIncompleto,
                           Falha::SpedAtoIlegivel, Falha::SpedPerfil,   Falha::SpedParametros};

// Scans the half-open range [inicio, fim) and returns the text of the first row whose code
// matches. It returns nullptr when no row matches, for example code 4098 in kLeitura.
const char* Procura(const TextoDeCodigo* inicio, const TextoDeCodigo* fim, std::int32_t codigo) {
    for (const TextoDeCodigo* i = inicio; i != fim; ++i)
        if (i->codigo == codigo) return i->texto;
    return nullptr;
}

// The check must be constexpr so that the static_assert below can run it at compile time. It
// requires entry i to name the enumerator whose value is i, and ItemDe's direct indexing depends
// on that.
constexpr bool CatalogoEmOrdem() {
    for (std::size_t i = 0; i < std::size(kCatalogo); ++i)
        if (static_cast<std::size_t>(kCatalogo[i].falha) != i) return false;
    return true;
}
static_assert(CatalogoEmOrdem(), "the catalogue follows the order of Falha");
// The order check alone cannot catch a missing tail. This size check ties the table's length to
// SpedParametros, the enumeration's last value, so every enumerator has exactly one entry.
static_assert(std::size(kCatalogo) == static_cast<std::size_t>(Falha::SpedParametros) + 1,
              "every Falha has its entry");

}  // namespace

const ItemCatalogo& ItemDe(Falha falha) {
    // There is no range check here. The static_asserts cover every declared enumerator, but a
    // Falha cast from an out-of-range integer would read past the table.
    return kCatalogo[static_cast<std::size_t>(falha)];
}

// Builds the result by walking the template one character at a time. Example: CopiaArquivo's "Erro
// ao copiar %s para %s" with the details {"a"} gives "Erro ao copiar a para ". Extra details are
// ignored, and an empty template such as Nenhuma's gives an empty string.
std::string TextoFalha(Falha falha, std::initializer_list<std::string_view> detalhes) {
    const std::string_view modelo = ItemDe(falha).texto;
    std::string texto;
    auto detalhe = detalhes.begin();
    for (std::size_t i = 0; i < modelo.size(); ++i) {
        // Only the pair "%s" counts as a mark. A lone '%', or a '%' at the end of the template, is
        // copied as written.
        if (modelo[i] == '%' && i + 1 < modelo.size() && modelo[i + 1] == 's') {
            if (detalhe != detalhes.end()) texto += *detalhe++;
            // Skips the 's' so that it is not copied. The loop's own increment then moves past the
            // mark.
            ++i;
        } else {
            texto += modelo[i];
        }
    }
    return texto;
}

const char* TextoDoCodigo(Tabela tabela, std::int32_t codigo) {
    switch (tabela) {
        case Tabela::Numerica: {
            // The code is widened to 64 bits before the subtraction, so INT32_MAX + 5 cannot
            // overflow. Code 63 gives index 68 and code -6 gives index -1, and both return
            // nullptr.
            const std::int64_t i = static_cast<std::int64_t>(codigo) - kPrimeiroNumerico;
            return i >= 0 && i < static_cast<std::int64_t>(std::size(kNumericos)) ? kNumericos[i] : nullptr;
        }
        case Tabela::Leitura:
            // A code absent from kLeitura gives nullptr.
            return Procura(std::begin(kLeitura), std::end(kLeitura), codigo);
        case Tabela::Sped:
            // The code is mapped to its catalogue entry first. Example: code 1 finds SpedGerado
            // and returns that entry's text.
            if (std::optional<Falha> f = FalhaDoSped(codigo)) return ItemDe(*f).texto;
            return nullptr;
    }
    // Reached only for a Tabela value outside the three enumerators.
    return nullptr;
}

// Only the six entries in kSped are candidates. SpedAtoIncompletoPorque shares code -2 with
// SpedAtoIncompleto but is not in the list, so -2 always maps to SpedAtoIncompleto. The codes in
// kSped are all different, so at most one entry matches, and code 0 gives nullopt.
std::optional<Falha> FalhaDoSped(std::int32_t codigo) {
    for (Falha f : kSped)
        if (ItemDe(f).codigo == codigo) return f;
    return std::nullopt;
}

std::string DefineErro(Falha falha, std::initializer_list<std::string_view> detalhes) {
    // The text is built before any lock is taken. The returned string is this call's own copy,
    // whatever is written to the record afterwards.
    std::string texto = TextoFalha(falha, detalhes);
    const ItemCatalogo& item = ItemDe(falha);
    // For a soTexto entry the catalogue code is not written. For example, PesoInstavel's -34
    // leaves the record's code as it was and replaces only the text.
    Escreve(item.soTexto ? std::nullopt : std::optional(item.codigo), texto);
    return texto;
}

void DefineErroDaImpressora(std::int32_t codigo, std::string_view mensagem) {
    // The catalogue is bypassed, so the code and message are stored exactly as given. An empty
    // message clears the record's text.
    Escreve(codigo, mensagem);
}

UltimoErro::Par LeUltimoErro() {
    // Only the record's mutex is taken, so a reader does not wait for a printer command in
    // progress. Code and text are copied together under the mutex, so they always belong to the
    // same write.
    std::lock_guard<std::mutex> trava(TravaDoRegistro());
    return {Erro().UltimoRetorno, Erro().UltimaMensagem};
}

ErroGuardado::ErroGuardado() {
    // The snapshot is taken through LeUltimoErro, so building the guard never takes the command
    // lock. The message is moved out of the temporary pair rather than copied again.
    UltimoErro::Par atual = LeUltimoErro();
    codigo_ = atual.codigo;
    mensagem_ = std::move(atual.mensagem);
}

void ErroGuardado::Restaura() const {
    // The code is always passed as a value, so both code and text are written back, even for a
    // failure that was first set as text only. The call takes the command lock again, which is
    // recursive, and Restaura can be called any number of times.
    Escreve(codigo_, mensagem_);
}

}  // namespace tarvo
