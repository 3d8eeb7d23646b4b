#pragma once
// Goniometer: a left-against-right trace of the latest samples (so the stereo
// image shows as a shape) and a row of glowing balls that grow with the level,
// over a blurred backdrop, with a title and a composer line.
#include <QImage>
#include <QString>
#include <array>
#include <optional>

#include "themes/framework/BackdropTheme.h"
#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/TextLines.h"

class GoniometerTheme : public BackdropTheme {
 public:
  // After the backdrop block (0-3).
  enum Param {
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
    // The title and the composer line, each followed by its size (14-17;
    // see TextLines.h).
    kTexts = 14,
    kFont = 18,
  };

  ParameterTable parameterTable() const override;
  void initScene() override;
  void setFrame(const Rect &frame) override;
  void drawForTime(float t) override;

  void updateTexts() override;

  // The smoothed level that sizes the bumpers, after the last frame.
  float smoothRms() const { return smoothRms_; }

 private:
  // Time of the last drawForTime.
  float lastTime_ = 0;
  // Smoothed level that sizes the bumpers (one-pole, factor 0.1 per frame);
  // cleared by initScene and every setFrame.
  float smoothRms_ = 0;
  // The last bitmap of bumpers and trace.
  QImage graphics_;
  // The bumper picture ("softball"); only its alpha is used.
  QImage snowflake_;
  // The title and the composer line.
  std::array<CrossFadeLabelPtr, 2> texts_;

  // The bumper picture tinted with the bumpers colour, remade only when the
  // colour changes.
  const QImage &tintedBumper(const Colour &colour);
  QImage tinted_;
  std::optional<Colour> tintedColour_;
};
