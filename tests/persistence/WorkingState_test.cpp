/*
 * Tests that a theme's id and serialized parameters survive a save and a read, that the project
 * dictionary adds the stored settings to them, and that reading an id or parameters from a
 * dictionary copes with missing keys and wrong types. Each test that reads or writes stored state
 * first creates a qtest::TempHome, and the first test expects no state right after that.
 */
#include <gtest/gtest.h>

#include "persistence/SettingsStore.h"
#include "persistence/WorkingState.h"
#include "support/TempDir.h"
#include "themes/framework/ThemeManager.h"

TEST(WorkingState, FreshInstallationHasNone) {
  qtest::TempHome home;
  EXPECT_FALSE(WorkingState::getState().has_value());
}

TEST(WorkingState, SavesAThemeAndRestoresIt) {
  qtest::TempHome home;
  // The last argument is null here, so the theme starts without saved parameters; the restore
  // below passes the saved bytes in that place.
  ThemePtr theme = ThemeManager::createThemeByIndex(0, nullptr, Rect(0, 20, 400, 225), nullptr);
  ASSERT_TRUE(theme);
  // Parameter 3 gets a known value, so the restored theme can be checked against it.
  theme->setParameterValue(Value::fromFloat(0.25f), 3);
  ASSERT_TRUE(WorkingState::saveState(0, theme->serialize()));

  const std::optional<QVariantMap> state = WorkingState::getState();
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(WorkingState::themeIdOf(*state), 0);
  ASSERT_TRUE(WorkingState::parametersOf(*state).has_value());
  // Comparing with a fresh serialize() relies on the same theme serializing to the same bytes each
  // time.
  EXPECT_EQ(*WorkingState::parametersOf(*state), theme->serialize());

  // What a restart does: the theme of "themeId" with "parameters".
  const QByteArray parameters = *WorkingState::parametersOf(*state);
  ThemePtr restored = ThemeManager::createThemeByIndex(WorkingState::themeIdOf(*state), nullptr,
                                                       Rect(0, 20, 400, 225), &parameters);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->parameters[3]->valueNumber, Value::fromFloat(0.25f));

  // The project form holds the same plus the six settings.
  SettingsStore::setFadeTime(1.5f);
  const QVariantMap project = WorkingState::createState(0, restored->serialize());
  EXPECT_EQ(project.value("themeId").toInt(), 0);
  EXPECT_EQ(project.value("parameters").toByteArray(), restored->serialize());
  const QVariantMap settings = project.value("settings").toMap();
  EXPECT_EQ(settings, SettingsStore::getSettings());
  // The project's settings must be exactly the store's map, which has six entries.
  EXPECT_EQ(settings.size(), 6);
}

TEST(WorkingState, ProjectWithoutParameters) {
  qtest::TempHome home;
  // With std::nullopt the "parameters" key is left out altogether rather than stored empty.
  const QVariantMap project = WorkingState::createState(12, std::nullopt);
  EXPECT_FALSE(project.contains("parameters"));
  EXPECT_EQ(project.value("themeId").toInt(), 12);
  EXPECT_EQ(project.value("settings").toMap(), SettingsStore::getSettings());
}

TEST(WorkingState, ReadingDictionaries) {
  // themeIdOf gives 0 for a missing key and for a value that is not a number; parametersOf gives
  // nothing for a missing key or an int.
  EXPECT_EQ(WorkingState::themeIdOf({}), 0);
  EXPECT_EQ(WorkingState::themeIdOf({{"themeId", "nonsense"}}), 0);
  EXPECT_EQ(WorkingState::themeIdOf({{"themeId", 5}}), 5);
  EXPECT_FALSE(WorkingState::parametersOf({}).has_value());
  EXPECT_FALSE(WorkingState::parametersOf({{"parameters", 3}}).has_value());

  // Something that is not a dictionary under "state" reads as none.
  qtest::TempHome home;
  // A plain int stored under "state" is a value of the wrong type, so getState must report no
  // state.
  SettingsStore::setStoredValue("state", 17);
  EXPECT_FALSE(WorkingState::getState().has_value());
}
