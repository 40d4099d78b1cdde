#include "driver/fiscalfiles/ato.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "driver/core/configuracao.h"
#include "driver/core/erros.h"
#include "driver/core/estado.h"
#include "driver/core/exclusao.h"
#include "driver/core/formatadores.h"
#include "driver/core/registro.h"
#include "driver/fiscalfiles/campo_ato.h"
#include "driver/fiscalfiles/intervalo.h"
#include "driver/fiscalfiles/leiaute_ato.h"
#include "driver/fiscalfiles/leituras_fiscais.h"
#include "driver/fiscalfiles/memorias.h"
#include "driver/fiscalfiles/registros_ato.h"
#include "driver/fiscalfiles/rfd_conversao.h"
#include "driver/fiscalfiles/sintegra.h"
#include "platform/arquivo.h"
#include "platform/biblioteca.h"
#include "platform/pastas.h"

namespace tarvo::ato {

namespace {

// The printer's serial number, right-trimmed; the reading's result in `r`.
std::string NumeroSerie(int& r) {
    std::string serie;
    r = LeiturasDaImpressora().NumeroSerie(serie);
    return AparaDireita(serie);
}

void RetornoLeitura(const char* exportacao, int r) {
    GravaLog(std::string("Retorno da fun\xE7\xE3o ") + exportacao + ":" + std::to_string(r) + " - " +
             memorias::InformaRetornoLeitura(r));
}

// A date the printer answered, as its three numbers: read as every date of a call is; false
// when it is none.
bool SeparaData(const std::string& texto, int& ano, int& mes, int& dia) {
    const std::string chave = intervalo::ChaveData(texto);  // yyyymmdd
    if (chave.empty()) return false;
    ano = std::stoi(chave.substr(0, 4));
    mes = std::stoi(chave.substr(4, 2));
    dia = std::stoi(chave.substr(6, 2));
    return true;
}

std::string Aaaammdd(int ano, int mes, int dia) {
    return PreencheZerosEsquerda(std::to_string(ano), 4) + PreencheZerosEsquerda(std::to_string(mes), 2) +
           PreencheZerosEsquerda(std::to_string(dia), 2);
}

std::string NomeSemPasta(const std::string& arquivo) {
    std::size_t barra = arquivo.find_last_of("/\\");
    return barra == std::string::npos ? arquivo : arquivo.substr(barra + 1);
}

}  // namespace

std::string ExtensaoArquivoRFD(int ano, int mes, int dia) {
    return ExtensaoRFDData(Aaaammdd(ano, mes, dia));
}

char CaracterPeriodo(int tipoPeriodo) {
    switch (tipoPeriodo) {
        case 0:
            return 'D';
        case 2:
            return 'C';
        default:
            return 'M';
    }
}

const char* TextoLeitura(int tipoLeitura) {
    switch (tipoLeitura) {
        case 1:
            return "MF";
        case 2:
            return "MFD";
        default:
            return "TDM";
    }
}

int GeraArquivoATO17Binario(const std::string& dump, const std::string& saida, const std::string& inicio,
                            const std::string& fim, char tipoPeriodo, const std::string& usuario,
                            const std::string& tipoLeitura, const std::string& nomeNoLog) {
    GravaLog("Chamando a fun\xE7\xE3o DLLATO17GeraArquivo da ATO17.dll");
    GravaLog("DLLATO17GeraArquivo(" + dump + "," + (nomeNoLog.empty() ? saida : nomeNoLog) + "," + inicio +
             "," + fim + "," + std::string(1, tipoPeriodo) + "," + usuario + "," + tipoLeitura + ")");
    // Loaded for this call only and freed when it returns.
    plataforma::BibliotecaDinamica ato17;
    if (!ato17.Carrega("ATO17.dll")) return -1;
    return memorias::ChamaGeraArquivoATO17(ato17, dump, saida, inicio, fim, tipoPeriodo, usuario,
                                           tipoLeitura);
}

int GeraRFDBinario(const std::string& inicio, const std::string& fim, int tipoPeriodo, int tipoLeitura,
                   std::string& nome) {
    VezDosArquivos arquivos;
    // A date that is none, or a range that cannot hold a reduction, is refused before the
    // memories are read. The converter gets the dates as dd/mm/yyyy, whichever form the
    // caller used.
    const bool contadores = CaracterPeriodo(tipoPeriodo) == 'C';
    if (contadores ? intervalo::ContadoresInvertidos(inicio, fim)
                   : intervalo::DatasRecusadas(inicio, fim) || intervalo::DatasInvertidas(inicio, fim))
        return 0;
    const std::string de = contadores ? inicio : intervalo::DataDoArgumento(inicio),
                      ate = contadores ? fim : intervalo::DataDoArgumento(fim);
    int r = 0;
    const Configuracao& config = Config();
    std::string dump, saida;
    std::shared_ptr<memorias::TQovDlls> leitor;
    {
        // The serial number and the memories come from the printer: its line is this run's
        // meanwhile, and no longer.
        ComandoExclusivo linha;
        const std::string serie = NumeroSerie(r);
        GravaLog("Chamando Tarvo_GeraRFDBinario...");
        GravaLog("Tarvo_GeraRFDBinario(" + inicio + "," + fim + "," + std::to_string(tipoPeriodo) + "," +
                 std::to_string(tipoLeitura) + "," + nome + ")");
        GravaLog("Lendo as mem\xF3rias do ECF...");
        if (r == 1 && !SerieValida(serie)) {
            // A blank or garbled answer names no dump and no file, and would stand in every record.
            GravaLog("Retorno da fun\xE7\xE3o Tarvo_GeraRFDBinario:0 - " +
                     DefineErro(Falha::SerieInvalida, serie));
            return 0;
        }
        if (r == 1) {
            dump = config.PathTDM + memorias::NomeArquivoMemorias(serie);
            saida = config.PathRFD + serie + ".txt";
            if (saida.size() >= kTamanhoNomeArquivo) {
                // The name would not fit the caller's buffer: refused before anything is read.
                GravaLog(
                    "Nome do arquivo de sa\xED"
                    "da com mais de " +
                    std::to_string(kTamanhoNomeArquivo - 1) + " caracteres: " + saida);
                r = 16393;
            } else {
                leitor = memorias::SubstituiLeitor();
                GravaLog("Criando arquivo " + dump + "...");
                r = leitor->LeMemorias(dump, serie, true);
            }
        }
    }
    if (r == 1) {
        const std::string periodo(1, CaracterPeriodo(tipoPeriodo));
        const std::string leitura = TextoLeitura(tipoLeitura);
        GravaLog("Gerando arquivo do ATO COTEPE 1704");
        GravaLog("GeraArquivoATO17( " + dump + "," + saida + "," + de + "," + ate + "," + periodo + ",01," +
                 leitura + " )");
        // The converter writes beside the output; the file replaces an earlier one only when it
        // is whole and its range held a reduction.
        plataforma::SaidaSegura arquivo(saida);
        r = leitor->GeraArquivoATO17(dump, arquivo.Temporario(), de, ate, periodo[0], "01", leitura);
        if (r == 1 && !intervalo::ArquivoTemReducao(arquivo.Temporario())) {
            GravaLog("Retorno da fun\xE7\xE3o Tarvo_GeraRFDBinario:0 - ", intervalo::kDataInexistente);
            return intervalo::InformaSemReducao();
        }
        if (r == 1 && !arquivo.Conclui()) r = 16389;
        if (r == 1) nome = saida;
    }
    RetornoLeitura("Tarvo_GeraRFDBinario", r);
    return r;
}

int GeraRFDBinarioCRZ(const std::string& primeiro, const std::string& ultimo, int tipoPeriodo,
                      int tipoLeitura, std::string& nome) {
    VezDosArquivos arquivos;
    if (intervalo::ContadoresInvertidos(primeiro, ultimo)) return 0;
    std::string datas[2];
    const std::string* contadores[2] = {&primeiro, &ultimo};
    // Each reading and the code it leaves are this run's; the conversion leaves the line free.
    std::optional<ComandoExclusivo> linha(std::in_place);
    for (int i = 0; i < 2; ++i) {
        const std::string& crz = *contadores[i];
        std::string data;
        int r = LeiturasDaImpressora().LeData("DataReducao[" + crz + "]", data);
        int ano = 0, mes = 0, dia = 0;
        if (r == 1 && !SeparaData(data, ano, mes, dia)) r = 0;
        if (r != 1) {
            // A failed reading ends the call and says which counter failed, under the printer's
            // code (a missing reduction's) or the reading's own; never under 0.
            const int codigo = Erro().UltimoRetorno != 0 ? Erro().UltimoRetorno
                               : r != 0                  ? r
                                                         : intervalo::kSemDados;
            DefineErroDaImpressora(codigo, TextoFalha(Falha::DataReducaoIlegivel, {crz}));
            GravaLog("Erro: " + Erro().UltimaMensagem);
            return r;
        }
        datas[i] = Aaaammdd(ano, mes, dia);
    }
    linha.reset();
    GravaLog("Tarvo_GeraRFDBinarioCRZ=>Data Inicial:" + datas[0] + ";Data final:" + datas[1]);
    // The dates say only that both reductions exist: a reduction issued after midnight for the
    // day before has an emission date that selects other reductions by movement date. The
    // converter selects by the counters themselves, whatever period type was asked.
    (void)tipoPeriodo;
    return GeraRFDBinario(Apara(primeiro), Apara(ultimo), 2, tipoLeitura, nome);
}

int GeraRFDBinarioRJ(const std::string& inicio, const std::string& fim, int tipoPeriodo) {
    std::string nome;
    int r = GeraRFDBinario(inicio, fim, tipoPeriodo, 2, nome);
    if (r == 1) r = ConverteATO17ParaPAFRJ(nome);
    // A 0 already carries its own last error (a refused range, a conversion that failed).
    if (r != 0) RetornoLeitura("Tarvo_GeraRFDBinarioRJ", r);
    return r;
}

namespace {

// What is wrong with one record line of a known layout: its length, a control character, a
// numeric field that holds anything but digits; empty when it keeps its layout.
std::string ForaDoLeiaute(std::string_view linha, std::size_t tamanho, int tipo, std::size_t n) {
    const std::string registro = std::string(linha.substr(0, 3)), onde = " na linha " + std::to_string(n);
    for (char c : linha)
        if (EhCaractereControle(c)) return "caractere de controle" + onde;
    const LeiauteLinha leiaute = LeiauteDoTipo(tipo);
    if (leiaute.empty()) return {};
    const auto esperado = static_cast<std::size_t>(ComprimentoLinha(leiaute));
    if (tamanho < esperado) return "registro " + registro + " incompleto" + onde;
    if (tamanho > esperado)
        return "registro " + registro + " com " + std::to_string(tamanho) + " caracteres" + onde;
    std::size_t coluna = 0;
    for (const CampoLinha& campo : leiaute) {
        const std::string_view texto = linha.substr(coluna, static_cast<std::size_t>(campo.largura));
        coluna += static_cast<std::size_t>(campo.largura);
        if (campo.regra == Regra::N && !EhNumerico(std::string(texto)))
            return std::string("campo ") + campo.nome + " do registro " + registro + " fora do leiaute" +
                   onde;
    }
    return {};
}

// A Z counter of six digits, as the lines write it.
std::string Crz(std::int64_t n) {
    return PreencheZerosEsquerda(std::to_string(n), 6);
}

}  // namespace

std::string FaltaNoArquivoAto(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) return "arquivo n\xE3o encontrado: " + arquivo;
    int anterior = 0;
    bool ead = false, e01 = false;
    std::string serie;
    std::int64_t crzInicial = 0, crzFinal = 0;
    std::set<std::string> reducoes, totalizadores;  // the CRZ of the E12 and of the E13 lines
    // No record is longer than this; the rest of a longer line is only counted, so memory stays
    // bounded whatever the file holds.
    constexpr std::size_t kGuardado = 512;
    std::string linha;
    for (std::size_t n = 1; f.good(); ++n) {
        linha.clear();
        std::size_t tamanho = 0;
        int ultimo = EOF;
        for (int c; (c = f.get()) != EOF && c != '\n'; ++tamanho) {
            if (linha.size() < kGuardado) linha += static_cast<char>(c);
            ultimo = c;
        }
        if (ultimo == '\r') {
            --tamanho;
            if (linha.size() > tamanho) linha.pop_back();
        }
        const int tipo = TipoLinha(linha);
        const bool registro = linha.compare(0, 3, "EAD") == 0 || (linha[0] == 'E' && tipo >= 0 && tipo <= 21);
        // Lines that are no record are passed over, as the readers of the file do.
        if (linha.empty() || !registro) continue;
        if (ead) return "registro depois do EAD na linha " + std::to_string(n);
        if (std::string fora = ForaDoLeiaute(linha, tamanho, tipo, n); !fora.empty()) return fora;
        if (linha.compare(0, 3, "EAD") == 0) {
            ead = true;
            continue;
        }
        if (tipo < anterior) return "registros fora de ordem na linha " + std::to_string(n);
        anterior = tipo;
        // Every record is of the one printer the E01 names.
        const std::string esta = Apara(TrechoLinha(linha, 4, 20));
        if (tipo == 1) {
            e01 = true;
            serie = esta;
            if (!SerieValida(serie)) return "registro E01 sem n\xFAmero de s\xE9rie";
            crzInicial =
                InteiroCampo(TrechoLinha(linha, static_cast<std::size_t>(ColunaCampo(kLinhaE01, 12)), 6));
            crzFinal =
                InteiroCampo(TrechoLinha(linha, static_cast<std::size_t>(ColunaCampo(kLinhaE01, 13)), 6));
        } else if (e01 && esta != serie) {
            return "registro de outro n\xFAmero de s\xE9rie na linha " + std::to_string(n);
        }
        if (tipo == 12)
            reducoes.insert(TrechoLinha(linha, static_cast<std::size_t>(ColunaCampo(kLinhaE12, 5)), 6));
        if (tipo == 13)
            totalizadores.insert(TrechoLinha(linha, static_cast<std::size_t>(ColunaCampo(kLinhaE13, 5)), 6));
    }
    if (f.bad()) return "erro de leitura: " + arquivo;
    if (!e01) return "sem o registro E01";
    // Both ways write an E12 for each reduction the E01 names and the E13 lines of each E12: a
    // file cut short lacks the last of them. Each missing reduction is found within one step
    // past the E12 lines the file holds, whatever range its E01 names.
    const std::string semReducao = " da Redu\xE7\xE3o Z ";
    if (crzInicial > 0 && crzFinal >= crzInicial) {
        for (std::int64_t crz = crzInicial; crz <= crzFinal; ++crz)
            if (!reducoes.count(Crz(crz))) return "sem o registro E12" + semReducao + Crz(crz);
    } else if (crzInicial > 0 && crzFinal > 0) {
        // A counter that went round within the file: its two ends.
        for (std::int64_t crz : {crzInicial, crzFinal})
            if (!reducoes.count(Crz(crz))) return "sem o registro E12" + semReducao + Crz(crz);
    }
    for (const std::string& crz : reducoes)
        if (!totalizadores.count(crz)) return "sem o registro E13" + semReducao + crz;
    return {};
}

std::string NomePafRj(const std::string& arquivo) {
    const std::string nome = NomeSemPasta(arquivo);
    return arquivo.substr(0, arquivo.size() - nome.size()) + "PAF-RJ_" + nome;
}

int ConverteATO17ParaPAFRJ(const std::string& arquivo) {
    GravaLog("Convertendo arquivo para o PAF-RJ");
    int r = 0;
    if (!plataforma::ExisteArquivo(arquivo)) {
        GravaLog("O arquivo " + arquivo + " n\xE3o foi encotrado.");
    } else {
        static const char* const kFora[] = {"E03", "E04", "E05", "E06", "E07", "E08",
                                            "E09", "E10", "E11", "E12", "E13", "EAD"};
        std::vector<std::string> mantidas;
        for (std::string& linha : LinhasArquivo(arquivo)) {
            bool fora = false;
            for (const char* tipo : kFora) fora |= linha.compare(0, 3, tipo) == 0;
            if (fora) continue;
            if (linha.compare(0, 3, "E01") == 0) {
                std::size_t p = MaiusculasAnsi(linha).find("TDM");
                if (p != std::string::npos) linha.replace(p, 3, "MFD");
            }
            mantidas.push_back(std::move(linha));
        }
        // A file that ends in a line break gives an empty last piece: it is no line.
        if (!mantidas.empty() && mantidas.back().empty()) mantidas.pop_back();
        if (mantidas.size() < 2) {
            GravaLog(
                "N\xE3o foi poss\xEDvel realizar a convers\xE3o do arquivo, o arquivo de origem est\xE1 "
                "vazio.");
        } else {
            std::string texto;
            for (const std::string& linha : mantidas) texto += linha + "\r\n";
            const std::string destino = NomePafRj(arquivo);
            if (!plataforma::GravaArquivoSeguro(destino, texto)) throw ErroArquivoFiscal::AoGravar(destino);
            GravaLog("Convers\xE3o efetuada com sucesso - " + NomePafRj(NomeSemPasta(arquivo)));
            r = 1;
        }
    }
    RetornoLeitura("Tarvo_ConverteATO17ParaPAFRJ", r);
    return r;
}

int RFD_ConvertedaMFDMemorias(const std::string& n, const ReducaoEmCurso& z) {
    VezDosArquivos arquivos;
    const Configuracao& config = Config();
    const std::string falhaData = "Falha ao ler a data da Redu\xE7\xE3o Z n\xBA " + n;
    std::string serie, dump, data;
    {
        // The serial number, the memories and the reduction's date come from the printer: its
        // line is this run's meanwhile, and no longer.
        ComandoExclusivo linha;
        int r = 0;
        serie = NumeroSerie(r);
        if (r != 1 || !SerieValida(serie))
            throw ErroArquivoFiscal("Falha ao ler o n\xFAmero de s\xE9rie do ECF");
        dump = config.PathTDM + memorias::NomeArquivoMemorias(serie);
        if (memorias::LeMemoriasBinario(dump, serie, true) != 1)
            throw ErroArquivoFiscal("Falha ao ler as mem\xF3rias do ECF");
        if (LeiturasDaImpressora().LeData("DataMovimentoReducao[" + n + "]", data) != 1 &&
            LeiturasDaImpressora().LeData("DataReducao[" + n + "]", data) != 1)
            throw ErroArquivoFiscal(falhaData);
    }
    if (z.emAndamento && z.dataAbertura != z.data) {
        // The reduction closes a day opened earlier: the file is that day's.
        const std::string& a = z.dataAbertura;
        data = a.substr(0, 2) + "/" + a.substr(2 < a.size() ? 2 : a.size(), 2) + "/" +
               a.substr(4 < a.size() ? 4 : a.size(), 4);
        GravaLog("Redu\xE7\xE3o Z pendente, acertando data para gerar ato cotepe = " + a);
    }
    int ano = 0, mes = 0, dia = 0;
    if (!SeparaData(data, ano, mes, dia)) throw ErroArquivoFiscal(falhaData);
    const std::string diaTexto = Aaaammdd(ano, mes, dia);
    const std::string fim4 = serie.size() > 4 ? serie.substr(serie.size() - 4) : serie;
    const std::string saida = config.PathRFD + serie.substr(0, 3) + fim4 + ExtensaoArquivoRFD(ano, mes, dia);
    plataforma::SaidaSegura arquivo(saida);
    if (GeraArquivoATO17Binario(dump, arquivo.Temporario(), diaTexto, diaTexto, 'M', "01", "TDM", saida) !=
            1 ||
        !arquivo.Conclui())
        throw ErroArquivoFiscal("Falha ao gerar o arquivo do ATO COTEPE da Redu\xE7\xE3o Z n\xBA " + n);
    return 1;
}

int RfdDaReducao(const std::string& crz, const ReducaoEmCurso& z) {
    VezDosArquivos arquivos;
    GravaLog("Executando RFD_ConvertedaMFD");
    int resultado = 0;
    try {
        if (!Estado().ArmazenamentoRFD && Config().RfdPelasMemorias) {
            // The file from the printer's memory dump, through the outside libraries.
            resultado = RFD_ConvertedaMFDMemorias(crz, z);
        } else {
            resultado = RFD_ConvertedaMFDTexto(crz);
        }
    } catch (const std::exception& e) {
        GravaLog(std::string("Erro na execu\xE7\xE3o da fun\xE7\xE3o RFD_ConvertedaMFD: ") + e.what());
        DefineErro(Falha::ErroDoPasso, e.what());
        resultado = 0;
    }
    GravaLog("Retorno da fun\xE7\xE3o RFD_ConvertedaMFD: " + std::to_string(resultado));
    return resultado;
}

}  // namespace tarvo::ato
