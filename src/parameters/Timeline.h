#pragma once
// Looks up what a parameter's timeline says for a moment of the song: the
// value shown, the value being faded out and how far the fade has got. Nothing
// is cached, so an edit to a parameter shows in the very next frame.
//
// Arguments used throughout: t = song time of the frame (s), T = song length
// (s), c = transition factor, the fraction 0...1 of the gap between two
// markers that the fade takes.
#include <optional>
#include <vector>

#include "parameters/Colour.h"
#include "parameters/ThemeParameter.h"

struct TransitionInfo {
  std::optional<Value> current;   // the value being reached
  std::optional<Value> previous;  // the value being left; none when nothing to blend from
  float factor = 1;               // 0 shows previous alone, 1 current alone
};

// What a parameter shows before its first marker: its colour, number or
// string, depending on its type.
std::optional<Value> timelineOwnValue(const ThemeParameter &p);

// Marker lookup. A list value is shown fully from its marker on; the fade into
// it takes up the final fraction c of the stretch since the marker before it
// (the own value fades out before the first marker). Past the final marker
// its value simply stays. Only positions that exist are read: a
// value without a position is never reached. With no usable song length
// (T <= 0 or not finite) or a time that gives no finite position, the value of
// the last marker is returned.
TransitionInfo getTimelinePositionInfo(const ThemeParameter &p, float t, float T, float c);

// The number at time t, blended between markers with easing `curve`: 0
// straight, 1 eased at both ends, 2 quick at first, 3 quick at the end (any
// other value is treated as 0).
float getTimelineFloatValue(const ThemeParameter &p, float t, float T, float c, int curve);
// The easing of a blend factor alone.
float easeTransitionFactor(float f, int curve);

// a + factor * (b - a) per component; factor 0 gives a, 1 gives b. No clamping.
Colour interpolateColour(const Colour &a, const Colour &b, float factor);

// The colour at time t: current, or previous blended into current. The default
// colour when the parameter has no colour at all.
Colour getTimelineColour(const ThemeParameter &p, float t, float T, float c);
