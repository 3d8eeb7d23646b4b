/*
 * Checks how a list parameter's values are placed on the song: value i sits at position
 * timeline[i], a fraction of the song length. getTimelinePositionInfo reports the value in force
 * (current), the value it blends from (previous, which is the parameter's own value before the
 * first marker) and a blend factor. The parameterised cases trace the blend window, which opens c
 * times the segment length before a marker. The guard tests cover empty lists, no song length and
 * missing positions. The remaining tests check easeTransitionFactor, the number blend
 * getTimelineFloatValue builds from these results, and interpolateColour with getTimelineColour.
 */
#include "parameters/Timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A number list parameter with own value `own`, list values and positions.
ThemeParameter numberList(float own, std::vector<float> values, std::vector<double> positions) {
  ThemeParameter p = *makeListNumberParameter("N", 0, own, -100, 100);
  // emplace() replaces whatever list the maker created with an empty one, so the list holds
  // exactly `values`, paired with the positions by index.
  p.valueList.emplace();
  for (float v : values) p.valueList->push_back(Value::fromFloat(v));
  p.timeline = std::move(positions);
  return p;
}

// Maps an absent value to std::nullopt, so "no previous value" can be compared directly in the
// expectations.
std::optional<float> asFloat(const std::optional<Value> &v) {
  if (!v) return std::nullopt;
  return v->toFloat();
}

// One lookup: the own value, the list values with their positions, the transition factor c, the
// song position p, and the expected current value, previous value and blend factor.
struct MarkerCase {
  const char *what;
  float own;
  std::vector<float> values;
  std::vector<double> positions;
  // Width of the blend window as a fraction of the segment that ends at the marker.
  float c;
  float p;  // position in the song, t / T with T = 10 s
  std::optional<float> current, previous;
  float factor;
};

class MarkerLookup : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerLookup, FindsValuesAndFactor) {
  const MarkerCase &k = GetParam();
  const ThemeParameter p = numberList(k.own, k.values, k.positions);
  const float T = 10.0f;
  // The position p becomes seconds, so p = 0.45 asks at t = 4.5 of T = 10.
  const TransitionInfo info = getTimelinePositionInfo(p, k.p * T, T, k.c);
  EXPECT_EQ(asFloat(info.current), k.current) << k.what;
  EXPECT_EQ(asFloat(info.previous), k.previous) << k.what;
  EXPECT_NEAR(info.factor, k.factor, 1e-5) << k.what;
}

const std::vector<double> kHalf{0.5};
const std::vector<double> kAB{0.5, 0.25};

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkerLookup,
    ::testing::Values(
        MarkerCase{"before the blend window", 0, {10}, kHalf, 0.2f, 0.3f, 10.f, 0.f, 0.f},
        MarkerCase{"start of the blend window", 0, {10}, kHalf, 0.2f, 0.4f, 10.f, 0.f, 0.f},
        MarkerCase{"middle of the blend window", 0, {10}, kHalf, 0.2f, 0.45f, 10.f, 0.f, 0.5f},
        MarkerCase{"at the marker", 0, {10}, kHalf, 0.2f, 0.5f, 10.f, 0.f, 1.f},
        MarkerCase{"after the last marker", 0, {10}, kHalf, 0.2f, 0.8f, 10.f, std::nullopt, 1.f},
        MarkerCase{"out of list order: own -> B", 0, {1, 2}, kAB, 0.2f, 0.1f, 2.f, 0.f, 0.f},
        MarkerCase{"out of list order: B -> A", 0, {1, 2}, kAB, 0.2f, 0.3f, 1.f, 2.f, 0.f},
        MarkerCase{"out of list order: B -> A blending", 0, {1, 2}, kAB, 0.2f, 0.475f, 1.f, 2.f, 0.5f},
        MarkerCase{"out of list order: after A", 0, {1, 2}, kAB, 0.2f, 0.6f, 1.f, std::nullopt, 1.f},
        MarkerCase{"same position: lower index next", 0, {1, 2}, {0.5, 0.5}, 0.2f, 0.3f, 1.f, 0.f, 0.f},
        MarkerCase{
            "same position: lower index last", 0, {1, 2}, {0.5, 0.5}, 0.2f, 0.9f, 1.f, std::nullopt, 1.f},
        MarkerCase{"c = 0 inside a segment", 0, {1, 2}, {0.25, 0.5}, 0.f, 0.45f, 2.f, 1.f, 0.f},
        MarkerCase{"c = 0 exactly at a marker", 0, {1, 2}, {0.25, 0.5}, 0.f, 0.25f, 1.f, 0.f, 0.f},
        MarkerCase{"c = 0 after the last", 0, {1, 2}, {0.25, 0.5}, 0.f, 0.75f, 2.f, std::nullopt, 1.f},
        MarkerCase{"before the song start", 7, {1}, kHalf, 0.2f, -0.1f, 1.f, 7.f, 0.f},
        MarkerCase{"fewer positions than values", 0, {1, 2, 3}, kHalf, 0.2f, 0.9f, 1.f, std::nullopt, 1.f},
        MarkerCase{
            "only the first n positions read", 0, {1}, {0.5, 0.9}, 0.2f, 0.7f, 1.f, std::nullopt, 1.f}));

// An empty list holds the own value fully (factor 1), and the float lookup returns it as well.
TEST(MarkerLookupGuards, EmptyListGivesOwnValue) {
  const ThemeParameter p = numberList(3, {}, {0.5});
  const TransitionInfo info = getTimelinePositionInfo(p, 5, 10, 0.2f);
  EXPECT_EQ(asFloat(info.current), 3.f);
  EXPECT_FALSE(info.previous);
  EXPECT_EQ(info.factor, 1.f);
  EXPECT_EQ(getTimelineFloatValue(p, 5, 10, 0.2f, 1), 3.f);
}

// With a song length of 0 the time is ignored, NaN included, and the value at the latest position
// wins: 2 sits at 0.9, later than 0.5 and 0.25.
TEST(MarkerLookupGuards, NoSongLengthGivesLastMarkerValue) {
  const ThemeParameter p = numberList(0, {1, 2, 3}, {0.5, 0.9, 0.25});
  for (float t : {0.f, 3.f, -1.f, std::numeric_limits<float>::quiet_NaN()}) {
    const TransitionInfo info = getTimelinePositionInfo(p, t, 0.f, 0.2f);
    EXPECT_EQ(asFloat(info.current), 2.f) << t;
    EXPECT_FALSE(info.previous);
    EXPECT_EQ(info.factor, 1.f);
  }
}

TEST(MarkerLookupGuards, ValuesWithoutPositionsShowOwnValue) {
  ThemeParameter p = numberList(4, {1, 2}, {});
  EXPECT_EQ(asFloat(getTimelinePositionInfo(p, 5, 10, 0.2f).current), 4.f);
  // reset() leaves no timeline at all, a separate case from the empty position list above.
  p.timeline.reset();
  EXPECT_EQ(asFloat(getTimelinePositionInfo(p, 5, 10, 0.2f).current), 4.f);
}

// Before the first marker the previous value is the parameter's own value of its type, here a text
// and a colour rather than a number.
TEST(MarkerLookupOwnValue, ByType) {
  auto text = makeListTextParameter("T", 0, "own");
  text->valueList->push_back(Value::fromString("later"));
  const TransitionInfo info = getTimelinePositionInfo(*text, 0.1f, 10, 0.2f);
  EXPECT_EQ(info.current, Value::fromString("later"));
  EXPECT_EQ(info.previous, Value::fromString("own"));

  auto colour = makeColourParameter("C", 0, Colour{1, 0, 0, 1}, true, true);
  colour->valueList->push_back(Value::fromColour(Colour{0, 0, 1, 1}));
  EXPECT_EQ(getTimelinePositionInfo(*colour, 0.1f, 10, 0.2f).previous, Value::fromColour(Colour{1, 0, 0, 1}));
}

struct EaseCase {
  int curve;
  float f;
  float expected;
};

// Curve 1 maps 0.25 to 0.0625 and 0.75 to 0.9375, symmetric about 0.5. Curve 3 gives 0.5 to the
// power 2.5 = 0.176777. Curve 0 and unknown numbers such as 9 or −1 leave the factor unchanged.
TEST(Easing, Curves) {
  const EaseCase cases[] = {
      {1, 0.5f, 0.5f},     {1, 0.25f, 0.0625f}, {1, 0.75f, 0.9375f}, {1, 0.f, 0.f},        {1, 1.f, 1.f},
      {2, 0.5f, 0.81225f}, {2, 0.f, 0.f},       {2, 1.f, 1.f},       {3, 0.5f, 0.176777f}, {3, 1.f, 1.f},
      {0, 0.37f, 0.37f},   {9, 0.37f, 0.37f},   {-1, 0.37f, 0.37f},
  };
  for (const EaseCase &k : cases)
    EXPECT_NEAR(easeTransitionFactor(k.f, k.curve), k.expected, 1e-5) << "curve " << k.curve << " f " << k.f;
}

TEST(Easing, NumberValueBlendsPreviousIntoCurrent) {
  // Marker at 0.5, c = 0.2: at p = 0.45 the raw factor is 0.5, at 0.475 it is 0.75.
  const ThemeParameter p = numberList(2, {10}, {0.5});
  // Own value 2 and marker value 10 give 2 + 8 × eased factor, so with curve 0 a raw 0.5 gives 6
  // and a raw 0.75 gives 8.
  EXPECT_NEAR(getTimelineFloatValue(p, 4.5f, 10, 0.2f, 0), 6.f, 1e-4);
  EXPECT_NEAR(getTimelineFloatValue(p, 4.75f, 10, 0.2f, 0), 8.f, 1e-4);
  // Curve 1 eases 0.75 to 0.9375, giving 2 + 7.5 = 9.5.
  EXPECT_NEAR(getTimelineFloatValue(p, 4.75f, 10, 0.2f, 1), 2 + 8 * 0.9375f, 1e-4);
  EXPECT_NEAR(getTimelineFloatValue(p, 4.5f, 10, 0.2f, 3), 2 + 8 * 0.176777f, 1e-4);
  // After the last marker the list value holds, whatever the curve.
  EXPECT_EQ(getTimelineFloatValue(p, 9, 10, 0.2f, 2), 10.f);
}

TEST(Colours, InterpolateAndLookup) {
  // Each channel, alpha included, moves linearly: at 0.5, r = 0.2 + 0.5 × 0.8 = 0.6 and a = 1 −
  // 0.5 × 0.5 = 0.75.
  const Colour a{0.2f, 0.4f, 0.6f, 1.0f}, b{1.0f, 0.0f, 0.2f, 0.5f};
  EXPECT_EQ(interpolateColour(a, b, 0), a);
  EXPECT_EQ(interpolateColour(a, b, 1), b);
  const Colour mid = interpolateColour(a, b, 0.5f);
  EXPECT_NEAR(mid.r, 0.6f, 1e-6);
  EXPECT_NEAR(mid.g, 0.2f, 1e-6);
  EXPECT_NEAR(mid.b, 0.4f, 1e-6);
  EXPECT_NEAR(mid.a, 0.75f, 1e-6);
  const Colour beyond = interpolateColour(a, b, 2);  // no clamping
  // At factor 2, r = 0.2 + 2 × 0.8 = 1.8, outside 0 to 1.
  EXPECT_NEAR(beyond.r, 1.8f, 1e-6);

  // The own value a blends into b at marker 0.5. At t = 1 the position lies before the window, so
  // a is shown unchanged.
  auto p = makeColourParameter("C", 0, a, true, true);
  p->valueList->push_back(Value::fromColour(b));
  p->timeline = std::vector<double>{0.5};
  const Colour blended = getTimelineColour(*p, 4.5f, 10, 0.2f);  // factor 0.5
  EXPECT_NEAR(blended.r, 0.6f, 1e-5);
  EXPECT_EQ(getTimelineColour(*p, 9, 10, 0.2f), b);
  EXPECT_EQ(getTimelineColour(*p, 1, 10, 0.2f), a);
}

}  // namespace
