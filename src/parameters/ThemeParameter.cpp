/*
 * Builds the parameter records themes use and holds their values to range. Every maker starts from
 * makeRecord (name, index, type) and sets the fields of its kind; list makers make the record a
 * timeline list and seed 64 positions. holdToRange uses numberInRange for numbers and unitColour
 * for colours, and trims lists and timelines by maxListItems.
 */
#include "parameters/ThemeParameter.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Makers

std::vector<double> steppedTimelinePositions() {
  std::vector<double> positions;
  positions.reserve(64);
  // h stays a float and steps by 0.17 modulo 1, so positions run about 0.17, 0.34, ... 0.85, then
  // 1.02 wraps to about 0.02; each keeps its float rounding when widened.
  float h = 0.0f;
  for (int i = 0; i < 64; ++i) {
    h = std::fmod(h + 0.17f, 1.0f);
    positions.push_back(static_cast<double>(h));
  }
  return positions;
}

std::vector<double> evenTimelinePositions() {
  std::vector<double> positions;
  positions.reserve(64);
  // i * 0.015625 is i/64, so positions run 1/64, 2/64, ... up to exactly 1.0, all exact in double.
  for (int i = 1; i <= 64; ++i) positions.push_back(i * 0.015625);
  return positions;
}

static std::optional<QString> optionalString(const QString &s) {
  // A null QString gives no value while an empty one keeps an empty string, which is how makers
  // tell unset from blank.
  if (s.isNull()) return std::nullopt;
  return s;
}

static ThemeParameterPtr makeRecord(const QString &name, int index, ParameterType type) {
  auto p = std::make_shared<ThemeParameter>();
  p->parameterName = name;
  p->index = index;
  p->type = type;
  return p;
}

ThemeParameterPtr makeNumberParameter(const QString &name, int index, float def, float min, float max) {
  auto p = makeRecord(name, index, ParameterTypeFloat);
  p->valueNumber = Value::fromFloat(def);
  p->defaultNumber = def;
  p->min = min;
  p->max = max;
  return p;
}

// Turns a one-value record into a list of up to 64 values along the song,
// starting with the stepped marker positions.
static ThemeParameterPtr asTimelineList(ThemeParameterPtr p) {
  p->isList = true;
  p->canEditTimeline = true;
  p->maxListItems = 64;
  p->valueList.emplace();
  // The 64 positions are seeded though the list starts empty; timeline[i] pairs with valueList[i]
  // once entries are added.
  p->timeline = steppedTimelinePositions();
  return p;
}

ThemeParameterPtr makeListNumberParameter(const QString &name, int index, float def, float min, float max) {
  return asTimelineList(makeNumberParameter(name, index, def, min, max));
}

ThemeParameterPtr makeTextParameter(const QString &name, int index, const QString &text) {
  auto p = makeRecord(name, index, ParameterTypeString);
  p->valueString = optionalString(text);
  return p;
}

ThemeParameterPtr makeListTextParameter(const QString &name, int index, const QString &text) {
  return asTimelineList(makeTextParameter(name, index, text));
}

ThemeParameterPtr makeFontParameter(const QString &name, int index, const QString &fontName) {
  auto p = makeRecord(name, index, ParameterTypeFont);
  p->valueString = optionalString(fontName);
  return p;
}

ThemeParameterPtr makeSwitchParameter(const QString &name, int index, bool on) {
  auto p = makeRecord(name, index, ParameterTypeSwitch);
  p->valueNumber = Value::fromBool(on);
  return p;
}

ThemeParameterPtr makeImageParameter(const QString &name, int index, const QString &fileName, bool isList,
                                     bool canEditTimeline, float aspectRatio) {
  auto p = makeRecord(name, index, ParameterTypeImage);
  p->valueString = optionalString(fileName);
  p->isList = isList;
  p->canEditTimeline = canEditTimeline;
  if (isList) {
    p->valueList.emplace();
    p->timeline = evenTimelinePositions();
  }
  p->aspectRatio = aspectRatio;
  // Set even when isList is false; holdToRange still keeps max(64, 5) = 64 timeline positions for
  // image lists.
  p->maxListItems = 5;
  return p;
}

ThemeParameterPtr makeOptionalImageParameter(const QString &name, int index, const QString &fileName,
                                             float aspectRatio) {
  auto p = makeRecord(name, index, ParameterTypeImage);
  p->valueString = optionalString(fileName);
  p->canBeNil = true;
  p->aspectRatio = aspectRatio;
  return p;
}

ThemeParameterPtr makeColourParameter(const QString &name, int index, const Colour &colour, bool isList,
                                      bool canEditTimeline) {
  auto p = makeRecord(name, index, ParameterTypeColour);
  p->colour = colour;
  p->isList = isList;
  p->canEditTimeline = canEditTimeline;
  if (isList) {
    p->valueList.emplace();
    p->timeline = steppedTimelinePositions();
  }
  p->maxListItems = 64;
  return p;
}

// ---------------------------------------------------------------------------
// Holding values to range

namespace {

float unitComponent(float v) {
  // NaN fails v >= 0 and so becomes 0, as do negatives; for example 1.3 gives 1 and -0.2 gives 0.
  return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;  // NaN: 0
}

Colour unitColour(const Colour &c) {
  return Colour{unitComponent(c.r), unitComponent(c.g), unitComponent(c.b), unitComponent(c.a)};
}

}  // namespace

Value ThemeParameter::numberInRange(const Value &v) const {
  const double d = v.toDouble();
  const bool ranged = min && max && *min <= *max;  // false for NaN ends too
  if (d == d) {
    // Example: with range 0...10, 12 gives fromFloat(10) and -3 gives fromFloat(0); 5 is returned
    // as given, keeping its kind.
    if (!ranged || (d >= *min && d <= *max)) return v;
    return Value::fromFloat(d < *min ? *min : *max);
  }
  // Only NaN reaches here. Example: no defaultNumber with min 2 and max 8 gives 2; defaultNumber
  // 20 gives 8 after the clamp.
  float fallback = defaultNumber.value_or(min && *min == *min ? *min : 0.0f);
  if (!(fallback == fallback)) fallback = 0.0f;
  if (ranged) fallback = std::clamp(fallback, *min, *max);
  return Value::fromFloat(fallback);
}

void ThemeParameter::holdToRange(bool bare) {
  if (type == ParameterTypeFloat && valueNumber) valueNumber = numberInRange(*valueNumber);
  if (colour) *colour = unitColour(*colour);
  if (valueList) {
    // A theme-built record with maxListItems 0 or less is cut to an empty list; only bare records
    // with such a count keep every entry.
    if (!bare || maxListItems > 0) {
      const size_t limit = static_cast<size_t>(std::max(0, maxListItems));
      if (valueList->size() > limit) valueList->resize(limit);
    }
    for (Value &v : *valueList) {
      if (type == ParameterTypeFloat && v.isNumber()) {
        v = numberInRange(v);
      } else if (v.isColour()) {
        v = Value::fromColour(unitColour(v.toColour()));
      }
    }
  }
  if (timeline) {
    // The timeline may keep more entries than the list, at least 64, since makers seed 64
    // positions even when maxListItems is 5.
    const size_t limit = static_cast<size_t>(std::max(64, maxListItems));
    if ((!bare || maxListItems > 0) && timeline->size() > limit) timeline->resize(limit);
    // Example: 2.0 becomes 1.0, -0.5 and 0 become 0.0001, NaN becomes 1.0; 0.5 stays.
    for (double &m : *timeline) m = m >= 0.0001 ? std::min(m, 1.0) : (m == m ? 0.0001 : 1.0);
  }
}
