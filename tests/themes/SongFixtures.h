#pragma once
// Songs for theme tests: generated WAV files loaded into an audio engine.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <cmath>
#include <functional>
#include <memory>

#include "audio/AudioEngine.h"
#include "support/Wav.h"

namespace themetest {

// A 16-bit stereo 44100 Hz WAV file; sample(frame, channel) in -1 ... 1.
inline bool writeSong(const QString &path, int frames, const std::function<double(int, int)> &sample) {
  return qtest::writeStereoWav(path, frames, sample);
}

// Loads a song and pumps the event loop until the engine has reported (at
// most `waitMs` for the decoding, then up to 20 s for the report). Null when
// loading failed.
inline std::shared_ptr<AudioEngine> loadSong(const QString &path, int waitMs = 60000) {
  auto engine = std::make_shared<AudioEngine>(path, nullptr);
  engine->waitUntilLoaded(waitMs);
  QElapsedTimer timer;
  timer.start();
  while (!engine->isLoaded() && timer.elapsed() < 20000) QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  return engine->isLoaded() ? engine : nullptr;
}

// Writes a song of `seconds` from signal(t, channel) and loads it; null when
// that failed.
inline std::shared_ptr<AudioEngine> makeSong(const QString &path, double seconds,
                                             const std::function<double(double t, int channel)> &signal) {
  const int frames = static_cast<int>(std::lround(seconds * 44100));
  if (!writeSong(path, frames, [&](int f, int c) { return signal(f / 44100.0, c); })) return nullptr;
  return loadSong(path);
}

// A 441 Hz square wave of amplitude `a` in both channels.
inline std::function<double(double, int)> square(double a) {
  return [a](double t, int) { return std::fmod(t * 441.0, 1.0) < 0.5 ? a : -a; };
}

// Songs of a few seconds written to a file; "loud" parts are full-scale tones.
struct Songs {
  // Loud stereo tones for `loudSeconds`, then silence up to `seconds`.
  static bool loudThenSilent(const QString &path, double seconds, double loudSeconds) {
    const int loud = static_cast<int>(loudSeconds * 44100);
    return writeSong(path, static_cast<int>(seconds * 44100), [loud](int i, int c) {
      if (i >= loud) return 0.0;
      const double ph = 2 * M_PI * i / 44100.0;
      return c == 0 ? 0.9 * std::sin(ph * 440) : 0.9 * std::sin(ph * 660 + 1);
    });
  }
  static bool silence(const QString &path, double seconds) {
    return writeSong(path, static_cast<int>(seconds * 44100), [](int, int) { return 0.0; });
  }
  // Constant (DC) values per channel: makes the probe's filter easy to follow.
  static bool constant(const QString &path, double seconds, double left, double right) {
    return writeSong(path, static_cast<int>(seconds * 44100),
                     [left, right](int, int c) { return c == 0 ? left : right; });
  }
  // Five seconds: a quiet tone (0.2) for one second, a loud one (0.9) for
  // two, then silence. Levels change inside the song so smoothing shows.
  static bool stepped(const QString &path) {
    return writeSong(path, 5 * 44100, [](int i, int c) {
      const double s = i / 44100.0;
      const double amp = s < 1 ? 0.2 : (s < 3 ? 0.9 : 0.0);
      return amp * std::sin(2 * M_PI * (c == 0 ? 330 : 495) * s);
    });
  }
};

}  // namespace themetest
