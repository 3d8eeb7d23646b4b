#pragma once
// A stack of text lines over a theme's picture (Horizon, The Ring, Snow,
// Goniometer): per line a text and its size (0 to 1 of the theme's largest
// size), both lists along the song, at consecutive parameter indices from
// the block's first: text 1, its size, text 2, its size, and so on. The
// theme places the lines; the block gives their rows and shows their texts.
#include <QString>
#include <initializer_list>
#include <span>

#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/ParameterTable.h"

class ThemeBase;

struct TextLine {
  const char *text = nullptr;  // the own text
  float size = 1;              // the own size
  // The names users see; none: "Text N" and "Text N Size".
  const char *textName = nullptr;
  const char *sizeName = nullptr;
};

// The parameter indices of line i's text and of its size.
constexpr int lineText(int first, int i) {
  return first + 2 * i;
}
constexpr int lineSize(int first, int i) {
  return first + 2 * i + 1;
}

// The block's rows (at most four lines take the default names).
ParameterTable textLineRows(int first, std::initializer_list<TextLine> lines);

// Shows line i's text at song time t in layers[i], for every layer.
void showTextLines(ThemeBase &theme, std::span<const CrossFadeLabelPtr> layers, int first, float t);

// Gives layers[i] the font `name` at sizes[i], for every layer.
void setLineFonts(std::span<const CrossFadeLabelPtr> layers, const QString &name,
                  std::span<const float> sizes);
