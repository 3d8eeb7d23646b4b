// Every theme drawn from stored values no editor could have set: huge, infinite
// and NaN numbers (a blur radius of 1e10 once aborted, 1e6 hung), and lists far
// longer than their parameter allows (100 000 entries once took minutes a frame).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cmath>
#include <limits>

#include "support/TempDir.h"
#include "themes/HorizonTheme.h"
#include "themes/SongFixtures.h"
#include "themes/framework/ThemeManager.h"

namespace {

const Rect kFrame(0, 0, 384, 216);

class StoredValues : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = themetest::makeSong(home.file("song.wav"), 1.0,
                                 [](double t, int) { return 0.4 * std::sin(2 * M_PI * 330 * t); });
    ASSERT_TRUE(engine && engine->isLoaded());
  }

  // Theme `id`'s stored values with every number parameter (own value and
  // list entries) set to `number`, and `entries` entries in every list (each
  // a little different: libplist writes many equal entries very slowly).
  // With `only`, just that parameter's list gets `entries`, the others three.
  QByteArray hostileState(int id, float number, int entries, int only = -1) {
    ThemePtr theme = ThemeManager::createThemeByIndex(id, engine, kFrame, nullptr);
    if (!theme) return {};
    for (const ThemeParameterPtr &p : theme->parameters) {
      if (p->type == ParameterTypeFloat) p->valueNumber = Value::fromFloat(number);
      if (!p->valueList) continue;
      p->valueList->clear();
      const int count = only < 0 || p->index == only ? entries : 3;
      for (int i = 0; i < count; ++i) {
        const float step = float(i) / float(count);
        Value entry = Value::fromFloat(number + step);
        if (p->type == ParameterTypeColour) entry = Value::fromColour(Colour{number, number, step, number});
        if (p->type == ParameterTypeString) entry = Value::fromString(QString("text %1").arg(i));
        if (p->type == ParameterTypeImage) entry = Value::fromString(QString("picture%1.png").arg(i));
        p->valueList->push_back(entry);
      }
    }
    return theme->serialize();
  }

  static void expectHeld(const ThemeBase &theme) {
    for (const ThemeParameterPtr &p : theme.parameters) {
      SCOPED_TRACE(p->parameterName.toStdString());
      if (p->valueList) {
        EXPECT_LE(p->valueList->size(), size_t(std::max(0, p->maxListItems)));
      }
      if (p->type != ParameterTypeFloat || !p->min || !p->max) continue;
      const float v = p->valueNumber->toFloat();
      EXPECT_TRUE(v >= *p->min && v <= *p->max) << v;
    }
  }

  qtest::TempHome home;
  std::shared_ptr<AudioEngine> engine;
};

TEST_F(StoredValues, EveryThemeDrawsHostileStoredValuesHeldToTheirRanges) {
  const float numbers[] = {1e10f, std::numeric_limits<float>::infinity(), 1e6f, -1e10f, std::nanf("")};
  for (int id = 0; id < ThemeManager::getNumThemes(); ++id) {
    for (float number : numbers) {
      SCOPED_TRACE(::testing::Message() << "theme " << id << ", numbers " << number);
      const QByteArray state = hostileState(id, number, 3);
      ASSERT_FALSE(state.isEmpty());
      QString error;
      ThemePtr theme = ThemeManager::createThemeByIndex(id, engine, kFrame, &state, &error);
      ASSERT_TRUE(theme) << error.toStdString();
      expectHeld(*theme);
      theme->drawForTime(0);
      theme->reset();
      for (float t : {0.0f, 0.5f, 0.9f}) EXPECT_FALSE(theme->frameForTime(t, kFrame.size()).isNull());
    }
  }
}

// Cut to its maximum when read, a 100 000-entry picture list draws exactly the
// frame of the longest list an editor can make, so the frame costs what a
// normal one does.
TEST_F(StoredValues, ListsOfAHundredThousandEntriesAreCutToTheirMaximum) {
  const QByteArray state = hostileState(0, 0.5f, 100000, HorizonTheme::kImages);
  ThemePtr theme = ThemeManager::createThemeByIndex(0, engine, kFrame, &state);
  ASSERT_TRUE(theme);
  expectHeld(*theme);
  const QByteArray cut = theme->serialize();
  ASSERT_LT(cut.size(), state.size() / 100);
  ThemePtr longest = ThemeManager::createThemeByIndex(0, engine, kFrame, &cut);
  ASSERT_TRUE(longest);
  for (float t : {0.0f, 0.5f}) {
    const QImage frame = theme->frameForTime(t, kFrame.size());
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame, longest->frameForTime(t, kFrame.size())) << "at " << t;
  }
}

TEST_F(StoredValues, EditedNumbersAreHeldToTheirRanges) {
  for (int id = 0; id < ThemeManager::getNumThemes(); ++id) {
    ThemePtr theme = ThemeManager::createThemeByIndex(id, engine, kFrame, nullptr);
    ASSERT_TRUE(theme);
    for (int i = 0; i < theme->getNumParameters(); ++i) {
      const ThemeParameterPtr p = theme->getParameterWithIndex(i);
      if (p->type != ParameterTypeFloat || !p->min || !p->max) continue;
      SCOPED_TRACE(::testing::Message() << "theme " << id << " " << p->parameterName.toStdString());
      const float def = p->valueNumber->toFloat();
      theme->setParameterValue(Value::fromFloat(1e10f), i);
      EXPECT_EQ(p->valueNumber->toFloat(), *p->max);
      theme->setParameterValue(Value::fromFloat(-std::numeric_limits<float>::infinity()), i);
      EXPECT_EQ(p->valueNumber->toFloat(), *p->min);
      theme->setParameterValue(Value::fromFloat(std::nanf("")), i);
      EXPECT_EQ(p->valueNumber->toFloat(), def);
    }
    EXPECT_FALSE(theme->frameForTime(0.5f, kFrame.size()).isNull());
  }
}

}  // namespace
