#pragma once
// Shared helpers of the audio tests.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <cmath>
#include <functional>
#include <memory>

#include "audio/AudioEngine.h"

namespace audiotest {

constexpr double kPi = 3.14159265358979323846;

// Loads synchronously; the engine may have failed (check isLoaded()).
inline std::shared_ptr<AudioEngine> load(const QString &path) {
  auto engine = std::make_shared<AudioEngine>(path, nullptr);
  engine->waitUntilLoaded();
  return engine;
}

// Runs the Qt event loop until `done` or a generous bound (a safety net for a
// broken build, not a timing requirement).
inline void pumpUntil(const std::function<bool()> &done, int boundMs = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < boundMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline void pumpFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace audiotest
