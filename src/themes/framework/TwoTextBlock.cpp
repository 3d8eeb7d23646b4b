/*
 * Builds the block's eight list rows at consecutive indices from first. The colours, text 1, text
 * 2's size and both offsets come from the theme's defaults; text 1's size and text 2 are fixed.
 */
#include "themes/framework/TwoTextBlock.h"

ParameterTable twoTextRows(int first, const TwoTextDefaults &d) {
  const int p = first;
  return {
      colourRow(p, "Text 1 Colours", d.colour1, {.list = true}),
      colourRow(p + 1, "Text 2 Colours", d.colour2, {.list = true}),
      textRow(p + 2, "Text 1", d.text1, {.list = true}),
      numberRow(p + 3, "Text 1 size", 0.3f, 0, 1, {.list = true}),
      textRow(p + 4, "Text 2", "BRANNH", {.list = true}),
      numberRow(p + 5, "Text 2 size", d.size2, 0, 1, {.list = true}),
      numberRow(p + 6, "Text 1 Offset", d.offset1, 0, 1, {.list = true}),
      numberRow(p + 7, "Text 2 Offset", d.offset2, 0, 1, {.list = true}),
  };
}
