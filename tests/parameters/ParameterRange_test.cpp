// Stored and edited values are held to what their parameter allows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "parameters/ParameterCodec.h"
#include "parameters/ThemeParameter.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::nanf("");

TEST(ParameterRange, NumbersAreHeldToTheRange) {
  const auto blur = makeNumberParameter("Image Blur", 2, 1.0f, 1.0f, 60.0f);
  struct Case {
    float given, held;
  };
  const Case cases[] = {{1e10f, 60}, {kInf, 60}, {1e6f, 60}, {-kInf, 1},  {-1e10f, 1},
                        {0, 1},      {kNaN, 1},  {30, 30},   {60.5f, 60}, {1, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(blur->numberInRange(Value::fromFloat(c.given)).toFloat(), c.held);
  }
  // NaN is the parameter's default, not its minimum.
  const auto speed = makeNumberParameter("Speed", 0, 0.3f, 0.0f, 1.0f);
  EXPECT_EQ(speed->numberInRange(Value::fromDouble(std::nan(""))).toFloat(), 0.3f);
  // A value in range keeps its kind.
  EXPECT_EQ(speed->numberInRange(Value::fromDouble(0.5)), Value::fromDouble(0.5));
  EXPECT_EQ(speed->numberInRange(Value::fromInt(7)).toFloat(), 1.0f);
}

// A theme's list of parameters and the stored form of the same list with
// values no editor could have set.
ParameterList theme() {
  return {makeNumberParameter("Image Blur", 0, 1.0f, 1.0f, 60.0f),
          makeListNumberParameter("Speed", 1, 0.3f, 0.0f, 2.0f),
          makeColourParameter("Colours", 2, Colour{1, 1, 1, 1}, true, true),
          makeImageParameter("Pictures", 3, "image3.png", true, true, 0.5625f),
          makeListTextParameter("Titles", 4, "title")};
}

TEST(ParameterRange, StoredValuesAreHeldWhenRead) {
  ParameterList hostile = theme();
  hostile[0]->valueNumber = Value::fromFloat(1e10f);
  hostile[0]->max = 1e30f;  // a stored range does not widen the theme's
  hostile[0]->min = -1e30f;
  hostile[1]->valueNumber = Value::fromFloat(kNaN);
  *hostile[1]->valueList = {Value::fromFloat(-kInf), Value::fromDouble(1e300), Value::fromFloat(kNaN),
                            Value::fromInt(1)};
  *hostile[1]->timeline = {std::nan(""), -3.0, 7.0, 0.5};
  hostile[2]->colour = Colour{kNaN, 2.0f, -1.0f, 0.5f};
  *hostile[2]->valueList = {Value::fromColour(Colour{kInf, kNaN, 0.25f, -kInf})};

  ParameterList restored = theme();
  QString error;
  ASSERT_TRUE(deserializeParameterList(restored, serializeParameterList(hostile), &error))
      << error.toStdString();
  EXPECT_EQ(restored[0]->valueNumber->toFloat(), 60.0f);
  EXPECT_EQ(restored[0]->min, 1.0f);
  EXPECT_EQ(restored[0]->max, 60.0f);
  EXPECT_EQ(restored[1]->valueNumber->toFloat(), 0.3f);
  const std::vector<float> speeds = {0.0f, 2.0f, 0.3f, 1.0f};
  ASSERT_EQ(restored[1]->valueList->size(), 4u);
  for (size_t i = 0; i < speeds.size(); ++i)
    EXPECT_EQ((*restored[1]->valueList)[i].toFloat(), speeds[i]) << i;
  EXPECT_EQ((*restored[1]->timeline)[0], 1.0);
  EXPECT_EQ((*restored[1]->timeline)[1], 0.0001);
  EXPECT_EQ((*restored[1]->timeline)[2], 1.0);
  EXPECT_EQ((*restored[1]->timeline)[3], 0.5);
  EXPECT_EQ(restored[2]->colour, (Colour{0, 1, 0, 0.5f}));
  EXPECT_EQ((*restored[2]->valueList)[0].toColour(), (Colour{1, 0, 0.25f, 0}));
}

TEST(ParameterRange, ListsLongerThanTheirMaximumAreCutWhenRead) {
  ParameterList hostile = theme();
  // Each entry a little different: libplist writes many equal ones very slowly.
  hostile[1]->timeline->clear();
  for (int i = 0; i < 100000; ++i) {
    const float step = float(i) / 100000.0f;
    hostile[1]->valueList->push_back(Value::fromFloat(step));
    hostile[1]->timeline->push_back(step);
    hostile[2]->valueList->push_back(Value::fromColour(Colour{0, 0, step, 1}));
    hostile[3]->valueList->push_back(Value::fromString(QString("image3_%1.png").arg(i)));
    hostile[4]->valueList->push_back(Value::fromString(QString("text %1").arg(i)));
  }
  hostile[0]->valueList.emplace();  // a parameter without a list
  for (int i = 0; i < 100; ++i) hostile[0]->valueList->push_back(Value::fromFloat(float(i)));
  ParameterList restored = theme();
  ASSERT_TRUE(deserializeParameterList(restored, serializeParameterList(hostile)));
  EXPECT_TRUE(restored[0]->valueList.value_or(std::vector<Value>{}).empty());
  for (size_t i = 1; i < restored.size(); ++i) {
    SCOPED_TRACE(restored[i]->parameterName.toStdString());
    ASSERT_TRUE(restored[i]->valueList);
    EXPECT_EQ(restored[i]->valueList->size(), size_t(restored[i]->maxListItems));
    EXPECT_EQ(restored[i]->timeline->size(), 64u);
  }
  EXPECT_EQ(restored[3]->valueList->size(), 5u);

  // The same cut applies to a single record read over a theme's.
  auto one = makeListNumberParameter("Speed", 1, 0.3f, 0.0f, 2.0f);
  ASSERT_TRUE(deserializeParameter(*one, serializeParameter(*hostile[1])));
  EXPECT_EQ(one->valueList->size(), 64u);
}

TEST(ParameterRange, StoredRecordsMustMatchTheThemesKinds) {
  // Another theme's list laid over this one: a number slot holding a colour.
  ParameterList other = theme();
  std::swap(other[0], other[2]);
  ParameterList restored = theme();
  QString error;
  EXPECT_FALSE(deserializeParameterList(restored, serializeParameterList(other), &error));
  EXPECT_TRUE(error.contains("element 0 has type 5")) << error.toStdString();
  EXPECT_EQ(restored[0]->valueNumber->toFloat(), 1.0f);

  // A stored index does not move a record away from its place in the list.
  ParameterList moved = theme();
  moved[3]->index = 2147483647;
  ASSERT_TRUE(deserializeParameterList(restored, serializeParameterList(moved)));
  EXPECT_EQ(restored[3]->index, 3);
}

}  // namespace
