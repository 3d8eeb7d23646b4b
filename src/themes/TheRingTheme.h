#pragma once
// The Ring (theme 5): over a blurred background picture (a list that
// cross-fades along the song) under a coloured veil, a closed ring around the
// centre whose outline bulges outwards (and, doubled, inwards) with the
// song's spectrum and loudness; three centred text lines inside it, sized
// with the ring.
#include <QImage>
#include <QString>
#include <array>
#include <optional>

#include "themes/framework/ImageStore.h"
#include "themes/framework/ThemeBase.h"
#include "themes/framework/CrossFadeLabel.h"

class TheRingTheme : public ThemeBase {
 public:
  // Time of the last drawForTime.
  float last_time_m = 0;
  // bounds width / 768
  float multiplier_m = 0;
  // Held level per ring position (a peak hold that falls by the decay factor
  // per drawn frame); zeroed by initScene only, so an export starts with the
  // levels the preview left.
  std::array<float, 1024> fft_values{};
  CrossFadeLabelPtr text1, text2, text3;
  std::optional<QString> currentImageName, lastImageName;
  QImage currentImage, lastImage;
  // The last ring bitmap.
  QImage graphics;
  std::shared_ptr<scene::ImageView> lastImageView, currentImageView, graphicsContainer;
  scene::ViewPtr background;

  void populateParameters() override;
  void initScene() override;
  void setFrame(const Rect &frame) override;
  void layoutScene() override;
  void setParameterValue(const std::optional<Value> &value, int index) override;
  void imageChangedAtParamIndex(int index) override;
  void drawForTime(float t) override;

  void updateTexts();
  void updateImageCache();
  QImage blurredImageWithImage(const QImage &image, float radius);
  static QString cachedFilename(const QString &name) { return ::cachedFilename(name); }

 private:
  Colour timelineColour(int index, float c);
  void reloadPictures();
};
