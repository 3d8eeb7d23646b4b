#include "app/ThemeSettingsSnapshot.h"

#include <gtest/gtest.h>

#include <QSettings>

#include "support/TempDir.h"

namespace {

// What themes draw with, read in one go, matches the single getters.
TEST(ThemeSettingsSnapshot, MatchesTheStore) {
  qtest::TempHome home;
  EXPECT_EQ(themeSettingsFromStore(), (ThemeSettings{.writableFolder = home.path()}));
  SettingsStore::setFadeState(true);
  SettingsStore::setFadeTime(1.25f);
  SettingsStore::setFadeColour(Colour{0.5f, 0.25f, 1, 1});
  SettingsStore::setDefaultTransitionFactor(0.4f);
  SettingsStore::setTransitionCurveType(3);
  SettingsStore::setDefaultZoomFlag(false);
  setAppInForeground(false);
  const ThemeSettings s = themeSettingsFromStore();
  setAppInForeground(true);
  const ThemeSettings expected{true, 1.25f, Colour{0.5f, 0.25f, 1, 1}, 0.4f, 3, false, false, home.path()};
  EXPECT_EQ(s, expected);
  // A change made on disk by someone else shows in the next snapshot.
  QSettings other(SettingsStore::getSettingsFilePath(), QSettings::IniFormat);
  other.setValue("fadeTime", "2");
  other.sync();
  EXPECT_EQ(themeSettingsFromStore().fadeTime, 2.0f);
}

TEST(ThemeSettingsSnapshot, ForegroundFlag) {
  EXPECT_TRUE(isAppInForeground());
  setAppInForeground(false);
  EXPECT_FALSE(isAppInForeground());
  setAppInForeground(true);
  EXPECT_TRUE(isAppInForeground());
}

}  // namespace
