#pragma once
// Horizon: the song's waveform as a mirrored band across the middle of the
// frame, over a blurred backdrop, with two text lines above the band and two
// below. The band keeps a decaying level per column so it falls back smoothly.
#include <QImage>
#include <QString>
#include <array>
#include <optional>

#include "scene/View.h"
#include "themes/framework/BackdropTheme.h"
#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/TextLines.h"

class HorizonTheme : public BackdropTheme {
 public:
  // After the backdrop block (0-3).
  enum Param {
    kWaveColours = 4,
    kTextColours = 5,
    kWaveAlpha = 6,
    kWaveSensitivity = 7,
    kWaveLineThickness = 8,
    kWaveFill = 9,
    kWaveSmoothing = 10,
    kTextUpperOffset = 11,
    kTextLowerOffset = 12,
    // Four text lines, each followed by its size (13-20; see TextLines.h).
    kTexts = 13,
    kFont12 = 21,
    kFont34 = 22,
  };

  static constexpr int kLines = 4;
  static constexpr int kColumns = 512;
  static constexpr int kSamples = 1536;  // three samples per column, the first one read

  ParameterTable parameterTable() const override;
  void initScene() override;
  void setFrame(const Rect &frame) override;
  // Clears the wave's level memory.
  void reset() override;
  void drawForTime(float t) override;

  void updateTexts() override;

  // The held level per column and the band's upper and lower outline, after
  // the last frame.
  const std::array<float, 1024> &heldLevels() const { return fftValues_; }
  const std::array<Point, 1024> &upperOutline() const { return upperPositions_; }
  const std::array<Point, 1024> &lowerOutline() const { return lowerPositions_; }

 private:
  // Smoothing memory and the outline of the last frame.
  float lastTime_ = 0;
  std::array<float, 1024> fftValues_{};
  std::array<Point, 1024> upperPositions_{};
  std::array<Point, 1024> lowerPositions_{};

  std::array<CrossFadeLabelPtr, kLines> texts_;
  QImage graphics_;

  void setLabelFont(int line, const QString &name, float size);

  // The font each text layer was given last, so fonts are only looked up
  // when name or size change.
  struct FontKey {
    QString name;
    float size = -1;
  };
  std::array<FontKey, kLines> fonts_;
};
