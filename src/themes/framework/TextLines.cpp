/*
 * Builds and drives blocks of text lines whose rows sit at lineText(first, i) and lineSize(first,
 * i). textLineRows makes a list text row and a 0-to-1 list size row for each line. showTextLines
 * shows each layer's timeline text, and setLineFonts gives each layer the same font at its own
 * size.
 */
#include "themes/framework/TextLines.h"

#include <QtGlobal>

#include "scene/Fonts.h"
#include "themes/framework/ThemeBase.h"

ParameterTable textLineRows(int first, std::initializer_list<TextLine> lines) {
  static const char *const kTextNames[] = {"Text 1", "Text 2", "Text 3", "Text 4"};
  static const char *const kSizeNames[] = {"Text 1 Size", "Text 2 Size", "Text 3 Size", "Text 4 Size"};
  ParameterTable rows;
  int i = 0;
  for (const TextLine &line : lines) {
    // The default names stop at four, so a fifth line on must name both rows.
    Q_ASSERT((line.textName && line.sizeName) || i < 4);
    rows.push_back(textRow(lineText(first, i), line.textName ? line.textName : kTextNames[i], line.text,
                           {.list = true}));
    rows.push_back(numberRow(lineSize(first, i), line.sizeName ? line.sizeName : kSizeNames[i], line.size, 0,
                             1, {.list = true}));
    ++i;
  }
  return rows;
}

void showTextLines(ThemeBase &theme, std::span<const CrossFadeLabelPtr> layers, int first, float t) {
  for (size_t i = 0; i < layers.size(); ++i) theme.showTimelineText(*layers[i], lineText(first, int(i)), t);
}

void setLineFonts(std::span<const CrossFadeLabelPtr> layers, const QString &name,
                  std::span<const float> sizes) {
  // Only as many layers as there are sizes get a font; the rest keep the font they had.
  for (size_t i = 0; i < layers.size() && i < sizes.size(); ++i)
    layers[i]->setFont(scene::fontWithName(name, sizes[i]));
}
