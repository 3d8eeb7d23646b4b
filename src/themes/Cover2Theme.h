#pragma once
// Cover 2: the picture as a sharp square over a blurred, zooming copy, a tinted
// glow behind the square that swells with the level, a title and a composer
// line, and mirrored spectrum bars along the bottom coloured by a gradient.
#include <QImage>
#include <array>
#include <optional>

#include "themes/framework/CoverThemeBase.h"

class Cover2Theme : public CoverThemeBase {
 public:
  enum Param {
    kWaveSensitivity = 5,
    kWaveColour1 = 6,
    kWaveColour2 = 7,
    kWaveColour3 = 8,
    kWaveSmoothing = 9,
    kShadowSensitivity = 10,
    kShadowSmoothing = 11,
    kShadowColour = 12,
    kTextDivider = 13,
    kTextColour = 14,
    kTitleOffset = 15,
    kComposerOffset = 16,
    kTitle = 17,
    kTitleSize = 18,
    kComposer = 19,
    kComposerSize = 20,
    kTitleFont = 21,
    kComposerFont = 22,
  };

  ParameterTable parameterTable() const override;
  void initScene() override;
  void setFrame(const Rect &frame) override;
  void layoutScene() override;
  void parameterChanged(int index) override;
  void drawForTime(float t) override;

  // The bar gradient over the bounds (sensitivity and the three wave colours)
  // into the bar gradient bitmap.
  void createGradient();
  // Sizes, frames, texts, fonts and colour of the title and composer lines.
  void updateTexts() override;

  // The smoothed level that sizes the glow, after the last frame.
  float currentRms() const { return currentRms_; }
  // The bar gradient, the picture before blurring, the glow picture, and the
  // views of the glow, the divider and the two text lines.
  const QImage &barGradient() const { return gradient_; }
  const QImage &originalPicture() const { return originalBgImage_; }
  const QImage &glowImage() const { return quadShadow_; }
  const scene::ImageView &glowView() const { return *quadShadowView_; }
  const scene::View &dividerView() const { return *divider_; }
  const scene::Label &titleLabel() const { return *text1_; }
  const scene::Label &composerLabel() const { return *text2_; }

 private:
  float currentRms_ = 0;

  QImage originalBgImage_;
  QImage quadShadow_;
  std::shared_ptr<scene::ImageView> quadShadowView_;
  QImage gradient_;
  scene::ViewPtr divider_;
  std::shared_ptr<scene::Label> text1_;
  std::shared_ptr<scene::Label> text2_;

  void loadPictures() override;
  void reblur();
};
