/*
 * Builds and appends records to the daily call log. GravaLogDLL and GravaLogRetornoImpressora each
 * take the shared mutex from Trava, read the time through Agora and build the whole record in
 * memory. They then hand it to Anexa, which picks the file by the record's start day and appends
 * it in one write. DefineRelogioLogDLL swaps the clock under the same lock, so the clock cannot
 * change while a record is being built. Exceptions are caught and become a false return, with the
 * reason in falha when it is given.
 */
#include "console/binding/log_dll.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/arquivo.h"
#include "platform/pastas.h"

namespace belmora {

namespace {

const char* const kSeparador = "----------------";
const char* const kFimDeLinha = "\r\n";

// A function-local static, so the mutex exists on first use whatever the order of static
// initialisation; the two writers and the clock setter share it.
std::mutex& Trava() {
    static std::mutex m;
    return m;
}

// Stays empty until DefineRelogioLogDLL sets a function, and is read only by code that holds the
// lock.
std::function<plataforma::DataHora()>& Relogio() {
    static std::function<plataforma::DataHora()> r;
    return r;
}

plataforma::DataHora Agora() {
    const auto& r = Relogio();
    return r ? r() : plataforma::Agora();
}

// Appends one whole record. The caller holds the lock; the file is opened and closed for
// each record, and a new file begins with the separator line. On a failure `falha` (when
// given) names the file and the system's reason.
bool Anexa(const plataforma::DataHora& dia, const std::string& registro, std::string* falha) {
    const std::string nome = NomeLogDLL(dia);
    std::error_code ec;
    // Checked before opening, because opening to append creates the file. symlink_status with an
    // error code does not throw, and a failed check counts as a new file.
    const bool novo = !std::filesystem::exists(std::filesystem::symlink_status(nome, ec));
    plataforma::SaidaArquivo f(nome, true);
    const bool gravado =
        f.Escreve(novo ? kSeparador + std::string(kFimDeLinha) + registro : registro) && f.Fecha();
    // The folder goes before the relative name so the message shows where the file was looked for.
    if (!gravado && falha) *falha = plataforma::PastaAtual() + nome + ": " + std::strerror(f.Erro());
    return gravado;
}

}  // namespace

std::string NomeLogDLL(const plataforma::DataHora& agora) {
    char nome[40];
    // The modulo keeps each field within its width, so odd dates cannot overrun the buffer;
    // 2026-03-04 gives logDLL-20260304.txt.
    std::snprintf(nome, sizeof nome, "logDLL-%04d%02d%02d.txt", agora.ano % 10000, agora.mes % 100,
                  agora.dia % 100);
    return nome;
}

std::string CarimboLogDLL(const plataforma::DataHora& agora) {
    char texto[32];
    // For 9:05:07 and 42 ms this gives 09:05:07:042.
    std::snprintf(texto, sizeof texto, "%02d:%02d:%02d:%03d", agora.hora % 100, agora.minuto % 100,
                  agora.segundo % 100, agora.milissegundo % 1000);
    return texto;
}

bool GravaLogDLL(const std::string& chamada, const std::string& valores, int resultado, std::string* falha) {
    try {
        std::lock_guard<std::mutex> trava(Trava());
        // The start time stamps the call line and also picks the day's file, so a record that
        // crosses midnight stays in the file of the day it began.
        plataforma::DataHora inicio = Agora();
        std::string registro = CarimboLogDLL(inicio) + " > " + chamada + kFimDeLinha;
        // The clock is read again here, so the result line may carry a later stamp than the call
        // line.
        registro += CarimboLogDLL(Agora()) + " > Retorno da DLL: " + std::to_string(resultado) +
                    (resultado == 1 ? " (SUCESSO)" : " (ERRO)") + kFimDeLinha;
        // Only a result of 1 counts as success; a failed call gets no values line and no closing
        // separator.
        if (resultado == 1) {
            if (!valores.empty()) registro += valores + kFimDeLinha;
            registro += std::string(kSeparador) + kFimDeLinha;
        }
        return Anexa(inicio, registro, falha);
    } catch (const std::exception& e) {
        if (falha) *falha = NomeLogDLL(Agora()) + ": " + e.what();
        return false;
    }
}

bool GravaLogRetornoImpressora(int codigo, const std::string& mensagem, std::string* falha) {
    try {
        std::lock_guard<std::mutex> trava(Trava());
        plataforma::DataHora inicio = Agora();
        std::string registro =
            CarimboLogDLL(inicio) + " > Tarvo_RetornoImpressora(iCode, strMsg);" + kFimDeLinha;
        registro += "iCode=" + std::to_string(codigo) + kFimDeLinha;
        registro += "strMsg=" + mensagem + kFimDeLinha;
        registro += std::string(kSeparador) + kFimDeLinha;
        return Anexa(inicio, registro, falha);
    } catch (const std::exception& e) {
        if (falha) *falha = NomeLogDLL(Agora()) + ": " + e.what();
        return false;
    }
}

// Taking the lock means no record is half built when the clock changes.
void DefineRelogioLogDLL(std::function<plataforma::DataHora()> relogio) {
    std::lock_guard<std::mutex> trava(Trava());
    Relogio() = std::move(relogio);
}

}  // namespace belmora
