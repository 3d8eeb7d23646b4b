#pragma once
// Cover 2: the second record-cover theme. A blurred, slowly zooming copy of
// the picture over a background colour; a sharp square version in the centre
// with a tinted glow behind it that swells with the loudness; a title above
// and a composer line below the centre (optionally split by a thin divider);
// and 255 thin spectrum bars rising from the bottom edge, mirrored about the
// vertical centre line and coloured by a vertical three-colour gradient.
#include <QImage>
#include <array>
#include <optional>

#include "themes/framework/ThemeBase.h"

class Album2Theme : public ThemeBase {
 public:
  void populateParameters() override;
  void initScene() override;
  void setFrame(const Rect &frame) override;
  void placeStuff() override;
  void imageChangedAtParamIndex(int index) override;
  void setParameterValue(const std::optional<Value> &value, int index) override;
  void drawForTime(float t) override;

  // The bar gradient over the bounds (parameters 5 to 8) into `gradient`.
  void createGradient();
  // Sizes, frames, texts, fonts and colour of the title and composer lines.
  void updateTexts();
  static QImage blurredImageWithImage(const QImage &image, float radius);

  // --- state (read by tests)
  float last_time_m = 0;
  float multiplier_m = 1;
  float current_rms_m = 0;
  std::array<float, 1024> fft_values{};
  std::array<Point, 1024> wavePositions{};

  QImage originalBgImage;
  QImage currentImage;
  std::shared_ptr<scene::ImageView> imageView;
  QImage albumImage;
  std::shared_ptr<scene::ImageView> albumImageView;
  QImage quadShadow;
  std::shared_ptr<scene::ImageView> quadShadowView;
  QImage graphics;
  std::shared_ptr<scene::ImageView> graphicsContainer;
  QImage gradient;
  scene::ViewPtr background;
  scene::ViewPtr divider;
  std::shared_ptr<scene::Label> text1;
  std::shared_ptr<scene::Label> text2;

 private:
  void loadPictures();
  void reblur();
  std::optional<QString> string(int index);
};
