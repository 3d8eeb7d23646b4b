#pragma once
// Cover 1: a picture presented like a record cover. A blurred, slowly zooming
// copy fills the frame over a background colour, a sharp square version sits
// in the centre, and behind it a 28-band spectrum grows from the left and
// right edges towards the centre on rows spread from the middle outwards.
#include <QImage>
#include <array>
#include <optional>

#include "themes/framework/CoverThemeBase.h"

class Cover1Theme : public CoverThemeBase {
 public:
  enum Param {
    kWaveSensitivity = 5,
    kWaveColour = 6,
    kLineMode = 7,
    kWaveSmoothing = 8,
  };
  static constexpr int kBands = 28;

  void populateParameters() override;
  void initScene() override;
  void layoutScene() override;
  void setParameterValue(const std::optional<Value> &value, int index) override;
  void drawForTime(float t) override;

 private:
  void loadPictures() override;
};
