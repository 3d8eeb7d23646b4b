// Entry point of the widget tests: like the shared one, but with a
// QApplication so widgets can be created, shown and driven with QTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "app/ThemeSettingsSnapshot.h"
#include "persistence/ProjectStore.h"
#include "themes/framework/ThemeManager.h"
#include "themes/framework/ThemeSettings.h"
#include "ui/widgets/DesktopLook.h"

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  QApplication app(argc, argv);
  // The look the application has, so tests see the dialogs as users do.
  widgets::applyDesktopLook();
  // Pictures are stored and read in the writable folder of the test's home,
  // as in the application.
  setThemeSettingsSource(&themeSettingsFromStore);
  ProjectStore::setThemeCount(&ThemeManager::getNumThemes);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
