/*
 * Checks the theme registry. Each fixed index keeps its name, a 256 x 144 avatar and the class it
 * creates, while out-of-range indexes give no name, avatar or theme. A list of records is accepted
 * only when its indexes are exactly 0 to n-1, each used once, and every record has a name and a
 * factory. A stored state is applied when a theme is created. Typed text reads as a theme number
 * only when it is a whole number in range.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "support/TempDir.h"
#include "themes/BreakingNewsTheme.h"
#include "themes/BulgerTheme.h"
#include "themes/Cover1Theme.h"
#include "themes/Cover2Theme.h"
#include "themes/ElectroFlareTheme.h"
#include "themes/GoniometerTheme.h"
#include "themes/HorizonTheme.h"
#include "themes/KaleidoscopeTheme.h"
#include "themes/ManicCakeSlicerTheme.h"
#include "themes/SlideshowLiteTheme.h"
#include "themes/SnowTheme.h"
#include "themes/TheRingTheme.h"
#include "themes/framework/ThemeManager.h"

namespace {

// The stored identity of every theme: its index, the name users see and the
// class it makes.
struct Known {
  // The name getNameForTheme must return for this entry's index.
  const char *name;
  // Compared against the dynamic type of the created theme, so a subclass or another theme class
  // fails.
  const std::type_info &type;
};
// The position in this array is the theme index, so reordering entries breaks the test.
const Known kThemes[] = {
    {"Horizon", typeid(HorizonTheme)},
    {"Cover 1", typeid(Cover1Theme)},
    {"Cover 2", typeid(Cover2Theme)},
    {"Snow", typeid(SnowTheme)},
    {"Goniometer", typeid(GoniometerTheme)},
    {"The Ring", typeid(TheRingTheme)},
    {"Electro Flare", typeid(ElectroFlareTheme)},
    {"Slideshow Lite", typeid(SlideshowLiteTheme)},
    {"Bulger", typeid(BulgerTheme)},
    {"Manic Cake Slicer", typeid(ManicCakeSlicerTheme)},
    {"Kaleidoscope", typeid(KaleidoscopeTheme)},
    {"Breaking News", typeid(BreakingNewsTheme)},
};

// Every record shares an icon and a non-null factory, so only the index and name can make a case
// fail.
ThemeRecord record(int index, const char *name) {
  return {index, name, "icon", &ThemeBase::create<HorizonTheme>};
}

}  // namespace

TEST(ThemeManager, EveryIndexKeepsItsNameIconAndClass) {
  qtest::TempHome home;
  // Themes added later follow the known ones, which never move.
  ASSERT_GE(ThemeManager::getNumThemes(), static_cast<int>(std::size(kThemes)));
  for (int i = 0; i < static_cast<int>(std::size(kThemes)); ++i) {
    SCOPED_TRACE(kThemes[i].name);
    EXPECT_EQ(ThemeManager::getNameForTheme(i), QString(kThemes[i].name));
    // Every known theme must have an avatar of exactly 256 x 144.
    EXPECT_EQ(ThemeManager::getAvatarForTheme(i).size(), QSize(256, 144));
    ThemePtr theme = ThemeManager::createThemeByIndex(i, nullptr, Rect(0, 0, 384, 216), nullptr);
    ASSERT_TRUE(theme);
    EXPECT_EQ(typeid(*theme), kThemes[i].type);
  }
  // -1, one past the last index and a far value must all give no name and a null avatar.
  for (int bad : {-1, ThemeManager::getNumThemes(), 1000}) {
    EXPECT_FALSE(ThemeManager::getNameForTheme(bad).has_value()) << bad;
    EXPECT_TRUE(ThemeManager::getAvatarForTheme(bad).isNull()) << bad;
  }
}

// The valid range is 0 to n-1 for n records. Two records with indexes 0 and 2 fail as "outside 0
// to 1", and the order of the records does not matter.
TEST(ThemeManager, RecordsMakeATableOnlyWithEveryIndexOnce) {
  const struct {
    std::vector<ThemeRecord> records;
    const char *problem;  // nullptr: a table
  } cases[] = {
      {{}, nullptr},
      {{record(1, "B"), record(0, "A")}, nullptr},
      {{record(0, "A"), record(2, "C")}, "theme \"C\" has index 2, outside 0 to 1"},
      {{record(0, "A"), record(0, "B")}, "themes \"A\" and \"B\" both have index 0"},
      {{record(-1, "A")}, "theme \"A\" has index -1, outside 0 to 0"},
      {{record(0, "")}, "the theme with index 0 has no name"},
      {{{0, "A", "icon", nullptr}}, "theme \"A\" has no factory"},
  };
  for (const auto &c : cases) {
    // nullopt means the records form a table; otherwise the text names the first problem found.
    const std::optional<QString> problem = ThemeManager::checkRecords(c.records);
    if (c.problem)
      EXPECT_EQ(problem, QString(c.problem));
    else
      EXPECT_EQ(problem, std::nullopt);
  }
}

TEST(ThemeManager, CreatesThemesByIndex) {
  qtest::TempHome home;
  // A non-zero origin checks that the whole frame is kept, not just its size.
  const Rect frame(0, 20, 400, 225);
  ThemePtr horizon = ThemeManager::createThemeByIndex(0, nullptr, frame, nullptr);
  ASSERT_TRUE(horizon);
  EXPECT_TRUE(std::dynamic_pointer_cast<HorizonTheme>(horizon));
  EXPECT_EQ(horizon->frame(), frame);

  // A stored state is applied to the new theme.
  horizon->setParameterValue(Value::fromFloat(0.25f), 3);
  // The serialized bytes are passed by pointer as the stored state; nullptr means a fresh theme.
  const QByteArray state = horizon->serialize();
  ThemePtr restored = ThemeManager::createThemeByIndex(0, nullptr, frame, &state);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->parameters[3]->valueNumber, Value::fromFloat(0.25f));

  // An unknown index makes no theme and says why.
  for (int bad : {ThemeManager::getNumThemes(), -1}) {
    QString error;
    // The optional fifth argument receives the reason the theme could not be created.
    EXPECT_EQ(ThemeManager::createThemeByIndex(bad, nullptr, frame, nullptr, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(ThemeManager, ReadsATypedThemeNumber) {
  // last is the highest valid index, and last + 1 must be rejected.
  const int last = ThemeManager::getNumThemes() - 1;
  const struct {
    QString text;
    std::optional<int> theme;
  } cases[] = {
      {"0", 0},
      {QString::number(last), last},
      {QString::number(last + 1), std::nullopt},
      {"-1", std::nullopt},
      {"1.5", std::nullopt},
      {"two", std::nullopt},
      {"", std::nullopt},
      {"99999999999", std::nullopt},
  };
  // Fractions, words, empty text and a value too large for an int all give nullopt.
  for (const auto &c : cases) EXPECT_EQ(ThemeManager::themeFromText(c.text), c.theme) << c.text.toStdString();
  EXPECT_EQ(ThemeManager::indexRange(), QString("0 to %1").arg(last));
}
