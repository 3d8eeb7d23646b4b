// Assistive technology and UI automation find the window's controls by name
// and role in the accessibility tree, press them through their actions, and
// reach them all with Tab.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "support/TempDir.h"
#include "ui/player/PlayerBar.h"
#include "ui/screens/MovieDialog.h"
#include "ui/screens/NavigatorView.h"
#include "ui/screens/ProgressOverlay.h"
#include "ui/screens/ThemeChooser.h"

namespace {

// Depth-first search from node that returns the first interface whose accessible name and role
// both match. A null node ends its branch with nothing found.
QAccessibleInterface *find(QAccessibleInterface *node, const QString &name, QAccessible::Role role) {
  if (!node) return nullptr;
  if (node->text(QAccessible::Name) == name && node->role() == role) return node;
  for (int i = 0; i < node->childCount(); ++i)
    if (QAccessibleInterface *hit = find(node->child(i), name, role)) return hit;
  return nullptr;
}

// Starts the search at root's own accessibility interface.
QAccessibleInterface *find(QWidget *root, const QString &name, QAccessible::Role role) {
  return find(QAccessible::queryAccessibleInterface(root), name, role);
}

// Presses a control the way assistive technology does, through its action interface rather than a
// mouse event. A failed ASSERT here returns only from this helper, not from the calling test.
void press(QAccessibleInterface *control) {
  ASSERT_NE(control->actionInterface(), nullptr);
  control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// The strips of the main window, as the window stacks them.
struct Window {
  QWidget window;
  // window is declared first, so it already exists when bar and nav are created as its children.
  PlayerBar *bar = new PlayerBar(&window);
  NavigatorView *nav = new NavigatorView(&window);
  Window() {
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the bar and the navigator to the bottom, in that order, which is also the
    // Tab order checked in the last test.
    layout->addStretch(1);
    layout->addWidget(bar);
    layout->addWidget(nav);
    window.resize(1100, 700);
    bar->setTotalTime(120);
    // Fixing the position at 30 of 120 gives the position slider a known value to read back.
    bar->setPositionSource([] { return 30.0f; });
    window.show();
  }
};

}  // namespace

TEST(Accessibility, TheWindowsControlsAreFoundByNameAndPressed) {
  Window w;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  QSignalSpy navigated(w.nav, &NavigatorView::navigateTo);
  QSignalSpy toggled(w.bar, &PlayerBar::playPauseClicked);

  const char *titles[] = {"Theme", "Music", "Settings", "Project", "Export"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(titles[i]);
    QAccessibleInterface *button = find(&w.window, titles[i], QAccessible::Button);
    ASSERT_NE(button, nullptr);
    press(button);
    // Each press must add exactly one navigateTo emission, whose argument is the button's place in
    // titles, 0 to 4.
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigated.size() == i + 1; }));
    EXPECT_EQ(navigated.back()[0].toInt(), i);
  }

  QAccessibleInterface *play = find(&w.window, "Play", QAccessible::Button);
  ASSERT_NE(play, nullptr);
  press(play);
  EXPECT_TRUE(QTest::qWaitFor([&] { return toggled.size() == 1; }));

  QAccessibleInterface *position = find(&w.window, "Song position", QAccessible::Slider);
  ASSERT_NE(position, nullptr);
  ASSERT_NE(position->valueInterface(), nullptr);
  EXPECT_DOUBLE_EQ(position->valueInterface()->currentValue().toDouble(), 30.0);
}

TEST(Accessibility, ThemeTilesAreFoundByName) {
  Window w;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  // A QPointer is used because the chooser goes away after a theme is chosen; the last check waits
  // for it to turn null.
  QPointer<ThemeChooser> chooser = ThemeChooser::open(w.nav->button(NavigatorView::Theme), 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
  QSignalSpy chosen(chooser.data(), &ThemeChooser::themeChanged);
  const auto themes = ThemeChooser::registryThemes();
  // The registry must hold exactly 12 themes, and each must appear as a button under its own name.
  ASSERT_EQ(themes.size(), 12u);
  for (const ThemeTileInfo &theme : themes) {
    SCOPED_TRACE(theme.name.toStdString());
    EXPECT_NE(find(chooser, theme.name, QAccessible::Button), nullptr);
  }
  QAccessibleInterface *horizon = find(chooser, "Horizon", QAccessible::Button);
  // Horizon is the current theme, and the chooser marks it through the accessible description.
  EXPECT_EQ(horizon->text(QAccessible::Description), "selected");
  EXPECT_NE(find(chooser, "Close", QAccessible::Button), nullptr);
  // Pressing through the action interface clicks after a short flash.
  press(find(chooser, "Snow", QAccessible::Button));
  ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.size() == 1; }));
  // Snow is theme 3 in the registry.
  EXPECT_EQ(chosen[0][0].toInt(), 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.isNull(); }));
}

TEST(Accessibility, CancelAndTheMovieActionsAreFoundByName) {
  Window w;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  auto *overlay = new ProgressOverlay(&w.window);
  // The overlay is a child of the window, so its Cancel button and progress bar are found from the
  // window's tree.
  overlay->present();
  QSignalSpy cancelled(overlay, &ProgressOverlay::cancelRequested);
  press(find(&w.window, "Cancel", QAccessible::Button));
  EXPECT_TRUE(QTest::qWaitFor([&] { return cancelled.size() == 1; }));
  EXPECT_NE(find(&w.window, "Render progress", QAccessible::ProgressBar), nullptr);

  qtest::TempHome home;
  MovieDialogServices services;
  // Instagram is reported as available, so its button is among those expected below.
  services.instagramAvailable = [] { return true; };
  MovieDialog dialog(home.file("output.mp4"), {}, &w.window, services);
  for (const char *name : {"Play", "Show in folder", "Save a copy\u2026", "Copy", "Instagram", "Close"})
    EXPECT_NE(find(&dialog, QString::fromUtf8(name), QAccessible::Button), nullptr) << name;
}

TEST(Accessibility, TabWalksThePlayerAndTheNavigator) {
  Window w;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  w.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
  // The bar itself takes focus, so it is the first stop in the Tab order.
  w.bar->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), w.bar);
  // order begins with the focused widget, and the six Tab presses bring it to seven entries,
  // matching expected.
  QList<QWidget *> order{QApplication::focusWidget()};
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order << QApplication::focusWidget();
  }
  const QList<QWidget *> expected{w.bar,
                                  w.bar->playPauseButton(),
                                  w.nav->button(0),
                                  w.nav->button(1),
                                  w.nav->button(2),
                                  w.nav->button(3),
                                  w.nav->button(4)};
  EXPECT_EQ(order, expected);
}
