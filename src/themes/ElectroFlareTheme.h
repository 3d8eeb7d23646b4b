#pragma once
// Electro Flare: an oscilloscope probe (the low-pass-filtered left channel
// against the phase-shifted right channel) drawn as a fading, thinning tail
// and added light-on-light onto a stretched, fading copy of the previous
// frame (the screen memory), over a blurred picture under a coloured veil,
// with two text lines.
#include <QImage>
#include <optional>

#include "themes/framework/ImageStore.h"
#include "themes/framework/ThemeBase.h"
#include "themes/framework/CrossFadeLabel.h"

class ElectroFlareTheme : public ThemeBase {
 public:
  void populateParameters() override;
  void initScene() override;
  void reset() override;
  void setFrame(const Rect &frame) override;
  void layoutScene() override;
  void setParameterValue(const std::optional<Value> &value, int index) override;
  void imageChangedAtParamIndex(int index) override;
  void drawForTime(float t) override;

  // Writes the blurred copy ("blr_" + name) of parameter 0's picture and of
  // every picture of its list into the writable folder.
  void updateImageCache();
  // The picture itself for a radius of 1 or less, else a Gaussian blur of
  // that radius with the picture's size.
  static QImage blurredImageWithImage(const QImage &image, float radius);
  static QString cachedFilename(const QString &name) { return ::cachedFilename(name); }
  // The timeline colour of a parameter: current, or previous blended into it.
  Colour colorForParam(int index, float t);

  // --- state (read by tests)
  float last_time_m = 0;
  float multiplier_m = 1;
  float last_x_m = 0;
  float last_y_m = 0;

  scene::ViewPtr background;
  std::shared_ptr<scene::ImageView> graphicsContainer;
  QImage graphics;
  QImage currentImage;
  std::shared_ptr<scene::ImageView> currentImageView;
  std::optional<QString> currentImageName;
  QImage lastImage;
  std::shared_ptr<scene::ImageView> lastImageView;
  std::optional<QString> lastImageName;
  CrossFadeLabelPtr drawingLabel1;
  CrossFadeLabelPtr drawingLabel2;

 private:
  // Timeline value of parameter n at last_time_m with this frame's transition
  // factor and the given curve.
  float timelineValue(int index, int curve);
  void reloadPictures();
  void layoutText(CrossFadeLabel &label, int sizeParam, int offsetParam, int textParam, int colourParam, int curve,
                  float cy);

  // The user's transition factor, read once per frame (the settings store
  // reads its file on every query).
  float transitionFactor_ = 0.2f;
};
