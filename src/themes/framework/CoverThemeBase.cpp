#include "themes/framework/CoverThemeBase.h"

#include "themes/framework/ImageStore.h"

void CoverThemeBase::setFrame(const Rect &frame) {
  fft_values.fill(0);
  multiplier_m = static_cast<float>(bounds().width / 768.0);
  ThemeBase::setFrame(frame);
  layoutScene();
}

void CoverThemeBase::imageChangedAtParamIndex(int index) {
  if (index == 0) loadPictures();
}

QImage CoverThemeBase::blurredImageWithImage(const QImage &image, float radius) {
  return ::blurredImageWithImage(image, radius);
}

QImage CoverThemeBase::squarePicture(const std::optional<QString> &name) {
  return name ? getImageWithFilename(*name + ".quad") : QImage();
}

std::shared_ptr<AudioEngine> CoverThemeBase::beginFrame(float t) {
  multiplier_m = static_cast<float>(bounds().width / 768.0);
  if (!background) return nullptr;
  background->setOpaque(true);
  background->setBackgroundColor(colour(1));
  imageView->setAlpha(number(3));
  std::shared_ptr<AudioEngine> audio = engine();
  if (!audio) return nullptr;
  last_time_m = t;
  return audio;
}

Rect CoverThemeBase::placePictures(float t) {
  const double W = bounds().width, H = bounds().height;
  const float z = pictureZoom(t);
  imageView->setBounds(Rect(0, 0, z * W, z * H));
  const double side = number(4) * multiplier_m * 400;
  const Rect square(W / 2 - side / 2, H / 2 - side / 2, side, side);
  albumImageView->setFrame(square);
  return square;
}
