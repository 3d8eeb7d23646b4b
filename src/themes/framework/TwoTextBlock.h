#pragma once
// Two text lines with their colours, sizes and heights (Electro Flare and the
// kaleidoscope themes): eight parameters at consecutive indices from the
// block's first, in this order: text 1 colours, text 2 colours, text 1, text
// 1 size, text 2, text 2 size, text 1 offset, text 2 offset. A theme gets the
// indices by deriving from TwoTextBlock<first> and the rows from
// twoTextRows.
#include "parameters/Colour.h"
#include "themes/framework/ParameterTable.h"

template <int First>
struct TwoTextBlock {
  static constexpr int kText1Colours = First;
  static constexpr int kText2Colours = First + 1;
  static constexpr int kText1 = First + 2;
  static constexpr int kText1Size = First + 3;
  static constexpr int kText2 = First + 4;
  static constexpr int kText2Size = First + 5;
  static constexpr int kText1Offset = First + 6;
  static constexpr int kText2Offset = First + 7;
};

// The own values of the block that differ between the themes.
struct TwoTextDefaults {
  Colour colour1, colour2;
  const char *text1 = nullptr;
  float offset1 = 0, offset2 = 0;
  float size2 = 0.143564f;
};

// The block's eight rows, from index `first` on.
ParameterTable twoTextRows(int first, const TwoTextDefaults &defaults);
