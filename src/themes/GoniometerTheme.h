#pragma once
// Goniometer: a left-against-right trace of the latest samples (so the stereo
// image shows as a shape) and a row of glowing balls that grow with the level,
// over a blurred backdrop, with a title and a composer line.
#include <QImage>
#include <QString>
#include <optional>

#include "themes/framework/BlurredBackdrop.h"
#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/ThemeBase.h"

class GoniometerTheme : public ThemeBase {
 public:
  enum Param {
    kImages = 0,
    kBackgroundColours = 1,
    kImageBlur = 2,
    kImageTransparency = 3,
    kBumpersColours = 4,
    kGraphicsColours = 5,
    kUpperTextColours = 6,
    kLowerTextColours = 7,
    kGraphicsOpacity = 8,
    kLineThickness = 9,
    kGraphicsSensitivity = 10,
    kBumpersSensitivity = 11,
    kTitleOffset = 12,
    kComposerOffset = 13,
    kTitle = 14,
    kTitleSize = 15,
    kComposer = 16,
    kComposerSize = 17,
    kFont = 18,
  };

  void populateParameters() override;
  void initScene() override;
  void setFrame(const Rect &frame) override;
  void layoutScene() override;
  void setParameterValue(const std::optional<Value> &value, int index) override;
  void imageChangedAtParamIndex(int index) override;
  void drawForTime(float t) override;

  void updateTexts();
  void updateImageCache();

  // The smoothed level that sizes the bumpers, after the last frame.
  float smoothRms() const { return smoothRms_; }

 private:
  // Time of the last drawForTime.
  float lastTime_ = 0;
  // bounds width / 768
  float multiplier_ = 0;
  // Smoothed level that sizes the bumpers (one-pole, factor 0.1 per frame);
  // cleared by initScene and every setFrame.
  float smoothRms_ = 0;
  // The last bitmap of bumpers and trace.
  QImage graphics_;
  // The bumper picture ("softball"); only its alpha is used.
  QImage snowflake_;
  BlurredBackdrop backdrop_{[this](const QString &name) { return getImageWithFilename(name); }};
  std::shared_ptr<scene::ImageView> graphicsContainer_;
  scene::ViewPtr background_;
  CrossFadeLabelPtr text1_, text2_;

  // The bumper picture tinted with the bumpers colour, remade only when the
  // colour changes.
  const QImage &tintedBumper(const Colour &colour);
  QImage tinted_;
  std::optional<Colour> tintedColour_;
};
