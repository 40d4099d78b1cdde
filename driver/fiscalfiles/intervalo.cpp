/*
 * Turns the date and counter texts an export receives into checks. ChaveData gives each date one
 * yyyymmdd key, and DataDoArgumento, DatasRecusadas and DatasInvertidas build on that key. Each
 * refusal sets the last error through DefineErro and writes a log line. ArquivoTemReducao looks
 * for a reduction in an ATO file that has already been written.
 */
#include "driver/fiscalfiles/intervalo.h"

#include <chrono>
#include <fstream>

#include "driver/core/erros.h"
#include "driver/core/formatadores.h"
#include "driver/core/registro.h"

namespace tarvo::intervalo {

const char* const kDataInexistente = "ErroCMDDataInvalida - Data solicitada inexistente.";

namespace {

// Columns of the first and last CRZ in an E01 line (0-based, six digits each).
constexpr std::size_t kColunaCRZInicial = 115, kColunaCRZFinal = 121;

// yyyymmdd of a day of the calendar from 1900 on; empty for any other numbers.
std::string Chave(int ano, int mes, int dia) {
    using namespace std::chrono;
    // The date is built before the range test, and data.ok() rejects a day past the month's end:
    // Chave(2023, 2, 29) is empty while Chave(2024, 2, 29) gives "20240229".
    const year_month_day data{year{ano}, month{static_cast<unsigned>(mes)}, day{static_cast<unsigned>(dia)}};
    if (ano < 1900 || mes < 1 || dia < 1 || !data.ok()) return {};
    return PreencheZerosEsquerda(std::to_string(ano), 4) + PreencheZerosEsquerda(std::to_string(mes), 2) +
           PreencheZerosEsquerda(std::to_string(dia), 2);
}

int Numero(const std::string& digitos, std::size_t de, std::size_t n) {
    return std::stoi(digitos.substr(de, n));
}

}  // namespace

std::string ChaveData(const std::string& texto) {
    const std::string t = Apara(texto);
    const std::string d = SomenteNumeros(t);
    if (d.size() != t.size()) {
        // dd/mm/yyyy or dd/mm/yy, one separator between the three.
        if ((t.size() != 10 && t.size() != 8) || d.size() != t.size() - 2) return {};
        // With exactly two non-digits, requiring the separators at positions 2 and 5 leaves the
        // digits as day, month and year; "2027-02-20" fails here because t[2] is '2'.
        const char separador = t[2];
        if ((separador != '/' && separador != '-' && separador != '.') || t[5] != separador) return {};
        // A two-digit year falls in 2000 .. 2099: "05/03/24" gives the digits "050324" and the key
        // "20240305".
        const int ano = t.size() == 10 ? Numero(d, 4, 4) : 2000 + Numero(d, 4, 2);
        return Chave(ano, Numero(d, 2, 2), Numero(d, 0, 2));
    }
    if (d.size() == 8) {
        // yyyymmdd when it reads as such, else ddmmyyyy: no text is a day both ways, for the
        // year of either reading is from 1900 on.
        const std::string chave = Chave(Numero(d, 0, 4), Numero(d, 4, 2), Numero(d, 6, 2));
        // For "05032024" the first reading is year 503 and comes out empty, so the second reading
        // gives "20240305".
        return chave.empty() ? Chave(Numero(d, 4, 4), Numero(d, 2, 2), Numero(d, 0, 2)) : chave;
    }
    if (d.size() == 6) return Chave(2000 + Numero(d, 4, 2), Numero(d, 2, 2), Numero(d, 0, 2));
    return {};
}

std::string DataDoArgumento(const std::string& texto) {
    const std::string c = ChaveData(texto);
    // Reorders the key's parts: "20240305" gives "05/03/2024".
    return c.empty() ? c : c.substr(6, 2) + "/" + c.substr(4, 2) + "/" + c.substr(0, 4);
}

bool DatasRecusadas(const std::string& inicio, const std::string& fim) {
    // Only the first unreadable text of the two is named in the error and the log.
    for (const std::string* data : {&inicio, &fim})
        if (ChaveData(*data).empty()) {
            GravaLog("Intervalo recusado: ", inicio, " a ", fim, " - ",
                     DefineErro(Falha::DataIlegivel, *data));
            return true;
        }
    return false;
}

bool DatasInvertidas(const std::string& inicio, const std::string& fim) {
    const std::string a = ChaveData(inicio), b = ChaveData(fim);
    // Both keys are fixed-width yyyymmdd, so comparing them as text orders them by date; equal
    // dates pass.
    if (a.empty() || b.empty() || a <= b) return false;
    GravaLog("Intervalo recusado: ", inicio, " a ", fim, " - ", DefineErro(Falha::DataInicialPosterior));
    return true;
}

bool ContadoresInvertidos(const std::string& primeiro, const std::string& ultimo) {
    const std::string a = Apara(primeiro), b = Apara(ultimo);
    // At most nine digits keep std::stol within range; a blank, non-numeric or longer counter is
    // not judged here, and equal counters pass.
    if (a.empty() || b.empty() || a.size() > 9 || b.size() > 9 || !EhNumerico(a) || !EhNumerico(b) ||
        std::stol(a) <= std::stol(b))
        return false;
    GravaLog("Intervalo recusado: ", primeiro, " a ", ultimo, " - ",
             DefineErro(Falha::ReducaoInicialPosterior));
    return true;
}

int InformaSemReducao() {
    DefineErro(Falha::DataInexistente);
    GravaLog("Nenhuma Redu\xE7\xE3o Z no intervalo: ", kDataInexistente);
    return 0;
}

bool ArquivoTemReducao(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::string linha;
    while (std::getline(f, linha)) {
        // The first E01 line alone decides; a file without one holds no reduction.
        if (linha.compare(0, 3, "E01") != 0) continue;
        if (linha.size() < kColunaCRZFinal + 6) return false;
        // The twelve characters from column 115 are CRZInicial and CRZFinal side by side, 115
        // being the sum of the widths before them in kLinhaE01; any character other than '0'
        // counts.
        const std::string crz = linha.substr(kColunaCRZInicial, 12);
        return crz.find_first_not_of('0') != std::string::npos;
    }
    return false;
}

}  // namespace tarvo::intervalo
