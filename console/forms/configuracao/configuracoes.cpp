/*
 * Edits the printer driver's settings kept in TARVO.INI in the program folder. Each time the form
 * is shown it refills the serial port list, reads the file and puts the values on screen through
 * Mostra; Lida is its inverse, gathering the fields back into a ConfiguracaoTarvo. Saving asks
 * twice, once before writing and once before restarting. The restart runs the function given to
 * DefineReinicio, or ReiniciaConsole when none was given, and the application quits only when that
 * restart reports success. "Restaurar Padrão" shows the defaults and then goes through the same
 * save.
 */
#include "console/forms/configuracao/configuracoes.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include "console/binding/auxiliar.h"
#include "console/database/dm_vintaro.h"
#include "console/forms/configuracao/relatorios_sintegra.h"
#include "console/main/dialogos.h"
#include "console/main/formularios.h"
#include "platform/codepage.h"
#include "platform/pastas.h"
#include "platform/processo.h"
#include "platform/serial.h"

namespace belmora {

namespace {

const QString kTituloSalvar = QStringLiteral("Salvar configurações");
const QString kTituloPasta =
    QStringLiteral("Selecione um diretório para armazenar a Base de Dados do Cliente");
// Mostra trims cbModelo back to kModelos.size() entries, so an unknown model appended on one show
// is dropped on the next.
const QStringList kModelos{"TARVO_RIX",  "TARVO_ORVIKTH", "TARVO_NARDO",
                           "TARVO_VESK", "TARVO_DASK200", "TARVO_DASK300"};
const QStringList kBauds{"115200", "57600", "38400", "19200", "9600"};
// The same list fills cbUF and gives Mostra its index, so kUFs.indexOf matches the combo's rows.
const QStringList kUFs{"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                       "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
// Mostra selects these by index and Lida reads them back by text. So the item order {kTexto,
// kBinaria} and {kSimilar, kInvertido} must match: modoGaveta true gives index 0, "Similar a Dll",
// which reads back as true.
const QString kSimilar = QStringLiteral("Similar a Dll"), kInvertido = QStringLiteral("Invertido");
const QString kTexto = QStringLiteral("Texto"), kBinaria = QStringLiteral("Binaria");

// One hook shared by every instance of the form; it is empty until DefineReinicio sets it.
std::function<bool()>& Reinicio() {
    static std::function<bool()> r;
    return r;
}

// The new console opens "base.fdb" only after this one has ended: this one lets the file go
// first and names itself to the new one, which waits for its end (IniciaModuloDeDados).
bool ReiniciaConsole() {
    // The first argument is the program itself, which setProgram already names; the rest is passed
    // on unchanged.
    QStringList argumentos = QCoreApplication::arguments();
    if (!argumentos.isEmpty()) argumentos.removeFirst();
    TdmVintaro* dm = dmVintaro();
    // Recorded before disconnecting, so a failed start reconnects only a database that was open.
    const bool tinhaBanco = dm && dm->Disponivel();
    if (dm) dm->Desconecta();
    QProcess novo;
    novo.setProgram(QCoreApplication::applicationFilePath());
    novo.setArguments(argumentos);
    novo.setWorkingDirectory(QDir::currentPath());
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(kConsoleAnterior), QString::number(plataforma::IdDoProcesso()));
    novo.setProcessEnvironment(ambiente);
    if (novo.startDetached()) return true;
    // Still here: the products and layouts stay with this console.
    if (tinhaBanco) {
        const QString arquivo = dm->Arquivo();
        // Reconnects to the folder of the file, up to and including its last '/':
        // "C:/dados/base.fdb" gives "C:/dados/".
        dm->Conecta(arquivo.left(arquivo.lastIndexOf(QLatin1Char('/')) + 1).toStdString());
    }
    return false;
}

std::string ArquivoTarvoIni() {
    return plataforma::ArquivoNaPasta(plataforma::PastaPrograma(), "TARVO.INI");
}
// A string literal picks this overload over belmora::Log(const QString&), which needs a
// conversion, so lines go straight to AdicionaRetorno.
void Log(const char* linha) {
    AdicionaRetorno(linha);
}

// Sixteen entries, "0" to "15", for the sangria and suprimento positions.
QStringList Numeros0a15() {
    QStringList l;
    for (int i = 0; i <= 15; ++i) l << QString::number(i);
    return l;
}

// A plain QComboBox does not take free text, unlike CampoLista. It is named so that findChild,
// Valor and Texto reach it.
QComboBox* Lista(TFormulario* f, const char* nome, const QString& rotulo, const QStringList& itens,
                 const QString& dica = {}) {
    auto* c = new QComboBox(f);
    c->setObjectName(QString::fromLatin1(nome));
    c->addItems(itens);
    if (!dica.isEmpty()) c->setToolTip(dica);
    f->Linha(c, rotulo);
    return c;
}

// Selects the entry equal to `texto` (any letter case), the first when there is none.
void Seleciona(QComboBox* c, const QString& texto) {
    // MatchFixedString is an exact match that ignores letter case, so "tarvo_rix" selects
    // "TARVO_RIX". With an empty list the index is -1 and nothing is selected.
    const int i = c->findText(texto, Qt::MatchFixedString);
    c->setCurrentIndex(i >= 0 ? i : (c->count() > 0 ? 0 : -1));
}

}  // namespace

// An empty function here sends the restart back to ReiniciaConsole.
void TfrmConfiguracoes::DefineReinicio(std::function<bool()> reinicia) {
    Reinicio() = std::move(reinicia);
}

TfrmConfiguracoes::TfrmConfiguracoes(QWidget* parent)
    : TFormulario("TfrmConfiguracoes", QStringLiteral("Configurações"), parent) {
    DefineFoco(Lista(this, "cbModelo", QStringLiteral("Modelo Impressora:"), kModelos));
    // Left empty here and filled by ListaPortasSeriais on each show.
    Lista(this, "cbPorta", QStringLiteral("Porta:"), {});
    Lista(this, "cbBaud", QStringLiteral("Baud Rate:"), kBauds, QStringLiteral("Velocidade de comunicação"));
    // Each folder row pairs an edit with a "..." button. The chooser starts from the edit's text
    // and writes back only when SelecionaDiretorio reports a choice.
    auto pasta = [this](const char* nome, const char* botao, const QString& rotulo) {
        auto* linha = new QWidget(this);
        // The folder takes the width of the field column.
        linha->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* h = new QHBoxLayout(linha);
        h->setContentsMargins(0, 0, 0, 0);
        auto* e = new QLineEdit(linha);
        e->setObjectName(QString::fromLatin1(nome));
        auto* b = new QPushButton(QStringLiteral("..."), linha);
        b->setObjectName(QString::fromLatin1(botao));
        // Only as wide as its dots: the folder takes the rest.
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 24);
        h->addWidget(e, 1);
        h->addWidget(b);
        Linha(linha, rotulo);
        Liga(b, [e] {
            QString escolhida = e->text();
            if (SelecionaDiretorio(escolhida, kTituloPasta)) e->setText(escolhida);
        });
    };
    pasta("edtPath", "btPath", QStringLiteral("Diretório de arquivos temporários:"));
    pasta("edtPathRFD", "btPathRFD", QStringLiteral("Diretório dos arquivos da Nota Fiscal Paulista:"));
    pasta("edtPathTDM", "btPathTDM", QStringLiteral("Diretório dos arquivos .TDM:"));
    // Zero decimals: these fields take whole numbers only.
    CampoNumerico("edtTimeoutRedZ", QStringLiteral("Timeout da Redução Z:"), 5, 0);
    CampoNumerico("edtTimeoutComandos", QStringLiteral("Timeout de comandos:"), 5, 0);
    CampoNumerico("edtEspacamento", QStringLiteral("Espaçamento entre documentos:"), 5, 0);
    Lista(this, "cbSangria", QStringLiteral("Sangria:"), Numeros0a15(),
          QStringLiteral("Informa a Posição da Sangria na Impressora"));
    Lista(this, "cbSuprimento", QStringLiteral("Suprimento:"), Numeros0a15(),
          QStringLiteral("Informa a Posição do Suprimento na Impressora"));
    const QStringList simNao{QStringLiteral("Sim"), QStringLiteral("Não")};
    // The choices in two columns below, each label above its list and the Sim/Não groups
    // tight, so that the whole form fits a 1024x768 screen.
    auto simOuNao = [&](const char* nome, const QString& titulo) {
        QGroupBox* g = GrupoRadios(nome, titulo, simNao);
        g->layout()->setContentsMargins(6, 2, 6, 2);
        return g;
    };
    // Two calls give two columns side by side below the rows above, with labels over their fields.
    ComecaColuna(true);
    simOuNao("rgGeraRFD", QStringLiteral("Ativa geração automática da NFP:"))
        ->setToolTip(QStringLiteral("Ativa geração da Nota Fiscal Paulista"));
    Lista(this, "cbTipoGeraRFD", QStringLiteral("Tipo de leitura automática da NFP:"), {kTexto, kBinaria});
    simOuNao("rgHomologar", QStringLiteral("Ativar geração de Log:"));
    simOuNao("rgCorte", QStringLiteral("Ativa corte automático de papel:"))
        ->setToolTip(QStringLiteral("Apenas para Orvik e Nardo"));
    Lista(this, "cbModoGaveta", QStringLiteral("Sinal de sincronismo com a gaveta:"), {kSimilar, kInvertido});
    ComecaColuna(true);
    simOuNao("rgChecaCTS", QStringLiteral("Checa sinal de CTS:"));
    simOuNao("rgICMSCupom", QStringLiteral("Habilita cálculo do ICMS do cupom: "));
    simOuNao("rgLMF", QStringLiteral("Leitura automática da Memória Fiscal:"))
        ->setToolTip(
            QStringLiteral("Emite a Leitura da Memória Fiscal automaticamente após o 1º comando enviado "
                           "para a impressora na virada do mês."));
    simOuNao("rgRelogio", QStringLiteral("Ajuste automático do relógio do ECF:"))
        ->setToolTip(QStringLiteral("Ajusta o relógio do ECF em + ou - 5 minutos na emissão da Redução Z"));
    // No state is selected until Mostra sets one from the file.
    Lista(this, "cbUF", QStringLiteral("UF do estabelecimento:"), kUFs)->setCurrentIndex(-1);

    BotaoOK()->setText(QStringLiteral("Salvar"));
    BotaoOK()->setObjectName(QStringLiteral("btSalvar"));
    auto* restaura = new QPushButton(QStringLiteral("Restaurar Padrão"), this);
    restaura->setObjectName(QStringLiteral("btRestaurar"));
    BotaoNaBarra(restaura);
    // Liga runs this under the form's guard, so an ErroFormulario raised while saving becomes a
    // message box.
    Liga(restaura, [this] { RestauraPadrao(); });
}

void TfrmConfiguracoes::AoMostrar() {
    // Ports are listed first so that Seleciona can find the saved port. On an empty list it would
    // select nothing.
    ListaPortasSeriais();
    CarregaConfiguracoes();
}

void TfrmConfiguracoes::ListaPortasSeriais() {
    auto* c = findChild<QComboBox*>(QStringLiteral("cbPorta"));
    c->clear();
    for (const plataforma::PortaListada& p : plataforma::ListaPortasSeriais())
        c->addItem(QString::fromStdString(p.nome));
}

void TfrmConfiguracoes::SimNao(const char* nome, bool sim) {
    // GrupoRadios names the buttons <nome>0, <nome>1 in the order of simNao. So SimNao("rgCorte",
    // false) checks "rgCorte1", the "Não" button.
    findChild<QRadioButton*>(QString::fromLatin1(nome) + (sim ? "0" : "1"))->setChecked(true);
}

bool TfrmConfiguracoes::Sim(const char* nome) const {
    // Only the first button counts as Sim; "Não" and no selection (-1) both read as false.
    return Escolhido(nome) == 0;
}

void TfrmConfiguracoes::Mostra(const ConfiguracaoTarvo& c) {
    auto lista = [this](const char* nome) { return findChild<QComboBox*>(QString::fromLatin1(nome)); };
    // A model the list does not know is shown as it is, and saved back unchanged.
    QComboBox* modelo = lista("cbModelo");
    while (modelo->count() > kModelos.size()) modelo->removeItem(modelo->count() - 1);
    // The comparison ignores letter case. An empty model adds nothing, and Seleciona then falls to
    // the first model.
    if (!c.modeloImp.empty() && modelo->findText(DeCp1252(c.modeloImp), Qt::MatchFixedString) < 0)
        modelo->addItem(DeCp1252(c.modeloImp));
    Seleciona(modelo, DeCp1252(c.modeloImp));
    Seleciona(lista("cbPorta"), DeCp1252(c.porta));
    Seleciona(lista("cbBaud"), DeCp1252(c.baud));
    findChild<QLineEdit*>(QStringLiteral("edtPath"))->setText(DeCp1252(c.path));
    findChild<QLineEdit*>(QStringLiteral("edtPathRFD"))->setText(DeCp1252(c.pathRFD));
    findChild<QLineEdit*>(QStringLiteral("edtPathTDM"))->setText(DeCp1252(c.pathTDM));
    findChild<QLineEdit*>(QStringLiteral("edtTimeoutRedZ"))->setText(DeCp1252(c.timeoutRedZ));
    findChild<QLineEdit*>(QStringLiteral("edtTimeoutComandos"))->setText(DeCp1252(c.timeoutComandos));
    findChild<QLineEdit*>(QStringLiteral("edtEspacamento"))->setText(DeCp1252(c.espacamento));
    Seleciona(lista("cbSangria"), DeCp1252(c.sangria));
    Seleciona(lista("cbSuprimento"), DeCp1252(c.suprimento));
    SimNao("rgGeraRFD", c.geraRfdRedZ);
    // True shows index 1, "Binaria", which Lida turns back into true by comparing with kBinaria.
    lista("cbTipoGeraRFD")->setCurrentIndex(c.tipoGeraRfdRedZ ? 1 : 0);
    SimNao("rgHomologar", c.homologar);
    SimNao("rgCorte", c.habilitaCorte);
    lista("cbModoGaveta")->setCurrentIndex(c.modoGaveta ? 0 : 1);
    SimNao("rgChecaCTS", c.checaCts);
    SimNao("rgICMSCupom", c.habilitaIcmsCupom);
    SimNao("rgLMF", c.lmfAutomatico);
    SimNao("rgRelogio", c.corrigeRelogioZ);
    // Trimmed so a padded "SP " still finds its row. A state not in kUFs gives -1, shows nothing,
    // and Lida then reads an empty UF.
    lista("cbUF")->setCurrentIndex(kUFs.indexOf(DeCp1252(c.uf).trimmed()));
    // No field shows the address, so it is kept here for Lida to write back unchanged and for
    // RestauraPadrao to carry over.
    endereco_ = c.endereco;
}

ConfiguracaoTarvo TfrmConfiguracoes::Lida() const {
    ConfiguracaoTarvo c;
    // Texto returns Windows-1252, the same encoding Mostra decoded with DeCp1252.
    c.modeloImp = Texto("cbModelo");
    c.porta = Texto("cbPorta");
    c.baud = Texto("cbBaud");
    c.path = Texto("edtPath");
    c.pathRFD = Texto("edtPathRFD");
    c.pathTDM = Texto("edtPathTDM");
    c.timeoutRedZ = Texto("edtTimeoutRedZ");
    c.timeoutComandos = Texto("edtTimeoutComandos");
    c.endereco = endereco_;
    c.espacamento = Texto("edtEspacamento");
    c.sangria = Texto("cbSangria");
    c.suprimento = Texto("cbSuprimento");
    c.geraRfdRedZ = Sim("rgGeraRFD");
    c.tipoGeraRfdRedZ = Valor("cbTipoGeraRFD") == kBinaria;
    c.homologar = Sim("rgHomologar");
    c.habilitaCorte = Sim("rgCorte");
    c.modoGaveta = Valor("cbModoGaveta") == kSimilar;
    c.checaCts = Sim("rgChecaCTS");
    c.habilitaIcmsCupom = Sim("rgICMSCupom");
    c.lmfAutomatico = Sim("rgLMF");
    c.corrigeRelogioZ = Sim("rgRelogio");
    c.uf = Texto("cbUF");
    return c;
}

void TfrmConfiguracoes::CarregaConfiguracoes() {
    Log("-> Lendo dados do arquivo Tarvo.ini.");
    bool temSistema = false;
    // temSistema only chooses the log lines; c is shown either way.
    const ConfiguracaoTarvo c = LeConfiguracaoTarvo(ArquivoTarvoIni(), temSistema);
    if (!temSistema) {
        Log(" -> Arquivo Tarvo.ini não encontrado.");
        Log(" -> Preenchendo configurações padrão.");
    }
    Mostra(c);
    AdicionaRetorno(std::string("<- ") + kSucesso);
    // The focus goes back to the model list once the fields are filled.
    if (Foco()) Foco()->setFocus(Qt::OtherFocusReason);
}

void TfrmConfiguracoes::SalvaConfiguracoes() {
    // Answering No leaves the file as it was.
    if (!Pergunta(
            this, kTituloSalvar,
            QStringLiteral("Você tem certeza que deseja alterar as informações de configuração da ECF?")))
        return;
    Log("-> Salvando configurações no arquivo Tarvo.ini.");
    std::string erro;
    // Every number is checked before the first write: a bad one leaves the file as it was.
    if (!GravaConfiguracaoTarvo(ArquivoTarvoIni(), Lida(), erro)) throw ErroFormulario(erro);
    AdicionaRetorno(std::string("<- ") + kSucesso);
    if (!Pergunta(
            this, kTituloSalvar,
            QStringLiteral("Para que as alterações sejam aplicadas é necessário reiniciar o aplicativo. "
                           "Você deseja realmente sair?")))
        return;
    // A hook set through DefineReinicio takes the place of ReiniciaConsole.
    const bool iniciado = Reinicio() ? Reinicio()() : ReiniciaConsole();
    if (!iniciado) {
        // Quitting now would leave the operator without a console: stay, and say so.
        Informa(
            this, kTituloSalvar,
            QStringLiteral("Não foi possível reiniciar o aplicativo. As configurações foram salvas e serão "
                           "aplicadas quando o aplicativo for aberto novamente."));
        return;
    }
    // Reached only after a new console has started.
    QCoreApplication::quit();
}

void TfrmConfiguracoes::RestauraPadrao() {
    auto* portas = findChild<QComboBox*>(QStringLiteral("cbPorta"));
    ConfiguracaoTarvo atual;
    atual.endereco = endereco_;
    // The first listed port, or an empty text when none was found, is the default port.
    const std::string primeira = portas->count() > 0 ? Cp1252(portas->itemText(0)) : std::string();
    // The current configuration carries only the address into the defaults.
    Mostra(ConfiguracaoPadrao(Cp1252(QString::fromStdString(plataforma::PastaPrograma())), primeira, atual));
    // SalvaConfiguracoes asks before writing, so a No leaves the defaults on screen and the file
    // unchanged.
    SalvaConfiguracoes();
}

void RegistraFormulariosDeConfiguracao() {
    // Each form is registered under the class name its constructor gives as its object name.
    RegistraFormulario("TfrmConfiguracoes", []() -> QWidget* { return new TfrmConfiguracoes; });
    RegistraFormulario("TfrmRelatoriosSintegra", []() -> QWidget* { return new TfrmRelatoriosSintegra; });
}

}  // namespace belmora
