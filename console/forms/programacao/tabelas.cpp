/*
 * Reads three of the printer's tables (management reports, departments, non-fiscal totalisers)
 * into grids, works out the changes to send back, and builds the forms that show or edit them.
 * Each loader keeps the records it read in registros_, and PlanejaTabela and Cadastra later
 * compare the grid against those records through Valores, so a form must load before it registers.
 * Department and totaliser replies are "key=value" texts parsed by ValorResposta and
 * ValorEntreAspas. The forms take their class name, title, grid size, note and question from one
 * table indexed by QualTabela, and RegistraFormulariosDeTabelas makes them reachable by class
 * name.
 */
#include "console/forms/programacao/tabelas.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>

#include "console/binding/auxiliar.h"
#include "console/binding/construtores.h"
#include "console/binding/ecf_dll.h"
#include "console/main/formularios.h"
#include "console/main/principal.h"
#include "platform/codepage.h"

namespace belmora {

namespace {

// Printer text arrives in code page 1252 and is converted to UTF-8 before it becomes a QString.
QString DeCp1252(const std::string& t) {
    return QString::fromStdString(plataforma::Cp1252ParaUtf8(t));
}

const QString kSucessoLinha = QStringLiteral("<- ") + QString::fromUtf8(kSucesso);
const QString kFalhouLinha = QStringLiteral("<- ") + QString::fromUtf8(kFalhou);

// Throws before any read when the check returns less than 1, so the loaders that call it leave
// registros_ empty instead of filling it with failed reads.
void ExigeLigada() {
    if (dll::Tarvo_VerificaImpressoraLigada() < 1) throw ErroFormulario("Impressora Desligada");
}

}  // namespace

// Returns the text after the key up to the next blank, or to the end when none follows. For
// example, "CodDepartamento=05 NomeDepartamento=..." with key "CodDepartamento=" gives i 0, inicio
// 16, fim 18, so the result is "05". A missing key gives an empty string, which then fails toInt.
QString ValorResposta(const QString& resposta, const QString& chave) {
    const int i = resposta.indexOf(chave);
    if (i < 0) return {};
    const int inicio = i + static_cast<int>(chave.size());
    const int fim = resposta.indexOf(QLatin1Char(' '), inicio);
    return resposta.mid(inicio, fim < 0 ? -1 : fim - inicio);
}

// Returns the text between the first quote after the key and the next quote, or to the end when
// the closing quote is missing. For example, NomeDepartamento="Padaria" gives Padaria. A missing
// key or a missing opening quote gives an empty string.
QString ValorEntreAspas(const QString& resposta, const QString& chave) {
    const int i = resposta.indexOf(chave);
    if (i < 0) return {};
    const int inicio = resposta.indexOf(QLatin1Char('"'), i + static_cast<int>(chave.size()));
    if (inicio < 0) return {};
    const int fim = resposta.indexOf(QLatin1Char('"'), inicio + 1);
    return resposta.mid(inicio + 1, fim < 0 ? -1 : fim - inicio - 1);
}

// Linear search that returns the first record with the code, or nullptr when none has it.
const RegistroTabela* TGridTabela::BuscaPorCodigo(int codigo) const {
    for (const RegistroTabela& r : registros_)
        if (r.codigo == codigo) return &r;
    return nullptr;
}

// A record whose name is blank counts as absent, just like a missing one. The values come in the
// order name, description, type and are cut to the column count, so 1 column gives only the name
// and 3 give all three.
std::optional<QStringList> TGridTabela::Valores(int codigo, int colunas) const {
    const RegistroTabela* r = BuscaPorCodigo(codigo);
    if (!r || r->nome.trimmed().isEmpty()) return std::nullopt;
    QStringList v{r->nome, r->descricao, r->tipo};
    return v.mid(0, colunas);
}

// --- management reports -------------------------------------------------------------------------

void TGridRelatoriosGerenciais::Inicializa() {
    titulos_ = {QStringLiteral("Índice"), QStringLiteral("Descrição")};
}

// Fixed indices 0 to 19 go to rows 1 to 20, which fits the 21 rows this table's form has. The
// 60-blank buffer is filled by the call.
void TGridRelatoriosGerenciais::CarregaGrid() {
    Prepara();
    Log(QStringLiteral("-> Lendo relatórios gerenciais"));
    registros_.clear();
    LeiturasDaTabela leituras;
    for (int i = 0; i < 20; ++i) {
        std::string nome(60, ' ');
        RegistroTabela r;
        r.codigo = i;
        // The read counts as successful only when the call returns exactly 1.
        if (leituras.Conta(dll::Tarvo_LeNomeRelatorioGerencial(std::to_string(i), nome) == 1))
            r.nome = DeCp1252(nome).trimmed();
        else if (leituras.UltimaFalhou())
            Log(kFalhouLinha);
        // The cell is written even after a failed read, with the empty name, and the record is
        // pushed anyway, so registros_ always holds 20 records with codes 0 to 19.
        grade_->DefineCelula(i + 1, 1, r.nome);
        registros_.push_back(r);
    }
    // Failures were already logged one by one; the success line appears only when every read
    // succeeded.
    if (leituras.Todas()) Log(kSucessoLinha);
}

// --- departments ----------------------------------------------------------------------------------

void TGridDepartamentos::Inicializa() {
    titulos_ = {QStringLiteral("Índice"), QStringLiteral("Nome")};
}

// The code is -1 when the key is missing or its value is not a number, which tells CarregaGrid to
// fall back on the row's own code.
RegistroTabela TGridDepartamentos::InterpretaDepartamento(const QString& resposta) {
    RegistroTabela r;
    bool ok = false;
    const int codigo = ValorResposta(resposta, QStringLiteral("CodDepartamento=")).toInt(&ok);
    r.codigo = ok ? codigo : -1;
    r.nome = ValorEntreAspas(resposta, QStringLiteral("NomeDepartamento="));
    return r;
}

// The codes to read come from column 0 of each row from linhaInicial_ on. A return of 1 or more
// counts as a successful read here.
void TGridDepartamentos::CarregaGrid() {
    Prepara();
    Log(QStringLiteral("-> Lendo Departamentos"));
    registros_.clear();
    ExigeLigada();
    LeiturasDaTabela leituras;
    for (int l = linhaInicial_; l < grade_->Linhas(); ++l) {
        std::string resposta;
        RegistroTabela r;
        const std::string codigo = TFormulario::Cp1252(grade_->Celula(l, 0));
        if (leituras.Conta(dll::LeDepartamento(codigo, "", resposta) >= 1)) {
            r = InterpretaDepartamento(DeCp1252(resposta));
        }
        // The code is the row's own when the reply names none (a failed or empty read).
        if (r.codigo < 0) r.codigo = grade_->Celula(l, 0).toInt();
        registros_.push_back(r);
    }
    // Names go to row code+1, not to the row that was read, so a reply naming code 3 fills row 4.
    for (const RegistroTabela& r : registros_) grade_->DefineCelula(r.codigo + 1, 1, r.nome);
    LogDesfecho(leituras.Todas());
}

// --- non-fiscal totalisers -----------------------------------------------------------------------

void TGridTotalizadoresNF::Inicializa() {
    titulos_ = {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Descrição"),
                QStringLiteral("Tipo")};
}

// The type is "Entrada" only when the TipoNaoFiscal value starts with 'Y'. A missing key or any
// other value gives "Saida".
RegistroTabela TGridTotalizadoresNF::InterpretaNaoFiscal(const QString& resposta) {
    RegistroTabela r;
    r.tipo = ValorResposta(resposta, QStringLiteral("TipoNaoFiscal=")).startsWith(QLatin1Char('Y'))
                 ? QStringLiteral("Entrada")
                 : QStringLiteral("Saida");
    bool ok = false;
    const int codigo = ValorResposta(resposta, QStringLiteral("CodNaoFiscal=")).toInt(&ok);
    r.codigo = ok ? codigo : -1;
    r.descricao = ValorEntreAspas(resposta, QStringLiteral("DescricaoNaoFiscal="));
    r.nome = ValorEntreAspas(resposta, QStringLiteral("NomeNaoFiscal="));
    return r;
}

void TGridTotalizadoresNF::CarregaGrid() {
    Prepara();
    Log(QStringLiteral("-> Obtendo Totalizadores Não Fiscais"));
    registros_.clear();
    ExigeLigada();
    LeiturasDaTabela leituras;
    for (int l = linhaInicial_; l < grade_->Linhas(); ++l) {
        std::string resposta;
        // A failed read is skipped without a record, and so is a reply without a valid code, so
        // registros_ can hold fewer entries than the grid has rows.
        if (!leituras.Conta(dll::LeNaoFiscal(TFormulario::Cp1252(grade_->Celula(l, 0)), "", resposta) == 1))
            continue;
        RegistroTabela r = InterpretaNaoFiscal(DeCp1252(resposta));
        if (r.codigo >= 0) registros_.push_back(r);
    }
    for (const RegistroTabela& r : registros_) {
        grade_->DefineCelula(r.codigo + 1, 1, r.nome);
        grade_->DefineCelula(r.codigo + 1, 2, r.descricao);
        grade_->DefineCelula(r.codigo + 1, 3, r.tipo);
    }
    LogDesfecho(leituras.Todas());
}

// --- the walks ------------------------------------------------------------------------------------

std::vector<PassoCadastro> PlanejaTabela(const Grade& grade, const TGridTabela& carga, int colunas) {
    // Planning starts at row 1, below the title row. The lambda ignores the row and looks the
    // record up by code alone; carga is captured by reference, which holds because the plan is
    // used at once.
    RegrasCadastro regras;
    regras.linhaInicial = 1;
    regras.colunas = colunas;
    return PlanejaCadastro(grade, regras,
                           [&carga, colunas](int, int codigo) { return carga.Valores(codigo, colunas); });
}

namespace {

// One table's walk: `define` sends a changed or new row, `exclui` a deleted one (with the
// record's old values); `nomeLog` names the entry in the log lines.
void Cadastra(const Grade& grade, const TGridTabela& carga, int colunas, const QString& nomeLog,
              const std::function<int(const PassoCadastro&)>& define,
              const std::function<int(const PassoCadastro&)>& exclui) {
    // Each call is made before its log line, and every call's return goes through TrataRetorno.
    const auto passos = PlanejaTabela(grade, carga, colunas);
    for (const PassoCadastro& p : passos) {
        int r = 0;
        switch (p.tipo) {
            case TipoPasso::Altera:
            case TipoPasso::Insere:
                r = define(p);
                Log((p.tipo == TipoPasso::Altera ? QStringLiteral(" -> Alterando ")
                                                 : QStringLiteral(" -> Inserindo ")) +
                    nomeLog + QLatin1Char(' ') + p.codigo + QStringLiteral(" - ") + p.valores[0]);
                break;
            case TipoPasso::Exclui:
                r = exclui(p);
                Log(QStringLiteral(" -> Excluindo ") + nomeLog + QLatin1Char(' ') + p.codigo);
                break;
            // Refused steps are skipped entirely: no call is made, no line is logged and
            // TrataRetorno is not called.
            case TipoPasso::Recusa:
                continue;
        }
        TrataRetorno(r);
    }
    Log(QStringLiteral("-> Operaçao finalizada."));
}

}  // namespace

void CadastraRelatoriosGerenciais(const Grade& grade, const TGridTabela& carga) {
    Log(QStringLiteral("-> Cadastrando Relatórios Gerenciais"));
    Cadastra(
        grade, carga, 1, QStringLiteral("Relatório"),
        [](const PassoCadastro& p) {
            return dll::Tarvo_NomeiaRelatorioGerencialMFD(TFormulario::Cp1252(p.codigo),
                                                          TFormulario::Cp1252(p.valores[0]));
        },
        [](const PassoCadastro& p) {
            // The old name is sent with the deletion; value(0) yields an empty string when the
            // step carries no old values.
            return dll::ExcluiGerencial(TFormulario::Cp1252(p.codigo),
                                        TFormulario::Cp1252(p.anteriores.value(0)));
        });
}

void CadastraDepartamentos(const Grade& grade, const TGridTabela& carga) {
    Cadastra(
        grade, carga, 1, QStringLiteral("Departamento"),
        [](const PassoCadastro& p) {
            // The code goes as a number here, so a non-numeric code becomes 0 through toInt.
            return dll::Tarvo_NomeiaDepartamento(p.codigo.toInt(), TFormulario::Cp1252(p.valores[0]));
        },
        [](const PassoCadastro& p) {
            return dll::ExcluiDepartamento(TFormulario::Cp1252(p.codigo),
                                           TFormulario::Cp1252(p.anteriores.value(0)));
        });
}

void CadastraTotalizadoresNF(const Grade& grade, const TGridTabela& carga) {
    Log(QStringLiteral("-> Cadastrando Totalizadores Não Fiscais"));
    Cadastra(
        grade, carga, 3, QStringLiteral("Totalizador"),
        [](const PassoCadastro& p) {
            // The type goes as yes for "Entrada" and as no for anything else.
            const std::string tipo = p.valores[2] == QStringLiteral("Entrada") ? "Entrada" : "Saida";
            // The arguments go in the order code, name, description, type. The list offers "Saída"
            // with an accent, which fails the comparison with "Entrada" and so is sent as "Saida".
            return dll::DefineNaoFiscal(TFormulario::Cp1252(p.codigo), TFormulario::Cp1252(p.valores[0]),
                                        TFormulario::Cp1252(p.valores[1]), tipo);
        },
        [](const PassoCadastro& p) {
            return dll::ExcluiNaoFiscal(TFormulario::Cp1252(p.codigo),
                                        TFormulario::Cp1252(p.anteriores.value(0)));
        });
}

// --- forms ----------------------------------------------------------------------------------------

namespace {

// Per-table form data: the class name, title, grid object name, grid size, the note shown under
// the grid and the confirmation question.
struct DadosTabela {
    const char* classe;
    const char* titulo;
    const char* grade;
    int colunas, linhas;
    const char* nota;
    const char* pergunta;
};

const DadosTabela& Dados(TfrmTabelaProgramavel::QualTabela t) {
    static const DadosTabela kDados[] = {
        {"TfrmDefRelatorioGerencial", "Cadastrar Relatorio Gerencial", "grdRelatorios", 2, 21,
         "Obs.: Não é possível alterar ou excluir relatórios fora de Intervenção Técnica.",
         "Você tem certeza que deseja efetuar o cadastro do Relatório Gerencial ?"},
        {"TfrmDefDepartamento", "Cadastrar Departamento", "grdDepartamentos", 2, 21,
         "Obs.: Não é possível alterar ou excluir departamentos fora de Intervenção Técnica.",
         "Você tem certeza que deseja efetuar o cadastro do Departamento ?"},
        {"TfrmDefineNaoFiscal", "Cadastro de Totalizadores Não Fiscais", "grdNaoFiscais", 4, 16,
         "Obs.: Não é possível alterar ou excluir totalizadores fora de Intervenção técnica.",
         "Você tem certeza que deseja efetuar o cadastro de Totalizadores Não Fiscais?"},
    };
    // Indexed by the enum's value, so the order of the entries must follow QualTabela's values.
    // Reports and departments use 2 columns and 21 rows, and totalisers use 4 columns and 16 rows.
    return kDados[static_cast<int>(t)];
}

// Creates the loader tied to the given grid, then sets its titles with Inicializa and prepares the
// grid with Prepara.
std::unique_ptr<TGridTabela> NovaCarga(TfrmTabelaProgramavel::QualTabela t, Grade* g) {
    std::unique_ptr<TGridTabela> c;
    switch (t) {
        case TfrmTabelaProgramavel::QualTabela::Gerenciais:
            c = std::make_unique<TGridRelatoriosGerenciais>(g);
            break;
        case TfrmTabelaProgramavel::QualTabela::Departamentos:
            c = std::make_unique<TGridDepartamentos>(g);
            break;
        case TfrmTabelaProgramavel::QualTabela::NaoFiscais:
            c = std::make_unique<TGridTotalizadoresNF>(g);
            break;
    }
    c->Inicializa();
    c->Prepara();
    return c;
}

}  // namespace

// The base constructor has already created grade_ by the time carga_ is initialised, so
// grade_.get() is valid for the loader.
TfrmTabelaProgramavel::TfrmTabelaProgramavel(QualTabela tabela, QWidget* parent)
    : TFormGradeProgramavel(Dados(tabela).classe, QString::fromUtf8(Dados(tabela).titulo),
                            Dados(tabela).grade, Dados(tabela).colunas, parent, Dados(tabela).linhas),
      qual_(tabela),
      carga_(NovaCarga(tabela, grade_.get())) {
    Nota(QString::fromUtf8(Dados(tabela).nota));
    // On the totaliser form, column 3 (Tipo) is edited through the overlaid list, starting at row
    // 1.
    if (tabela == QualTabela::NaoFiscais)
        DefineColunaEspecial(3, {QStringLiteral("Entrada"), QStringLiteral("Saída")});
}

QString TfrmTabelaProgramavel::Pergunta() const {
    return QString::fromUtf8(Dados(qual_).pergunta);
}

void TfrmTabelaProgramavel::Capturar() {
    carga_->CarregaGrid();
}

// Sends the grid's changes through the walk for this form's table.
void TfrmTabelaProgramavel::Cadastrar() {
    switch (qual_) {
        case QualTabela::Gerenciais:
            CadastraRelatoriosGerenciais(*grade_, *carga_);
            break;
        case QualTabela::Departamentos:
            CadastraDepartamentos(*grade_, *carga_);
            break;
        case QualTabela::NaoFiscais:
            CadastraTotalizadoresNF(*grade_, *carga_);
            break;
    }
}

// Builds a read-only grid without headers, with the same size and object name as the table's
// editing form. grade_ is created before carga_ because the loader needs its pointer.
TfrmStatusTabela::TfrmStatusTabela(const char* classe, const QString& titulo,
                                   TfrmTabelaProgramavel::QualTabela tabela, QWidget* parent)
    : TFormStatus(classe, titulo, parent) {
    tabela_ = new QTableWidget(Dados(tabela).linhas, Dados(tabela).colunas, this);
    tabela_->setObjectName(QString::fromUtf8(Dados(tabela).grade));
    tabela_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela_->horizontalHeader()->hide();
    tabela_->verticalHeader()->hide();
    Corpo()->addWidget(tabela_);
    grade_ = std::make_unique<GradeTabela>(tabela_);
    carga_ = NovaCarga(tabela, grade_.get());
}

// The Operacao object stays alive for the whole load and is released when Ok returns.
void TfrmStatusTabela::Ok() {
    TfrmVintaro::Operacao ocupada(frmVintaro());
    carga_->CarregaGrid();
}

// Each factory builds a new form whenever it is called. The status forms are registered under
// class names of their own, separate from the editing forms.
void RegistraFormulariosDeTabelas() {
    using T = TfrmTabelaProgramavel::QualTabela;
    RegistraFormulario("TfrmDefRelatorioGerencial",
                       []() -> QWidget* { return new TfrmDefRelatorioGerencial; });
    RegistraFormulario("TfrmDefDepartamento", []() -> QWidget* { return new TfrmDefDepartamento; });
    RegistraFormulario("TfrmDefineNaoFiscal", []() -> QWidget* { return new TfrmDefineNaoFiscal; });
    RegistraFormulario("TfrmStatusRelatGerenciais", []() -> QWidget* {
        return new TfrmStatusTabela("TfrmStatusRelatGerenciais",
                                    QStringLiteral("Status dos Relatórios Gerenciais"), T::Gerenciais);
    });
    RegistraFormulario("TfrmStatusDepartamentos", []() -> QWidget* {
        return new TfrmStatusTabela("TfrmStatusDepartamentos", QStringLiteral("Status dos Departamentos"),
                                    T::Departamentos);
    });
    RegistraFormulario("TfrmTotalizadoresNF", []() -> QWidget* {
        return new TfrmStatusTabela("TfrmTotalizadoresNF", QStringLiteral("Totalizadores Não Fiscais"),
                                    T::NaoFiscais);
    });
}

}  // namespace belmora
