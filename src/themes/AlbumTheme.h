#pragma once
// Cover 1: a picture presented like a record cover. A blurred, slowly zooming
// copy fills the frame over a background colour, a sharp square version sits
// in the centre, and behind it a 28-band spectrum grows from the left and
// right edges towards the centre on rows spread from the middle outwards.
#include <QImage>
#include <array>
#include <optional>

#include "themes/framework/ThemeBase.h"

class AlbumTheme : public ThemeBase {
 public:
  static constexpr int kBands = 28;

  void populateParameters() override;
  void initScene() override;
  void setFrame(const Rect &frame) override;
  void placeStuff() override;
  void imageChangedAtParamIndex(int index) override;
  void setParameterValue(const std::optional<Value> &value, int index) override;
  void drawForTime(float t) override;

  // The picture itself for a radius of 1 or less, else its Gaussian blur
  // (kept in memory only).
  static QImage blurredImageWithImage(const QImage &image, float radius);

  // --- state (read by tests)
  float last_time_m = 0;
  float multiplier_m = 1;
  std::array<float, 1024> fft_values{};
  std::array<Point, 1024> wavePositions{};

  QImage currentImage;
  std::shared_ptr<scene::ImageView> imageView;
  QImage albumImage;
  std::shared_ptr<scene::ImageView> albumImageView;
  QImage graphics;
  std::shared_ptr<scene::ImageView> graphicsContainer;
  scene::ViewPtr background;

 private:
  void loadPictures();
};
