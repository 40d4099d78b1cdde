/*
 * Shared helpers on 8-bit texts: digit extraction, zero and blank padding, decimal and date
 * formatting, case-folded comparisons, number parsing, word and field splitting, and small file
 * reads and writes. Most routines build on SomenteNumeros, Apara and the word scanners. The word
 * scanners treat any byte up to the blank (controls, tab, NUL) as a separator, and the positions
 * they take or give are counted from 1. Dates are compared through FormataData, so every date form
 * it accepts sorts the same way. The only state kept here is the cached temporary folder of
 * DiretorioTemporarioRFD, which a mutex guards.
 */
#include "driver/core/formatadores.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/arquivo.h"
#include "platform/pastas.h"

namespace fs = std::filesystem;

namespace tarvo {

namespace {

bool Digito(char c) {
    return c >= '0' && c <= '9';
}

// Words of a line separated by runs of blanks, with their start positions (from 0).
std::vector<std::pair<std::size_t, std::string>> Palavras(const std::string& linha) {
    std::vector<std::pair<std::size_t, std::string>> v;
    // Any byte up to the blank (tab, CR, NUL) separates words here, unlike PrimeiraPalavra, which
    // splits only at the blank itself.
    std::size_t i = 0;
    while (i < linha.size()) {
        while (i < linha.size() && static_cast<unsigned char>(linha[i]) <= ' ') ++i;
        if (i >= linha.size()) break;
        std::size_t ini = i;
        while (i < linha.size() && static_cast<unsigned char>(linha[i]) > ' ') ++i;
        v.push_back({ini, linha.substr(ini, i - ini)});
    }
    return v;
}

}  // namespace

// Keeps only '0' to '9', so signs, separators and letters vanish: "-1.234,50" gives "123450".
std::string SomenteNumeros(const std::string& texto) {
    std::string r;
    for (char c : texto)
        if (Digito(c)) r += c;
    return r;
}

// An all-zero text gives an empty one: "000" gives "", and "0070" gives "70".
std::string RemoveZerosEsquerda(const std::string& texto) {
    std::size_t i = 0;
    while (i < texto.size() && texto[i] == '0') ++i;
    return texto.substr(i);
}

// Non-digits are dropped first, and a longer number keeps its rightmost digits: ("12345", 3) gives
// "345", and ("7", 3) gives "007".
std::string PreencheZerosEsquerda(const std::string& texto, int largura) {
    if (largura <= 0) return {};
    std::string d = SomenteNumeros(texto);
    std::size_t n = static_cast<std::size_t>(largura);
    if (d.size() > n) return d.substr(d.size() - n);
    return std::string(n - d.size(), '0') + d;
}

// Always exactly `largura` characters: a longer text is cut at the right, and a shorter one is
// filled with blanks.
std::string PreencheEspacosDireita(const std::string& texto, int largura) {
    if (largura <= 0) return {};
    std::size_t n = static_cast<std::size_t>(largura);
    std::string r = texto.substr(0, n);
    r.resize(n, ' ');
    return r;
}

// Gives the last n characters, or the whole text when it is no longer than n.
std::string ParteDireita(const std::string& texto, int n) {
    if (n <= 0) return {};
    std::size_t k = static_cast<std::size_t>(n);
    return texto.size() <= k ? texto : texto.substr(texto.size() - k);
}

// Positions count from 1; zero, negative positions and positions past the end give an empty text
// instead of throwing.
std::string CaracterNaPosicao(const std::string& texto, int posicao) {
    if (posicao < 1 || static_cast<std::size_t>(posicao) > texto.size()) return {};
    return std::string(1, texto[static_cast<std::size_t>(posicao) - 1]);
}

bool EhNumerico(std::string_view texto) {
    // An empty text is no number: a code or count left empty must not pass for one.
    return !texto.empty() && std::all_of(texto.begin(), texto.end(), Digito);
}

namespace {
// Leading zeros go first, then the digits are padded so that at least one stays before the comma:
// with two places, "5" gives "0,05", "0012" gives "0,12", "12345" gives "123,45", and an empty
// text gives "0,00".
std::string FormataDecimais(const std::string& digitos, std::size_t casas) {
    std::string d = RemoveZerosEsquerda(SomenteNumeros(digitos));
    if (d.size() < casas + 1) d = std::string(casas + 1 - d.size(), '0') + d;
    return d.substr(0, d.size() - casas) + "," + d.substr(d.size() - casas);
}
}  // namespace

std::string FormataDuasDecimais(const std::string& digitos) {
    return FormataDecimais(digitos, 2);
}
std::string FormataTresDecimais(const std::string& digitos) {
    return FormataDecimais(digitos, 3);
}

// Looks for a comma first, then a point, and keeps whichever separator it finds: (2, "1.5") gives
// "1.50". Without a separator it appends a comma and `decimais` zeros, so (2, "12") gives "12,00",
// and a count of zero leaves just "12,". Extra decimals are never cut.
void CompletaDecimais(int decimais, std::string& texto) {
    std::size_t sep = texto.find(',');
    if (sep == std::string::npos) sep = texto.find('.');
    if (sep == std::string::npos) {
        texto += ',';
        texto.append(static_cast<std::size_t>(std::max(decimais, 0)), '0');
        return;
    }
    std::size_t tem = texto.size() - sep - 1;
    if (decimais > 0 && tem < static_cast<std::size_t>(decimais))
        texto.append(static_cast<std::size_t>(decimais) - tem, '0');
}

// The plain case needs the label, one blank and the value to fit: ("Total", "9,90", 12) gives
// "Total", three blanks, then "9,90".
std::string AlinhaTexto(const std::string& esquerda, const std::string& direita, int largura) {
    if (largura <= 0) return {};
    std::size_t w = static_cast<std::size_t>(largura);
    if (esquerda.size() + 1 + direita.size() <= w)
        return esquerda + std::string(w - esquerda.size() - direita.size(), ' ') + direita;
    // Too long for one line: the label keeps its start, one blank, and the value is cut to
    // what is left, so the result is still exactly one line of the width.
    std::string e = esquerda.substr(0, w > 2 ? w - 2 : 0);
    std::string r = e + " ";
    if (r.size() > w) r.resize(w);
    // Worked: width 10 with the label "Subtotal geral" gives "Subtotal " (nine characters)
    // followed by only the first character of the value.
    r += direita.substr(0, w - r.size());
    r.resize(w, ' ');
    return r;
}

// More than six digits are read as ddmmyyyy, padded or cut to eight, so "1122024" becomes
// "01/12/2024". Six digits or fewer are read as ddmmyy with the century fixed at 20, so "311224"
// becomes "31/12/2024". Only the digit count steers the split, never the separators.
std::string FormataData(const std::string& texto) {
    std::string d = SomenteNumeros(texto);
    if (d.size() > 6) {
        d = PreencheZerosEsquerda(d, 8);
        return d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4, 4);
    }
    d = PreencheZerosEsquerda(d, 6);
    return d.substr(0, 2) + "/" + d.substr(2, 2) + "/20" + d.substr(4, 2);
}

int ComparaDatas(const std::string& a, const std::string& b) {
    // The key reorders dd/mm/yyyy into yyyymmdd. Its digits have a fixed width, so plain string
    // order is date order: "31/12/2023" sorts before "010124".
    auto chave = [](const std::string& t) {
        std::string f = FormataData(t);  // dd/mm/yyyy
        return f.substr(6, 4) + f.substr(3, 2) + f.substr(0, 2);
    };
    std::string x = chave(a), y = chave(b);
    return x < y ? -1 : (x == y ? 0 : 1);
}

bool DataNoIntervalo(const std::string& data, const std::string& inicio, const std::string& fim) {
    // An empty bound puts every date outside the range; both bounds are inclusive.
    if (inicio.empty() || fim.empty()) return false;
    return ComparaDatas(inicio, data) <= 0 && ComparaDatas(data, fim) <= 0;
}

// Besides a to z, raises the Windows-1252 lower-case letters. Bytes 0xE0 to 0xFE move down by 32,
// except 0xF7 (the division sign). 0x9A, 0x9C and 0x9E move down by 16, and 0xFF maps to 0x9F.
// Every other byte is kept.
std::string MaiusculasAnsi(const std::string& texto) {
    std::string r = texto;
    for (char& ch : r) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 32);
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c = static_cast<unsigned char>(c - 32);
        else if (c == 0x9A || c == 0x9C || c == 0x9E)
            c = static_cast<unsigned char>(c - 16);
        else if (c == 0xFF)
            c = 0x9F;
        ch = static_cast<char>(c);
    }
    return r;
}

// Drops every byte up to the blank at both ends, including NUL, tab and CR; an all-blank text
// gives an empty one.
std::string Apara(const std::string& texto) {
    std::size_t a = 0, b = texto.size();
    while (a < b && static_cast<unsigned char>(texto[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(texto[b - 1]) <= ' ') --b;
    return texto.substr(a, b - a);
}

std::string AparaDireita(const std::string& texto) {
    std::size_t b = texto.size();
    while (b > 0 && static_cast<unsigned char>(texto[b - 1]) <= ' ') --b;
    return texto.substr(0, b);
}

// Removes only the blank itself, not tabs; the upper-casing makes the two comparisons below ignore
// blanks and letter case alike.
std::string TextoSemEspacos(const std::string& texto) {
    std::string r;
    for (char c : texto)
        if (c != ' ') r += c;
    return MaiusculasAnsi(r);
}

// Worked: " ab c" starts with "AB", since the two become "ABC" and "AB". An empty or all-blank `b`
// matches any `a`.
bool ComecaComTexto(const std::string& a, const std::string& b) {
    std::string x = TextoSemEspacos(a), y = TextoSemEspacos(b);
    return x.compare(0, y.size(), y) == 0 && x.size() >= y.size();
}

// An empty or all-blank `b` is found in every text.
bool ContemTexto(const std::string& a, const std::string& b) {
    return TextoSemEspacos(a).find(TextoSemEspacos(b)) != std::string::npos;
}

// Keeps what comes before the first NUL and never keeps the last byte: "ab\0cd" gives "ab",
// "abc\0" gives "abc", and "abc" with no NUL gives "ab".
std::string TextoAteNulo(const std::string& texto) {
    if (texto.empty()) return {};
    std::size_t nulo = texto.find('\0');
    return texto.substr(0, std::min(nulo, texto.size() - 1));
}

// High nibble first: 0x3A gives "3A".
std::string DoisHex(unsigned char c) {
    static const char* hex = "0123456789ABCDEF";
    return {hex[c >> 4], hex[c & 15]};
}

// Every byte is followed by a blank, the last one too: "AB" gives "41 42 ".
std::string HexaString(const std::string& texto) {
    std::string r;
    for (unsigned char c : texto) r += DoisHex(c) + ' ';
    return r;
}

// Gives sixteen characters, from the top bit of `primeiro` down to the bottom bit of `segundo`,
// with 'S' for a set bit and 'T' for a clear one: (0x80, 0x01) gives "STTTTTTT" followed by
// "TTTTTTTS".
std::string BitsSimNao(unsigned char primeiro, unsigned char segundo) {
    std::string r;
    for (unsigned char b : {primeiro, segundo})
        for (int i = 7; i >= 0; --i) r += ((b >> i) & 1) ? 'S' : 'T';
    return r;
}

std::int64_t ParaInteiro64(const std::string& texto, std::int64_t padrao) {
    std::size_t i = 0;
    while (i < texto.size() && (texto[i] == ' ' || texto[i] == '\t')) ++i;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) negativo = texto[i++] == '-';
    int base = 10;
    if (i < texto.size() && texto[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < texto.size() && texto[i] == '0' && (texto[i + 1] == 'x' || texto[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // An empty text, or a sign or prefix with nothing after it ("-", "$", "0x"), gives `padrao`.
    if (i >= texto.size()) return padrao;
    std::int64_t v = 0;
    for (; i < texto.size(); ++i) {
        char c = texto[i];
        int d;
        // Any other byte, trailing blanks included, gives `padrao`, so "12 " is not read as 12.
        if (Digito(c))
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return padrao;
        // Tests whether v * base + d would pass the maximum, without overflowing. The magnitude is
        // built as a positive number, so "-9223372036854775808" also gives `padrao`.
        if (v > (std::numeric_limits<std::int64_t>::max() - d) / base) return padrao;
        v = v * base + d;
    }
    // Worked: "-$1F" gives -31.
    return negativo ? -v : v;
}

int ParaInteiro(const std::string& texto, int padrao) {
    // A value that fits 64 bits but not int gives `padrao`; "3000000000" does.
    std::int64_t v = ParaInteiro64(texto, padrao);
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return padrao;
    return static_cast<int>(v);
}

std::string PrimeiraPalavra(const std::string& texto) {
    // Splits only at the blank, so a leading blank gives an empty word, and a text without a blank
    // is returned whole.
    auto p = texto.find(' ');
    return p == std::string::npos ? texto : texto.substr(0, p);
}

std::string PalavraDaDireita(const std::string& linha, int n, int* posicao) {
    if (posicao) *posicao = 0;
    // Counted from the right end: only the words up to the one asked are looked at.
    std::size_t fim = linha.size();
    // An n below 1 skips the loop and gives an empty word with posicao 0. Worked: "A 12,50 T" with
    // n 2 gives "12,50" at position 3.
    for (int k = 1; k <= n; ++k) {
        while (fim > 0 && static_cast<unsigned char>(linha[fim - 1]) <= ' ') --fim;
        if (fim == 0) return {};
        std::size_t ini = fim;
        while (ini > 0 && static_cast<unsigned char>(linha[ini - 1]) > ' ') --ini;
        if (k == n) {
            if (posicao) *posicao = static_cast<int>(ini) + 1;
            return linha.substr(ini, fim - ini);
        }
        fim = ini;
    }
    return {};
}

CodigoDescricao SeparaCodigoDescricao(int k, int modo, const std::string& linha) {
    CodigoDescricao r;
    auto palavras = Palavras(linha);
    if (palavras.empty()) return r;
    // The first word of the line is skipped; the code is the next word, cut to 14 characters.
    std::string resto = Apara(linha.substr(palavras[0].first + palavras[0].second.size()));
    std::size_t fimCodigo = resto.find(' ');
    r.codigo = resto.substr(0, std::min<std::size_t>(fimCodigo, 14));
    if (fimCodigo == std::string::npos) return r;
    std::size_t inicioDescricao = fimCodigo;
    while (inicioDescricao < resto.size() && resto[inicioDescricao] == ' ') ++inicioDescricao;
    std::string descricao;
    // Mode 1 takes everything after the code as the description; any other mode ends it before the
    // (k+3)-th word from the right.
    if (modo == 1) {
        descricao = resto.substr(inicioDescricao);
    } else {
        int pos = 0;
        // Worked, k 1: in "001 7891234 ARROZ 5KG 1 UN 10,00 10,00" the code is "7891234" and the
        // fourth word from the right is "1", so the description is "ARROZ 5KG".
        PalavraDaDireita(resto, k + 3, &pos);
        // pos counts from 1, so pos - 1 is the word's index in resto. A line with too few words
        // gives pos 0 and an empty description.
        std::size_t ate = pos > 0 ? static_cast<std::size_t>(pos - 1) : 0;
        if (ate > inicioDescricao) descricao = resto.substr(inicioDescricao, ate - inicioDescricao);
    }
    // The description is trimmed, then cut to 100 characters.
    r.descricao = Apara(descricao).substr(0, 100);
    return r;
}

// The last word must end in byte 0xB0 (the degree sign in Windows-1252). A blank line passes this
// test but fails later because it has no comma.
LinhaAliquota ValidaLinhaAliquota(bool comTipo, const std::string& linha) {
    LinhaAliquota r;
    const char grau = static_cast<char>(0xB0);
    std::string ultima = PalavraDaDireita(linha, 1);
    if (!ultima.empty() && ultima.back() != grau) return r;
    std::string valor;
    if (comTipo) {
        std::string tipo = Apara(PalavraDaDireita(linha, 2));
        // When the second word from the right is the kind 'A' or 'T', the value is the fourth word
        // from the right; otherwise it is the third. `tipo` is set before the value is checked, so
        // an invalid line can still carry it.
        if (tipo == "A" || tipo == "T") {
            valor = PalavraDaDireita(linha, 4);
            r.tipo = tipo[0];
        } else {
            valor = PalavraDaDireita(linha, 3);
        }
    } else {
        // Without kinds, the value is the last word minus its degree byte.
        valor = ultima.empty() ? ultima : ultima.substr(0, ultima.size() - 1);
    }
    std::size_t virgula = valor.find(',');
    if (virgula == std::string::npos) return r;
    // Only two or three decimals pass, and the value needs at least four characters. Only its last
    // six characters, commas removed, must be digits: "18,00" checks "1800" and is valid with 2
    // decimals, while in "1234,50" only "234,50" is examined.
    std::size_t decimais = valor.size() - virgula - 1;
    if (decimais != 2 && decimais != 3) return r;
    if (valor.size() < 4) return r;
    std::string fim = ParteDireita(valor, 6);
    fim.erase(std::remove(fim.begin(), fim.end(), ','), fim.end());
    if (!EhNumerico(fim)) return r;
    r.valida = true;
    r.decimais = static_cast<int>(decimais);
    return r;
}

// Fields count from 1, and a missing field and an empty one both give an empty text: with ';',
// "a;b;;c" gives "" for both 3 and 5.
std::string CampoDelimitado(const std::string& texto, int n, char separador) {
    if (n < 1) return {};
    std::size_t inicio = 0;
    for (int i = 1; i < n; ++i) {
        std::size_t p = texto.find(separador, inicio);
        if (p == std::string::npos) return {};
        inicio = p + 1;
    }
    std::size_t fim = texto.find(separador, inicio);
    return texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
}

// inicio counts from 1, and n may run past the end of the text.
std::string TrechoLinha(const std::string& texto, std::size_t inicio, std::size_t n) {
    if (inicio < 1 || inicio > texto.size()) return {};
    return texto.substr(inicio - 1, n);
}

// Only a CR just before an LF, or at the very end, is removed; a CR anywhere else stays in its
// line. "a\n\nb" gives three lines, the middle one empty.
std::vector<std::string> LinhasDoTexto(const std::string& texto) {
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fim = texto.find('\n', inicio);
        std::string linha = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        linhas.push_back(std::move(linha));
        if (fim == std::string::npos) break;
        inicio = fim + 1;
    }
    return linhas;
}

// Removes only a regular file. A folder, a missing path or a filesystem error gives false without
// throwing.
bool ApagaArquivo(const std::string& nome) {
    std::error_code ec;
    if (!fs::is_regular_file(nome, ec)) return false;
    return fs::remove(nome, ec);
}

bool CopiaArquivo(const std::string& origem, const std::string& destino, bool falhaSeExiste) {
    std::error_code ec;
    // The destination is deleted before the copy, so it is gone even when the copy then fails.
    // falhaSeExiste matters only when that delete left the destination in place.
    ApagaArquivo(destino);
    auto opcao = falhaSeExiste ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    return fs::copy_file(origem, destino, opcao, ec);
}

bool AnexaTextoArquivo(const std::string& nome, const std::string& texto) {
    return plataforma::AnexaArquivo(nome, texto);
}

bool GravaLinhaArquivo(const std::string& nome, const std::string& texto) {
    // Each line ends in CR LF, whatever the platform.
    return AnexaTextoArquivo(nome, texto + "\r\n");
}

bool GravaArquivo(const std::string& nome, const std::string& texto) {
    return plataforma::EscreveArquivo(nome, texto);
}

std::string LeArquivo(const std::string& nome) {
    // Binary mode, so CR LF pairs reach the caller unchanged; a missing file and an empty file
    // both give an empty text.
    std::ifstream f(nome, std::ios::binary);
    if (!f) return {};
    // In blocks, not character by character: day files and detail tapes run to megabytes.
    std::string texto;
    char bloco[65536];
    // The last, partial block fails the read but still has a gcount, so it is appended before the
    // loop ends.
    while (f.read(bloco, sizeof bloco) || f.gcount() > 0)
        texto.append(bloco, static_cast<std::size_t>(f.gcount()));
    return texto;
}

// Found whatever its letter case on disk: a folder written as "RFDTemp\" is this one. The
// lookup lists the program folder, so its answer is kept while that folder still exists.
std::string DiretorioTemporarioRFD() {
    static std::mutex trava;
    static std::string programa, pasta;
    // The program folder is found outside the lock. The lock then keeps the two cached strings
    // consistent when several threads call at once. The folder is looked up again when the program
    // folder has changed or the cached folder no longer exists.
    const std::string atual = plataforma::CaminhoCurto(plataforma::PastaPrograma());
    std::lock_guard<std::mutex> guarda(trava);
    if (atual != programa || !plataforma::ExistePasta(pasta)) {
        programa = atual;
        pasta = plataforma::PastaNaPasta(atual, "RFDTEMP");
    }
    return pasta;
}

}  // namespace tarvo
