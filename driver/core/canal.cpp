#include "driver/core/canal.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <system_error>

#include "driver/core/formatadores.h"
#include "driver/core/registro.h"
#include "platform/pastas.h"
#include "platform/relogio.h"
#include "platform/vigia.h"

namespace tarvo {

namespace {

// How long one write may wait for the line to take the bytes.
constexpr int kPrazoEscritaMs = 1000;

// Why no lock file could be made in the lock folder.
std::string MotivoDoBloqueio(int erro) {
    switch (static_cast<std::errc>(erro)) {
        case std::errc::permission_denied:
        case std::errc::operation_not_permitted:
        case std::errc::read_only_file_system:
            return "pasta sem permiss\xE3o de escrita";
        case std::errc::no_such_file_or_directory:
        case std::errc::not_a_directory:
            return "pasta inexistente";
        default:
            return "erro do sistema " + std::to_string(erro);
    }
}

class CanalSerial final : public Canal {
  public:
    bool Abre(const std::string& nome, const plataforma::ConfiguracaoLinha& linha) override {
        if (porta_.Aberta()) return true;
        if (!porta_.Abre(nome)) return false;
        if (const int e = porta_.ErroDoBloqueio(); e != 0)
            GravaLog("<<Porta (", nome, ") aberta sem arquivo de bloqueio (", porta_.ArquivoDeBloqueio(),
                     ": ", MotivoDoBloqueio(e),
                     "): outro programa que respeite esses arquivos n\xE3o a v\xEA em uso>>");
        // Opening decides, as it did on Windows: a link that takes only part of the
        // settings (a pseudo-terminal has no parity, some USB adapters no handshake)
        // still carries the bytes.
        porta_.Configura(linha);
        return true;
    }
    bool Aberto() const override { return porta_.Aberta(); }
    void Fecha() override { porta_.Fecha(); }
    void Descarta() override { porta_.Descarta(); }
    bool Cts() const override { return porta_.Cts(); }
    std::string MotivoFalha() const override {
        using M = plataforma::PortaSerial::Motivo;
        switch (porta_.MotivoFalha()) {
            case M::Nenhum:
                return {};
            case M::Inexistente:
                return "porta inexistente";
            case M::Ocupada:
                if (const long dono = porta_.DonoDoBloqueio(); dono > 0)
                    return "porta em uso pelo processo " + std::to_string(dono) + " (" +
                           porta_.ArquivoDeBloqueio() + ")";
                return "porta em uso por outro programa";
            case M::SemPermissao:
                return "acesso \xE0 porta negado";
            case M::Outro:
                break;
        }
        return "erro do sistema " + std::to_string(porta_.ErroSistema());
    }
    bool Escreve(std::string_view bytes) override {
        return porta_.Escreve(bytes.data(), bytes.size(), kPrazoEscritaMs) == bytes.size();
    }
    FimLeitura Le(std::string& destino, std::size_t maximo, std::int64_t prazo) override {
        switch (porta_.LeAte(destino, maximo, prazo)) {
            case plataforma::PortaSerial::Resultado::Dados:
                return FimLeitura::Dados;
            case plataforma::PortaSerial::Resultado::Prazo:
                return FimLeitura::Prazo;
            case plataforma::PortaSerial::Resultado::Fim:
                break;
        }
        return FimLeitura::Fim;
    }

  private:
    plataforma::PortaSerial porta_;
};

// How often the exchange folder is looked at when no notification comes (a network share
// raises none for a file written on another machine).
constexpr int kIntervaloArquivoMs = 50;

class CanalArquivos final : public Canal {
  public:
    bool Abre(const std::string& nome, const plataforma::ConfiguracaoLinha&) override {
        if (!plataforma::ExistePasta(nome)) return false;
        comando_ = nome + "COMANDO.TXT";
        // Watching starts before the command is written, so a reply that comes at once is
        // seen. The watch is kept from command to command (closing one costs the kernel
        // milliseconds) and made anew only for another folder.
        if (!vigia_ || status_ != nome + "STATUS.TXT") {
            status_ = nome + "STATUS.TXT";
            vigia_ = std::make_unique<plataforma::VigiaArquivo>(status_);
        }
        entregue_.clear();
        aberto_ = true;
        return true;
    }
    bool Aberto() const override { return aberto_; }
    void Fecha() override { aberto_ = false; }
    void Descarta() override {
        ApagaArquivo(status_);
        entregue_.clear();
    }
    bool Cts() const override { return true; }
    bool Escreve(std::string_view bytes) override {
        GravaVersaoLog();
        GravaLog("ConfigRede=1 ", comando_);
        ApagaArquivo(comando_);
        return GravaArquivo(comando_, std::string(bytes) + "\r\n");
    }
    bool QuadroInteiro() const override { return true; }

    FimLeitura Le(std::string& destino, std::size_t maximo, std::int64_t prazo) override {
        if (!aberto_) return FimLeitura::Fim;
        for (;;) {
            if (Mudou(destino, maximo)) return FimLeitura::Dados;
            if (plataforma::Monotonico() >= prazo) return FimLeitura::Prazo;
            vigia_->Espera(prazo, kIntervaloArquivoMs);
        }
    }

  private:
    // Hands over the whole first line of STATUS.TXT (at most `maximo` bytes) when it differs
    // from the one handed over last: a file replaced or rewritten in place is read afresh,
    // never from where an earlier version ended.
    bool Mudou(std::string& destino, std::size_t maximo) {
        if (maximo == 0 || !vigia_->Existe()) return false;
        std::ifstream f(status_, std::ios::binary);
        if (!f) return false;
        // Room for what the file holds, not for `maximo`: the look repeats while a reply is
        // awaited, and a reply is a line of a few bytes.
        f.seekg(0, std::ios::end);
        const std::streamoff tamanho = f.tellg();
        f.seekg(0);
        if (tamanho <= 0 || !f) return false;
        std::string linha(std::min(static_cast<std::size_t>(tamanho), maximo), '\0');
        f.read(linha.data(), static_cast<std::streamsize>(linha.size()));
        linha.resize(static_cast<std::size_t>(f.gcount()));
        const std::size_t fim = linha.find_first_of("\r\n");
        if (fim != std::string::npos) linha.resize(fim);
        if (linha.empty() || linha == entregue_) return false;
        entregue_ = linha;
        destino += linha;
        return true;
    }

    std::string comando_, status_;
    std::unique_ptr<plataforma::VigiaArquivo> vigia_;
    std::string entregue_;
    bool aberto_ = false;
};

std::mutex& TravaFabrica() {
    static std::mutex m;
    return m;
}

FabricaCanal& Fabrica() {
    static FabricaCanal f;
    return f;
}

}  // namespace

std::unique_ptr<Canal> NovoCanalSerial() {
    return std::make_unique<CanalSerial>();
}
std::unique_ptr<Canal> NovoCanalArquivos() {
    return std::make_unique<CanalArquivos>();
}

void InstalaFabricaCanal(FabricaCanal fabrica) {
    std::lock_guard<std::mutex> g(TravaFabrica());
    Fabrica() = std::move(fabrica);
}

std::unique_ptr<Canal> NovoCanal() {
    std::lock_guard<std::mutex> g(TravaFabrica());
    if (Fabrica()) return Fabrica()();
    return NovoCanalSerial();
}

}  // namespace tarvo
