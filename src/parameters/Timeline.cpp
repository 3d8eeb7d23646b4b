#include "parameters/Timeline.h"

#include <algorithm>
#include <cmath>

std::optional<Value> timelineOwnValue(const ThemeParameter &p) {
  if (p.type == ParameterTypeColour) {
    if (p.colour) return Value::fromColour(*p.colour);
    return std::nullopt;
  }
  if (p.type == ParameterTypeFloat) return p.valueNumber;
  if (p.valueString) return Value::fromString(*p.valueString);
  return std::nullopt;
}

TransitionInfo getTimelinePositionInfo(const ThemeParameter &p, float t, float T, float c) {
  const size_t n = p.valueList ? p.valueList->size() : 0;
  if (n == 0) return {timelineOwnValue(p), std::nullopt, 1.0f};
  const std::vector<Value> &L = *p.valueList;
  // Only positions that exist are read; a list value without one is never reached.
  const size_t positions = p.timeline ? std::min(n, p.timeline->size()) : 0;
  if (positions == 0) return {timelineOwnValue(p), std::nullopt, 1.0f};
  const std::vector<double> &M = *p.timeline;

  const float pos = t / T;

  // Next marker: the nearest at or after pos, ties to the lower index.
  // Last marker: the lowest index among those with the greatest position.
  std::optional<size_t> next;
  double nextDistance = 2.0;
  size_t last = 0;  // only stays 0 without a positive position (never written by the editors)
  double greatest = 0.0;
  for (size_t i = 0; i < positions; ++i) {
    const double m = M[i];
    const double d = m - pos;
    if (d >= 0 && d < nextDistance) {
      next = i;
      nextDistance = d;
    }
    if (m > greatest) {
      greatest = m;
      last = i;
    }
  }
  // Without a song length (or with a time that gives no finite position)
  // there is no place in the song: show where the song ends.
  if (!(T > 0) || !std::isfinite(pos)) next.reset();
  if (!next) return {L[last], std::nullopt, 1.0f};

  const double w = M[*next];
  // The marker we blend from is the closest one earlier than w; when two
  // are equally close the lower index wins, so the result does not depend on
  // the list order of equal markers.
  std::optional<size_t> prev;
  double prevDistance = 2.0;
  for (size_t j = 0; j < positions; ++j) {
    const double d = w - M[j];
    if (d > 0 && d < prevDistance) {
      prev = j;
      prevDistance = d;
    }
  }
  double u = 0.0;
  std::optional<Value> previous;
  if (prev) {
    u = M[*prev];
    previous = L[*prev];
  } else {
    previous = timelineOwnValue(p);
  }

  const double s = (pos - u) / (w - u);
  // An undefined share (c = 0 exactly at a marker) counts as a whole one, so
  // the value switches only once the marker is passed.
  float share = static_cast<float>((1.0 - s) / c);
  if (!(share < 1.0f)) share = 1.0f;
  const float factor = 1.0f - share;
  return {L[*next], previous, factor};
}

float easeTransitionFactor(float f, int curve) {
  switch (curve) {
    case 1:
      if (f < 0.5f) return 4.0f * f * f * f;
      {
        const double g = 2.0 * static_cast<double>(f) - 2.0;
        return static_cast<float>(0.5 * g * g * g + 1.0);
      }
    case 2:
      return std::pow(f, 0.3f);
    case 3:
      return std::pow(f, 2.5f);
    default:
      return f;
  }
}

float getTimelineFloatValue(const ThemeParameter &p, float t, float T, float c, int curve) {
  const TransitionInfo info = getTimelinePositionInfo(p, t, T, c);
  const float f = easeTransitionFactor(info.factor, curve);
  const float a = info.current ? info.current->toFloat() : 0.0f;
  const float b = info.previous ? info.previous->toFloat() : 0.0f;
  return b + (a - b) * f;
}

Colour interpolateColour(const Colour &a, const Colour &b, float factor) {
  const double f = factor;
  auto mix = [f](float x, float y) {
    return static_cast<float>(static_cast<double>(x) + f * (static_cast<double>(y) - static_cast<double>(x)));
  };
  return Colour{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

Colour getTimelineColour(const ThemeParameter &p, float t, float T, float c) {
  const TransitionInfo info = getTimelinePositionInfo(p, t, T, c);
  if (!info.current) return Colour{};
  if (!info.previous) return info.current->toColour();
  return interpolateColour(info.previous->toColour(), info.current->toColour(), info.factor);
}
