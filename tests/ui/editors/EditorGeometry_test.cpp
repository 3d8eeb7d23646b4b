// The panel's arithmetic: row heights, the column layout, the colour grid
// and the timeline markers.
#include <gtest/gtest.h>

#include "ui/editors/EditorGeometry.h"

using namespace editors;

TEST(EditorGeometry, DefaultHeightsByType) {
  struct Case {
    int type;
    bool isList;
    double height;
  } cases[] = {{ParameterTypeFloat, false, 56},
               {ParameterTypeString, false, 56},
               {ParameterTypeSwitch, false, 40},
               {ParameterTypeOption, false, 40},
               {ParameterTypeImage, false, 40},
               {ParameterTypeImage, true, 84},
               {ParameterTypeColour, false, 40},
               {ParameterTypeColour, true, 84},
               {ParameterTypeFont, false, 56},
               {7, false, 0},
               {-1, false, 0}};
  for (const Case &c : cases) {
    ThemeParameter p;
    p.type = c.type;
    p.isList = c.isList;
    EXPECT_EQ(defaultEditorHeight(p), c.height) << "type " << c.type << " list " << c.isList;
  }
}

// Heights grow by 32 per entry from a base of 56, so 6 entries give 56 + 6 × 32 = 248, while a
// negative count gives the same 56 as none.
TEST(EditorGeometry, ListRowsGrowALinePerEntry) {
  const std::pair<int, double> cases[] = {{0, 56}, {1, 88}, {2, 120}, {6, 248}, {-1, 56}};
  for (auto [n, h] : cases) EXPECT_EQ(listRowHeight(n), h) << n << " entries";
}

// A list of colours takes 84 for its first line of six and 52 more for each further line, so 5
// colours give 84 and 6 give 136. A single colour stays 40 whatever count is passed.
TEST(EditorGeometry, ColourRowsGrowEverySixColours) {
  const std::pair<int, double> cases[] = {{0, 84}, {5, 84}, {6, 136}, {11, 136}, {12, 188}};
  for (auto [n, h] : cases) EXPECT_EQ(colourRowHeight(true, n), h) << n << " entries";
  EXPECT_EQ(colourRowHeight(false, 3), 40);
}

// At 1200 wide each column is 599 wide, with the 2-point separator between x 599 and 601. Each row
// goes to the column that is shorter at that moment. Row 2 goes right because 62 < 124, and row 3
// meets a tie of 124 each and goes left. The content height is the taller column.
TEST(EditorGeometry, TwoColumnsFillTheShorterColumn) {
  const PanelLayout l = layoutPanel({124, 62, 62, 124}, {0, 0, 0, 0}, 1200, true);
  ASSERT_EQ(l.frames.size(), 4u);
  EXPECT_EQ(l.frames[0], QRectF(0, 0, 599, 124));
  EXPECT_EQ(l.frames[1], QRectF(601, 0, 599, 62));
  EXPECT_EQ(l.frames[2], QRectF(601, 62, 599, 62));
  EXPECT_EQ(l.frames[3], QRectF(0, 124, 599, 124));  // tie: the other column than row 2's
  EXPECT_EQ(l.contentHeight, 248);
  ASSERT_TRUE(l.hasSeparator);
  EXPECT_EQ(l.separator, QRectF(599, 0, 2, 248));
}

TEST(EditorGeometry, GivenColumnsKeepRowsInPlaceWhileTheyGrow) {
  // Columns chosen from the heights without list values; row 0 then grows
  // by three list lines. Row 1 ("Text 2") stays right and row 3 left,
  // where the heights alone would send row 3 to the right.
  const std::vector<double> empty = {56, 56, 40, 56}, grown = {152, 56, 40, 56};
  const std::vector<float> none = {0, 0, 0, 0};
  // From the empty heights, row 2 meets a 56–56 tie and goes left, then row 3 goes right because
  // 56 < 96.
  const std::vector<int> columns = panelColumns(empty, none);
  EXPECT_EQ(columns, (std::vector<int>{0, 1, 0, 1}));
  const PanelLayout kept = layoutPanel(grown, none, 1200, true, columns);
  EXPECT_EQ(kept.frames[1], QRectF(601, 0, 599, 56));
  EXPECT_EQ(kept.frames[2], QRectF(0, 152, 599, 40));
  EXPECT_EQ(kept.frames[3], QRectF(601, 56, 599, 56));
  // The left column gives 152 + 40 = 192, and the right column only 112.
  EXPECT_EQ(kept.contentHeight, 192);
  EXPECT_EQ(layoutPanel(grown, none, 1200, true).frames[2].x(), 601);  // by heights alone it would move
  // Columns of the wrong count are ignored.
  EXPECT_EQ(layoutPanel(grown, none, 1200, true, {1}).frames[0].x(), 0);
}

TEST(EditorGeometry, SpaceMultiplierLeavesRoomInTwoColumnsOnly) {
  // The multiplier adds 0.5 × 124 = 62 of room below row 0 in the left column, making it 186. Row
  // 2 then goes right at y 124, because the right column is only 124.
  const PanelLayout two = layoutPanel({124, 124, 62}, {0.5f, 0, 0}, 1000, true);
  // Left: 124 + 62 of room; right: 124; row 2 goes right.
  EXPECT_EQ(two.frames[2].x(), 501);
  EXPECT_EQ(two.frames[2].y(), 124);
  EXPECT_EQ(two.contentHeight, 186);
  // In one column no room is added, so the rows simply stack to 124 + 124 + 62 = 310.
  const PanelLayout one = layoutPanel({124, 124, 62}, {0.5f, 0, 0}, 600, false);
  EXPECT_EQ(one.frames[1].y(), 124);
  EXPECT_EQ(one.contentHeight, 310);
  EXPECT_FALSE(one.hasSeparator);
}

TEST(EditorGeometry, EmptyPanel) {
  EXPECT_EQ(layoutPanel({}, {}, 1200, true).contentHeight, 0);
  EXPECT_EQ(layoutPanel({}, {}, 1200, true).separator.height(), 0);
  EXPECT_EQ(layoutPanel({}, {}, 600, false).contentHeight, 0);
}

TEST(EditorGeometry, ColourGrid) {
  // Five list colours fill the first line; "+" goes to a seventh place.
  EXPECT_EQ(colourSwatchFrame(5), QRectF(172, 28, 26, 26));
  EXPECT_EQ(colourAddFrame(5), QRectF(204, 28, 26, 26));
  EXPECT_EQ(colourSwatchFrame(6), QRectF(12, 80, 26, 26));
  EXPECT_EQ(colourRemoveFrame(6), QRectF(12, 108, 26, 22));
  EXPECT_EQ(colourAddFrame(0), QRectF(44, 28, 26, 26));
  EXPECT_EQ(colourAddFrame(1), QRectF(76, 28, 26, 26));
}

TEST(EditorGeometry, MarkerDepthsAreStaggered) {
  const double expected[] = {90, 136, 182, 118, 164};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(markerHeight(k, 230), expected[k]) << "slot " << k;
  // The frame sits 25 left of 0.5 × 450 = 225, is 51 wide, and is as tall as slot 1's depth of
  // 136. Its head centre lies 25 above the bottom, at 136 − 25 = 111.
  EXPECT_EQ(markerFrame(0.5, 1, 450, 230), QRectF(200, 0, 51, 136));
  EXPECT_EQ(markerHeadCentre(QRectF(200, 0, 51, 136)), QPointF(225, 111));
}

TEST(EditorGeometry, MarkerMovesClampAndFineTune) {
  struct Case {
    double x, dx;
    bool fine;
    double newX, position;
  } cases[] = {
      {100, 50, false, 150, 0.375}, {380, 100, false, 400, 1.0},  {20, -100, false, 0, 0.0001},
      {100, 100, true, 110, 0.275}, {100, -30, true, 97, 0.2425},
  };
  for (const Case &c : cases) {
    const MarkerMove m = moveMarker(c.x, c.dx, 400, c.fine);
    EXPECT_DOUBLE_EQ(m.x, c.newX);
    EXPECT_DOUBLE_EQ(m.position, c.position);
  }
}

TEST(EditorGeometry, PickingTheNearestHead) {
  const std::vector<QPointF> heads = {{100, 100}, {200, 100}, {150, 300}};
  EXPECT_EQ(pickMarker(heads, {110, 100}), 0);
  EXPECT_EQ(pickMarker(heads, {150, 100}), 0);  // a tie goes to the lower slot
  EXPECT_EQ(pickMarker(heads, {190, 120}), 1);
  // The point (100, 195) is 95 from head 0 and about 116 from head 2, so head 0 is picked inside
  // the limit of 96.
  EXPECT_EQ(pickMarker(heads, {100, 195}), 0);
  EXPECT_EQ(pickMarker(heads, {500, 500}), -1);
  EXPECT_EQ(pickMarker({{0, 0}}, {96, 0}), -1);  // 96 points away selects nothing
  EXPECT_EQ(pickMarker({{0, 0}}, {95.9, 0}), 0);
  EXPECT_EQ(pickMarker({}, {0, 0}), -1);
}

TEST(EditorGeometry, PieSweep) {
  EXPECT_DOUBLE_EQ(markerPieSweep(0, 0, 1), 0);
  EXPECT_DOUBLE_EQ(markerPieSweep(1, 0, 1), 2 * M_PI);
  // The sweep is 2π × (value − min) / (max − min), so (2 − 1) / (3 − 1) gives π.
  EXPECT_DOUBLE_EQ(markerPieSweep(2, 1, 3), M_PI);
  EXPECT_DOUBLE_EQ(markerPieSweep(5, 5, 5), 0);  // an empty range draws nothing
}
