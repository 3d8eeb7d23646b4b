#include "ui/player/PlayerBar.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

QRgb pixel(const QImage &image, int x, int y) {
  return image.pixel(x, y) & 0xffffff;
}

constexpr QRgb kBlack = 0x000000, kWhite = 0xffffff, kYellow = 0xffff00;

}  // namespace

TEST(PlayerBar, PeakLinesEveryFourPixelsFromTheButton) {
  struct Case {
    int width;
    int lines;
  };
  // A = W - H; no lines unless A > 3; then A / 4 of them.
  for (const Case c : {Case{320, 67}, Case{53, 0}, Case{54, 1}, Case{1280, 307}}) {
    SCOPED_TRACE(c.width);
    std::vector<float> asked;
    const auto lines = PlayerBar::peakLines(QSizeF(c.width, 50), [&](float f) {
      asked.push_back(f);
      return 1.0f;
    });
    ASSERT_EQ(int(lines.size()), c.lines);
    for (int i = 0; i < c.lines; ++i) {
      EXPECT_EQ(lines[i], QRectF(50 + 4 * i, 0, 1, 50));
      EXPECT_FLOAT_EQ(asked[i], float(4 * i) / float(c.width - 50));
    }
  }
  const auto bar = PlayerBar::peakLines(QSizeF(320, 50), [](float) { return 1.0f; });
  EXPECT_EQ(bar.back().x(), 314);
}

TEST(PlayerBar, PeakHeightIsHalfThePeakTimesTheHeightEachWay) {
  struct Case {
    float peak;
    QRectF line;
  };
  // The envelope runs 0 ... 2; zero still leaves a one-pixel dot.
  for (const Case c : {Case{0.0f, {50, 25, 1, 1}}, Case{0.5f, {50, 12.5, 1, 25}},
                       Case{2.0f, {50, -25, 1, 100}}, Case{0.015625f, {50, 24.609375, 1, 1}}}) {
    SCOPED_TRACE(c.peak);
    EXPECT_EQ(PlayerBar::peakLines(QSizeF(320, 50), [&](float) { return c.peak; }).front(), c.line);
  }
}

TEST(PlayerBar, PlayheadRunsFromTheButtonToTheEnd) {
  struct Case {
    float position, total;
    double x;
  };
  for (const Case c : {Case{0, 100, 48.5}, Case{100, 100, 318.5}, Case{50, 100, 183.5}, Case{3, 0, 48.5}}) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(PlayerBar::playheadRect(QSizeF(320, 50), c.position, c.total), QRectF(c.x, 0, 3, 50));
  }
}

TEST(PlayerBar, DrawsTheOutlineAndAScreenBlendedPlayhead) {
  PlayerBar bar;
  bar.resize(320, 50);
  bar.setTotalTime(100);
  bar.setPositionSource([] { return 50.0f; });  // playhead over x = 183.5 ... 186.5

  // Silence: a dot on the middle line of every line's place, nothing more.
  bar.setPeakSource([](float) { return 0.0f; });
  QImage quiet = bar.grab().toImage();
  EXPECT_EQ(pixel(quiet, 50, 25), kWhite);
  EXPECT_EQ(pixel(quiet, 50, 24), kBlack);
  EXPECT_EQ(pixel(quiet, 50, 26), kBlack);
  EXPECT_EQ(pixel(quiet, 52, 25), kBlack);

  // Full peaks: white lines; the playhead is yellow over black and leaves
  // white white (screen blending).
  bar.setPeakSource([](float) { return 1.0f; });
  QImage loud = bar.grab().toImage();
  EXPECT_EQ(pixel(loud, 54, 3), kWhite);
  EXPECT_EQ(pixel(loud, 55, 3), kBlack);
  EXPECT_EQ(pixel(loud, 184, 3), kYellow);
  EXPECT_EQ(pixel(loud, 185, 40), kYellow);
  EXPECT_EQ(pixel(loud, 186, 3), kWhite);
  EXPECT_EQ(pixel(loud, 187, 3), kBlack);
}

TEST(PlayerBar, ScrubbingPausesSeeksWithinTheSongAndPlays) {
  PlayerBar bar;
  bar.resize(320, 50);
  bar.setTotalTime(10);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  QSignalSpy started(&bar, &PlayerBar::scrubStarted), moved(&bar, &PlayerBar::scrubMoved),
      finished(&bar, &PlayerBar::scrubFinished), toggled(&bar, &PlayerBar::playPauseClicked);
  ASSERT_FALSE(bar.playingVisual());

  QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(185, 25));
  EXPECT_TRUE(bar.isScrubbing());
  QTest::mouseMove(&bar, QPoint(400, 10));  // past the right end
  QTest::mouseMove(&bar, QPoint(20, 10));   // into the button's square
  QTest::mouseMove(&bar, QPoint(77, 10));
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(-30, 25));  // past the left edge

  ASSERT_EQ(started.size(), 1);
  EXPECT_FLOAT_EQ(started[0][0].toFloat(), 5.0f);
  ASSERT_EQ(moved.size(), 3);
  EXPECT_FLOAT_EQ(moved[0][0].toFloat(), 10.0f);
  EXPECT_FLOAT_EQ(moved[1][0].toFloat(), 0.0f);
  EXPECT_FLOAT_EQ(moved[2][0].toFloat(), 1.0f);
  ASSERT_EQ(finished.size(), 1);
  EXPECT_FLOAT_EQ(finished[0][0].toFloat(), 0.0f);
  // Started while stopped, ends playing with "pause" on the button.
  EXPECT_FALSE(bar.isScrubbing());
  EXPECT_TRUE(bar.playingVisual());
  EXPECT_EQ(bar.playPauseButton()->accessibleName(), "Pause");
  EXPECT_EQ(toggled.size(), 0);

  // The button's square belongs to the button: a click there toggles, it
  // does not scrub; moves without a press do nothing.
  QTest::mouseClick(bar.playPauseButton(), Qt::LeftButton);
  QTest::mouseMove(&bar, QPoint(200, 25));
  EXPECT_EQ(toggled.size(), 1);
  EXPECT_EQ(started.size(), 1);
  EXPECT_EQ(moved.size(), 3);
}

TEST(PlayerBar, RefreshesWhileVisibleAndNotHalted) {
  PlayerBar bar;
  int reads = 0;
  bar.setPositionSource([&] {
    ++reads;
    return 0.0f;
  });
  EXPECT_FALSE(bar.isRefreshing());
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  EXPECT_TRUE(bar.isRefreshing());
  const int before = reads;
  // Nothing else asks for repaints: the timer keeps the bar redrawing.
  EXPECT_TRUE(QTest::qWaitFor([&] { return reads >= before + 5; }));
  bar.setHalted(true);
  EXPECT_FALSE(bar.isRefreshing());
  bar.setHalted(false);
  EXPECT_TRUE(bar.isRefreshing());
  bar.hide();
  EXPECT_FALSE(bar.isRefreshing());
}

TEST(PlayerBar, IsASliderWhoseValueIsThePosition) {
  PlayerBar bar;
  bar.setTotalTime(185);
  float position = 65.5f;
  bar.setPositionSource([&] { return position; });
  QSignalSpy seeks(&bar, &PlayerBar::seekRequested);

  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&bar);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::Slider);
  EXPECT_EQ(a->text(QAccessible::Name), "Song position");
  EXPECT_EQ(a->text(QAccessible::Value), "1:05 of 3:05");
  QAccessibleValueInterface *value = a->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 65.5);
  EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 0.0);
  EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 185.0);

  value->setCurrentValue(12.0);
  value->setCurrentValue(1000.0);
  ASSERT_EQ(seeks.size(), 2);
  EXPECT_FLOAT_EQ(seeks[0][0].toFloat(), 12.0f);
  EXPECT_FLOAT_EQ(seeks[1][0].toFloat(), 185.0f);

  // The keyboard on the focused bar seeks by a second, or to either end.
  QTest::keyClick(&bar, Qt::Key_Right);
  QTest::keyClick(&bar, Qt::Key_Home);
  QTest::keyClick(&bar, Qt::Key_End);
  ASSERT_EQ(seeks.size(), 5);
  EXPECT_FLOAT_EQ(seeks[2][0].toFloat(), 66.5f);
  EXPECT_FLOAT_EQ(seeks[3][0].toFloat(), 0.0f);
  EXPECT_FLOAT_EQ(seeks[4][0].toFloat(), 185.0f);
}
