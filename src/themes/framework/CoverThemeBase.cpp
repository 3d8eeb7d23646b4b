/*
 * Builds and drives the part of the scene both cover themes share. makeCoverViews creates the
 * background colour view and the three image views once. beginFrame refreshes the colour and
 * opacity each frame and hands back the audio engine. placePictures sizes the blurred copy by the
 * zoom and centres the square. The views take currentImage_ and albumImage_ right after
 * loadPictures runs, so that call has to come first.
 */
#include "themes/framework/CoverThemeBase.h"

#include "themes/framework/FrameShape.h"

void CoverThemeBase::makeCoverViews() {
  fftValues_.fill(0);
  multiplier_ = widthScale();
  const Rect b = bounds();
  background_ = std::make_shared<scene::View>(b);
  addSubview(background_);
  // The image views below are given the pictures as they stand after this call. A later change of
  // the picture parameter reloads them through imageChangedAtParamIndex.
  loadPictures();
  imageView_ = std::make_shared<scene::ImageView>(b);
  // The blurred cover fills frames of any shape, cut rather than stretched.
  imageView_->setContentMode(scene::ContentMode::ScaleAspectFill);
  imageView_->setImage(currentImage_);
  // Made without an image, so graphicsBitmap reads null until a theme puts one in it.
  graphicsContainer_ = std::make_shared<scene::ImageView>(b);
  albumImageView_ = std::make_shared<scene::ImageView>(b);
  albumImageView_->setImage(albumImage_);
}

void CoverThemeBase::setFrame(const Rect &frame) {
  fftValues_.fill(0);
  multiplier_ = widthScale();
  // beginFrame takes the multiplier again, so the value from the old bounds lasts only until the
  // next frame.
  ThemeBase::setFrame(frame);
}

ParameterTable CoverThemeBase::withCoverBlock(const CoverDefaults &d, const ParameterTable &rest) {
  // The rows are listed in CoverParam order, so each enum value is its row's index and the theme's
  // own rows follow from index 5.
  return joined(
      {
          // Picked pictures are centre-cropped, and saved with their square
          // companion, which the front square shows.
          pictureRow(kAlbumImage, "Album Image", d.picture, {.centreCrop = true}),
          colourRow(kBackgroundColour, "Background Colour", {1, 1, 1, 1}),
          numberRow(kBackgroundBlur, "Background image Blur", d.blur, 1, 60, {.reportOnRelease = true}),
          numberRow(kBackgroundTransparency, "Background image Transparency", d.transparency, 0, 1),
          numberRow(kFrontImageSize, "Front image Size", d.frontSize, 0, 1),
      },
      rest);
}

void CoverThemeBase::imageChangedAtParamIndex(int index) {
  if (index == kAlbumImage) loadPictures();
}

QImage CoverThemeBase::squarePicture(const std::optional<QString> &name) {
  return name ? getImageWithFilename(*name + ".quad") : QImage();
}

std::shared_ptr<AudioEngine> CoverThemeBase::beginFrame(float t) {
  multiplier_ = widthScale();
  // Only makeCoverViews creates background_, so null means the scene isn't built. The colour and
  // opacity are set before the engine check, so without audio they still update while lastTime_
  // keeps the previous frame's time.
  if (!background_) return nullptr;
  background_->setOpaque(true);
  background_->setBackgroundColor(colour(kBackgroundColour));
  imageView_->setAlpha(number(kBackgroundTransparency));
  std::shared_ptr<AudioEngine> audio = engine();
  if (!audio) return nullptr;
  lastTime_ = t;
  return audio;
}

Rect CoverThemeBase::placePictures(float t) {
  const double W = bounds().width, H = bounds().height;
  const float z = pictureZoom(t);
  // Only the size of the blurred view changes with the zoom.
  imageView_->setBounds(Rect(0, 0, z * W, z * H));
  // The square is centred: it scales with the frame's shorter side.
  const double side = number(kFrontImageSize) * centredScale(bounds()) * 400;
  // Example: front size 0.8 in a 768 x 432 frame gives a centred scale of 1 and a side of 0.8 * 1
  // * 400 = 320, so the square lies at (224, 56).
  const Rect square(W / 2 - side / 2, H / 2 - side / 2, side, side);
  albumImageView_->setFrame(square);
  return square;
}
