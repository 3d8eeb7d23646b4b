#pragma once
// Which value of a list parameter applies at a song time, and how far the
// transition into it has progressed. All functions are stateless: they read
// the parameter and the song length afresh on every call.
//
// Common arguments: t is the frame's song time in seconds, T the song's length
// in seconds, c the transition factor (the share of a segment that the blend
// into the next value takes, 0...1).
#include <optional>
#include <vector>

#include "parameters/Colour.h"
#include "parameters/ThemeParameter.h"

struct TransitionInfo {
  std::optional<Value> current;   // the value being reached
  std::optional<Value> previous;  // the value being left; none when nothing to blend from
  float factor = 1;               // 0 shows previous alone, 1 current alone
};

// The parameter's own value as the marker lookup sees it: the colour for colour
// parameters, valueNumber for number parameters, valueString otherwise.
std::optional<Value> timelineOwnValue(const ThemeParameter &p);

// Marker lookup. Each list value is fully reached at its marker; the blend into
// it occupies the last share c of the segment from the previous marker (or the
// song start, blending from the own value). After the last marker the last
// marker's value holds with factor 1. Only positions that exist are read: a
// value without a position is never reached. With no usable song length
// (T <= 0 or not finite) or a time that gives no finite position, the value of
// the last marker is returned.
TransitionInfo getTimelinePositionInfo(const ThemeParameter &p, float t, float T, float c);

// The number at time t, the blend eased by curve: 0 linear, 1 smooth, 2 fast
// start, 3 slow start (any other value: linear).
float getTimelineFloatValue(const ThemeParameter &p, float t, float T, float c, int curve);
// The easing of a blend factor alone.
float easeTransitionFactor(float f, int curve);

// a + factor * (b - a) per component; factor 0 gives a, 1 gives b. No clamping.
Colour interpolateColour(const Colour &a, const Colour &b, float factor);

// The colour at time t: current, or previous blended into current. The default
// colour when the parameter has no colour at all.
Colour getTimelineColour(const ThemeParameter &p, float t, float T, float c);

// Equal-slot lookup: the song is cut into n + 1 equal slots; slot 0 shows the
// own value (the colour for colour parameters, else valueString), slot k the
// list value k - 1, with the blend at the start of each slot. With no usable
// song length the last slot applies.
TransitionInfo getTransitionInfo(const ThemeParameter &p, float t, float T, float c);
