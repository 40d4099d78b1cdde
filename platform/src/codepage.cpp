/*
 * Converts text between code pages through iconv, transliterating what the target lacks and
 * putting '?' for bytes that still cannot be converted. Four wrappers fix the common pairs, and a
 * byte table built once from the same conversion maps CP850 letters to their Windows-1252 bytes.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace plataforma {

// When iconv cannot open the pair, the text comes back unchanged. Output passes through a
// 1024-byte buffer, appended after each call.
std::string ConverteCodigo(const std::string& texto, const char* de, const char* para) {
    if (texto.empty()) return texto;
    std::string destino = std::string(para) + "//TRANSLIT";
    iconv_t cd = ::iconv_open(destino.c_str(), de);
    if (cd == reinterpret_cast<iconv_t>(-1)) return texto;
    std::string saida;
    saida.reserve(texto.size() * 2);
    char* entrada = const_cast<char*>(texto.data());
    std::size_t restaEntrada = texto.size();
    char buffer[1024];
    while (restaEntrada > 0) {
        char* out = buffer;
        std::size_t restaSaida = sizeof buffer;
        std::size_t r = ::iconv(cd, &entrada, &restaEntrada, &out, &restaSaida);
        saida.append(buffer, static_cast<std::size_t>(out - buffer));
        if (r == static_cast<std::size_t>(-1)) {
            // E2BIG only means the buffer filled: what it holds is already appended, so the loop
            // runs again with an empty one.
            if (errno == E2BIG) continue;
            // A byte the source cannot hold or the target cannot show: one '?' and go on.
            saida += '?';
            ++entrada;
            // The bad byte is skipped and the converter's shift state reset, so conversion resumes
            // at the next byte.
            --restaEntrada;
            ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    ::iconv_close(cd);
    return saida;
}

std::string Cp1252ParaUtf8(const std::string& t) {
    return ConverteCodigo(t, "WINDOWS-1252", "UTF-8");
}
std::string Utf8ParaCp1252(const std::string& t) {
    return ConverteCodigo(t, "UTF-8", "WINDOWS-1252");
}
std::string Cp1252ParaCp850(const std::string& t) {
    return ConverteCodigo(t, "WINDOWS-1252", "CP850");
}
std::string Cp850ParaCp1252(const std::string& t) {
    return ConverteCodigo(t, "CP850", "WINDOWS-1252");
}

const std::array<unsigned char, 256>& LetrasCp850ParaCp1252() {
    static const std::array<unsigned char, 256> tabela = [] {
        std::array<unsigned char, 256> t{};
        // Bytes below 0x80, such as 0x41, map to themselves. Any other byte also keeps its own
        // value unless it converts to exactly one Windows-1252 letter.
        for (int b = 0; b < 256; ++b) {
            t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b);
            if (b < 0x80) continue;
            const std::string c = Cp850ParaCp1252(std::string(1, static_cast<char>(b)));
            if (c.size() != 1) continue;
            const auto l = static_cast<unsigned char>(c[0]);
            // The letters of Windows-1252's upper half: À to ÿ but × and ÷, and the ordinals.
            if ((l >= 0xC0 && l != 0xD7 && l != 0xF7) || l == 0xAA || l == 0xBA)
                t[static_cast<std::size_t>(b)] = l;
        }
        return t;
    }();
    return tabela;
}

}  // namespace plataforma
