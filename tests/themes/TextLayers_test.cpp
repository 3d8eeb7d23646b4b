/*
 * Tests two text layers. CrossFadeLabel holds two labels over its whole bounds and splits opacity
 * between them by a transition value. SubtitlePlate lays out a label and a background plate so
 * that the block's bottom centre sits at the frame centre plus an anchor offset. The local layout
 * helper recomputes the expected frames from the measured text, so the assertions check the
 * placement rules rather than fixed numbers. The subtitle's layout is recomputed only by setText;
 * setFont and setFrame alone leave the label where it was.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <cmath>

#include "scene/Fonts.h"
#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/SubtitlePlate.h"

TEST(CrossFadeLabel, StartsWithTheInitQuirks) {
  CrossFadeLabel label(Rect(10, 20, 300, 50));
  EXPECT_EQ(label.text1(), QString(""));
  EXPECT_EQ(label.text2(), QString(""));
  // The stored transition reads 1 while the labels keep the alphas of 0.
  EXPECT_EQ(label.transition(), 1.0f);
  EXPECT_EQ(label.label1->alpha(), 0.0);
  EXPECT_EQ(label.label2->alpha(), 1.0);
  EXPECT_EQ(label.textAlignment(), scene::TextAlignmentCenter);
  EXPECT_EQ(label.label1->textAlignment(), scene::TextAlignmentCenter);
  EXPECT_EQ(label.textColor(), (Colour{1, 1, 1, 1}));
  EXPECT_EQ(label.label1->textColor(), scene::Label().textColor());  // untouched until set
  ASSERT_EQ(label.subviews().size(), 2u);
  EXPECT_EQ(label.subviews()[0], label.label1);
  EXPECT_EQ(label.subviews()[1], label.label2);
  EXPECT_EQ(label.label1->frame(), Rect(0, 0, 300, 50));
  EXPECT_EQ(label.label2->frame(), Rect(0, 0, 300, 50));
}

TEST(CrossFadeLabel, CrossFadesAndKeepsBothLabelsOverItsBounds) {
  CrossFadeLabel label(Rect(0, 0, 100, 20));
  label.setTransition(0.25f);
  EXPECT_EQ(label.transition(), 0.25f);
  EXPECT_DOUBLE_EQ(label.label1->alpha(), 0.25);
  EXPECT_DOUBLE_EQ(label.label2->alpha(), 0.75);

  label.setFrame(Rect(5, 6, 400, 80));
  EXPECT_EQ(label.frame(), Rect(5, 6, 400, 80));
  EXPECT_EQ(label.label1->frame(), Rect(0, 0, 400, 80));
  EXPECT_EQ(label.label2->frame(), Rect(0, 0, 400, 80));

  label.setText1(QString("in"));
  // A missing text stays missing in the label rather than becoming an empty string.
  label.setText2(std::nullopt);
  EXPECT_EQ(label.label1->text(), QString("in"));
  EXPECT_FALSE(label.text2().has_value());
  EXPECT_FALSE(label.label2->text().has_value());

  label.setTextColor(Colour{0.5f, 0, 0, 1});
  EXPECT_EQ(label.label1->textColor(), (Colour{0.5f, 0, 0, 1}));
  EXPECT_EQ(label.label2->textColor(), (Colour{0.5f, 0, 0, 1}));
  const QFont font = scene::fontWithName("TimesNewRomanPS-ItalicMT", 24);
  label.setFont(font);
  EXPECT_EQ(label.label1->font(), font);
  EXPECT_EQ(label.label2->font(), font);
  label.setTextAlignment(scene::TextAlignmentRight);
  EXPECT_EQ(label.label2->textAlignment(), scene::TextAlignmentRight);
}

namespace {
// The subtitle's block for a text, as the layout rules compute it.
struct Expected {
  Rect label, plate;
};
// The text is measured in the label's font, wrapped to textWidth; empty text measures zero. The
// block height is the text height plus 5. Its bottom sits at half the frame height plus anchorY,
// and it is centred on half the width plus anchorX. An autoresized plate is the text width plus 8,
// centred on the same point; otherwise the plate equals the label frame.
Expected layout(const SubtitlePlate &s, const QString &text) {
  Size m;
  if (!text.isEmpty()) m = scene::Label::measureText(text, s.label->font(), s.textWidth);
  const float w = static_cast<float>(m.width), h = static_cast<float>(m.height);
  const float bh = h + 5;
  const float cx = static_cast<float>(s.frame().width * 0.5) + s.anchorX;
  const float by = static_cast<float>(s.frame().height * 0.5) + s.anchorY;
  const Rect label(cx - s.textWidth * 0.5f, by - bh, s.textWidth, bh);
  const Rect plate = s.autoresizePlate ? Rect(cx - w * 0.5f - 4, label.y, w + 8, bh) : label;
  return {label, plate};
}
}  // namespace

TEST(SubtitlePlate, StartsEmptyWithTheBlockAtTheCentre) {
  SubtitlePlate s(Rect(0, 0, 640, 360));
  EXPECT_TRUE(s.autoresizePlate);
  EXPECT_EQ(s.textWidth, 640.0f);
  EXPECT_EQ(s.anchorX, 0.0f);
  EXPECT_EQ(s.anchorY, 0.0f);
  EXPECT_EQ(s.label->numberOfLines(), 0);
  EXPECT_EQ(s.label->textAlignment(), scene::TextAlignmentCenter);
  ASSERT_EQ(s.subviews().size(), 2u);
  EXPECT_EQ(s.subviews()[0], s.background);
  EXPECT_EQ(s.subviews()[1], s.label);
  // The empty text: no plate, a 5-point block whose bottom edge is the centre.
  EXPECT_TRUE(s.background->isHidden());
  EXPECT_EQ(s.label->frame(), Rect(0, 175, 640, 5));
  // Worked through layout for 640x360 and no text: cx = 320, by = 180, bh = 5. The label is (0,
  // 175, 640, 5). The plate has width 0 + 8 at x = 320 − 4 = 316.
  EXPECT_EQ(s.background->frame(), Rect(316, 175, 8, 5));
}

TEST(SubtitlePlate, LaysTheBlockOutFromItsBottomCentre) {
  SubtitlePlate s(Rect(0, 0, 640, 360));
  s.setFont(scene::fontWithName("Futura-Medium", 20));
  s.setWidth(300);
  // Sets anchorX to 20 and anchorY to 100, which are the offsets from the frame centre.
  s.setX(20, 100);

  s.setText("News");
  EXPECT_FALSE(s.background->isHidden());
  Expected e = layout(s, "News");
  EXPECT_EQ(s.label->frame(), e.label);
  EXPECT_EQ(s.background->frame(), e.plate);
  // Bottom edge on the anchor (320 + 20, 180 + 100); the plate hugs the text.
  EXPECT_DOUBLE_EQ(s.label->frame().maxY(), 280);
  EXPECT_DOUBLE_EQ(s.label->frame().midX(), 340);
  EXPECT_LT(s.background->frame().width, 300);
  EXPECT_NEAR(s.background->frame().midX(), 340, 1e-3);
  const double oneLine = s.label->frame().height;

  // A text wider than the layout width wraps and grows upwards.
  const QString longText =
      "A much longer caption that cannot possibly fit on one line of three hundred points";
  s.setText(longText);
  e = layout(s, longText);
  EXPECT_EQ(s.label->frame(), e.label);
  EXPECT_GT(s.label->frame().height, oneLine * 1.5);
  EXPECT_DOUBLE_EQ(s.label->frame().maxY(), 280);
  // Wrapping keeps the text within the 300-point width, so the plate is at most that width plus
  // its 8-point margin.
  EXPECT_LE(s.background->frame().width, 300 + 8);

  // A fixed plate spans the layout width whatever the text.
  s.setAutoresizePlate(false);
  s.setText("News");
  EXPECT_EQ(s.background->frame(), s.label->frame());
  EXPECT_EQ(s.background->frame().width, 300);

  // A new font counts only from the next setText, which re-measures.
  const Rect before = s.label->frame();
  s.setFont(scene::fontWithName("Futura-Medium", 40));
  EXPECT_EQ(s.label->frame(), before);
  s.setText("News");
  EXPECT_GT(s.label->frame().height, before.height);
  EXPECT_EQ(s.label->frame(), layout(s, "News").label);

  // A new frame stretches the label over it until the next setText.
  s.setFrame(Rect(0, 0, 200, 100));
  EXPECT_EQ(s.label->frame(), Rect(0, 0, 200, 100));
  s.setText("");
  EXPECT_TRUE(s.background->isHidden());
  // After the 200x100 frame: cx = 100 + 20 = 120, so x = 120 − 150 = −30. by = 50 + 100 = 150, and
  // the 5-point empty block starts at 145. The width stays at the earlier setWidth value of 300.
  EXPECT_EQ(s.label->frame(), Rect(100 + 20 - 150, 50 + 100 - 5, 300, 5));
}
