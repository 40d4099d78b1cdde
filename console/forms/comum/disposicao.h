// What a form shows on a small screen (1024x768 is the screen of most point-of-sale
// terminals): no grid text and no tab caption cut, however narrow the form's place.
#pragma once

class QTabBar;
class QWidget;

namespace belmora {

// Prepares the grids and tab bars under `raiz`; run again, it changes nothing:
// - every column of a grid is as wide as its widest text (the header's too) and the last one
//   takes what is left, so a text loaded later widens its column instead of being cut;
// - a tab bar whose captions do not fit its width on one line breaks each caption of several
//   words on to two lines (see QuebraRotulos).
void AjustaDisposicao(QWidget* raiz);

// The tab bar breaks its captions on to two lines while they do not fit its width on one;
// its texts stay as they are.
void QuebraRotulos(QTabBar* abas);

}  // namespace belmora
