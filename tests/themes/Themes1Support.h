#pragma once
// Shared fixtures of the Snow, Goniometer and The Ring tests: generated songs
// loaded into an engine, a checker of a theme's parameter table, and a few
// bitmap probes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "Themes2Support.h"
#include "audio/AudioEngine.h"
#include "parameters/ThemeParameter.h"
#include "support/Wav.h"
#include "themes/framework/ThemeBase.h"

namespace themes1 {

// Writes a stereo 44100 Hz song (signal(t, channel) in -1 ... 1) and loads it,
// pumping the event loop until the engine has reported. Null when loading
// failed.
inline std::shared_ptr<AudioEngine> makeSong(const QString &path, double seconds,
                                             const std::function<double(double t, int channel)> &signal) {
  const int frames = static_cast<int>(std::lround(seconds * 44100));
  if (!qtest::writeStereoWav(path, frames, [&](int f, int c) { return signal(f / 44100.0, c); }))
    return nullptr;
  return themes2::loadSong(path, 60000);
}

// A 441 Hz square wave of amplitude `a` in both channels.
inline std::function<double(double, int)> square(double a) {
  return [a](double t, int) { return std::fmod(t * 441.0, 1.0) < 0.5 ? a : -a; };
}

// One row of a parameter table.
struct Row {
  const char *name;
  int type;
  // The own value: a number (float or switch), a text/file/font name or a colour.
  std::variant<std::monostate, float, bool, const char *, Colour> value;
  std::optional<float> min, max;
  bool isList = false;
  bool canEditTimeline = false;
  bool callbackOnRelease = false;
  int maxListItems = 0;
};

inline Row number(const char *name, float def, float min, float max, bool list) {
  return Row{name, ParameterTypeFloat, def, min, max, list, list, false, list ? 64 : 0};
}
inline Row text(const char *name, const char *def) {
  return Row{name, ParameterTypeString, def, std::nullopt, std::nullopt, true, true, false, 64};
}
inline Row colour(const char *name, Colour c) {
  return Row{name, ParameterTypeColour, c, std::nullopt, std::nullopt, true, true, false, 64};
}
inline Row image(const char *name, const char *file) {
  return Row{name, ParameterTypeImage, file, 0.5625f, 1.0f, true, true, false, 5};
}
inline Row font(const char *name, const char *def) {
  return Row{name, ParameterTypeFont, def, std::nullopt, std::nullopt, false, false, false, 0};
}
inline Row toggle(const char *name, bool on) {
  return Row{name, ParameterTypeSwitch, on, std::nullopt, std::nullopt, false, false, false, 0};
}

inline void expectTable(ThemeBase &theme, const std::vector<Row> &rows) {
  ASSERT_EQ(theme.getNumParameters(), static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row &r = rows[i];
    const ThemeParameter &p = *theme.getParameterWithIndex(static_cast<int>(i));
    SCOPED_TRACE(r.name);
    EXPECT_EQ(p.parameterName, QString(r.name));
    EXPECT_EQ(p.index, static_cast<int>(i));
    EXPECT_EQ(p.type, r.type);
    EXPECT_EQ(p.isList, r.isList);
    EXPECT_EQ(p.canEditTimeline, r.canEditTimeline);
    EXPECT_EQ(p.callbackOnRelease, r.callbackOnRelease);
    EXPECT_EQ(p.maxListItems, r.maxListItems);
    EXPECT_FALSE(p.canBeNil);
    if (r.isList) {
      ASSERT_TRUE(p.valueList && p.timeline);
      EXPECT_TRUE(p.valueList->empty());
      EXPECT_EQ(p.timeline->size(), 64u);
    } else if (r.type != ParameterTypeImage) {
      EXPECT_FALSE(p.valueList);
      EXPECT_FALSE(p.timeline);
    }
    if (r.min) {
      ASSERT_TRUE(p.min);
      EXPECT_FLOAT_EQ(*p.min, *r.min);
    }
    if (r.max) {
      ASSERT_TRUE(p.max);
      EXPECT_FLOAT_EQ(*p.max, *r.max);
    }
    if (auto f = std::get_if<float>(&r.value)) {
      ASSERT_TRUE(p.valueNumber);
      EXPECT_FLOAT_EQ(p.valueNumber->toFloat(), *f);
    } else if (auto b = std::get_if<bool>(&r.value)) {
      ASSERT_TRUE(p.valueNumber);
      EXPECT_EQ(p.valueNumber->kind(), Value::Kind::Boolean);
      EXPECT_EQ(p.valueNumber->toBool(), *b);
    } else if (auto s = std::get_if<const char *>(&r.value)) {
      EXPECT_EQ(p.valueString, QString(*s));
    } else if (auto c = std::get_if<Colour>(&r.value)) {
      ASSERT_TRUE(p.colour);
      EXPECT_EQ(*p.colour, *c);
    }
  }
}

// Pixels of a bitmap whose alpha is above `threshold` (0...255).
inline int countCovered(const QImage &image, int threshold = 0, QRect area = QRect()) {
  if (area.isNull()) area = image.rect();
  area &= image.rect();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += qAlpha(image.pixel(x, y)) > threshold;
  return n;
}

}  // namespace themes1
