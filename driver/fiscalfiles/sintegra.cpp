/*
 * Builds the SINTEGRA summary records and the final SINTEGRA file from the keyed lines in
 * "SINT.TXT". MontaRegistros60D and MontaRegistros60R read that file's 60I lines, sum them by
 * group and append keyed 60D or 60R lines to the same file. GravaArquivoSintegra then sorts every
 * line of "SINT.TXT" by its key, strips the keys and writes "SINTEGRA.TXT" between records 10/11
 * and a type-90 record. The options live in one static OpcoesSintegra shared by
 * DefineOpcoesSintegra and the writer. Summaries appear in the output only if they were appended
 * before GravaArquivoSintegra runs.
 */
#include "driver/fiscalfiles/sintegra.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "driver/core/estado.h"
#include "driver/core/formatadores.h"
#include "driver/fiscalfiles/campo_ato.h"
#include "driver/fiscalfiles/inteiros_verificados.h"
#include "driver/fiscalfiles/rfd_conversao.h"
#include "platform/arquivo.h"

namespace tarvo {

namespace {
constexpr std::size_t kChave = 20;     // key in front of every record but a 60R
constexpr std::size_t kChave60R = 12;  // key in front of a 60R

std::string Zeros(std::int64_t v, int largura) {
    return PreencheZerosEsquerda(std::to_string(v), largura);
}

// One product of one reduction in the 60D summary.
struct Resumo60D {
    std::string datas, data, serie, produto, codigo;
    std::int64_t quantidade = 0, valor = 0, base = 0, imposto = 0;
};
}  // namespace

std::int64_t InteiroCampo(const std::string& campo) {
    // At most 18 digits, so the value stays below 10^18 and cannot overflow an int64. For example,
    // "00123" gives 123, while "12a" and "" give 0.
    if (campo.empty() || campo.size() > 18) return 0;
    std::int64_t v = 0;
    for (char ch : campo) {
        if (ch < '0' || ch > '9') return 0;
        v = v * 10 + (ch - '0');
    }
    return v;
}

OpcoesSintegra& Sintegra() {
    // Function-local static: created on first call, and the one instance is shared by every caller
    // for the rest of the run.
    static OpcoesSintegra opcoes;
    return opcoes;
}

void PercorreLinhasArquivo(const std::string& nome, const std::function<void(const std::string&)>& cada) {
    std::ifstream f(nome, std::ios::binary);
    if (!f) return;
    std::string linha;
    while (std::getline(f, linha)) {
        // Dropping a trailing CR makes CR LF and LF files yield the same lines. A last line
        // without a newline is still passed on.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        cada(linha);
    }
}

void DefineOpcoesSintegra(int flags) {
    OpcoesSintegra& o = Sintegra();
    // Only bits 4, 8 and 16 matter, and each call sets all three switches. For example, flags 12
    // turns 60D and 60I on and 60R off.
    o.Flag60D = (flags & 4) != 0;
    o.Flag60I = (flags & 8) != 0;
    o.Flag60R = (flags & 16) != 0;
}

int UltimoDiaMes(int mes, int ano) {
    switch (mes) {
        case 1:
        case 3:
        case 5:
        case 7:
        case 8:
        case 10:
        case 12:
            return 31;
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            // Gregorian leap rule: 2024 and 2000 give 29, 1900 gives 28.
            return (ano % 4 == 0 && (ano % 100 != 0 || ano % 400 == 0)) ? 29 : 28;
        default:
            return 0;
    }
}

std::string Registro10NoPeriodo(const std::string& registro10, const std::string& inicio,
                                const std::string& fim) {
    auto aaaammdd = [](const std::string& data) {
        // Keeps only digits, pads them to 8 and reorders ddmmyyyy as yyyymmdd, so "01/03/2024"
        // becomes "01032024" and then "20240301".
        const std::string d = PreencheZerosEsquerda(SomenteNumeros(data), 8);  // ddmmyyyy
        return d.substr(4, 4) + d.substr(2, 2) + d.substr(0, 2);
    };
    // Padding to 126 keeps every substr in range. The result is always 126 characters: 107 kept,
    // 16 for the two dates, then the last 3.
    const std::string r = PreencheEspacosDireita(registro10, 126);
    return r.substr(0, 107) + aaaammdd(inicio) + aaaammdd(fim) + r.substr(123, 3);
}

std::size_t MontaRegistros60D() {
    const std::string sint = DiretorioTemporarioRFD() + "SINT.TXT";
    std::vector<Resumo60D> resumos;
    // By reduction dates, the whole product code and the tax code: a product's cancelled items
    // are no sale and are summed apart.
    std::unordered_map<std::string, std::size_t> indice;
    PercorreLinhasArquivo(sint, [&](const std::string& linha) {
        // Only the 60I records, whose type follows the 20-character key, feed the summaries.
        if (TrechoLinha(linha, kChave + 1, 3) != "60I") return;
        const std::string r = TrechoLinha(linha, kChave + 1);
        // Characters 3 to 18 of the key are the reduction's emission and movement dates, which
        // group the items by reduction.
        const std::string datas = TrechoLinha(linha, 3, 16), produto = TrechoLinha(r, 43, 14),
                          codigo = TrechoLinha(r, 95, 4);
        const std::int64_t quantidade = InteiroCampo(TrechoLinha(r, 57, 13)),
                           valor = InteiroCampo(TrechoLinha(r, 70, 13)),
                           base = InteiroCampo(TrechoLinha(r, 83, 12)),
                           imposto = InteiroCampo(TrechoLinha(r, 99, 12));
        // try_emplace inserts only for a new group, with the index the entry is about to take.
        // Records therefore keep the order of each group's first item.
        auto [pos, novo] = indice.try_emplace(datas + produto + codigo, resumos.size());
        if (novo) {
            Resumo60D s;
            s.datas = datas;
            s.data = TrechoLinha(r, 4, 8);
            s.serie = TrechoLinha(r, 12, 20);
            s.produto = produto;
            s.codigo = codigo;
            resumos.push_back(std::move(s));
        }
        // The value is what the product sold for that day; base and tax those of all its items.
        Resumo60D& s = resumos[pos->second];
        s.quantidade = SomaVerificada(s.quantidade, quantidade);
        s.valor = SomaVerificada(s.valor, valor);
        // For these three codes the base is left out, while quantity, value and tax are still
        // summed.
        const bool semBase = codigo == "F   " || codigo == "N   " || codigo == "I   ";
        if (!semBase) s.base = SomaVerificada(s.base, base);
        s.imposto = SomaVerificada(s.imposto, imposto);
    });
    std::string texto;
    for (const Resumo60D& s : resumos) {
        // The key "02" + dates + "05" is 20 characters. Within a reduction's dates it sorts after
        // the "02" and "03" sub-keys and before the "06" 60I lines.
        texto += "02" + s.datas + "05" + "60D" + PreencheZerosEsquerda(s.data, 8) +
                 PreencheEspacosDireita(s.serie, 20) + PreencheEspacosDireita(s.produto, 14) +
                 Zeros(s.quantidade, 13) + Zeros(s.valor, 16) + Zeros(s.base, 16) +
                 PreencheEspacosDireita(s.codigo, 4) + Zeros(s.imposto, 13) + std::string(19, ' ') + "\r\n";
    }
    // Nothing is appended when no 60I was found. A failed append throws.
    if (!texto.empty() && !plataforma::AnexaArquivoSeguro(sint, texto))
        throw ErroArquivoFiscal::AoGravar(sint);
    return resumos.size();
}

std::size_t MontaRegistros60R() {
    const std::string sint = DiretorioTemporarioRFD() + "SINT.TXT";
    // Each month and product (the month, "00" and the product code) keeps two sums: its items
    // that are not cancelled and its cancelled ones. The items are taken in the order of
    // their summary lines (date, quantity, value, base, tax code after the month and product):
    // the last of a sum, the greatest of those lines, gives its date and its tax code.
    struct Soma {
        std::int64_t quantidade = 0, valor = 0, base = 0;
        std::string ultima;  // date (8), quantity (13), value (13), base (12), tax code (4)
        bool tem = false;
    };
    struct Produto {
        Soma outros, cancelados;
    };
    std::map<std::string, Produto> produtos;
    PercorreLinhasArquivo(sint, [&](const std::string& linha) {
        if (TrechoLinha(linha, kChave + 1, 3) != "60I") return;
        const std::string r = TrechoLinha(linha, kChave + 1);
        // The group is 22 characters: 6 taken from the key's movement date, "00", then the
        // 14-character product. The std::map thus yields the records by month, then product.
        const std::string grupo =
            TrechoLinha(linha, 11, 6) + "00" + PreencheEspacosDireita(TrechoLinha(r, 43, 14), 14);
        // Layout: date at 0-7, quantity 8-20, value 21-33, base 34-45, tax code 46-49. Position 47
        // below and substr(46, 4) later both read the tax code.
        const std::string resumo = PreencheZerosEsquerda(TrechoLinha(r, 4, 8), 8) + TrechoLinha(r, 57, 13) +
                                   TrechoLinha(r, 70, 13) + TrechoLinha(r, 83, 12) +
                                   PreencheEspacosDireita(TrechoLinha(r, 95, 4), 4);
        const std::int64_t quantidade = InteiroCampo(TrechoLinha(r, 57, 13));
        const std::string codigo = TrechoLinha(resumo, 47, 4);
        Produto& p = produtos[grupo];
        Soma& s = codigo == "CANC" ? p.cancelados : p.outros;
        s.tem = true;
        s.quantidade = SomaVerificada(s.quantidade, quantidade);
        s.valor = SomaVerificada(s.valor, InteiroCampo(TrechoLinha(r, 70, 13)));
        s.base = SomaVerificada(s.base, InteiroCampo(TrechoLinha(r, 83, 12)));
        // A plain string comparison. With the fixed-width date first, the latest date wins, and
        // ties go to the larger quantity text. The first line always beats the empty initial
        // value.
        if (resumo > s.ultima) s.ultima = resumo;
    });
    std::string texto;
    std::size_t escritos = 0;
    auto escreve = [&](const std::string& produto, const Soma& s) {
        if (!s.tem) return;
        const std::string data = s.ultima.substr(0, 8);
        // The key "03" + date + "04" is 12 characters, which is why 60R lines use kChave60R. The
        // period is written as the date's characters 4-5 followed by 0-3.
        texto += "03" + data + "04" + "60R" + data.substr(4, 2) + data.substr(0, 4) + produto +
                 Zeros(s.quantidade, 13) + Zeros(s.valor, 16) + Zeros(s.base, 16) + s.ultima.substr(46, 4) +
                 std::string(54, ' ') + "\r\n";
        ++escritos;
    };
    // Within each product, the uncancelled sum comes before the "CANC" sum; a sum with no items
    // writes nothing.
    for (const auto& [grupo, p] : produtos) {
        escreve(grupo.substr(8, 14), p.outros);
        escreve(grupo.substr(8, 14), p.cancelados);
    }
    if (!texto.empty() && !plataforma::AnexaArquivoSeguro(sint, texto))
        throw ErroArquivoFiscal::AoGravar(sint);
    return escritos;
}

std::size_t MontaRegistros60(int modo) {
    // Mode 0 gives 60D; any other value gives 60R.
    return modo == 0 ? MontaRegistros60D() : MontaRegistros60R();
}

std::int64_t AjustaValorMonetario(std::int64_t valor, std::int64_t aliquota) {
    // From 1 000 000 up, the rate is first cut to whole percent. For example, 2 000 000 at 1800
    // becomes 2 000 000 × 18 / 100 = 360 000.
    if (valor < 1000000) return MultiplicaDivide(valor, aliquota, 10000, false);
    return MultiplicaDivide(valor, aliquota / 100, 100, false);
}

bool CodigoEhAliquota(const std::string& codigo) {
    return codigo.size() == 4 && EhNumerico(codigo);
}

Figuras60I CalculaFiguras60I(std::int64_t liquido, const std::string& codigo) {
    Figuras60I f;
    f.valor = liquido;
    const std::int64_t taxa = CodigoEhAliquota(codigo) ? InteiroCampo(codigo) : 0;
    // A code that is not a rate, a rate of 0, or one of 10000 or more leaves base and tax at 0 but
    // keeps the value. For example, 1000 at "1800" gives base 1000 and tax 180.
    if (taxa <= 0 || taxa >= 10000) return f;
    f.base = liquido;
    f.imposto = MultiplicaDivide(liquido, taxa, 10000, true);
    return f;
}

std::string Registro90(const std::string& cnpj, const std::string& inscricao, const ContagemSintegra& c) {
    auto n8 = [](std::size_t v) { return PreencheZerosEsquerda(std::to_string(v), 8); };
    // The "99" total adds 3 to the 60 and 75 counts, one for each fixed record: 10, 11 and 90.
    std::string r = "90" + PreencheZerosEsquerda(cnpj, 14) + PreencheEspacosDireita(inscricao, 14) + "60" +
                    n8(c.tipo60) + "75" + n8(c.tipo75) + "99" + n8(c.tipo60 + c.tipo75 + 3);
    // 126 characters when the CNPJ and the registration fit their 14 places.
    return PreencheEspacosDireita(r, 125) + "1";
}

ContagemSintegra GravaArquivoSintegra(const std::string& registro10, const std::string& registro11,
                                      const std::string& cnpj, const std::string& inscricao, bool com60I) {
    ContagemSintegra contagem;
    // With the switch off, zero counts are returned and no file is touched.
    if (!Estado().GeraSintegraAtivo) return contagem;
    const std::string pasta = DiretorioTemporarioRFD();
    const std::string saida = pasta + "SINTEGRA.TXT";
    // The keyed lines stay in the one text read from the file; only views of them are sorted.
    const std::string sint = LeArquivo(pasta + "SINT.TXT");
    std::vector<std::string_view> linhas;
    for (std::size_t i = 0; i < sint.size();) {
        std::size_t fim = sint.find('\n', i);
        if (fim == std::string::npos) fim = sint.size();
        std::size_t n = fim - i;
        if (n && sint[i + n - 1] == '\r') --n;
        // Empty lines, and lines that held only a CR, are dropped.
        if (n) linhas.emplace_back(sint.data() + i, n);
        i = fim + 1;
    }
    // A lexical sort of whole lines, so the key's prefix, dates and sub-type decide the record
    // order.
    std::sort(linhas.begin(), linhas.end());

    // The earlier file stays until this one is whole on disk.
    plataforma::SaidaSegura f(saida);
    if (!f.Aberta()) throw ErroArquivoFiscal::AoGravar(saida);
    f.Escreve(registro10 + "\r\n" + registro11 + "\r\n");
    auto trecho = [](std::string_view t, std::size_t inicio, std::size_t n) {
        // Positions are 1-based. A start past the end gives an empty view, and substr clamps n.
        return inicio - 1 < t.size() ? t.substr(inicio - 1, n) : std::string_view();
    };
    std::string_view anterior;
    for (std::string_view linha : linhas) {
        // A 60R's key is 12 characters, so its type is tested at position 13 before the
        // 20-character key is assumed.
        const bool e60R = trecho(linha, kChave60R + 1, 3) == "60R";
        const std::size_t chave = e60R ? kChave60R : kChave;
        // A line with nothing after its key is skipped.
        if (linha.size() <= chave) continue;
        const std::string_view registro = linha.substr(chave);
        const std::string_view tipo = registro.substr(0, 2);
        if (!com60I && registro.substr(0, 3) == "60I") continue;
        // anterior is the last record written, so a repeat that follows it is written once.
        if (registro == anterior) continue;
        // Positions 3 to 32 of a 75 are its two dates and product code.
        if (tipo == "75" && trecho(registro, 3, 30) == trecho(anterior, 3, 30)) continue;
        f.Escreve(registro);
        f.Escreve("\r\n");
        anterior = registro;
        // Only types 60 and 75 are counted; 60I lines count as 60 when they are written.
        if (tipo == "60")
            ++contagem.tipo60;
        else if (tipo == "75")
            ++contagem.tipo75;
    }
    f.Escreve(Registro90(cnpj, inscricao, contagem) + "\r\n");
    if (!f.Conclui()) throw ErroArquivoFiscal::AoGravar(saida);
    return contagem;
}

ContagemSintegra GravaArquivoSintegra() {
    const OpcoesSintegra& o = Sintegra();
    // Characters 3-16 and 17-30 of record 10 are the CNPJ and state registration, as
    // MontaRegistro10 lays them out.
    return GravaArquivoSintegra(o.Registro10, o.Registro11, TrechoLinha(o.Registro10, 3, 14),
                                TrechoLinha(o.Registro10, 17, 14), o.Flag60I);
}

}  // namespace tarvo
