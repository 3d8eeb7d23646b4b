/*
 * Exercises the overlay that covers a window during a render: its layout and how it follows the
 * parent's size, focus kept on its own control, the spinner's animation, and what Cancel does. It
 * also checks the progress bar's fill and accessible value and the frame-rate and time-left line.
 * present() starts a fade-in, and disappear() ends with the overlay deleted, which the tests
 * observe through a QPointer turning null and through the disappeared signal.
 */
#include "ui/screens/ProgressOverlay.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Collects the text of every QLabel under the widget, at any depth, so a test can look for a line
// without knowing which label holds it.
QStringList labelTexts(const QWidget &w) {
  QStringList texts;
  for (const QLabel *l : w.findChildren<QLabel *>()) texts << l->text();
  return texts;
}

}  // namespace

TEST(ProgressOverlay, CoversTheWindowWithItsTextsBarCancelAndSpinner) {
  QWidget window;
  window.resize(1280, 720);
  auto *below = new QPushButton(QStringLiteral("Below"), &window);
  below->setFocusPolicy(Qt::TabFocus);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // A QPointer is used because the overlay deletes itself after disappear, and the pointer then
  // becomes null.
  QPointer<ProgressOverlay> overlay = new ProgressOverlay(&window);
  overlay->present();

  EXPECT_EQ(overlay->geometry(), QRect(0, 0, 1280, 720));
  EXPECT_TRUE(labelTexts(*overlay).contains("Rendering movie..."));
  EXPECT_TRUE(labelTexts(*overlay).contains("Keep Quorrel open until the movie is finished."));
  // The bar is centred: (1280 − 300) / 2 = 490 and (720 − 25) / 2 = 347.5, rounded to 348. The
  // cancel button and the spinner are centred horizontally, with their tops at 0.63 × 720 ≈ 454
  // and 0.83 × 720 ≈ 598.
  EXPECT_EQ(overlay->progressBar()->geometry(), QRect(490, 348, 300, 25));
  ASSERT_NE(overlay->cancelButton(), nullptr);
  EXPECT_EQ(overlay->cancelButton()->text(), "Cancel");
  EXPECT_EQ(overlay->cancelButton()->geometry(), QRect(537, 454, 206, 52));  // 0.63 H
  EXPECT_EQ(overlay->spinner()->geometry(), QRect(590, 598, 100, 100));      // 0.83 H
  EXPECT_TRUE(overlay->spinner()->isSpinning());

  // The window grows: the overlay follows.
  window.resize(1000, 800);
  EXPECT_EQ(overlay->geometry(), QRect(0, 0, 1000, 800));
  // After the resize, the same centring gives (1000 − 300) / 2 = 350 and (800 − 25) / 2 = 387.5 →
  // 388.
  EXPECT_EQ(overlay->progressBar()->geometry(), QRect(350, 388, 300, 25));

  // Tab stays on the overlay's own control.
  overlay->cancelButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(overlay->cancelButton(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), overlay->cancelButton());

  // It keeps drawing while nothing else happens in the window.
  const int step = overlay->spinner()->step();
  EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->spinner()->step() != step; }));

  overlay->disappear();
  EXPECT_TRUE(QTest::qWaitFor([&] { return overlay.isNull(); }));
}

TEST(ProgressOverlay, GoesAwayWhenToldToWhileStillFadingIn) {
  // A render can end (or fail) before the fade-in is over.
  QWidget window;
  window.resize(640, 480);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QPointer<ProgressOverlay> overlay = new ProgressOverlay(&window);
  QSignalSpy gone(overlay.data(), &ProgressOverlay::disappeared);
  overlay->present();
  // disappear is called before the fade-in can finish; the overlay must still go away, and it
  // announces disappeared only once despite the repeated call.
  overlay->disappear();
  overlay->disappear();  // a second call changes nothing
  EXPECT_TRUE(QTest::qWaitFor([&] { return overlay.isNull(); }));
  EXPECT_EQ(gone.size(), 1);
}

TEST(ProgressOverlay, BarFillsFromTheLeft) {
  struct Case {
    float progress;
    double fill;
  };
  RenderProgressBar bar;
  bar.resize(300, 25);
  // Fill is progress times the 300-pixel width, clamped to 0…300; negative and NaN progress both
  // give no fill.
  for (const Case c :
       {Case{0, 0}, Case{0.25f, 75}, Case{1, 300}, Case{1.5f, 300}, Case{-1, 0}, Case{NAN, 0}}) {
    SCOPED_TRACE(c.progress);
    bar.setProgress(c.progress);
    EXPECT_DOUBLE_EQ(bar.fillWidth(), c.fill);
  }
  bar.setProgress(0.25f);
  const QImage img = bar.grab().toImage();
  // Sampled at 0.25 fill (75 px): x = 60 lies inside the white fill, x = 90 lies beyond it, and
  // the top row at x = 150 is opaque outline.
  EXPECT_EQ(img.pixel(60, 12) & 0xffffff, 0xffffffu);  // filled
  EXPECT_NE(img.pixel(90, 12) & 0xffffff, 0xffffffu);  // empty inside the outline
  EXPECT_EQ(img.pixel(150, 0) >> 24, 255u);            // the outline
  // Assistive technology reads the same fraction.
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&bar);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::ProgressBar);
  ASSERT_NE(a->valueInterface(), nullptr);
  // The accessible value is the fraction in thousandths, so 0.25 reads as 250.
  EXPECT_EQ(a->valueInterface()->currentValue().toInt(), 250);
}

TEST(ProgressOverlay, CancelStopsTheSpinnerAndTellsEveryTime) {
  QWidget window;
  window.resize(800, 600);
  // The third argument comes back as cancelRequested's argument, and each click emits again, even
  // after the first click has stopped the spinner.
  auto *overlay = new ProgressOverlay(&window, QStringLiteral("Rendering movie..."), 7);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy spy(overlay, &ProgressOverlay::cancelRequested);
  QTest::mouseClick(overlay->cancelButton(), Qt::LeftButton);
  EXPECT_FALSE(overlay->spinner()->isSpinning());
  QTest::mouseClick(overlay->cancelButton(), Qt::LeftButton);
  ASSERT_EQ(spy.size(), 2);
  EXPECT_EQ(spy[0][0].toInt(), 7);
  // The overlay stays until told to go.
  EXPECT_TRUE(overlay->isVisible());

  // A false fourth argument builds the overlay with no cancel button at all.
  ProgressOverlay noSkip(&window, QStringLiteral("Working"), 0, false);
  EXPECT_EQ(noSkip.cancelButton(), nullptr);
}

TEST(ProgressOverlay, FrameRateAndTimeLeft) {
  struct Case {
    float progress;
    int frames;
    double elapsed;
    const char *text;
  };
  // Judging by the expected strings, the rate is progress × frames ÷ elapsed and the time left is
  // elapsed ÷ progress × (1 − progress). For example, 0.25 × 900 / 10 = 22.5 fps and 10 / 0.25 ×
  // 0.75 = 30 s, shown as 0:30. With no frame count only the time appears, and zero progress or
  // zero elapsed time gives an empty line.
  const Case cases[] = {
      {0.25f, 900, 10, "22.5 frames per second \u00b7 0:30 left"},
      {0.5f, 5400, 90, "30.0 frames per second \u00b7 1:30 left"},
      {0.1f, 0, 60, "9:00 left"},  // no frame count: time only
      {1.0f, 900, 40, "22.5 frames per second \u00b7 0:00 left"},
      {0.0f, 900, 3, ""},  // nothing done yet: nothing to say
      {0.5f, 900, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ProgressOverlay::statusLine(c.progress, c.frames, c.elapsed), QString::fromUtf8(c.text));
  }
  // The overlay shows it under the bar as progress arrives.
  QWidget window;
  ProgressOverlay overlay(&window);
  overlay.setTotalFrames(900);
  // The short wait gives the overlay a nonzero elapsed time, without which the status line would
  // be empty.
  QTest::qWait(20);
  overlay.setProgress(0.5f);
  EXPECT_TRUE(overlay.statusText().contains("frames per second")) << overlay.statusText().toStdString();
}
