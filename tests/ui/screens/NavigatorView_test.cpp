/*
 * Checks the five-button navigation bar: each button's title, style, font and icon, the navigateTo
 * index each one emits, how the bar's width is split among them, and Tab order. Widths are checked
 * both through the static buttonX and through the real button geometry after the bar is shown.
 */
#include "ui/screens/NavigatorView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

TEST(NavigatorView, FiveTitledButtonsReportTheirIndex) {
  NavigatorView nav;
  nav.resize(320, 50);
  nav.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav));
  QSignalSpy spy(&nav, &NavigatorView::navigateTo);
  const char *titles[] = {"Theme", "Music", "Settings", "Project", "Export"};
  // Clicking each button in turn must yield exactly the indices 0 to 4, and button() returns null
  // outside that range.
  for (int i = 0; i < NavigatorView::kButtonCount; ++i) {
    SCOPED_TRACE(i);
    QToolButton *b = nav.button(i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), titles[i]);
    EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(b->font().pointSizeF(), 9.0);
    EXPECT_FALSE(b->icon().isNull());
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Exactly the indices 0 ... 4, in order; nothing else can come from the bar.
  ASSERT_EQ(spy.size(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(spy[i][0].toInt(), i);
  EXPECT_EQ(nav.button(-1), nullptr);
  EXPECT_EQ(nav.button(5), nullptr);
}

TEST(NavigatorView, ButtonsShareTheWidthInFifths) {
  struct Case {
    int width;
    int xs[6];
  };
  // i * W/5 rounded half away from zero; each button reaches the next.
  for (const Case &c : {Case{320, {0, 64, 128, 192, 256, 320}}, Case{1002, {0, 200, 401, 601, 802, 1002}},
                        Case{1283, {0, 257, 513, 770, 1026, 1283}}}) {
    SCOPED_TRACE(c.width);
    NavigatorView nav;
    nav.resize(c.width, 50);
    nav.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav));
    for (int i = 0; i < 5; ++i) {
      // Example for 1283: 1283 / 5 = 256.6, so x1 = 257, x2 = 513.2 → 513, x3 = 769.8 → 770, x4 =
      // 1026.4 → 1026, and each button's width is the gap to the next x.
      EXPECT_EQ(NavigatorView::buttonX(i, c.width), c.xs[i]);
      EXPECT_EQ(nav.button(i)->geometry(), QRect(c.xs[i], 0, c.xs[i + 1] - c.xs[i], 45));
      // The centre uses integer division: (0 + 257) / 2 = 128.
      EXPECT_EQ(nav.buttonCenterX(i), (c.xs[i] + c.xs[i + 1]) / 2);
    }
  }
}

TEST(NavigatorView, TabVisitsEveryButtonInOrder) {
  NavigatorView nav;
  nav.resize(600, 50);
  nav.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav));
  nav.activateWindow();
  // Focus starts on the first button with a tab reason, so each Tab moves exactly one button
  // along.
  nav.button(0)->setFocus(Qt::TabFocusReason);
  for (int i = 1; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), nav.button(i));
  }
  // Space presses the focused button.
  QSignalSpy spy(&nav, &NavigatorView::navigateTo);
  QTest::keyClick(nav.button(4), Qt::Key_Space);
  ASSERT_EQ(spy.size(), 1);
  EXPECT_EQ(spy[0][0].toInt(), 4);
}
