#include "console/forms/comum/disposicao.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

namespace belmora {

namespace {

// The widest line of `texto` broken at one blank into the two most even lines (the whole
// text when it has no blank).
int LarguraEmDuasLinhas(const QFontMetrics& fm, const QString& texto) {
    int melhor = fm.horizontalAdvance(texto);
    for (qsizetype i = texto.indexOf(QLatin1Char(' ')); i > 0; i = texto.indexOf(QLatin1Char(' '), i + 1))
        melhor = std::min(
            melhor, std::max(fm.horizontalAdvance(texto.left(i)), fm.horizontalAdvance(texto.mid(i + 1))));
    return melhor;
}

// The style of one tab bar: while its captions do not fit the width of the tab widget on one
// line, each tab is as wide as its caption broken into two lines, and the caption is drawn
// wrapped. The bar keeps its texts; only their drawing and the tabs' sizes change.
class EstiloAbas : public QProxyStyle {
  public:
    explicit EstiloAbas(QTabBar* abas) : abas_(abas) {
        setParent(abas);
        if (QWidget* lugar = abas->parentWidget()) lugar->installEventFilter(this);
        abas->installEventFilter(this);
    }

    QSize sizeFromContents(ContentsType tipo, const QStyleOption* opcao, const QSize& conteudo,
                           const QWidget* w) const override {
        const auto* aba = qstyleoption_cast<const QStyleOptionTab*>(opcao);
        if (tipo != CT_TabBarTab || !aba || !quebra_)
            return QProxyStyle::sizeFromContents(tipo, opcao, conteudo, w);
        const QFontMetrics fm(abas_->font());
        const QString texto = SemMnemonico(aba->text);
        const int umaLinha = fm.size(Qt::TextShowMnemonic, aba->text).width();
        // A pixel more for a glyph that reaches past its advance.
        const QSize menor(conteudo.width() - umaLinha + LarguraEmDuasLinhas(fm, texto) + 2,
                          conteudo.height() + fm.lineSpacing());
        return QProxyStyle::sizeFromContents(tipo, opcao, menor, w);
    }

    int pixelMetric(PixelMetric metrica, const QStyleOption* opcao, const QWidget* w) const override {
        const int valor = QProxyStyle::pixelMetric(metrica, opcao, w);
        // Broken captions leave less room around them.
        return metrica == PM_TabBarTabHSpace && quebra_ ? valor / 3 : valor;
    }

    void drawItemText(QPainter* p, const QRect& r, int flags, const QPalette& pal, bool ativo,
                      const QString& texto, QPalette::ColorRole papel) const override {
        QProxyStyle::drawItemText(p, r, quebra_ ? flags | Qt::TextWordWrap : flags, pal, ativo, texto, papel);
    }

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        const QEvent::Type t = evento->type();
        if (t == QEvent::Resize || t == QEvent::Show || t == QEvent::FontChange || t == QEvent::LayoutRequest)
            Reavalia();
        return QProxyStyle::eventFilter(objeto, evento);
    }

  private:
    static QString SemMnemonico(QString t) {
        t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        t.remove(QLatin1Char('&'));
        t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
        return t;
    }

    // Whether the captions on one line are wider than the place of the tab bar.
    void Reavalia() {
        const QWidget* lugar = abas_->parentWidget() ? abas_->parentWidget() : abas_;
        const QFontMetrics fm(abas_->font());
        const int espaco = QProxyStyle::pixelMetric(PM_TabBarTabHSpace, nullptr, abas_);
        // The style's frame of a tab comes on top of the caption and its spacing.
        constexpr int kMoldura = 8;
        int largura = 0;
        for (int i = 0; i < abas_->count(); ++i)
            largura += fm.size(Qt::TextShowMnemonic, abas_->tabText(i)).width() + espaco + kMoldura;
        const bool quebra = largura > lugar->width();
        if (quebra == quebra_) return;
        quebra_ = quebra;
        // Makes the bar measure its tabs again.
        abas_->setElideMode(abas_->elideMode());
        abas_->updateGeometry();
    }

    QTabBar* abas_;
    bool quebra_ = false;
};

}  // namespace

void QuebraRotulos(QTabBar* abas) {
    if (abas->property("rotulosQuebrados").toBool()) return;
    abas->setProperty("rotulosQuebrados", true);
    abas->setStyle(new EstiloAbas(abas));
}

void AjustaDisposicao(QWidget* raiz) {
    for (QTableView* t : raiz->findChildren<QTableView*>()) {
        QHeaderView* h = t->horizontalHeader();
        if (h->property("colunasAjustadas").toBool()) continue;
        h->setProperty("colunasAjustadas", true);
        h->setSectionResizeMode(QHeaderView::ResizeToContents);
        h->setStretchLastSection(true);
    }
    for (QTabWidget* t : raiz->findChildren<QTabWidget*>()) QuebraRotulos(t->tabBar());
}

}  // namespace belmora
