#pragma once
// Checks a theme's parameter table against expected rows, and sets parameter
// values directly for a test.
#include <gtest/gtest.h>

#include <QString>
#include <optional>
#include <vector>

#include "parameters/ThemeParameter.h"
#include "themes/framework/ThemeBase.h"

namespace themetest {

// One expected row of a theme's parameter table.
struct Row {
  const char *name = "";
  int type = 0;
  // The own value: number/switch as a double, texts/file/font names as text,
  // colours as colour.
  double number = 0;
  const char *text = nullptr;
  std::optional<Colour> colour;
  std::optional<float> min, max;
  bool isList = false;
  bool canEditTimeline = false;
  bool callbackOnRelease = false;
  float nextSpace = 0;
  bool canBeNil = false;
  int maxListItems = 0;
};

inline void expectTable(ThemeBase &theme, const std::vector<Row> &rows) {
  ASSERT_EQ(theme.getNumParameters(), static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row &r = rows[i];
    ThemeParameterPtr p = theme.getParameterWithIndex(static_cast<int>(i));
    ASSERT_TRUE(p) << i;
    SCOPED_TRACE(r.name);
    EXPECT_EQ(p->parameterName, QString(r.name));
    EXPECT_EQ(p->index, static_cast<int>(i));
    EXPECT_EQ(p->type, r.type);
    switch (r.type) {
      case ParameterTypeFloat:
        ASSERT_TRUE(p->valueNumber);
        EXPECT_FLOAT_EQ(p->valueNumber->toFloat(), static_cast<float>(r.number));
        break;
      case ParameterTypeSwitch:
        ASSERT_TRUE(p->valueNumber);
        EXPECT_EQ(p->valueNumber->kind(), Value::Kind::Boolean);
        EXPECT_EQ(p->valueNumber->toBool(), r.number != 0);
        break;
      case ParameterTypeColour:
        ASSERT_TRUE(p->colour);
        ASSERT_TRUE(r.colour);
        EXPECT_FLOAT_EQ(p->colour->r, r.colour->r);
        EXPECT_FLOAT_EQ(p->colour->g, r.colour->g);
        EXPECT_FLOAT_EQ(p->colour->b, r.colour->b);
        EXPECT_FLOAT_EQ(p->colour->a, r.colour->a);
        break;
      default:
        ASSERT_TRUE(p->valueString);
        EXPECT_EQ(*p->valueString, QString(r.text));
    }
    // A picture's row gives its aspect ratio as min and its crop choice as
    // max (above 0: framed in the crop editor).
    const std::optional<float> min = r.type == ParameterTypeImage ? p->aspectRatio : p->min;
    if (r.min) {
      ASSERT_TRUE(min);
      EXPECT_FLOAT_EQ(*min, *r.min);
    }
    if (r.type == ParameterTypeImage && r.max) {
      EXPECT_EQ(p->cropInEditor, *r.max > 0);
    } else if (r.max) {
      ASSERT_TRUE(p->max);
      EXPECT_FLOAT_EQ(*p->max, *r.max);
    }
    EXPECT_EQ(p->isList, r.isList);
    EXPECT_EQ(p->canEditTimeline, r.canEditTimeline);
    EXPECT_EQ(p->hints.callbackOnRelease, r.callbackOnRelease);
    EXPECT_FLOAT_EQ(p->hints.nextSpaceMultiplier, r.nextSpace);
    EXPECT_EQ(p->canBeNil, r.canBeNil);
    EXPECT_EQ(p->maxListItems, r.maxListItems);
    // A list parameter starts with an empty list and 64 seeded positions;
    // other parameters (pictures aside) have neither.
    if (r.isList) {
      ASSERT_TRUE(p->valueList);
      EXPECT_TRUE(p->valueList->empty());
      ASSERT_TRUE(p->timeline);
      EXPECT_EQ(p->timeline->size(), 64u);
    } else if (r.type != ParameterTypeImage) {
      EXPECT_FALSE(p->valueList);
      EXPECT_FALSE(p->timeline);
    }
  }
}

// Row helpers for the common constructors.
inline Row row(const char *name, int type) {
  Row r;
  r.name = name;
  r.type = type;
  return r;
}
inline Row number(const char *name, double def, float min, float max, bool list = false) {
  Row r = row(name, ParameterTypeFloat);
  r.number = def;
  r.min = min;
  r.max = max;
  r.isList = r.canEditTimeline = list;
  r.maxListItems = list ? 64 : 0;
  return r;
}
inline Row toggle(const char *name, bool on) {
  Row r = row(name, ParameterTypeSwitch);
  r.number = on ? 1 : 0;
  return r;
}
inline Row colour(const char *name, Colour c, bool list = false) {
  Row r = row(name, ParameterTypeColour);
  r.colour = c;
  r.isList = r.canEditTimeline = list;
  r.maxListItems = 64;
  return r;
}
inline Row text(const char *name, const char *value, bool list = false) {
  Row r = row(name, ParameterTypeString);
  r.text = value;
  r.isList = r.canEditTimeline = list;
  r.maxListItems = list ? 64 : 0;
  return r;
}
inline Row font(const char *name, const char *value) {
  Row r = row(name, ParameterTypeFont);
  r.text = value;
  return r;
}
// A picture: `aspect` is the crop editor's ratio (kept in min), a max of -1
// centre-crops without the editor.
inline Row image(const char *name, const char *file, float aspect, float max, bool list,
                 bool optional = false) {
  Row r = row(name, ParameterTypeImage);
  r.text = file;
  r.min = aspect;
  r.max = max;
  r.isList = r.canEditTimeline = list;
  r.canBeNil = optional;
  r.maxListItems = optional ? 0 : 5;
  return r;
}
// Editor hints: the slider reports on release; extra space after the row.
inline Row released(Row r) {
  r.callbackOnRelease = true;
  return r;
}
inline Row spaced(Row r, float space) {
  r.nextSpace = space;
  return r;
}

inline void setNumber(ThemeBase &theme, int index, float v) {
  theme.getParameterWithIndex(index)->valueNumber = Value::fromFloat(v);
}
inline void setSwitch(ThemeBase &theme, int index, bool on) {
  theme.getParameterWithIndex(index)->valueNumber = Value::fromBool(on);
}

// Appends a list value at a marker position (fraction of the song).
inline void addListValue(ThemeBase &theme, int index, const Value &value, double marker) {
  ThemeParameterPtr p = theme.getParameterWithIndex(index);
  const size_t slot = p->valueList->size();
  p->valueList->push_back(value);
  (*p->timeline)[slot] = marker;
}

}  // namespace themetest
