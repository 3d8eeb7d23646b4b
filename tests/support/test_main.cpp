// Test entry point: a headless Qt application around GoogleTest, so tests can
// draw text, pump the event loop and receive main-thread notifications.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

#include "app/ThemeSettingsSnapshot.h"
#include "persistence/ProjectStore.h"
#include "themes/framework/ThemeManager.h"

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  QGuiApplication app(argc, argv);
  // Themes draw with the settings the tests store, as in the command line;
  // a test may install fixed settings of its own instead.
  setThemeSettingsSource(&themeSettingsFromStore);
  ProjectStore::setThemeCount(&ThemeManager::getNumThemes);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
