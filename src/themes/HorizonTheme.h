#pragma once
// Horizon: a blurred, slowly zooming picture under a tinted veil, with the
// song's waveform as a horizontal band across the middle (512 columns
// mirrored about the centre line, filled or drawn as thin strokes), two text
// lines above the band and two below it.
#include <QImage>
#include <QString>
#include <array>
#include <optional>

#include "scene/View.h"
#include "themes/framework/ImageStore.h"
#include "themes/framework/ThemeBase.h"
#include "themes/framework/CrossFadeLabel.h"

class HorizonTheme : public ThemeBase {
 public:
  static constexpr int kColumns = 512;
  static constexpr int kSamples = 1536;  // three samples per column, the first one read

  void populateParameters() override;
  void initScene() override;
  void setFrame(const Rect &frame) override;
  void layoutScene() override;
  // Clears the wave's level memory.
  void reset() override;
  void drawForTime(float t) override;
  void setParameterValue(const std::optional<Value> &value, int index) override;
  void imageChangedAtParamIndex(int index) override;

  void updateTexts();
  // Writes the blurred copies of the picture parameter's own picture and of
  // every picture of its list.
  void updateImageCache();
  static QString cachedFilename(const QString &name) { return ::cachedFilename(name); }
  // The picture itself for r <= 1, else a Gaussian blur of radius r cut back
  // to the picture's extent.
  static QImage blurredImageWithImage(const QImage &image, float r);

  // Smoothing memory and the outline of the last frame.
  float last_time_m = 0;
  float multiplier_m = 0;  // bounds width / 768
  std::array<float, 1024> fft_values{};
  std::array<Point, 1024> upperPositions{};
  std::array<Point, 1024> lowerPositions{};

  CrossFadeLabelPtr text1, text2, text3, text4;
  QImage currentImage;
  std::shared_ptr<scene::ImageView> currentImageView;
  std::optional<QString> currentImageName;
  QImage lastImage;
  std::shared_ptr<scene::ImageView> lastImageView;
  std::optional<QString> lastImageName;
  QImage graphics;
  std::shared_ptr<scene::ImageView> graphicsContainer;
  scene::ViewPtr background;

 private:
  void setLabelFont(const CrossFadeLabelPtr &label, int slot, const QString &name, float size);

  // The font each text layer was given last, so fonts are only looked up
  // when name or size change.
  struct FontKey {
    QString name;
    float size = -1;
  };
  std::array<FontKey, 4> fonts_;
};
