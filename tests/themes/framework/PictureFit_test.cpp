// Covering a frame with a picture of another shape.
#include "themes/framework/PictureFit.h"

#include <gtest/gtest.h>

#include <QColor>

#include "themes/PictureProbes.h"

using themetest::outerStripesPicture;

// The frame is always covered; a picture of another shape loses the middle
// of its overhanging side, never its proportions; one of the frame's shape
// is only scaled.
TEST(PictureFit, CoversTheFrameCuttingTheOverhang) {
  struct Case {
    QSize picture, frame;
    bool edgesShowTheOuterStripes;  // sideways the picture is shown whole
  };
  const Case cases[] = {
      {{160, 90}, {80, 45}, true},    // same shape, smaller
      {{160, 90}, {320, 180}, true},  // same shape, larger
      {{160, 90}, {90, 90}, false},   // wide picture, square frame: sides cut
      {{160, 90}, {54, 96}, false},   // wide picture, upright frame
      {{90, 160}, {160, 90}, true},   // upright picture, wide frame: top and bottom cut
      {{1, 400}, {32, 18}, true},     // one column
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " into "
                                    << c.frame.width() << "x" << c.frame.height());
    const QImage picture = outerStripesPicture(c.picture.width(), c.picture.height());
    const QImage out = coverPicture(picture, c.frame);
    ASSERT_EQ(out.size(), c.frame);
    const QColor edge(out.pixel(0, c.frame.height() / 2)), middle(out.pixel(c.frame.width() / 2, 0));
    if (c.picture.width() > 1) {
      EXPECT_EQ(edge.red() > 128, c.edgesShowTheOuterStripes);
      EXPECT_GT(middle.green(), 128);
    }
    if (c.picture.width() * c.frame.height() == c.picture.height() * c.frame.width()) {
      EXPECT_EQ(out, picture.scaled(c.frame, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
  }
  // The side shown whole keeps its proportions: an upright 90 x 160 picture
  // in a 160 x 90 frame is scaled by 16/9, so its 18-column red stripes
  // become 32 columns wide.
  const QImage wide = coverPicture(outerStripesPicture(90, 160), QSize(160, 90));
  EXPECT_GT(QColor(wide.pixel(30, 45)).red(), 128);
  EXPECT_GT(QColor(wide.pixel(34, 45)).green(), 128);
  EXPECT_GT(QColor(wide.pixel(125, 45)).green(), 128);
  EXPECT_GT(QColor(wide.pixel(129, 45)).red(), 128);

  EXPECT_TRUE(coverPicture(QImage(), QSize(10, 10)).isNull());
  EXPECT_TRUE(coverPicture(outerStripesPicture(10, 10), QSize(0, 10)).isNull());
}
