#pragma once
// Helpers of the theme framework tests: generated songs and a theme that
// records what the framework calls on it.
#include <QCoreApplication>
#include <QString>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "support/Wav.h"
#include "themes/framework/ThemeBase.h"

namespace fwtest {

// Writes a stereo 44100 Hz song and loads it; the engine is loaded when the
// file could be decoded (check isLoaded()). The loading notification is
// delivered by pumping the event loop once loading has ended.
inline std::shared_ptr<AudioEngine> makeSong(const QString &path, double seconds,
                                             const std::function<double(double t)> &signal) {
  const int frames = static_cast<int>(std::lround(seconds * 44100));
  if (!qtest::writeStereoWav(path, frames, [&](int frame, int) { return signal(frame / 44100.0); }))
    return nullptr;
  auto engine = std::make_shared<AudioEngine>(path, nullptr);
  engine->waitUntilLoaded(60000);
  QCoreApplication::processEvents();
  return engine;
}

// A theme with two parameters that records the order of the construction
// steps and every time it is drawn for.
class RecordingTheme : public ThemeBase {
 public:
  std::vector<std::string> steps;
  std::vector<float> drawn;
  float numberSeenBySceneSetup = -1;
  float scaleRatioAtFirstFrame = -1;
  size_t childrenAfterScene = 0;

  void populateParameters() override {
    steps.push_back("populateParameters");
    parameters.push_back(makeNumberParameter("Number", 0, 1.0f, 0.0f, 10.0f));
    parameters.push_back(makeListTextParameter("Text", 1, "own"));
  }
  void initScene() override {
    steps.push_back("initScene");
    numberSeenBySceneSetup = parameters[0]->valueNumber->toFloat();
    addSubview(std::make_shared<scene::View>(bounds()));
    childrenAfterScene = subviews().size();
  }
  void setFrame(const Rect &frame) override {
    steps.push_back("setFrame");
    ThemeBase::setFrame(frame);
    if (scaleRatioAtFirstFrame < 0) scaleRatioAtFirstFrame = scaleRatio;
  }
  void drawForTime(float t) override {
    drawn.push_back(t);
    ThemeBase::drawForTime(t);
  }
};

}  // namespace fwtest
