#pragma once
// A theme for the framework tests that records what the framework calls on
// it.
#include <memory>
#include <string>
#include <vector>

#include "themes/framework/ThemeBase.h"

namespace themetest {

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

}  // namespace themetest
