#pragma once
// The fixture of the theme tests: a temporary home (settings and writable
// folder), a generated song loaded into an engine, and the theme under test
// made on it.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>

#include "support/TempDir.h"
#include "themes/ParameterTable.h"
#include "themes/SongFixtures.h"
#include "themes/framework/ThemeBase.h"

namespace themetest {

template <class Theme>
class ThemeFixture : public ::testing::Test {
 protected:
  qtest::TempHome home;
  std::shared_ptr<AudioEngine> engine;
  std::shared_ptr<Theme> theme;

  // Writes a song with `song` (one of Songs' makers), loads it and makes the
  // theme on it; 768 x 432 gives the size factor 1.
  void make(const std::function<bool(const QString &)> &song, Rect frame = Rect(0, 0, 768, 432)) {
    const QString path = nextSongFile();
    ASSERT_TRUE(song(path));
    engine = loadSong(path);
    ASSERT_TRUE(engine);
    theme = ThemeBase::create<Theme>(engine, frame, nullptr);
  }
  // The same with a song of `seconds` from signal(t, channel).
  void makeFromSignal(double seconds, const std::function<double(double, int)> &signal,
                      Rect frame = Rect(0, 0, 768, 432)) {
    engine = makeSong(nextSongFile(), seconds, signal);
    ASSERT_TRUE(engine && engine->isLoaded());
    theme = ThemeBase::create<Theme>(engine, frame, nullptr);
  }

  float param(int index) { return theme->getParameterWithIndex(index)->valueNumber->toFloat(); }
  void setNumber(int index, float v) { themetest::setNumber(*theme, index, v); }
  static void setNumber(ThemeBase &other, int index, float v) { themetest::setNumber(other, index, v); }
  // Song time at a fraction of the song.
  float at(double p) { return static_cast<float>(p * theme->getTotalTime()); }

 private:
  // Every song a test makes gets a file of its own.
  QString nextSongFile() { return home.file(QString("song%1.wav").arg(songs_++)); }
  int songs_ = 0;
};

}  // namespace themetest
