// The ".seq" files and the function lists: what is written, what is read back, which names
// are taken and which lines are refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "comum/ambiente.h"
#include "console/sequencias/arquivo.h"
#include "console/sequencias/linha.h"
#include "platform/codepage.h"

namespace {

using seq::TComando;
using seq::TParametro;

TParametro Vazio(const std::string& nome, const std::string& tipo, bool entrada) {
    TParametro p;
    p.Nome = nome;
    p.Tipo = tipo;
    p.Entrada = entrada;
    return p;
}

TParametro Texto(const std::string& nome, const std::string& tipo, const std::string& valor) {
    TParametro p = Vazio(nome, tipo, true);
    p.ValorTexto = valor;
    p.Preenchido = true;
    return p;
}

TParametro Inteiro(const std::string& nome, const std::string& tipo, std::int32_t valor) {
    TParametro p = Vazio(nome, tipo, true);
    p.ValorInteiro = valor;
    p.Preenchido = true;
    return p;
}

TComando Comando(const std::string& nome, std::vector<TParametro> ps) {
    TComando c;
    c.Nome = nome;
    c.Quantidade = static_cast<int>(ps.size());
    c.Parametros = std::move(ps);
    return c;
}

void EsperaIgual(const TComando& a, const TComando& b) {
    EXPECT_EQ(a.Nome, b.Nome);
    EXPECT_EQ(a.Quantidade, b.Quantidade) << a.Nome;
    ASSERT_EQ(a.Parametros.size(), b.Parametros.size()) << a.Nome;
    for (std::size_t i = 0; i < a.Parametros.size(); ++i) {
        const TParametro &x = a.Parametros[i], &y = b.Parametros[i];
        EXPECT_EQ(x.Nome, y.Nome);
        EXPECT_EQ(x.Tipo, y.Tipo) << x.Nome;
        EXPECT_EQ(x.ValorTexto, y.ValorTexto) << x.Nome;
        EXPECT_EQ(x.ValorInteiro, y.ValorInteiro) << x.Nome;
        EXPECT_EQ(x.Preenchido, y.Preenchido) << x.Nome;
        EXPECT_EQ(x.Entrada, y.Entrada) << x.Nome;
    }
}

// Every kind of parameter a sequence holds, with text values carrying each character the
// line uses to separate its parts.
std::vector<TComando> Amostra() {
    return {
        Comando("Tarvo_LeituraX", {}),
        Comando("Tarvo_AbreCupom", {Texto("CPF", "string", "abc")}),
        Comando("Tarvo_VendeItem",
                {Texto("Codigo", "string", "001"),
                 Texto("Descricao", "string", "ARROZ (5 kg): tipo 1; \"bom\" d'agua"),
                 Texto("Aliquota", "string", "FF"), Texto("TipoQuantidade", "string", "I"),
                 Texto("Quantidade", "string", "1"), Inteiro("CasasDecimais", "integer", 2),
                 Texto("ValorUnitario", "string", "5,00"), Texto("TipoDesconto", "string", "%"),
                 Texto("Desconto", "string", "0000")}),
        Comando("Tarvo_Teste",
                {Vazio("Valor", "integer", true), Vazio("Texto", "string", true),
                 Inteiro("Negativo", "Integer", -2147483647 - 1), Texto("Branco", "String", "   três"),
                 Texto("Percentual", "string", "%28 %2 %zz 10%"),
                 Texto("Marca", "string", "!!!ParametroNaoPreenchido"), Texto("Hora", "pchar", "10:30:00"),
                 Texto("Letra", "Char", ";"), Texto("Linhas", "string", "a\r\nb\tc "),
                 Texto("Barra", "string", "C\\RFD\\x")}),
        Comando("Tarvo_VerificaEstadoGaveta", {Vazio("EstadoGaveta", "integer", false)}),
        Comando("Tarvo_DataHoraImpressora", {Vazio("Data", "string", false), Vazio("Hora", "string", false)}),
    };
}

// The written text is checked against exact expected strings, one per line. Any change to the
// escape rules, the marker texts, the type case or the encoding shows up here first.
TEST(ArquivoSequencia, WritesThePartsOfEachLine) {
    const std::string texto = seq::TextoSequencia(Amostra());
    // Values with escapes: the file begins with the mark that says so.
    const std::string marca = "#Belmora sequencia 2\r\n";
    // rfind from position 0 can only match at the very start, so this is a prefix test: the mark
    // must be the first bytes of the text, not just appear somewhere in it.
    ASSERT_EQ(texto.rfind(marca, 0), 0u) << texto;
    std::vector<std::string> linhas;
    // Splits what follows the mark on CRLF. f is assigned before each use, and i jumps past the
    // two separator bytes. A last line without its CRLF therefore fails the ASSERT below instead
    // of being dropped silently.
    for (std::size_t i = marca.size(), f; i < texto.size(); i = f + 2) {
        f = texto.find("\r\n", i);
        ASSERT_NE(f, std::string::npos);
        linhas.push_back(texto.substr(i, f - i));
    }
    // Exactly six lines, with no blank or trailing one. The fourth line shows the escape rules.
    // Only the first of three leading spaces becomes %20. A "%" followed by two hex digits gets
    // its own "%" escaped (%28 becomes %2528), while "%2 ", "%zz" and a final "%" stay. The first
    // "!" of a filled value that looks like the marker is escaped. CR and LF are escaped, but tab,
    // trailing space and backslashes are not. Only the type text is lower-cased.
    ASSERT_EQ(linhas.size(), 6u);
    // A command without parameters keeps its empty parentheses and the count 0 after them.
    EXPECT_EQ(linhas[0], "Tarvo_LeituraX();0");
    // Each parameter is written as name:type:value closed by ";", and the count follows the
    // closing parenthesis. "abc" needs no escape.
    EXPECT_EQ(linhas[1], "Tarvo_AbreCupom(CPF:string:abc;);1");
    // In Descricao, the parentheses, colon, semicolon and both quote kinds become percent escapes
    // of their ASCII codes. The comma in "5,00" and the lone "%" of TipoDesconto are written as
    // they stand. Nine parameters give the count 9.
    EXPECT_EQ(
        linhas[2],
        "Tarvo_VendeItem(Codigo:string:001;Descricao:string:ARROZ %285 kg%29%3A tipo 1%3B %22bom%22 d%27agua;"
        "Aliquota:string:FF;TipoQuantidade:string:I;Quantidade:string:1;CasasDecimais:integer:2;"
        "ValorUnitario:string:5,00;TipoDesconto:string:%;Desconto:string:0000;);9");
    // Types lower-cased, the markers for unfilled values, escapes only where needed,
    // Windows-1252 on disk.
    EXPECT_EQ(linhas[3],
              "Tarvo_Teste(Valor:integer:!!!ParametroNaoPreenchido;Texto:string:!!!ParametroNaoPreenchido;"
              "Negativo:integer:-2147483648;Branco:string:%20  tr\xEAs;Percentual:string:%2528 %2 %zz 10%;"
              "Marca:string:%21!!ParametroNaoPreenchido;Hora:pchar:10%3A30%3A00;Letra:char:%3B;"
              "Linhas:string:a%0D%0Ab\tc ;Barra:string:C\\RFD\\x;);10");
    // An output-only parameter is written with the return-variable marker rather than any value.
    // Its accented letter goes out as a single Windows-1252 byte.
    EXPECT_EQ(linhas[4],
              "Tarvo_VerificaEstadoGaveta(EstadoGaveta:integer:!!!Vari\xE1vel de retorno de dados;);1");
    // Both return variables get the marker, and the count 2 includes them: the count covers every
    // parameter, not only the inputs.
    EXPECT_EQ(linhas[5],
              "Tarvo_DataHoraImpressora(Data:string:!!!Vari\xE1vel de retorno de dados;"
              "Hora:string:!!!Vari\xE1vel de retorno de dados;);2");
}

// Save, read, then save again. The second save must reproduce the first file byte for byte, so
// writing and reading undo each other apart from the case of the type names.
TEST(ArquivoSequencia, SavesAndReopensByteForByte) {
    teste::PastaTemporaria pasta;
    const std::string caminho = pasta / "Sequencias/amostra.seq";
    const std::vector<TComando> original = Amostra();
    std::string erro;
    // The path points at a Sequencias subfolder inside the temporary folder. The error text is
    // printed only when the save fails.
    ASSERT_TRUE(seq::GravaSequencia(caminho, original, erro)) << erro;
    const std::string bytes = teste::LeArquivo(caminho);
    // The file on disk holds exactly the text TextoSequencia returns, mark and CRLFs included,
    // with nothing added or converted on the way.
    EXPECT_EQ(bytes, seq::TextoSequencia(original));

    std::vector<TComando> lidos;
    ASSERT_TRUE(seq::LeSequencia(caminho, lidos, erro)) << erro;
    ASSERT_EQ(lidos.size(), original.size());
    for (std::size_t i = 0; i < lidos.size(); ++i) {
        // The expectation is a copy, so `original` stays as Amostra built it and can be written
        // again below. Its types are lower-cased through unsigned char, because std::tolower on a
        // negative char value is undefined.
        TComando esperado = original[i];
        // Types come back as the file holds them: lower-cased.
        for (TParametro& p : esperado.Parametros)
            for (char& c : p.Tipo) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Every other field must come back unchanged. Escaped texts are decoded to their original
        // characters, the INT32 minimum is exact, and Preenchido and Entrada are as they were
        // written.
        EsperaIgual(lidos[i], esperado);
    }
    // Writing what was read must give the same bytes again. This shows that the re-read types,
    // markers and escapes are written back identically.
    ASSERT_TRUE(seq::GravaSequencia(caminho, lidos, erro)) << erro;
    EXPECT_EQ(teste::LeArquivo(caminho), bytes);
}

TEST(ArquivoSequencia, ReadsFilesWithoutEscapesAsTheyAreWritten) {
    // A value in quotes keeps its quotes and separators; "%" not followed by an escape code,
    // and backslashes, stay as they are; an integer parameter holds its number.
    std::vector<TComando> lidos;
    std::string erro;
    // The line ends are mixed. A CRLF line, a blank line that yields no command, a bare-LF line
    // and a last line with no terminator all load, giving three commands.
    ASSERT_TRUE(
        seq::LeTextoSequencia("Tarvo_ProgramaOperador(Operador:string:'JOSE: A';);1\r\n"
                              "\r\n"
                              "Tarvo_EspacoEntreLinhas(Espaco:integer:12;);1\n"
                              "Tarvo_X(Caminho:string:RFD\\2009%41\\10%;);1",
                              lidos, erro))
        << erro;
    ASSERT_EQ(lidos.size(), 3u);
    // The quotes stay part of the value, and the ": " between them does not split it into another
    // part.
    EXPECT_EQ(lidos[0].Parametros.at(0).ValorTexto, "'JOSE: A'");
    // A value under an integer type is parsed into ValorInteiro and counts as a filled input.
    EXPECT_EQ(lidos[1].Parametros.at(0).ValorInteiro, 12);
    EXPECT_TRUE(lidos[1].Parametros.at(0).Preenchido);
    EXPECT_TRUE(lidos[1].Parametros.at(0).Entrada);
    // Without the mark, "%41" is not decoded and both backslashes stay single.
    EXPECT_EQ(lidos[2].Parametros.at(0).ValorTexto, "RFD\\2009%41\\10%");
}

// A file is read as it was written: the escapes are read only in a file that begins with the
// mark of the files written with them; an older file keeps every "%" as it stands.
TEST(ArquivoSequencia, OnlyAMarkedFileIsReadWithEscapes) {
    // One line whose value holds a real escape (%3B), an escaped percent (%25) and a "%" not
    // followed by hex digits (%zz). It is read under five different file heads.
    const std::string linha = "Tarvo_X(P:string:ab%3Bcd %25 %zz;);1\r\n";
    const struct {
        const char* nome;
        std::string bytes;
        const char* valor;  // nullptr: refused
    } casos[] = {
        {"a file written before the escapes", linha, "ab%3Bcd %25 %zz"},
        {"the mark first", "#Belmora sequencia 2\r\n" + linha, "ab;cd % %zz"},
        {"blank lines before the mark", "\r\n  \r\n#Belmora sequencia 2\r\n" + linha, "ab;cd % %zz"},
        {"the mark after a command is no mark", "Tarvo_LeituraX();0\r\n#Belmora sequencia 2\r\n" + linha,
         nullptr},
        {"a later version", "#Belmora sequencia 3\r\n" + linha, nullptr},
    };
    // SCOPED_TRACE tags every failure inside this iteration with the case name, since the same
    // checks run for each head.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<TComando> lidos;
        std::string erro;
        const bool lido = seq::LeTextoSequencia(c.bytes, lidos, erro);
        // A refused file must name the mark in its error, whether the mark came after a command or
        // carried an unknown version.
        if (!c.valor) {
            EXPECT_FALSE(lido);
            EXPECT_NE(erro.find("#Belmora sequencia"), std::string::npos) << erro;
            continue;
        }
        // In an unmarked file the value keeps all three "%" forms. Under the mark, %3B and %25 are
        // decoded, and %zz, not a hex pair, is kept.
        ASSERT_TRUE(lido) << erro;
        ASSERT_EQ(lidos.size(), 1u);
        EXPECT_EQ(lidos[0].Parametros.at(0).ValorTexto, c.valor);
        // Saved again, it reads back the same: what needs an escape carries the mark.
        std::vector<TComando> deNovo;
        const std::string texto = seq::TextoSequencia(lidos);
        // Both possible values need an escape when written: ";" in one, a "%" before hex digits in
        // the other. So the saved text must start with the mark.
        EXPECT_EQ(texto.rfind("#Belmora sequencia 2\r\n", 0), 0u) << texto;
        // Reading the saved text must give back the same command, because the mark makes its
        // escapes decode to the value that was read.
        ASSERT_TRUE(seq::LeTextoSequencia(texto, deNovo, erro)) << erro;
        EsperaIgual(deNovo.at(0), lidos[0]);
    }
    // Without any escape the file has no mark: it is the same in either version.
    EXPECT_EQ(seq::TextoSequencia({Comando("Tarvo_LeituraX", {}),
                                   Comando("Tarvo_AbreCupom", {Texto("CPF", "string", "50% a")})}),
              "Tarvo_LeituraX();0\r\nTarvo_AbreCupom(CPF:string:50% a;);1\r\n");
}

TEST(ArquivoSequencia, RefusesALineThatDisagreesWithItsCountKeepingTheLinesBefore) {
    // Each case pairs a bad third line with a fragment its error must contain. Two parameters are
    // announced as three. "12:30" splits into an extra part, so one parameter cannot be matched.
    // With no parentheses and no ";", the name itself is read as the count. "doze" is not a
    // number, and 4294967296 is 2^32, beyond a 32-bit integer. A negative count is refused too.
    struct Caso {
        const char* linha;
        const char* motivo;
    } casos[] = {
        {"Tarvo_VendeItem(Codigo:string:001;Descricao:string:X;);3", "anuncia 3"},
        {"Tarvo_AbreCupom(CPF:string:12:30;);1", "anuncia 1"},
        {"Tarvo_LeituraX();x", "'x' não é um número inteiro válido"},
        {"Tarvo_LeituraX()", "'Tarvo_LeituraX' não é um número inteiro válido"},
        {"Tarvo_EspacoEntreLinhas(Espaco:integer:doze;);1", "'doze' não é um número inteiro válido"},
        {"Tarvo_EspacoEntreLinhas(Espaco:integer:4294967296;);1",
         "'4294967296' não é um número inteiro válido"},
        {"Tarvo_LeituraX();-1", "anuncia -1"},
    };
    // Every case puts the bad line third, between two good lines and before a good fourth one.
    for (const Caso& c : casos) {
        std::vector<TComando> lidos;
        std::string erro;
        const std::string texto = "Tarvo_LeituraX();0\r\nTarvo_AbreCupom(CPF:string:1;);1\r\n" +
                                  std::string(c.linha) + "\r\nTarvo_FechaCupom();0\r\n";
        EXPECT_FALSE(seq::LeTextoSequencia(texto, lidos, erro)) << c.linha;
        // Errors carry the 1-based number of the line that was refused.
        EXPECT_NE(erro.find("Linha 3: "), std::string::npos) << erro;
        EXPECT_NE(erro.find(c.motivo), std::string::npos) << erro;
        // The two lines before the bad one stay in lidos, in order. The good line after it is
        // never read.
        ASSERT_EQ(lidos.size(), 2u) << c.linha;
        EXPECT_EQ(lidos[1].Nome, "Tarvo_AbreCupom");
    }
}

TEST(ArquivoSequencia, OddLinesEitherLoadSaveAndLoadBackEqualOrAreRefusedWithTheirNumber) {
    struct Caso {
        std::string bytes;   // the file's second line (the first is always good)
        const char* motivo;  // nullptr: it loads; else a part of the refusal
    } casos[] = {
        {"Tarvo_LeituraX;0", nullptr},                // no parentheses
        {"Tarvo_X(P:String:abc;);1", nullptr},        // the type comes back as written: lower-cased
        {"Tarvo_X(P:string:'a;b' 50%;);1", nullptr},  // quotes and a lone "%"
        {"Tarvo_X(P:string:a" + std::string(1, '\0') + "b;);1", nullptr},
        {"\t(;0", "não tem nome de comando"},  // a name of a tab alone cannot be written back
        {"Tarvo_X(\t:string:a;);1", "não tem nome de parâmetro"},
        {"Tarvo_X(P:\t:a;);1", "não tem tipo de parâmetro"},
        {"Tarvo_X(P:integer:1" + std::string(1, '\0') + ";);1", "1\\x00"},  // shown, not cut
    };
    // The loop is indexed so the trace can name each case by its position. A name, parameter name
    // or type made of a tab alone counts as missing. A NUL after an integer appears in the message
    // as "1\x00", so the text is not cut short at the zero byte.
    for (std::size_t n = 0; n < std::size(casos); ++n) {
        const Caso& c = casos[n];
        SCOPED_TRACE("case " + std::to_string(n));
        std::vector<TComando> lidos;
        std::string erro;
        const bool lido = seq::LeTextoSequencia("Tarvo_LeituraX();0\r\n" + c.bytes + "\r\n", lidos, erro);
        if (c.motivo) {
            EXPECT_FALSE(lido);
            // rfind at position 0: the error must begin with the line number, not merely contain
            // it.
            EXPECT_EQ(erro.rfind("Linha 2: ", 0), 0u) << erro;
            EXPECT_NE(erro.find(c.motivo), std::string::npos) << erro;
            continue;
        }
        // A loaded line must survive a write and a read. The second load must equal the first
        // field by field, the NUL inside a text value included.
        ASSERT_TRUE(lido) << erro;
        std::vector<TComando> deNovo;
        ASSERT_TRUE(seq::LeTextoSequencia(seq::TextoSequencia(lidos), deNovo, erro)) << erro;
        ASSERT_EQ(deNovo.size(), lidos.size());
        for (std::size_t i = 0; i < lidos.size(); ++i) EsperaIgual(deNovo[i], lidos[i]);
    }
    // A file saved as UTF-16 says so, at its first line.
    std::vector<TComando> lidos;
    std::string erro;
    // A UTF-16 little-endian byte-order mark followed by two ASCII letters, each with a zero high
    // byte. The length 6 is passed explicitly so the embedded zero bytes stay in the string.
    EXPECT_FALSE(seq::LeTextoSequencia(std::string("\xFF\xFET\0(\0", 6), lidos, erro));
    EXPECT_EQ(erro.rfind("Linha 1: ", 0), 0u) << erro;
    EXPECT_NE(erro.find("UTF-16"), std::string::npos) << erro;
}

TEST(ArquivoSequencia, NamesFilesAndListsThemIgnoringCase) {
    // The ".seq" suffix is recognised only in lower case. "x.SEQ" and "venda.diaria" get ".seq"
    // appended, while a bare name gets it too.
    EXPECT_EQ(seq::ArquivoDaSequencia("x.seq"), "x.seq");
    EXPECT_EQ(seq::ArquivoDaSequencia("x.SEQ"), "x.SEQ.seq");
    EXPECT_EQ(seq::ArquivoDaSequencia("x"), "x.seq");
    EXPECT_EQ(seq::ArquivoDaSequencia("venda.diaria"), "venda.diaria.seq");
    // Refused names: either path separator, ".." alone, leading or inside a name, an absolute
    // path, and the empty name.
    for (const char* ruim : {"a/b", "a\\b", "..", "../x", "a..b", "/etc/passwd", ""})
        EXPECT_FALSE(seq::NomeSequenciaValido(ruim)) << ruim;
    // Accents, spaces, inner single dots and a name already ending in ".seq" are all accepted.
    for (const char* bom : {"x", "x.seq", "venda.diaria", "Sequência 1"})
        EXPECT_TRUE(seq::NomeSequenciaValido(bom)) << bom;

    teste::PastaTemporaria pasta;
    // A folder that does not exist lists nothing instead of failing.
    EXPECT_TRUE(seq::PegarSequencias(pasta / "falta").empty());
    // The files are written empty, since only their names matter to the listing.
    for (const char* n : {"b.SEQ", "a.seq", "C.Seq", "notas.txt", "seq", "x.seq.bak"})
        teste::EscreveArquivo(pasta / n, "");
    // A folder named like a sequence is listed too.
    std::filesystem::create_directory(pasta / "pasta.seq");
    // The listing keeps names ending in ".seq" in any case, and skips "seq", ".txt" and
    // ".seq.bak". It includes the folder and sorts ignoring case, so the order is a, b, C, pasta.
    // Names are returned as they are on disk.
    EXPECT_EQ(seq::PegarSequencias(pasta.Caminho()),
              (std::vector<std::string>{"a.seq", "b.SEQ", "C.Seq", "pasta.seq"}));

    // A folder or a missing file is not read, with a message.
    std::vector<TComando> lidos;
    std::string erro;
    // Being listed does not make it readable: the folder is refused, and its name appears in the
    // error.
    EXPECT_FALSE(seq::LeSequencia(pasta / "pasta.seq", lidos, erro));
    EXPECT_NE(erro.find("pasta.seq"), std::string::npos);
    EXPECT_FALSE(seq::LeSequencia(pasta / "nenhuma.seq", lidos, erro));
    EXPECT_NE(erro.find("nenhuma.seq"), std::string::npos);
    // Neither failed read leaves commands behind in lidos.
    EXPECT_TRUE(lidos.empty());
}

TEST(ArquivoSequencia, ReadsAFunctionList) {
    teste::PastaTemporaria pasta;
    // The list is stored in Windows-1252, converted here from UTF-8. Reading it must convert the
    // names back to UTF-8, as the accented last name shows.
    teste::EscreveArquivo(
        pasta / "lista.txt",
        plataforma::Utf8ParaCp1252("Tarvo_AbreCupom(CPF: string): integer; 1\r\n"
                                   "\r\n"
                                   "Tarvo_LeituraX: integer; 0\r\n"
                                   "Tarvo_VerificaEstadoGaveta(var EstadoGaveta: integer): integer; 1\r\n"
                                   "Tarvo_Descrição(Texto: string): integer; 1\r\n"));
    seq::ListaFuncoes lista;
    std::string erro;
    ASSERT_TRUE(seq::LeListaFuncoes(pasta / "lista.txt", lista, erro)) << erro;
    // Names come in file order. The blank line adds none, and a declaration without parentheses
    // still yields its name.
    EXPECT_EQ(lista.nomes, (std::vector<std::string>{"Tarvo_AbreCupom", "Tarvo_LeituraX",
                                                     "Tarvo_VerificaEstadoGaveta", "Tarvo_Descrição"}));
    // declaracoes runs parallel to nomes: one whole declaration line per name, without its CRLF.
    ASSERT_EQ(lista.declaracoes.size(), 4u);
    EXPECT_EQ(lista.declaracoes[1], "Tarvo_LeituraX: integer; 0");
    TComando c;
    // The "var" parameter of the stored declaration comes out as a return variable, not an input.
    ASSERT_TRUE(seq::GeraListaParametros(lista.declaracoes[2], c, erro)) << erro;
    ASSERT_EQ(c.Parametros.size(), 1u);
    EXPECT_FALSE(c.Parametros[0].Entrada);
    // A missing list fails with the file name in the message.
    EXPECT_FALSE(seq::LeListaFuncoes(pasta / "falta.txt", lista, erro));
    EXPECT_NE(erro.find("falta.txt"), std::string::npos);
}

}  // namespace
