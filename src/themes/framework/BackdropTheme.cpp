/*
 * Prepends the backdrop block to a theme's parameter table, stacks the backdrop's layers under the
 * theme's text, and keeps the blurred copies of the pictures in step with the picture and blur
 * parameters. buildScene expects the multiplier to be set before the copies are written.
 */
#include "themes/framework/BackdropTheme.h"

ParameterTable BackdropTheme::withBackdrop(const BackdropDefaults &d, const ParameterTable &rest) {
  return joined(
      {
          pictureRow(kImages, d.imagesName, d.picture, {.list = true}),
          colourRow(kBackgroundColours, d.backgroundName, d.background, {.list = true}),
          // Blurring the pictures again is expensive: the slider reports on release.
          numberRow(kImageBlur, d.blurName, 1, 1, 60, {.reportOnRelease = true}),
          numberRow(kImageTransparency, d.transparencyName, d.transparency, 0, 1, {.list = true}),
      },
      rest);
}

void BackdropTheme::buildScene(std::span<CrossFadeLabelPtr> texts) {
  // Taken first because updateImageCache scales the blur radius by multiplier_. layoutScene and
  // updateTexts come last so the new layers and labels get their frames.
  multiplier_ = widthScale();
  addBackdropLayers();
  for (CrossFadeLabelPtr &text : texts) text = addTextLayer();
  updateImageCache();
  layoutScene();
  updateTexts();
}

void BackdropTheme::showVeil(float t, bool opaque, Easing transparencyEasing) {
  background_->setOpaque(opaque);
  background_->setBackgroundColor(timelineColour(kBackgroundColours, t));
  background_->setAlpha(1 - timelineValue(kImageTransparency, t, transparencyEasing));
}

void BackdropTheme::addBackdropLayers() {
  const Rect b = bounds();
  backdrop_.attach(*this, b);
  background_ = std::make_shared<scene::View>(b);
  addSubview(background_);
  // Added after the veil, so the theme's graphics paint above it.
  graphicsContainer_ = std::make_shared<scene::ImageView>(b);
  addSubview(graphicsContainer_);
}

void BackdropTheme::layoutScene() {
  const Rect b = bounds();
  for (const scene::ViewPtr &v : {background_, scene::ViewPtr(graphicsContainer_)})
    if (v) v->setFrame(b);
  backdrop_.setFrame(b);
}

// The radius is the blur setting times the multiplier. For example, blur 10 at multiplier 2 writes
// copies blurred with radius 20.
void BackdropTheme::updateImageCache() {
  backdrop_.writeCopies(*parameters[kImages], number(kImageBlur) * multiplier_);
}

void BackdropTheme::imageChangedAtParamIndex(int index) {
  if (index != kImages) return;
  // Clearing the names makes the next update reload both views, even where the name is unchanged.
  backdrop_.forget();
  updateImageCache();
}

void BackdropTheme::parameterChanged(int index) {
  if (index != kImages && index != kImageBlur) return;
  // A new picture already has its copies (imageChangedAtParamIndex).
  if (index == kImageBlur) updateImageCache();
  backdrop_.reload();
}
