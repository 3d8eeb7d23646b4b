#pragma once
// Snow: particles drift over a blurred backdrop and move faster the louder the
// song gets; four text lines sit centred on top.
#include <QImage>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "themes/framework/BackdropTheme.h"
#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/EmitterItem.h"
#include "themes/framework/TextLines.h"

class SnowTheme : public BackdropTheme, public EmitterItemDelegate {
 public:
  // After the backdrop block (0-3).
  enum Param {
    kSnowSensitivity = 4,
    kSnowSize = 5,
    kSnowSmoothness = 6,
    kSnowOpacity = 7,
    kSnowColours = 8,
    kTextColours = 9,
    // Four text lines, each followed by its size (10-17; see TextLines.h).
    kTexts = 10,
    kFont = 18,
  };
  static constexpr int kLines = 4;
  static constexpr int kNumParticles = 150;

  ParameterTable parameterTable() const override;
  void initScene() override;
  void reset() override;
  void setFrame(const Rect &frame) override;
  void layoutScene() override;
  void parameterChanged(int index) override;
  void drawForTime(float t) override;
  // A flake lives until its own clock runs out, and that clock stands still
  // while the song is quiet, so the flakes of any frame may have been born
  // at any earlier time: the flakes are stepped from the song's start
  // (nothing drawn, a few microseconds a frame) instead of a short warm-up.
  void warmUpBefore(int64_t first, int fps) override;

  void emitterItemDead(EmitterItem *item) override;

  void updateTexts() override;

  // The smoothed peak level that drives the snow, after the last frame.
  float snowLevel() const { return lastRms_; }
  // The particles, one per index (read only: they are the theme's).
  const std::vector<EmitterItemPtr> &particles() const { return emitterItems_; }

 private:
  // Time of the last drawForTime.
  float lastTime_ = 0;
  // Smoothed peak level that drives the snow; cleared by nothing but the
  // smoothing itself (it follows the song).
  float lastRms_ = 0;
  std::vector<EmitterItemPtr> emitterItems_;
  // The last snow bitmap.
  QImage graphics_;
  // Handed to every particle; always none (growth multiplier 1).
  std::shared_ptr<EmitterItemParameters> emitterParams_;

  std::array<CrossFadeLabelPtr, kLines> texts_;

  float snowSize();
  void spawnAll();
  // Advances the level and every flake by the frame at lastTime_; returns
  // the flakes as they are to be painted (a flake that died in this step is
  // painted once more as it was, while a fresh one takes its place).
  std::vector<EmitterItemPtr> stepFlakes();
};
