#pragma once
// The Ring: a closed outline around the centre whose radius is pushed out by
// the spectrum (optionally mirrored inwards), over a blurred backdrop, with
// three text lines inside that scale with the ring's size.
#include <QImage>
#include <QString>
#include <array>
#include <optional>

#include "themes/framework/BackdropTheme.h"
#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/TextLines.h"

class TheRingTheme : public BackdropTheme {
 public:
  // After the backdrop block (0-3).
  enum Param {
    kWaveColours = 4,
    kTextColours = 5,
    kWaveSize = 6,
    kWaveSensitivity = 7,
    kWaveThickness = 8,
    kWaveDoubler = 9,
    kWaveSmoothing = 10,
    // Three text lines, each followed by its size (11-16; see TextLines.h).
    kTexts = 11,
    kFont = 17,
  };
  static constexpr int kLines = 3;

  ParameterTable parameterTable() const override;
  void initScene() override;
  void drawForTime(float t) override;

  void updateTexts() override;

  // The held level per ring position after the last frame.
  const std::array<float, 1024> &heldLevels() const { return fftValues_; }

 private:
  // Time of the last drawForTime.
  float lastTime_ = 0;
  // Level per ring position: jumps up to a louder reading and otherwise
  // shrinks a little each frame. Only initScene clears it, which is why a
  // movie's first frame inherits whatever the preview last showed.
  std::array<float, 1024> fftValues_{};
  std::array<CrossFadeLabelPtr, kLines> texts_;
  // The last ring bitmap.
  QImage graphics_;
};
