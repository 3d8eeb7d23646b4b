#pragma once
// A theme colour as a QColor for painting: each component held to 0 ... 1
// (stored values may lie outside that range).
#include <QColor>
#include <algorithm>

#include "scene/Geometry.h"

inline QColor toQColor(const Colour &c) {
  return QColor::fromRgbF(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                          std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a, 0.0f, 1.0f));
}
