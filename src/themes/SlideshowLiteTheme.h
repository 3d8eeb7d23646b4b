#pragma once
// Slideshow Lite: up to eight pictures shown in turn, each for a fixed time,
// the new one fading in over the previous one while both breathe in opposite
// phase; a two-bar level meter (left and right channel) and a title line.
// Nothing here has a timeline: the rota is a function of the song time.
#include <QImage>
#include <QStringList>
#include <optional>

#include "themes/framework/ThemeBase.h"

class SlideshowLiteTheme : public ThemeBase {
 public:
  void populateParameters() override;
  void initScene() override;
  void reset() override;
  void setFrame(const Rect &frame) override;
  void layoutScene() override;
  void imageChangedAtParamIndex(int index) override;
  void setParameterValue(const std::optional<Value> &value, int index) override;
  void drawForTime(float t) override;

  // The names of the non-empty slots (parameters 0 to 7), in slot order.
  void updateImageArray();
  // floor(time / "Image duration") modulo the number of names (never
  // negative); without names the unreduced turn.
  int getImageIndex(float time);
  // floor(time / "Image duration").
  int getImageIndexUncropped(float time);

  // --- state (read by tests)
  float last_time_m = 0;
  float multiplier_m = 1;
  float last_rms_l_m = 0;
  float last_rms_r_m = 0;
  int32_t currentImageIndex_m = -1;
  QStringList imageArray;
  QImage currentImage;
  QImage lastImage;

  scene::ViewPtr background;
  std::shared_ptr<scene::ImageView> lastImageView;
  std::shared_ptr<scene::ImageView> currentImageView;
  std::shared_ptr<scene::Label> textLabel;
  scene::ViewPtr rms_l;
  scene::ViewPtr rms_r;
};
