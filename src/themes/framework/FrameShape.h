#pragma once
// Sizes for frames of any shape. The themes are designed on a wide frame of
// 768 x 432 points; their texts and the elements laid along the width scale
// with the frame's width (width / 768), so nothing wider than the frame is
// ever drawn. Elements centred in the frame (a ring, a cover) scale with its
// shorter side instead, so they fill a square or upright frame as they fill a
// wide one. In a 16:9 frame the two scales are the same.
#include <algorithm>

#include "scene/Geometry.h"

// Points per design point of an element centred in `bounds`: the shorter
// side / 432.
inline float centredScale(const Rect &bounds) {
  return static_cast<float>(std::min(bounds.width, bounds.height) / 432.0);
}
