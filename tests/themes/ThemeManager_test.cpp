#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "themes/HorizonTheme.h"
#include "themes/framework/ThemeManager.h"

TEST(ThemeManager, NamesAndIcons) {
  EXPECT_EQ(ThemeManager::getNumThemes(), 12);
  const char *names[] = {"Horizon",    "Cover 1",           "Cover 2",       "Snow",
                         "Goniometer", "The Ring",          "Electro Flare", "Slideshow Lite",
                         "Bulger",     "Manic Cake Slicer", "Kaleidoscope",  "Breaking News"};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(ThemeManager::getNameForTheme(i), QString(names[i])) << i;
  for (int bad : {-1, 12, 1000}) {
    EXPECT_FALSE(ThemeManager::getNameForTheme(bad).has_value()) << bad;
    EXPECT_TRUE(ThemeManager::getAvatarForTheme(bad).isNull()) << bad;
  }
  EXPECT_EQ(ThemeManager::getAvatarForTheme(0).size(), QSize(256, 144));
}

TEST(ThemeManager, CreatesThemesByIndex) {
  qtest::TempHome home;
  const Rect frame(0, 20, 400, 225);
  ThemePtr horizon = ThemeManager::createThemeByIndex(0, nullptr, frame, nullptr);
  ASSERT_TRUE(horizon);
  EXPECT_TRUE(std::dynamic_pointer_cast<HorizonTheme>(horizon));
  EXPECT_EQ(horizon->frame(), frame);

  // A stored state is applied to the new theme.
  horizon->setParameterValue(Value::fromFloat(0.25f), 3);
  const QByteArray state = horizon->serialize();
  ThemePtr restored = ThemeManager::createThemeByIndex(0, nullptr, frame, &state);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->parameters[3]->valueNumber, Value::fromFloat(0.25f));

  // An unknown index makes no theme and says why.
  for (int bad : {12, -1}) {
    QString error;
    EXPECT_EQ(ThemeManager::createThemeByIndex(bad, nullptr, frame, nullptr, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
  }

  // Every other row either makes a theme or says plainly that this build lacks it.
  for (int i = 1; i < 12; ++i) {
    QString error;
    ThemePtr theme = ThemeManager::createThemeByIndex(i, nullptr, frame, nullptr, &error);
    if (!theme) {
      EXPECT_EQ(
          error,
          QString("Theme \"%1\" is not available in this build").arg(*ThemeManager::getNameForTheme(i)));
    }
  }
}
