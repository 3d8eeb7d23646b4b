#pragma once
// What every record read from outside must satisfy afterwards; a violation
// stops the fuzzer with the input that caused it.
#include <cmath>
#include <cstdlib>

#include "parameters/ThemeParameter.h"

namespace fuzz {

inline void require(bool ok) {
  if (!ok) std::abort();
}

// A theme's record after stored values were laid over it: its list within
// its maximum, its numbers within its range (`themeRange`: the theme's own,
// kept) and never NaN, its colours within 0...1.
inline void checkThemeRecord(const ThemeParameter &p, bool themeRange = true) {
  if (p.valueList) require(p.valueList->size() <= size_t(std::max(0, p.maxListItems)));
  if (p.timeline) require(p.timeline->size() <= size_t(std::max(64, p.maxListItems)));
  const auto inUnit = [](float v) { return v >= 0.0f && v <= 1.0f; };
  if (p.colour)
    require(inUnit(p.colour->r) && inUnit(p.colour->g) && inUnit(p.colour->b) && inUnit(p.colour->a));
  if (p.type != ParameterTypeFloat) return;
  const bool ranged = themeRange && p.min && p.max;
  const auto inRange = [&](const Value &v) {
    const double d = v.toDouble();
    return ranged ? d >= *p.min && d <= *p.max : !std::isnan(d);
  };
  if (p.valueNumber) require(inRange(*p.valueNumber));
  if (p.valueList)
    for (const Value &v : *p.valueList) require(inRange(v));
}

}  // namespace fuzz
