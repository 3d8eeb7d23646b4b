/*
 * Tests the theme chooser popup: the tile layout for one and two columns, the tiles built from the
 * theme registry and the mark on the current one, where the popup opens and how many columns it
 * uses for a given window width, and choosing by mouse or keyboard. Each popup test opens the
 * chooser through ThemeChooser::open, waits for it to be exposed, acts on its tiles and then waits
 * for the QPointer to go null, since choosing or Esc closes and deletes it.
 */
#include "ui/screens/ThemeChooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include "themes/framework/ThemeManager.h"
#include "ui/screens/NavigatorView.h"

namespace {

// A window of the given width with the navigator at its bottom.
struct Window {
  QWidget window;
  // Parented to window, so Qt deletes it together with the window.
  NavigatorView *nav;
  explicit Window(int width) {
    window.resize(width, 720);
    nav = new NavigatorView(&window);
    // A 50-high strip across the full width at the bottom of the 720-high window.
    nav->setGeometry(0, 670, width, 50);
    window.show();
  }
};

}  // namespace

TEST(ThemeChooser, GridOfSquareTiles) {
  struct Case {
    int width;
    bool two;
    int count;
    int tile;
    QSize content;
    QRect last;
  };
  // Two 379 tiles and a 10 gap fill 768 exactly, and rows step 389, so 12 or 11 tiles make 6 rows,
  // 6 * 389 = 2334 high, and the 12th sits at (389, 1945); one column steps 320 with no gap, 12 *
  // 320 = 3840.
  const Case cases[] = {
      {320, false, 12, 320, {320, 3840}, {0, 3520, 320, 320}},   // one column
      {768, true, 12, 379, {768, 2334}, {389, 1945, 379, 379}},  // two, 389 apart
      {768, true, 11, 379, {768, 2334}, {0, 1945, 379, 379}},    // an unpaired last tile
      {768, true, 0, 379, {768, 0}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.count);
    // layoutTiles is static and needs no widget, so the geometry is checked without showing
    // anything.
    const auto grid = ThemeChooser::layoutTiles(c.width, c.two, c.count);
    EXPECT_EQ(grid.tileSize, c.tile);
    EXPECT_EQ(grid.contentSize, c.content);
    ASSERT_EQ(int(grid.tiles.size()), c.count);
    // With no tiles there is no last one to compare.
    if (c.count) {
      EXPECT_EQ(grid.tiles.back(), c.last);
    }
  }
  const auto two = ThemeChooser::layoutTiles(768, true, 12);
  EXPECT_EQ(two.tiles[0], QRect(0, 0, 379, 379));
  EXPECT_EQ(two.tiles[1], QRect(389, 0, 379, 379));
  EXPECT_EQ(two.tiles[2], QRect(0, 389, 379, 379));
}

TEST(ThemeChooser, ShowsEveryThemeAndMarksTheCurrentOne) {
  // Current index 5; tile i must carry theme i's name, so the tiles follow the registry order.
  ThemeChooser chooser(ThemeChooser::registryThemes(), 5, false);
  ASSERT_EQ(chooser.tiles().size(), size_t(ThemeManager::getNumThemes()));
  for (int i = 0; i < ThemeManager::getNumThemes(); ++i) {
    SCOPED_TRACE(i);
    const ThemeTile *tile = chooser.tiles()[size_t(i)];
    EXPECT_EQ(tile->name(), ThemeManager::getNameForTheme(i).value());
    EXPECT_EQ(tile->isCurrent(), i == 5);
    EXPECT_EQ(tile->accessibleDescription(), i == 5 ? "selected" : "");
  }
  EXPECT_EQ(chooser.tiles()[5]->name(), "The Ring");

  // The mark lives in the darkened strip at the bottom; the picture above it
  // is the same as on an unmarked tile.
  const ThemeTileInfo info = ThemeChooser::registryThemes()[5];
  // Same info and index, differing only in the last argument, so any pixel difference comes from
  // that flag.
  ThemeTile marked(info, 5, true), plain(info, 5, false);
  marked.resize(320, 320);
  plain.resize(320, 320);
  const QImage a = marked.grab().toImage(), b = plain.grab().toImage();
  // Rows 256 to 319 are the strip; everything above must match pixel for pixel.
  EXPECT_EQ(a.copy(0, 0, 320, 256), b.copy(0, 0, 320, 256));
  EXPECT_NE(a.copy(0, 256, 320, 64), b.copy(0, 256, 320, 64));
}

TEST(ThemeChooser, OneColumnInANarrowWindowTwoInAWideOne) {
  struct Case {
    int windowWidth;
    bool two;
    QSize content;
  };
  // The switch to two columns lies between widths 999 and 1000.
  for (const Case c :
       {Case{999, false, {320, 3840}}, Case{1000, true, {768, 2334}}, Case{1280, true, {768, 2334}}}) {
    SCOPED_TRACE(c.windowWidth);
    Window w(c.windowWidth);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    QPointer<ThemeChooser> chooser = ThemeChooser::open(w.nav->button(NavigatorView::Theme), 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
    EXPECT_EQ(chooser->hasTwoColumns(), c.two);
    EXPECT_EQ(chooser->content()->size(), c.content);
    // The viewport is exactly as wide as the content, so nothing scrolls sideways.
    EXPECT_EQ(chooser->scrollArea()->viewport()->width(), c.content.width());
    // Above the Theme button, inside the window.
    const QRect anchor(w.nav->button(0)->mapToGlobal(QPoint(0, 0)), w.nav->button(0)->size());
    // frameGeometry includes the window frame, so the whole popup, not only its client area, must
    // end at or above the top of button 0.
    EXPECT_LE(chooser->frameGeometry().bottom(), anchor.top());
    EXPECT_GE(chooser->geometry().top(), w.window.geometry().top());
    EXPECT_EQ(chooser->geometry().left(), anchor.left());
    chooser->close();
    // Closing may delete the chooser or only hide it; either passes.
    EXPECT_TRUE(chooser.isNull() || !chooser->isVisible());
  }
}

TEST(ThemeChooser, ChoosingReportsTheIndexAndCloses) {
  Window w(800);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  for (int pick : {7, 2}) {  // 2 is the current theme: it only closes
    SCOPED_TRACE(pick);
    QPointer<ThemeChooser> chooser = ThemeChooser::open(w.nav->button(0), 2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
    QSignalSpy spy(chooser.data(), &ThemeChooser::themeChanged);
    // Scrolls the tile into the viewport so the click lands on it rather than outside the visible
    // area.
    chooser->scrollArea()->ensureWidgetVisible(chooser->tiles()[size_t(pick)]);
    QTest::mouseClick(chooser->tiles()[size_t(pick)], Qt::LeftButton);
    if (pick == 2) {
      EXPECT_TRUE(spy.isEmpty());
      EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.isNull(); }));
      continue;
    }
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toInt(), pick);
    EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.isNull(); }));  // closed and deleted
  }
}

TEST(ThemeChooser, KeyboardChoosesAndEscCloses) {
  Window w(800);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));

  // Esc: closed, nothing chosen.
  QPointer<ThemeChooser> chooser = ThemeChooser::open(w.nav->button(0), 3);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
  QSignalSpy escSpy(chooser.data(), &ThemeChooser::themeChanged);
  EXPECT_EQ(QApplication::focusWidget(), chooser->tiles()[3]);  // starts on the current theme
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(escSpy.size(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.isNull(); }));

  // Tab to the next tile, Return chooses it.
  chooser = ThemeChooser::open(w.nav->button(0), 3);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
  QSignalSpy spy(chooser.data(), &ThemeChooser::themeChanged);
  // Tab moves focus from tile 3 to the next one in tile order, tile 4.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), chooser->tiles()[4]);
  // Return on the focused tile emits its index, 4, and closes the chooser.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(spy.size(), 1);
  EXPECT_EQ(spy[0][0].toInt(), 4);
  EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.isNull(); }));
}
