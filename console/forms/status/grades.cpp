/*
 * Loads a printer's programmed rates and payment methods into status grids. TGridManager writes
 * titles into row 0 and numbers column 0 of the data rows, and each loader's Carrega calls Prepara
 * before reading through the dll binding. The grids are reached only through Grade, and
 * GradeSimples keeps its cells row-major in one vector. Inicializa sets the titles and the first
 * data row, so it must run before Carrega. Rates are read one row code at a time, with
 * LeiturasDaTabela counting failures, while payment methods come in one reply cut into 17
 * fixed-width records.
 */
#include "console/forms/status/grades.h"

#include <algorithm>

#include "console/binding/auxiliar.h"
#include "console/binding/construtores.h"
#include "console/binding/ecf_dll.h"
#include "console/forms/comum/formulario.h"
#include "console/forms/comum/valores.h"
#include "platform/codepage.h"

namespace belmora {

namespace {

// Printer replies arrive as Windows-1252 bytes and are turned into UTF-8 before becoming a
// QString.
QString DeCp1252(const std::string& t) {
    return QString::fromStdString(plataforma::Cp1252ParaUtf8(t));
}

}  // namespace

bool LeiturasDaTabela::CodigoDeVaga(int codigo) {
    return codigo == 8005 || codigo == 8014 || codigo == 8018 || codigo == 8031;
}

bool LeiturasDaTabela::Conta(bool ok) {
    // This is reset on every call, so UltimaFalhou describes only the read just counted.
    ultimaFalhou_ = false;
    if (ok) return true;
    // Why the read failed: the library keeps the printer's code of the refusal.
    int codigo = 0;
    std::string mensagem;
    // If the refusal code cannot be fetched, or is not an empty-slot code, the read counts as a
    // failure. A refusal with code 8014 returns false but adds no failure.
    if (dll::Tarvo_RetornoImpressora(codigo, mensagem) != 1 || !CodigoDeVaga(codigo)) {
        ultimaFalhou_ = true;
        ++falhas_;
    }
    return false;
}

// Negative sizes become 0. The size is multiplied as size_t, so an 18×4 grid holds 72 cells.
GradeSimples::GradeSimples(int linhas, int colunas)
    : linhas_(std::max(linhas, 0)),
      colunas_(std::max(colunas, 0)),
      celulas_(static_cast<std::size_t>(linhas_) * static_cast<std::size_t>(colunas_)) {}

QString GradeSimples::Celula(int linha, int coluna) const {
    if (linha < 0 || coluna < 0 || linha >= linhas_ || coluna >= colunas_) return {};
    // Row-major index: in a 4-column grid, row 2 column 3 is cell 11.
    return celulas_[static_cast<std::size_t>(linha * colunas_ + coluna)];
}

void GradeSimples::DefineCelula(int linha, int coluna, const QString& texto) {
    if (linha < 0 || coluna < 0 || linha >= linhas_ || coluna >= colunas_) return;
    celulas_[static_cast<std::size_t>(linha * colunas_ + coluna)] = texto;
}

void TGridManager::AplicaTitulos(const QStringList& titulos) {
    // The whole row is emptied first so that a shorter title list leaves no stale titles. Titles
    // beyond the last column are dropped.
    for (int c = 0; c < grade_->Colunas(); ++c) grade_->DefineCelula(0, c, QString());
    for (int i = 0; i < titulos.size() && i < grade_->Colunas(); ++i) grade_->DefineCelula(0, i, titulos[i]);
}

void TGridManager::MontaGrade() {
    AplicaTitulos(titulos_);
    int n = 0;
    // Numbering starts at "0" whatever the first data row is. With linhaInicial_ 2, row 2 reads
    // "0".
    for (int l = linhaInicial_; l < grade_->Linhas(); ++l) grade_->DefineCelula(l, 0, QString::number(n++));
}

void TGridManager::LimpaLinhas() {
    // Column 0 is skipped, so the codes written by MontaGrade survive.
    for (int l = linhaInicial_; l < grade_->Linhas(); ++l)
        for (int c = 1; c < grade_->Colunas(); ++c) grade_->DefineCelula(l, c, QString());
}

void TGridManager::LimpaCelulaAtual() {
    grade_->DefineCelula(grade_->LinhaAtual(), grade_->ColunaAtual(), QString());
}

void TGridManager::Prepara() {
    MontaGrade();
    LimpaLinhas();
}

// --- rates ----------------------------------------------------------------------------------

void TGridAliquotas::Inicializa() {
    titulos_ = {QStringLiteral("Código"), QStringLiteral("Percentual"), QStringLiteral("Descrição"),
                QStringLiteral("Tipo")};
    // Prepara later overwrites column 0 of row 1 with "0", since linhaInicial_ stays 1 here.
    for (int c = 0; c < 4; ++c) grade_->DefineCelula(1, c, QString());
}

const RegistroAliquota* TGridAliquotas::ProcuraAliquota(int codigo) const {
    for (const RegistroAliquota& a : aliquotas_)
        if (a.codigo == codigo) return &a;
    return nullptr;
}

// Each key is optional, and a missing one leaves its default, so codigo stays -1. The percentage
// takes everything after its key to the end of the reply.
RegistroAliquota TGridAliquotas::InterpretaAliquota(const QString& resposta) {
    RegistroAliquota r;
    const QString icms = QStringLiteral("AliquotaICMS=");
    if (int i = resposta.indexOf(icms); i >= 0)
        r.tipo = resposta.mid(i + icms.size(), 1) == QLatin1String("Y") ? QStringLiteral("ICMS")
                                                                        : QStringLiteral("ISSQN");
    const QString cod = QStringLiteral("CodAliquotaProgramavel=");
    if (int i = resposta.indexOf(cod); i >= 0) {
        int inicio = i + cod.size();
        int fim = resposta.indexOf(QLatin1Char(' '), inicio);
        bool ok = false;
        // A length of -1 takes the rest of the reply. A non-numeric code becomes -1, so the record
        // is dropped later.
        int v = resposta.mid(inicio, fim < 0 ? -1 : fim - inicio).toInt(&ok);
        r.codigo = ok ? v : -1;
    }
    const QString desc = QStringLiteral("DescricaoAliquota=");
    if (int i = resposta.indexOf(desc); i >= 0) {
        int inicio = resposta.indexOf(QLatin1Char('"'), i + desc.size());
        if (inicio >= 0) {
            int fim = resposta.indexOf(QLatin1Char('"'), inicio + 1);
            // An unclosed quote takes the description to the end of the reply.
            r.descricao = resposta.mid(inicio + 1, fim < 0 ? -1 : fim - inicio - 1);
        }
    }
    const QString perc = QStringLiteral("PercentualAliquota=");
    if (int i = resposta.indexOf(perc); i >= 0) r.percentual = resposta.mid(i + perc.size());
    return r;
}

void TGridAliquotas::Carrega() {
    Log(QStringLiteral("-> Obtendo Alíquotas Programáveis ..."));
    Prepara();
    // With the printer off, the grid is left just as Prepara emptied it.
    if (dll::Tarvo_VerificaImpressoraLigada() < 1) {
        Log(QStringLiteral("<- ") + QString::fromUtf8(kFalhou));
        return;
    }
    aliquotas_.clear();
    LeiturasDaTabela leituras;
    for (int l = 1; l < grade_->Linhas(); ++l) {
        std::string resposta;
        // Every row from 1 on is read using its column-0 text, for example "0", as the rate code.
        const std::string codigo = grade_->Celula(l, 0).toStdString();
        if (leituras.Conta(dll::LeAliquota(codigo, "", resposta) > 0)) {
            RegistroAliquota r = InterpretaAliquota(DeCp1252(resposta));
            if (r.codigo >= 0) aliquotas_.push_back(r);
        }
    }
    // The sort is stable, so records with equal codes keep their read order. The later one is
    // written last and is the one that stays in the grid.
    std::stable_sort(
        aliquotas_.begin(), aliquotas_.end(),
        [](const RegistroAliquota& a, const RegistroAliquota& b) { return a.codigo < b.codigo; });
    // A code whose row is outside the grid is not shown.
    for (const RegistroAliquota& a : aliquotas_) {
        // Row 0 holds the titles, so code 0 goes to row 1 and code 5 to row 6.
        const int linha = a.codigo + 1;
        grade_->DefineCelula(linha, 1, QString::fromStdString(FormataAliquota(a.percentual.toStdString())));
        grade_->DefineCelula(linha, 2, a.descricao);
        grade_->DefineCelula(linha, 3, a.tipo);
    }
    // The outcome is a success only if no read failed. Empty slots do not count against it.
    LogDesfecho(leituras.Todas());
}

// --- payment methods --------------------------------------------------------------------------

void TGridMeiosPagto::Inicializa() {
    titulos_ = {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor Acumulado"),
                QStringLiteral("Valor Ultimo Cupom"), QStringLiteral("Vinculado?")};
    linhaInicial_ = 2;
    // linhaInicial_ is 2, so Prepara leaves this "-2" in place and numbers from row 2.
    grade_->DefineCelula(1, 0, QStringLiteral("-2"));
    for (int c = 1; c <= 4; ++c) grade_->DefineCelula(1, c, QString());
}

void TGridMeiosPagto::InterpretaMeioPagamento(int indice, RegistroMeioPagamento& r, QString& resposta) {
    r.indice = indice;
    // Field layout: description in characters 0–15, accumulated amount in 16–35, last-coupon
    // amount in 36–55, and the flag at 56. A reply that is too short yields empty fields.
    r.descricao = resposta.mid(0, 16).trimmed();
    r.valorAcumulado = resposta.mid(16, 20);
    r.valorUltimoCupom = resposta.mid(36, 20);
    r.vinculado = resposta.mid(56, 1) == QLatin1String("1") ? QStringLiteral("Sim") : QStringLiteral("Não");
    // Removing 58 characters also drops the character after the flag, so the next record starts at
    // the front.
    resposta.remove(0, 58);
}

QString ValorDoMeioPagamento(const QString& digitos) {
    const QString t = digitos.trimmed();
    if (t.isEmpty()) return {};
    for (QChar c : t)
        if (!c.isDigit()) return {};
    bool ok = false;
    // Only all-digit text is converted, and the last two digits are hundredths:
    // "00000000000000012345" gives 123.45.
    const double v = t.toDouble(&ok) / 100.0;
    return ok ? FormataValor(v) : QString();
}

void TGridMeiosPagto::Carrega() {
    Prepara();
    std::string resposta(3016, ' ');
    Log(QStringLiteral("-> Lendo Formas de Pagamento"));
    // The binding fills a buffer of 3016 spaces.
    if (!TrataRetorno(dll::Tarvo_VerificaFormasPagamento(resposta))) {
        Log(QStringLiteral("<- ") + QString::fromUtf8(kFalhou));
        return;
    }
    meios_.clear();
    QString texto = DeCp1252(resposta);
    // Index i goes to row i+1, so record 0 lands in the "-2" row. Rows beyond the grid are
    // ignored.
    for (int i = 0; i <= 16; ++i) {
        RegistroMeioPagamento r;
        InterpretaMeioPagamento(i, r, texto);
        grade_->DefineCelula(i + 1, 1, r.descricao);
        grade_->DefineCelula(i + 1, 2, ValorDoMeioPagamento(r.valorAcumulado));
        grade_->DefineCelula(i + 1, 3, ValorDoMeioPagamento(r.valorUltimoCupom));
        grade_->DefineCelula(i + 1, 4, r.vinculado);
        meios_.push_back(r);
    }
    Log(QStringLiteral("<- ") + QString::fromUtf8(kSucesso));
}

}  // namespace belmora
