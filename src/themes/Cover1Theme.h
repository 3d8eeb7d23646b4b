#pragma once
// Cover 1: the picture as a sharp square in the middle over a blurred, zooming
// copy of itself, with spectrum bars reaching in from both side edges on rows
// spread out from the centre line.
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

  ParameterTable parameterTable() const override;
  void initScene() override;
  void layoutScene() override;
  void parameterChanged(int index) override;
  void drawForTime(float t) override;

 private:
  void loadPictures() override;
};
