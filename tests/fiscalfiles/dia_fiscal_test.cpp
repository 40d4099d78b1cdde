// A day with every case the fiscal files must tell as the printer recorded it, sold on the
// emulated printer (a leap day), then a month boundary whose Z has no sales and one more day:
// the RFD of each reduction the text way, the period's ATO file the dump way, and the SPED
// and SINTEGRA files made from it, against the printer's memory and against each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "comum/ambiente.h"
#include "driver/core/configuracao.h"
#include "driver/core/estado.h"
#include "driver/core/formatadores.h"
#include "driver/core/registro.h"
#include "driver/fiscalfiles/ato.h"
#include "driver/fiscalfiles/leiaute_ato.h"
#include "driver/fiscalfiles/sintegra.h"
#include "driver/protocols/parametros/parametros.h"
#include "fiscalfiles/rfd_emulador.h"
#include "fiscalfiles/sped_ato.h"
#include "platform/codepage.h"
#include "tarvo.h"

namespace {

using namespace tarvo;
namespace fs = std::filesystem;
using teste::Passos;
using Registros = std::vector<std::vector<std::string>>;

const std::pair<const char*, std::string> kFim = {"EncerraDocumento", "Operador=\"ANA\""};
// Builds the parameters of one VendeItem step. For example, Item(kT18, "F", "5,00") gives
// PercentualAliquota=18,00 CodProduto="F" NomeProduto="PRODUTO F" PrecoUnitario=5,00
// Quantidade=1,000. The product code is the key by which the checks below find the item in every
// file, so each case keeps its codes unique to it.
std::string Item(const char* aliquota, const char* codigo, const char* preco,
                 const char* quantidade = "1,000") {
    return std::string(aliquota) + " CodProduto=\"" + codigo + "\" NomeProduto=\"PRODUTO " + codigo +
           "\" PrecoUnitario=" + preco + " Quantidade=" + quantidade;
}
// The rate part of Item for the 18,00 percentage; the other cases select a rate with CodAliquota
// instead.
const char* const kT18 = "PercentualAliquota=18,00";
// A text as the printer keeps it (code page 850), and as the files write it (Windows-1252),
// from the UTF-8 of this source.
std::string Cp850(const char* utf8) {
    // Names sent to the emulated printer go through this conversion, so the printer holds the
    // bytes it would hold for text typed on it.
    return plataforma::ConverteCodigo(utf8, "UTF-8", "CP850");
}
// The expected form of the same names in the ATO, SPED and SINTEGRA files, compared byte for byte
// against what both ways write.
std::string Cp1252(const char* utf8) {
    return plataforma::ConverteCodigo(utf8, "UTF-8", "WINDOWS-1252");
}
// Products whose names hold every accented letter of the language, upper and lower case.
const std::pair<const char*, const char*> kAcentuados[] = {{"ACENTO1",
                                                            "AÇÚ"
                                                            "CAR Í"
                                                            "NDIO ÂNCORA"},
                                                           {"ACENTO2", "PÊSSEGO ÁGUA À ÓLEO"},
                                                           {"ACENTO3",
                                                            "CAFÉ LIMÃO PÕ"
                                                            "E Ô Ü"},
                                                           {"ACENTO4", "maçã água pêssego"},
                                                           {"ACENTO5",
                                                            "açí à vôo põ"
                                                            "e último"},
                                                           {"ACENTO6",
                                                            "café lingüiç"
                                                            "a ó"
                                                            "culos"}};
// Sent as the buyer's name in the accented receipt, then expected at E14 field 17 in both ways'
// files.
const char* const kComprador = "JOSÉ DA CONCEIÇÃO";
// Adjacent literals join into one string; it names the payment form that is defined, paid with and
// later sought in E21 and E18.
const char* const kCartao =
    "CARTÃO CRÉ"
    "DITO";
// Builds the accented case as one receipt. The payment form is defined before the receipt opens,
// and PagaCupom names it. Each product of kAcentuados is sold once at 1,00, so the 6,00 paid
// equals six items at 1,00; adding a product would require changing that payment.
Passos Acentuados() {
    Passos p = {{"DefineMeioPagamento", "NomeMeioPagamento=\"" + Cp850(kCartao) + "\""},
                {"AbreCupomFiscal", "NomeConsumidor=\"" + Cp850(kComprador) + "\""}};
    for (const auto& [codigo, nome] : kAcentuados)
        p.push_back({"VendeItem", std::string(kT18) + " CodProduto=\"" + codigo + "\" NomeProduto=\"" +
                                      Cp850(nome) + "\" PrecoUnitario=1,00 Quantidade=1,000"});
    p.push_back({"PagaCupom", "NomeMeioPagamento=\"" + Cp850(kCartao) + "\" Valor=6,00"});
    p.push_back({"EncerraDocumento", "Operador=\"ANA\""});
    return p;
}

// The days, each a table of receipts, one case each (its product codes name it in every file):
// a leap day with every case, a Z with no sales on the first of the month, a day whose Z is
// issued past midnight, the day after it; then ten days of two of the leap day's cases each, a
// fortnight over the month's turn.
struct Dia {
    // A dd/mm/yyyy date that Relogio sets before the day's cases are sent.
    std::string data;
    // Each case's name is used in SCOPED_TRACE and also as a prefix that Vezes counts, so changing
    // a name changes the totals the test expects.
    std::vector<std::pair<const char*, Passos>> casos;
    const char* z = nullptr;  // the date and time its Z is issued at; none: the day at 10:00
};
// In the first case, 4,99 × 2,500 = 12,475, and the item at position 5 (CANCITEM) is cancelled. In
// the second, 7,77 + 8,63 = 16,40 plus 10 % = 18,04, which is paid as 9,02 twice. The 02/03 day
// sets z, so its reduction is issued at 00:02 on 03/03; that day is reduction 3 in the range check
// at the end.
const std::vector<Dia> kPrimeirosDias = {
    {"29/02/2012",
     {{"four rates, a cancelled item, an item discount, a subtotal discount, a CPF buyer",
       {{"AbreCupomFiscal", "IdConsumidor=\"123.456.789-09\" NomeConsumidor=\"JOSE DA SILVA\""},
        {"VendeItem", Item(kT18, "T18", "4,99", "2,500")},
        {"VendeItem", Item("CodAliquota=-2", "F", "5,00")},
        {"VendeItem", Item("CodAliquota=-3", "I", "30,00")},
        {"VendeItem", Item("CodAliquota=-4", "N", "3,50", "2,000")},
        {"VendeItem", Item(kT18, "CANCITEM", "8,00")},
        {"CancelaItemFiscal", "NumItem=5"},
        {"AcresceItemFiscal", "Cancelar=false NumItem=1 ValorAcrescimo=-1,00"},
        {"AcresceSubtotal", "Cancelar=false ValorAcrescimo=-2,35"},
        {"PagaCupom", "CodMeioPagamento=-2 Valor=60,00"},
        kFim}},
      {"a 10 % subtotal surcharge paid in two equal payments, a CNPJ buyer",
       {{"AbreCupomFiscal", "IdConsumidor=\"11.222.333/0001-81\" NomeConsumidor=\"MERCADO LTDA\""},
        {"VendeItem", Item(kT18, "ACR18", "7,77")},
        {"VendeItem", Item("CodAliquota=-2", "ACRF", "8,63")},
        {"AcresceSubtotal", "Cancelar=false ValorPercentual=10,00"},
        {"PagaCupom", "CodMeioPagamento=-2 Valor=9,02"},
        {"PagaCupom", "CodMeioPagamento=-2 Valor=9,02"},
        kFim}},
      {"a receipt cancelled while open",
       {{"AbreCupomFiscal", ""}, {"VendeItem", Item(kT18, "ABERTO", "10,00")}, {"CancelaCupom", ""}}},
      {"a receipt closed and then cancelled",
       {{"AbreCupomFiscal", ""},
        {"VendeItem", Item(kT18, "FECHADO", "3,00")},
        {"PagaCupom", "CodMeioPagamento=-2 Valor=3,00"},
        kFim,
        {"CancelaCupom", ""}}},
      {"an item discount taken back",
       {{"AbreCupomFiscal", ""},
        {"VendeItem", Item(kT18, "DESCCANC", "39,90")},
        {"AcresceItemFiscal", "Cancelar=false NumItem=1 ValorAcrescimo=-2,00"},
        {"AcresceItemFiscal", "Cancelar=true NumItem=1"},
        {"VendeItem", Item(kT18, "ACRCANC", "1,00")},
        {"AcresceItemFiscal", "Cancelar=false NumItem=2 ValorAcrescimo=0,25"},
        {"AcresceItemFiscal", "Cancelar=true NumItem=2"},
        {"PagaCupom", "CodMeioPagamento=-2 Valor=40,90"},
        kFim}},
      {"a subtotal discount taken back",
       {{"AbreCupomFiscal", ""},
        {"VendeItem", Item(kT18, "SUBCANC", "44,28")},
        {"AcresceSubtotal", "Cancelar=false ValorAcrescimo=-3,00"},
        {"AcresceSubtotal", "Cancelar=true"},
        {"PagaCupom", "CodMeioPagamento=-2 Valor=44,28"},
        // The host's free text after the payments, worded like amount lines.
        {"ImprimeTexto", "TextoLivre=\"DESCONTO FIDELIDADE 3,00\nTOTAL DE PONTOS 12\""},
        kFim}},
      {"three-decimal figures, services, an item surcharge, a surcharge taken back, then a discount",
       {{"AbreCupomFiscal", ""},
        {"VendeItem", Item(kT18, "DEC3", "4,962", "1,209")},
        {"VendeItem", Item("CodAliquota=3", "SERV", "10,00")},
        {"VendeItem", Item("CodAliquota=-11", "SERVF", "5,00")},
        {"VendeItem", Item("CodAliquota=-2", "ST", "7,35", "0,750")},
        {"AcresceItemFiscal", "Cancelar=false NumItem=2 ValorPercentual=10,00"},
        {"AcresceSubtotal", "Cancelar=false ValorPercentual=5,00"},
        {"AcresceSubtotal", "Cancelar=true"},
        {"AcresceSubtotal", "Cancelar=false ValorAcrescimo=-1,11"},
        {"PagaCupom", "CodMeioPagamento=-2 Valor=30,00"},
        kFim}},
      {"a receipt cancelled while open after an item cancellation",
       {{"AbreCupomFiscal", ""},
        {"VendeItem", Item(kT18, "ABERTOCI", "4,00", "1,500")},
        {"VendeItem", Item(kT18, "ABERTOVI", "6,00")},
        {"CancelaItemFiscal", "NumItem=1"},
        {"CancelaCupom", ""}}},
      {"names with accents: the items', the buyer's, a payment form's", Acentuados()}}},
    {"01/03/2012", {}},
    {"02/03/2012",
     {{"a sale",
       {{"AbreCupomFiscal", ""},
        {"VendeItem", Item(kT18, "DIA3", "2,00")},
        {"PagaCupom", "CodMeioPagamento=-2 Valor=2,00"},
        kFim}}},
     "03/03/2012 00:02:00"},
    {"03/03/2012",
     {{"a sale the morning after a reduction issued past midnight",
       {{"AbreCupomFiscal", ""},
        {"VendeItem", Item("CodAliquota=3", "DIA4", "6,00")},
        {"PagaCupom", "CodMeioPagamento=-2 Valor=6,00"},
        kFim}}}},
};
// Adds ten days after the four first days, 04/03 to 13/03. Day n gets the leap day's cases n and
// n+3 modulo their count of nine. For example, n = 0 gives cases 0 and 3, and n = 9 gives cases 0
// and 3 again. That makes fourteen days and fourteen reductions, from 29/02 to 13/03, which is the
// period passed to the file generators.
std::vector<Dia> Quinzena() {
    std::vector<Dia> dias = kPrimeirosDias;
    const auto& casos = kPrimeirosDias.front().casos;
    for (std::size_t n = 0; n < 10; ++n) {
        const std::string dia = std::to_string(4 + n);
        // Pads one-digit days, so "4" becomes "04/03/2012" and the date keeps the dd/mm/yyyy width
        // that Relogio reads.
        dias.push_back({(dia.size() < 2 ? "0" + dia : dia) + "/03/2012",
                        {casos[n % casos.size()], casos[(n + 3) % casos.size()]}});
    }
    return dias;
}
const std::vector<Dia> kDias = Quinzena();
// How many times the cases named so were sold over the fortnight.
std::int64_t Vezes(std::string_view inicio) {
    std::int64_t n = 0;
    for (const Dia& d : kDias)
        for (const auto& [caso, passos] : d.casos) n += std::string_view(caso).starts_with(inicio);
    return n;
}
// Products of no sale: none may reach a tax total.
const std::set<std::string> kNaoVendidos = {"CANCITEM", "ABERTO", "FECHADO", "ABERTOCI", "ABERTOVI"};

using teste::Centavos;
using teste::sped::CamposAto;

// Every C490 of a reduction is the sum of that reduction's C470 of its CST, CFOP and rate, and
// no two C490 of a reduction share them.
void ConfereC490(const Registros& sped, const std::string& nome) {
    // Keyed by "CST|CFOP|rate", in cents; both maps hold one reduction at a time.
    std::map<std::string, std::int64_t> c470, c490;
    int z = 0;
    // Compares the current reduction's sums and empties both maps for the next one.
    auto fecha = [&] {
        EXPECT_EQ(c490, c470) << nome << " reduction " << z;
        c470.clear();
        c490.clear();
    };
    for (const auto& l : sped) {
        if (l[0] == "C405") {
            // The first C405 has no reduction before it to close; each later C405 closes the
            // previous one. The post-increment is what makes this distinction.
            if (z++) fecha();
        } else if (l[0] == "C470") {
            // A C470 adds its field 5 to the key built from its fields 6, 7 and 8, so several
            // items of the same CST, CFOP and rate add up to one amount.
            c470[l[6] + "|" + l[7] + "|" + l[8]] += Centavos(l[5]);
        } else if (l[0] == "C490") {
            // emplace fails on a key already present, which makes a second C490 with the same CST,
            // CFOP and rate in one reduction fail the test.
            EXPECT_TRUE(c490.emplace(l[1] + "|" + l[2] + "|" + l[3], Centavos(l[4])).second) << nome;
        }
    }
    // The last reduction has no C405 after it, so it is closed here.
    fecha();
}

// Periodo must run first, because it fills every field below; the test then reads them and the
// files they name.
class DiaFiscal : public teste::RfdComEmulador {
  protected:
    // Holds the last day's head lines followed by every day's E12-and-later records, grouped by
    // type.
    std::vector<std::string> texto;  // the text way's lines of the period
    // atoTexto is where texto is written. atoDump is empty until Periodo copies the period's
    // dump-way file there.
    std::string atoTexto = home / "texto.txt", atoDump;
    std::vector<std::string> diasTexto;  // each reduction's RFD file as the text way wrote it
    std::vector<std::string> sintTexto;  // the text way's SINTEGRA lines, without their keys

    void SetUp() override {
        RfdComEmulador::SetUp();
        // Configura runs after the base SetUp, which provides home and the emulator that the rest
        // of the fixture uses.
        Configura(PathTdm());
    }
    // Every day sold and closed, its RFD the text way; the period's ATO file both ways.
    void Periodo() {
        // cabeca keeps only the latest day's head lines; registros gathers every day's records.
        std::vector<std::string> cabeca, registros;
        for (std::size_t n = 0; n < kDias.size(); ++n) {
            Relogio(kDias[n].data);
            for (const auto& [caso, passos] : kDias[n].casos) {
                SCOPED_TRACE(caso);
                Envia(passos);
                // Stops the period at the first fatally failing case, so later days are not sold
                // or reduced on top of a broken printer state.
                if (HasFatalFailure()) return;
            }
            // Only a day with z moves the emulator's clock, after its sales and before its
            // reduction. "03/03/2012 00:02:00" splits into the first 10 characters as the date and
            // the characters from index 11 on as the time.
            if (kDias[n].z) {
                emulador::DataHora z;
                z.LeData(std::string(kDias[n].z).substr(0, 10));
                z.LeHora(std::string(kDias[n].z).substr(11));
                e.Altera([&](emulador::Impressora& i) { i.AjustaRelogio(z); });
            }
            // The day's reduction must return 1 before its RFD is read; every day, including 01/03
            // with no sales, gets one.
            ASSERT_EQ(EnviaComandoTxt("EmiteReducaoZ", ""), 1);
            std::vector<std::string> linhas;
            // The text way's SINTEGRA lines of each reduction gather in SINT.TXT.
            Estado().GeraSintegraAtivo = true;
            // Reductions are numbered from 1, so kDias[n] is reduction n+1. emplace_back returns
            // the new path ("texto1.txt", "texto2.txt", …), which RfdDaReducao takes as the file
            // to write.
            RfdDaReducao(static_cast<int>(n + 1), linhas,
                         diasTexto.emplace_back(home / ("texto" + std::to_string(n + 1) + ".txt")));
            // The flag is on only around this call, so the SINT.TXT lines come from these
            // per-reduction text-way runs.
            Estado().GeraSintegraAtivo = false;
            if (HasFatalFailure()) return;
            cabeca.clear();
            // Splits by the three-character type: a type that sorts before "E12" (for example,
            // "E02") is head, and "E12" or later (for example, "E14") is a record.
            for (const auto& l : linhas) (l.substr(0, 3) < "E12" ? cabeca : registros).push_back(l);
        }
        // Each SINT.TXT line is cut after its first 20 characters, so what remains can be compared
        // whole with the report's lines.
        for (const auto& l : teste::LinhasCrLf(teste::LeArquivo(Rfdtemp("SINT.TXT"))))
            sintTexto.push_back(l.substr(20));
        // One file of the period: the last day's head, fiscal-memory lines and counters, every
        // day's records type by type; like the text way's own files, without an EAD line.
        std::stable_sort(registros.begin(), registros.end(), [](const std::string& a, const std::string& b) {
            return a.compare(0, 3, b, 0, 3) < 0;
        });
        texto = cabeca;
        texto.insert(texto.end(), registros.begin(), registros.end());
        teste::EscreveLinhasCrLf(atoTexto, texto);
        std::string nome;
        // Returns 1 on success and puts the written file's name in nome; Erro().UltimaMensagem
        // explains a failure.
        ASSERT_EQ(ato::GeraRFDBinario("29/02/2012", "13/03/2012", 0, 0, nome), 1) << Erro().UltimaMensagem;
        // Every period's file has the same name: this one kept aside.
        atoDump = home / "dump.txt";
        fs::copy_file(nome, atoDump);
    }
    // Always uses the whole period's dates, whichever file it reads.
    Registros Sped(const std::string& ato) { return RfdComEmulador::Sped(ato, "29/02/2012", "13/03/2012"); }
};

TEST_F(DiaFiscal, TheFilesSayWhatThePrinterRecorded) {
    // An ASSERT inside Periodo returns only from Periodo, so the test checks for a fatal failure
    // itself before reading files that may not exist.
    Periodo();
    if (HasFatalFailure()) return;
    // A copy of the emulator's printer; each entry of memoriaFiscal is one reduction, in order.
    const emulador::Impressora imp = e.Impressora();
    // One reduction per day, including the day with no sales.
    ASSERT_EQ(imp.memoriaFiscal.size(), kDias.size());
    const std::vector<std::string> dump = teste::LinhasCrLf(teste::LeArquivo(atoDump));

    // The two ways agree field by field (items up to the first printed line of their
    // description), the receipt closed and then cancelled is cancelled on its own COO, the
    // percentage surcharge holds its percentage, an item's net total is after its discount.
    const LeiauteLinha leiautes[] = {kLinhaE12, kLinhaE13, kLinhaE14, kLinhaE21};
    // E12, E13, E14 and E21 must be equal line for line and field for field between the two ways.
    for (LeiauteLinha l : leiautes) EXPECT_EQ(CamposAto(texto, l), CamposAto(dump, l)) << l[0].nome;
    const Registros itensTexto = CamposAto(texto, kLinhaE15), itensDump = CamposAto(dump, kLinhaE15);
    ASSERT_EQ(itensTexto.size(), itensDump.size());
    for (std::size_t i = 0; i < itensTexto.size(); ++i)
        for (std::size_t f = 0; f < itensTexto[i].size(); ++f) {
            // Only field 9 is right-trimmed on the text side. Every field is checked as a prefix
            // of the dump's field, which for fields of equal width amounts to full equality.
            const std::string a = f == 9 ? AparaDireita(itensTexto[i][f]) : itensTexto[i][f];
            EXPECT_EQ(itensDump[i][f].substr(0, a.size()), a) << "item " << i << " " << kLinhaE15[f].nome;
        }
    // Product codes repeat over the fortnight, so each code maps to the COO of its last sale.
    std::map<std::string, std::string> cooDoProduto;
    for (const auto& i : itensDump) cooDoProduto[Apara(i[8])] = i[5];
    std::map<std::string, const std::vector<std::string>*> recibo;
    const Registros recibos = CamposAto(dump, kLinhaE14);
    // Points into recibos, which lives until the end of the test, so the map can be read by every
    // check below.
    for (const auto& r : recibos) recibo[r[6]] = &r;
    for (const std::string produto : {"ABERTO", "FECHADO"}) {
        ASSERT_TRUE(recibo.count(cooDoProduto[produto])) << produto;
        // Field 14 is "S" for the receipt cancelled while open and for the one cancelled after
        // closing; field 8 keeps their subtotals of 10,00 and 3,00.
        EXPECT_EQ((*recibo[cooDoProduto[produto]])[14], "S") << produto;
        EXPECT_EQ(Centavos((*recibo[cooDoProduto[produto]])[8]), produto == "ABERTO" ? 1000 : 300) << produto;
    }
    const auto& acrescimo = *recibo[cooDoProduto["ACR18"]];
    // Fields 11 and 12 together read 10,00 followed by P.
    EXPECT_EQ(acrescimo[11] + acrescimo[12], "0000000001000P");
    // 18,04 is 16,40 plus its 10 %, the same sum as the two payments of 9,02.
    EXPECT_EQ(acrescimo[13], "00000000001804");
    for (const auto& i : itensDump)  // 2,500 x 4,99 = 12,475 as the printer cut it, less 1,00
        if (Apara(i[8]) == "T18") {
            // When field 21 is "T", the 12,475 counts as 12,47, and otherwise as 12,48; either way
            // the 1,00 discount is subtracted, giving 1147 or 1148.
            EXPECT_EQ(Centavos(i[15]), (i[21] == "T" ? 1247 : 1248) - 100);
        }

    // SPED from either way's file.
    for (const std::string& ato : {atoDump, atoTexto}) {
        SCOPED_TRACE(ato);
        const Registros sped = Sped(ato);
        std::size_t z = 0;
        // The running GT starts at the first reduction's initial GT, so the first C405's step is
        // measured from it.
        std::int64_t gtAnterior = imp.memoriaFiscal.front().gtInicial, c420 = 0, c490 = 0;
        int cancelados = 0;
        bool emCancelado = false;
        // Checks one reduction and resets both sums before the next C405.
        auto fecha = [&] {
            EXPECT_EQ(c490, c420) << "reduction " << z;  // the tax totals agree to the cent
            c420 = c490 = 0;
        };
        for (const auto& l : sped) {
            if (l[0] == "C405") {
                if (z) fecha();
                // Guards the index before the reduction is read; a file with more C405 than
                // reductions stops this file's check here.
                ASSERT_LT(z, imp.memoriaFiscal.size());
                const emulador::RegistroZ& r = imp.memoriaFiscal[z++];
                // The GT at the reduction's end; its step from the one before is the day's sales.
                EXPECT_EQ(Centavos(l[5]), r.gt) << "reduction " << z;
                // Field 6 must equal the step in field 5 from the previous reduction; for the day
                // with no sales, that step is 0.
                EXPECT_EQ(Centavos(l[5]) - gtAnterior, Centavos(l[6])) << "reduction " << z;
                gtAnterior = Centavos(l[5]);
            } else if (l[0] == "C420" && (l[1][0] == 'T' || l[1] == "F1" || l[1] == "I1" || l[1] == "N1")) {
                c420 += Centavos(l[2]);
            } else if (l[0] == "C490") {
                c490 += Centavos(l[4]);
            } else if (l[0] == "C460") {
                // Field 2 "02" marks a cancelled receipt. The flag holds until the next C460, so
                // every C470 after it belongs to that receipt.
                emCancelado = l[2] == "02";
                cancelados += emCancelado;
            } else if (l[0] == "C470") {
                EXPECT_FALSE(emCancelado) << "an item of a cancelled receipt: " << l[1];
            }
            if (l[0] == "C425" || l[0] == "C470" || l[0] == "C495") {
                // The product code is field 2 in C495 and field 1 in C425 and C470.
                EXPECT_FALSE(kNaoVendidos.count(l[l[0] == "C495" ? 2 : 1])) << l[0] << " of no sale";
            }
        }
        fecha();
        ConfereC490(sped, ato);
        EXPECT_EQ(z, kDias.size());
        // The receipt cancelled while open and the one cancelled after its close; the document
        // that cancelled it is no C460.
        EXPECT_EQ(cancelados, Vezes("a receipt cancelled while open") + Vezes("a receipt closed and then"));
    }

    // SINTEGRA of each month from the dump way's file: February's leap day, then March.
    std::string marco;
    // A second ATO file covering March alone. Its name goes into marco, apart from the period's
    // file.
    ASSERT_EQ(ato::GeraRFDBinario("01/03/2012", "31/03/2012", 0, 0, marco), 1) << Erro().UltimaMensagem;
    std::set<int> reducoes;
    std::int64_t canc = 0, cancImpressora = 0;
    // The printer's own ICMS and ISS cancellation totals over every reduction, which the 60A CANC
    // amounts must match.
    for (const auto& r : imp.memoriaFiscal)
        cancImpressora += r.totais.cancelamentosIcms + r.totais.cancelamentosIss;
    std::map<std::string, std::vector<std::string>> sintegraDoMes;  // yyyymm -> its file's lines
    // The period's file is filed under 201202 and March's file under 201203. The same output path
    // is rewritten for each, so each file's lines are read before the next report runs.
    for (const std::string& ato : {atoDump, marco}) {
        const std::string sintegra = home / "sintegra.txt";
        ASSERT_EQ(Tarvo_RelatorioSintegraMFDBinario(4 + 8 + 16, ato.c_str(), sintegra.c_str(), "EMPRESA",
                                                    "RUA", "1", "", "CENTRO", "CIDADE", "01234567",
                                                    "1155551234", "", "MARIA"),
                  1)
            << Erro().UltimaMensagem;
        const std::vector<std::string> linhas = teste::LinhasCrLf(teste::LeArquivo(sintegra));
        sintegraDoMes[ato == marco ? "201203" : "201202"] = linhas;
        for (const auto& l : linhas) {
            if (l.compare(0, 3, "60M") == 0) {
                // In a 60M, the CRZ is at 48–53 and the GT at 73–88. The CRZ must fall in 1 to the
                // number of reductions before it indexes memoriaFiscal.
                const int crz = std::stoi(l.substr(48, 6));
                ASSERT_TRUE(crz >= 1 && crz <= static_cast<int>(imp.memoriaFiscal.size())) << l;
                // The CRZs gathered from both months together must cover every reduction.
                reducoes.insert(crz);
                EXPECT_EQ(std::stoll(l.substr(73, 16)),
                          imp.memoriaFiscal[static_cast<std::size_t>(crz - 1)].gt)
                    << l;
            } else if (l.compare(0, 3, "60A") == 0 && l.substr(31, 4) == "CANC") {
                // The amount at 35–46 of each 60A whose situation is CANC adds to the total
                // compared with the printer's cancellations.
                canc += std::stoll(l.substr(35, 12));
            } else if (l.compare(0, 3, "60I") == 0) {
                // The product code is at 42–55. A 60I of an unsold product must have CANC at 94–97
                // and twelve zeros at 98–109; a sold one must not have CANC.
                const bool vendido = !kNaoVendidos.count(Apara(l.substr(42, 14)));
                EXPECT_EQ(l.substr(94, 4) == "CANC", !vendido) << l;
                if (!vendido) {
                    EXPECT_EQ(l.substr(98, 12), std::string(12, '0')) << l;
                }
            }
        }
    }
    EXPECT_EQ(reducoes.size(), kDias.size());
    EXPECT_EQ(canc, cancImpressora);  // the receipt cancelled after its close included

    // What every file promises, over the whole period, both ways.
    const std::map<std::string, const std::vector<std::string>*> formas = {{"text", &texto}, {"dump", &dump}};
    // Reads a fixed-width run of digits with no decimal separator as cents.
    auto centavos = [](const std::string& l, std::size_t de, std::size_t n) {
        return std::stoll(l.substr(de, n));
    };
    // Named checks run one after another under their names. They capture the locals above by
    // reference, so they can only run inside this test body.
    const struct {
        const char* nome;
        std::function<void()> confere;
    } verificacoes[] = {
        {"the items of each receipt add up to its subtotal, a cancelled item cancels its net value, an "
         "increase taken back is kept as such",
         [&] {
             for (const auto& [forma, linhas] : formas) {
                 std::int64_t cancelados = 0;
                 // E14 field 15 and E15 field 20 hold cancelled increases; a discount taken back
                 // adds nothing here.
                 for (const auto& r : CamposAto(*linhas, kLinhaE14)) cancelados += Centavos(r[15]);
                 for (const auto& i : CamposAto(*linhas, kLinhaE15)) cancelados += Centavos(i[20]);
                 // The item's 0,25 and 5 % of a subtotal of 27,51.
                 EXPECT_EQ(cancelados,
                           25 * Vezes("an item discount taken back") + 137 * Vezes("three-decimal"))
                     << forma;
                 std::map<std::string, std::int64_t> soma;
                 for (const auto& i : CamposAto(*linhas, kLinhaE15)) {
                     // Only items whose field 17 is "N" count toward their COO's subtotal. An item
                     // whose field 17 is "S" must carry its net value again in field 19.
                     if (i[17] == "N") soma[i[5]] += Centavos(i[15]);
                     if (i[17] == "S") {
                         EXPECT_EQ(Centavos(i[19]), Centavos(i[15])) << forma << " " << i[8];
                     }
                 }
                 for (const auto& r : CamposAto(*linhas, kLinhaE14))
                     if (r[14] == "N") {
                         EXPECT_EQ(soma[r[6]], Centavos(r[8])) << forma << " COO " << r[6];
                     }
             }
         }},
        {"each C420 of a tax totalizer is the sum of its C425, each C490 leaves the services out",
         [&] {
             for (const std::string& ato : {atoDump, atoTexto}) {
                 std::string totalizador;
                 std::int64_t c420 = 0, c425 = 0;
                 // Only a C420 taken as a tax totalizer is checked. Any line other than C425
                 // closes the open one, so a totalizer's C425 must follow it directly.
                 auto fecha = [&] {
                     if (!totalizador.empty()) {
                         EXPECT_EQ(c425, c420) << ato << " " << totalizador;
                     }
                     totalizador.clear();
                 };
                 for (const auto& l : Sped(ato)) {
                     if (l[0] == "C425") {
                         c425 += Centavos(l[4]);
                         // continue skips the closing call, so consecutive C425 lines keep adding
                         // to the same totalizer.
                         continue;
                     }
                     fecha();
                     if (l[0] == "C420" && l[1].find_first_of("TFIN") == 0) {
                         totalizador = l[1];
                         c420 = Centavos(l[2]);
                         c425 = 0;
                     }
                     if (l[0] == "C490") {
                         EXPECT_NE(l[1], "090") << ato;  // the ISSQN totalizer is no ICMS
                     }
                 }
                 fecha();
             }
         }},
        {"a 60I carries what its item sold for, with a base and tax that agree",
         [&] {
             std::map<std::string, std::int64_t> liquido;  // COO + item -> net value
             // The key joins the COO and the item number, which a 60I holds as the nine characters
             // at 33–41.
             for (const auto& i : CamposAto(dump, kLinhaE15)) liquido[i[5] + i[7]] = Centavos(i[15]);
             for (const auto& [mes, linhas] : sintegraDoMes)
                 for (const auto& l : linhas) {
                     if (l.compare(0, 3, "60I") != 0) continue;
                     EXPECT_EQ(centavos(l, 69, 13), liquido[l.substr(33, 9)]) << l;
                     const std::string codigo = l.substr(94, 4);
                     // A numeric code at 94–97 is taken as the rate in hundredths of a percent;
                     // CANC or any other non-numeric code counts as 0.
                     const std::int64_t taxa = EhNumerico(codigo) ? std::stoll(codigo) : 0;
                     // The tax is the base at 82–93 times the rate, rounded half up to the cent.
                     // For example, a base of 1000 with code 1800 gives (1000 × 1800 + 5000) /
                     // 10000 = 180.
                     EXPECT_EQ(centavos(l, 98, 12), (centavos(l, 82, 12) * taxa + 5000) / 10000) << l;
                     EXPECT_EQ(centavos(l, 82, 12) == 0, taxa == 0) << l;
                 }
         }},
        {"60D of a day and 60R of the month add up what their 60I sold; one 60A per situation",
         [&] {
             for (const auto& [mes, linhas] : sintegraDoMes) {
                 std::map<std::string, std::int64_t> dia60I, dia60D;
                 std::int64_t mes60I = 0, mes60R = 0;
                 std::set<std::string> situacoes;
                 for (const auto& l : linhas) {
                     const std::string tipo = l.substr(0, 3);
                     if (tipo == "60I") {
                         // The eight characters at 3–10 are the date, so the sales of a 60I add up
                         // by day.
                         dia60I[l.substr(3, 8)] += centavos(l, 69, 13);
                         mes60I += centavos(l, 69, 13);
                     } else if (tipo == "60D") {
                         dia60D[l.substr(3, 8)] += centavos(l, 58, 16);
                     } else if (tipo == "60R") {
                         mes60R += centavos(l, 36, 16);
                     } else if (tipo == "60A") {
                         // One 60A per date and situation; a second one fails the insert.
                         EXPECT_TRUE(situacoes.insert(l.substr(3, 8) + l.substr(31, 4)).second) << l;
                     }
                     if (tipo == "60M" || tipo == "60A" || tipo == "60I" || tipo == "60D") {
                         EXPECT_EQ(l.substr(3, 6), mes) << l;  // every day under its own month's 60M
                     }
                 }
                 // Each day's 60D sum must equal its 60I sum, and no day may appear in one map
                 // without the other.
                 EXPECT_EQ(dia60D, dia60I) << mes;
                 EXPECT_EQ(mes60R, mes60I) << mes;
             }
         }},
        {"the text way writes the 60A and 60I of the dump way",
         [&] {
             // Multisets, so a line written twice by one way and once by the other is a
             // difference. The text way's lines were already cut past their key in Periodo.
             std::multiset<std::string> texto60, dump60;
             for (const auto& l : sintTexto)
                 if (l.compare(0, 3, "60A") == 0 || l.compare(0, 3, "60I") == 0) texto60.insert(l);
             for (const auto& [mes, linhas] : sintegraDoMes)
                 for (const auto& l : linhas)
                     if (l.compare(0, 3, "60A") == 0 || l.compare(0, 3, "60I") == 0) dump60.insert(l);
             EXPECT_EQ(texto60, dump60);
         }},
        {"every file the library writes goes into every export that reads such a file: each "
         "reduction's RFD the text way, the period's and a month's the dump way, to SPED, SINTEGRA "
         "and PAF-RJ",
         [&] {
             std::vector<std::string> arquivos = diasTexto;
             arquivos.push_back(atoDump);
             arquivos.push_back(marco);
             const std::string sintegra = home / "sintegra_do_arquivo.txt";
             // Maps a six-digit CRZ to its reduction's GT. Reductions count from 1, and at()
             // rejects a CRZ beyond the printer's memory.
             auto gt = [&](const std::string& crz) { return imp.memoriaFiscal.at(std::stoul(crz) - 1).gt; };
             for (const std::string& ato : arquivos) {
                 SCOPED_TRACE(ato);
                 const std::vector<std::string> linhas = teste::LinhasCrLf(teste::LeArquivo(ato));
                 std::set<std::string> crzs;  // of the file's reductions
                 // E12 field 5 is the CRZ, so crzs lists exactly the reductions that this file
                 // holds.
                 for (const auto& z : CamposAto(linhas, kLinhaE12)) crzs.insert(z[5]);
                 ASSERT_FALSE(crzs.empty());
                 const Registros sped = Sped(ato);
                 std::set<std::string> c405;
                 for (const auto& l : sped)
                     if (l[0] == "C405") {
                         c405.insert(l[3]);
                         EXPECT_EQ(Centavos(l[5]), gt(l[3])) << l[3];
                     }
                 // The SPED must hold a C405 for each of the file's reductions and for no other.
                 EXPECT_EQ(c405, crzs);
                 ConfereC490(sped, ato);
                 // Flag 8 alone here, against the 4 + 8 + 16 used for the monthly reports; each
                 // file's report must still hold at least one 60M of its own reductions.
                 ASSERT_EQ(Tarvo_RelatorioSintegraMFDBinario(8, ato.c_str(), sintegra.c_str(), "EMPRESA",
                                                             "RUA", "1", "", "CENTRO", "CIDADE", "01234567",
                                                             "1155551234", "", "MARIA"),
                           1)
                     << Erro().UltimaMensagem;
                 int m60 = 0;
                 for (const auto& l : teste::LinhasCrLf(teste::LeArquivo(sintegra)))
                     if (l.compare(0, 3, "60M") == 0) {
                         ++m60;
                         EXPECT_TRUE(crzs.count(l.substr(48, 6))) << l;
                         EXPECT_EQ(std::stoll(l.substr(73, 16)), gt(l.substr(48, 6))) << l;
                     }
                 EXPECT_GE(m60, 1);
                 // The conversion writes a PAF-RJ file whose name NomePafRj gives. E14 and E15
                 // must pass through unchanged, while E12 must not appear in it.
                 ASSERT_EQ(Tarvo_ConverteATO17ParaPAFRJ(ato.c_str()), 1) << Erro().UltimaMensagem;
                 const std::vector<std::string> paf =
                     teste::LinhasCrLf(teste::LeArquivo(ato::NomePafRj(ato)));
                 EXPECT_EQ(CamposAto(paf, kLinhaE15), CamposAto(linhas, kLinhaE15));
                 EXPECT_EQ(CamposAto(paf, kLinhaE14), CamposAto(linhas, kLinhaE14));
                 EXPECT_TRUE(CamposAto(paf, kLinhaE12).empty());
             }
         }},
        {"the SINT.TXT the text way writes, read into the SINTEGRA file of a range of dates, holds the "
         "dump way's 60A and 60I; the range's RFD files are those of its reductions alone",
         [&] {
             // Starts SINTEGRA state fresh, with 60I generation on and registers 10 and 11 for the
             // period from 29/02 to 13/03 written in yyyymmdd form.
             Sintegra() = {};
             Sintegra().Flag60I = true;
             Sintegra().Registro10 =
                 MontaRegistro10("11222333000181", "ISENTO", Sintegra().Informante, "20120229", "20120313");
             Sintegra().Registro11 = MontaRegistro11(Sintegra().Informante);
             Estado().GeraSintegraAtivo = true;
             const fs::path rfd = home / "rfd";
             // Counts the rfd directory's entries before the conversion, so the difference
             // afterwards is the number of files it wrote.
             const std::size_t antes = std::distance(fs::directory_iterator(rfd), fs::directory_iterator());
             ASSERT_EQ(RFD_ConvertedaMFDData("29/02/2012", "13/03/2012"), 1) << Erro().UltimaMensagem;
             Sintegra() = {};
             // The period holds every day's reduction, so one new RFD file per reduction is
             // expected: fourteen.
             EXPECT_EQ(std::distance(fs::directory_iterator(rfd), fs::directory_iterator()) - antes,
                       kDias.size());
             std::multiset<std::string> texto60, dump60;
             // These SINTEGRA.TXT lines are compared whole, with no key cut, against the dump
             // way's monthly reports.
             for (const auto& l : teste::LinhasCrLf(teste::LeArquivo(Rfdtemp("SINTEGRA.TXT"))))
                 if (l.compare(0, 3, "60A") == 0 || l.compare(0, 3, "60I") == 0) texto60.insert(l);
             for (const auto& [mes, linhas] : sintegraDoMes)
                 for (const auto& l : linhas)
                     if (l.compare(0, 3, "60A") == 0 || l.compare(0, 3, "60I") == 0) dump60.insert(l);
             EXPECT_EQ(texto60, dump60);
         }},
        {"an item cancelled in a receipt then cancelled while open keeps what the printer recorded, "
         "both ways: the receipt's items are not cancelled one by one, the item's cancelled figures stay",
         [&] {
             for (const auto& [forma, linhas] : formas) {
                 std::map<std::string, std::vector<std::string>> item;
                 // Keyed by trimmed product code; the last sale of each code wins.
                 for (const auto& i : CamposAto(*linhas, kLinhaE15)) item[Apara(i[8])] = i;
                 ASSERT_TRUE(item.count("ABERTOCI") && item.count("ABERTOVI")) << forma;
                 const auto &cancelado = item["ABERTOCI"], &vendido = item["ABERTOVI"];
                 // Field 17 "N" is followed by fields 18 and 19, where 1,500 and the 6,00 (4,00 ×
                 // 1,500) stay as recorded for the cancelled item.
                 EXPECT_EQ(cancelado[17] + cancelado[18] + cancelado[19],
                           "N0001500" + std::string(10, '0') + "600")
                     << forma;
                 EXPECT_EQ(vendido[17] + vendido[18] + vendido[19], "N" + std::string(20, '0')) << forma;
             }
         }},
        {"names with accents are the same Windows-1252 text both ways: E15, E14's buyer, E21, E18, SINTEGRA "
         "75",
         [&] {
             std::map<std::string, std::string> nomes;
             // The expected Windows-1252 name of each accented product, by product code.
             for (const auto& [codigo, nome] : kAcentuados) nomes[codigo] = Cp1252(nome);
             for (const auto& [forma, linhas] : formas) {
                 // Each accented product code must be seen at least once in each way's E15.
                 std::set<std::string> vistos;
                 for (const auto& i : CamposAto(*linhas, kLinhaE15))
                     if (nomes.count(Apara(i[8]))) {
                         vistos.insert(Apara(i[8]));
                         EXPECT_EQ(AparaDireita(i[9]), nomes[Apara(i[8])]) << forma;
                     }
                 EXPECT_EQ(vistos.size(), nomes.size()) << forma;
                 int compradores = 0, cartoes = 0, meios = 0;
                 for (const auto& r : CamposAto(*linhas, kLinhaE14))
                     compradores += AparaDireita(r[17]) == Cp1252(kComprador);
                 for (const auto& p : CamposAto(*linhas, kLinhaE21))
                     cartoes += Apara(p[8]) == Cp1252(kCartao);
                 for (const auto& m : CamposAto(*linhas, kLinhaE18)) meios += Apara(m[6]) == Cp1252(kCartao);
                 const std::int64_t vezes = Vezes("names with accents");
                 EXPECT_EQ(compradores, vezes) << forma;
                 EXPECT_EQ(cartoes, vezes) << forma;
                 EXPECT_GE(meios, vezes) << forma;  // each reduction after the form was programmed
             }
             // The text way's SINT.TXT lines and both monthly reports. The pointer to sintTexto
             // tells which source a 75 came from.
             std::vector<const std::vector<std::string>*> sintegras = {&sintTexto};
             for (const auto& [mes, linhas] : sintegraDoMes) sintegras.push_back(&linhas);
             std::map<std::string, int> setentaECinco;
             for (const auto* linhas : sintegras)
                 for (const auto& l : *linhas)
                     if (l.compare(0, 2, "75") == 0 && nomes.count(Apara(l.substr(18, 14)))) {
                         EXPECT_EQ(AparaDireita(l.substr(40, 53)), nomes[Apara(l.substr(18, 14))]) << l;
                         ++setentaECinco[linhas == &sintTexto ? "text" : "dump"];
                     }
             EXPECT_GT(setentaECinco["text"], 0);
             EXPECT_GT(setentaECinco["dump"], 0);
         }},
        {"a range of reductions holds those reductions, also one issued past midnight",
         [&] {
             std::string nome;
             // Asks for reductions 3 to 3, which is the 02/03 day's reduction issued at 00:02 on
             // 03/03. The file must hold only that reduction, with CRZ "000003".
             ASSERT_EQ(ato::GeraRFDBinarioCRZ("3", "3", 0, 0, nome), 1) << Erro().UltimaMensagem;
             std::vector<std::string> crz;
             for (const auto& z : CamposAto(teste::LinhasCrLf(teste::LeArquivo(nome)), kLinhaE12))
                 crz.push_back(z[5]);
             EXPECT_EQ(crz, std::vector<std::string>{"000003"});
         }},
    };
    // An ASSERT inside a check returns only from its lambda, so the checks after it still run
    // under their own traces.
    for (const auto& v : verificacoes) {
        SCOPED_TRACE(v.nome);
        v.confere();
    }
}

}  // namespace
