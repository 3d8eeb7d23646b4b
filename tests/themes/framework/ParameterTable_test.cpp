/*
 * Checks that makeParameters turns rows given in any order into a list where each record sits at
 * its own index, carrying names, values, defaults, ranges and the option flags over into the
 * record's fields. It also checks that a table whose indices repeat or leave a gap stops the
 * program with a message.
 */
#include "themes/framework/ParameterTable.h"

#include <gtest/gtest.h>

TEST(ParameterTable, RowsBecomeRecordsAtTheirIndexWithTheirOptions) {
  // Rows in any order land at their index.
  const ParameterList list = makeParameters({
      pictureRow(3, "Pictures", "a.png", {.list = true, .aspectRatio = -1}),
      numberRow(0, "Blur", 2, 1, 60, {.reportOnRelease = true, .spaceAfter = 0.5f}),
      pictureRow(2, "Optional", nullptr, {.optional = true}),
      pictureRow(1, "Cropped", "b.png", {.centreCrop = true}),
      textRow(4, "Empty", ""),
      colourRow(5, "Colours", {0.1f, 0.2f, 0.3f, 1}, {.list = true}),
      switchRow(6, "On", true),
  });
  ASSERT_EQ(list.size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(list[i]->index, i);

  EXPECT_EQ(list[0]->parameterName, "Blur");
  EXPECT_EQ(list[0]->valueNumber, Value::fromFloat(2));
  EXPECT_EQ(list[0]->defaultNumber, 2.0f);
  EXPECT_EQ(list[0]->min, 1.0f);
  EXPECT_EQ(list[0]->max, 60.0f);
  EXPECT_TRUE(list[0]->hints.callbackOnRelease);
  EXPECT_EQ(list[0]->hints.nextSpaceMultiplier, 0.5f);
  EXPECT_FALSE(list[0]->isList);

  EXPECT_FALSE(list[1]->cropInEditor);  // centre-cropped without the crop editor
  // No aspectRatio option was given for this row, so 0.5625 is the value makeParameters supplies
  // itself.
  EXPECT_EQ(list[1]->aspectRatio, 0.5625f);
  EXPECT_FALSE(list[2]->valueString);  // no picture: none, not an empty name
  EXPECT_TRUE(list[2]->canBeNil);
  // canEditTimeline was never asked for; it comes with the list option, here and for the colour
  // list below.
  EXPECT_TRUE(list[3]->isList && list[3]->canEditTimeline);
  EXPECT_EQ(list[3]->aspectRatio, -1.0f);
  EXPECT_EQ(list[4]->valueString, QString(""));  // an empty text is a text
  EXPECT_TRUE(list[5]->isList && list[5]->canEditTimeline);
  EXPECT_EQ(list[5]->colour, (Colour{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(list[6]->valueNumber, Value::fromBool(true));
  // Only row 0 asked for reportOnRelease, so the hint stays off on the others.
  EXPECT_FALSE(list[1]->hints.callbackOnRelease);
}

TEST(ParameterTableDeathTest, ATableWithATakenOrMissingIndexStops) {
  // Under the threadsafe style, gtest re-runs the test binary for each death statement instead of
  // only forking, which is safer when threads are already running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Two rows both at index 0 must abort with a message containing "taken twice".
  EXPECT_DEATH(makeParameters({numberRow(0, "A", 0, 0, 1), numberRow(0, "B", 0, 0, 1)}), "taken twice");
  // With two rows, indices must be 0 and 1, so index 2 must abort with "out of range".
  EXPECT_DEATH(makeParameters({numberRow(0, "A", 0, 0, 1), numberRow(2, "B", 0, 0, 1)}), "out of range");
}
