// One rule for every export that takes a range of dates or of Z counters: a range whose first
// end lies after its last, or that holds no Z reduction, fails with a named last error and
// writes no file; a success leaves no error behind.
#pragma once

#include <string>

namespace tarvo::intervalo {

// The printer's own code for a range without data, used for every refused range.
constexpr int kSemDados = 8089;
// Text of a range that holds no reduction.
extern const char* const kDataInexistente;

// The one reading of a date that an export takes: dd/mm/yyyy (also with "-" or "." between,
// or with a two-digit year), ddmmyy, ddmmyyyy or yyyymmdd, blanks around it trimmed; a day of
// the calendar from 1900 on. Its yyyymmdd, or empty when the text is none (31/02, 29/02 of a
// common year, day 00, a year-first text with separators such as 2027-02-20).
std::string ChaveData(const std::string& texto);
// The same date as dd/mm/yyyy, the form the printer's readings and the converter take; empty
// when the text is none.
std::string DataDoArgumento(const std::string& texto);

// True, with the last error -2 naming the first of the two texts that is no date (and a log
// line), when either is none: the export is refused before it asks or writes anything.
bool DatasRecusadas(const std::string& inicio, const std::string& fim);

// True, with the last error set, when the first date lies after the last. Texts that are no
// dates are left to DatasRecusadas.
bool DatasInvertidas(const std::string& inicio, const std::string& fim);
// The same for two Z counters.
bool ContadoresInvertidos(const std::string& primeiro, const std::string& ultimo);

// The last error of a range that holds no reduction; returns 0, the export's result.
int InformaSemReducao();

// True when an ATO COTEPE file names at least one Z reduction: its E01 line's first or last
// CRZ is not zero.
bool ArquivoTemReducao(const std::string& arquivo);

}  // namespace tarvo::intervalo
