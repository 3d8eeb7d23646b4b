#include "themes/SlideshowLiteTheme.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "scene/Fonts.h"
#include "themes/framework/ThemeManager.h"

ThemeRecord themeRecord_SlideshowLiteTheme() {
  return {7, "Slideshow Lite", "ti_slideshowlite", &ThemeBase::create<SlideshowLiteTheme>};
}

namespace {
Colour withAlpha(Colour c, float a) {
  c.a = a;
  return c;
}
}  // namespace

ParameterTable SlideshowLiteTheme::parameterTable() const {
  return {
      pictureRow(kImageSlot1, "Image slot 1", "Goniometer.png"),
      pictureRow(kImageSlot2, "Image slot 2", "Horizon.png"),
      pictureRow(kImageSlot3, "Image slot 3", "Snow.png", {.optional = true}),
      pictureRow(kImageSlot4, "Image slot 4", "TheRing.png", {.optional = true}),
      pictureRow(kImageSlot5, "Image slot 5", "Space.png", {.optional = true}),
      pictureRow(kImageSlot6, "Image slot 6", "Cover1.png", {.optional = true}),
      pictureRow(kImageSlot7, "Image slot 7", "Cover2.png", {.optional = true}),
      pictureRow(kImageSlot8, "Image slot 8", "Space.png", {.optional = true}),
      numberRow(kImageDuration, "Image duration", 5, 1, 30),
      numberRow(kImageTransitionTime, "Image transition time", 0.2f, 0, 1),
      numberRow(kZoomSpeed, "Zoom speed", 0.2f, 0, 1),
      numberRow(kZoomRange, "Zoom range", 0.2f, 0, 1),
      colourRow(kVuColour, "VU Color", {1, 1, 1, 1}),
      switchRow(kVuSymmetric, "VU Symmetric", false),
      numberRow(kVuOpacity, "VU Opacity", 0.6f, 0, 1),
      numberRow(kVuSensitivity, "VU Sensitivity", 1, 0.5f, 4),
      numberRow(kVuWidth, "VU Width", 20, 0, 100),
      numberRow(kVuHeight, "VU Height", 100, 20, 400),
      numberRow(kVuSpace, "VU Space", 4, 0, 30),
      numberRow(kVuCornerRadius, "VU Corner Radius", 3, 0, 30),
      numberRow(kVuOffsetX, "VU Offset X", 341, -384, 384),
      numberRow(kVuOffsetY, "VU Offset Y", 207, -216, 216),
      switchRow(kTextVisible, "Text Visible", true),
      colourRow(kTextColour, "Text Color", {1, 1, 1, 1}),
      numberRow(kTextOpacity, "Text Opacity", 0.6f, 0, 1),
      textRow(kTextTitle, "Text Title", "Slideshow theme"),
      fontRow(kTextFont, "Text Font", "Futura-Medium"),
      numberRow(kTextSize, "Text Size", 14, 0, 60),
      numberRow(kTextOffsetX, "Text Offset X", 0, -384, 384),
      numberRow(kTextOffsetY, "Text Offset Y", 190, -216, 216),
  };
}

void SlideshowLiteTheme::initScene() {
  lastRmsLeft_ = lastRmsRight_ = 0;
  currentImageIndex_ = -1;
  multiplier_ = widthScale();
  lastTime_ = 0;

  const Rect b = bounds();
  background_ = std::make_shared<scene::View>(b);
  background_->setOpaque(true);
  background_->setBackgroundColor(Colour{0, 0, 0, 1});
  lastImageView_ = std::make_shared<scene::ImageView>(b);
  currentImageView_ = std::make_shared<scene::ImageView>(b);
  // Pictures of another shape than the frame's cover it, cut, never
  // stretched.
  lastImageView_->setContentMode(scene::ContentMode::ScaleAspectFill);
  currentImageView_->setContentMode(scene::ContentMode::ScaleAspectFill);
  textLabel_ = std::make_shared<scene::Label>(Rect(0, 0, b.width, b.height));
  textLabel_->setTextAlignment(scene::TextAlignmentCenter);
  rmsLeftBar_ = std::make_shared<scene::View>(Rect(0, 0, 10, 10));
  rmsRightBar_ = std::make_shared<scene::View>(Rect(0, 0, 10, 10));
  for (const scene::ViewPtr &v :
       {background_, scene::ViewPtr(lastImageView_), scene::ViewPtr(currentImageView_),
        scene::ViewPtr(textLabel_), rmsLeftBar_, rmsRightBar_})
    addSubview(v);
  layoutScene();
  updateImageArray();
}

void SlideshowLiteTheme::layoutScene() {
  const Rect b = bounds();
  for (const scene::ViewPtr &v :
       {background_, scene::ViewPtr(currentImageView_), scene::ViewPtr(lastImageView_)})
    if (v) v->setFrame(b);
}

void SlideshowLiteTheme::reset() {
  lastRmsLeft_ = lastRmsRight_ = 0;
}

void SlideshowLiteTheme::imageChangedAtParamIndex(int) {
  currentImageIndex_ = -1;
}

void SlideshowLiteTheme::updateImageArray() {
  imageArray_.clear();
  for (int i = kImageSlot1; i <= kImageSlot8; ++i) {
    ThemeParameterPtr p = getParameterWithIndex(i);
    if (p && p->valueString && !p->valueString->isEmpty()) imageArray_ << *p->valueString;
  }
}

int SlideshowLiteTheme::getImageIndexUncropped(float time) {
  const double turn = std::floor(static_cast<double>(time) / number(kImageDuration));
  // A duration of 0 or a time without a position (stored nonsense, or no
  // song) counts as the first turn rather than an undefined integer.
  if (!std::isfinite(turn)) return 0;
  return static_cast<int>(std::clamp(turn, double(INT_MIN), double(INT_MAX)));
}

int SlideshowLiteTheme::getImageIndex(float time) {
  const int turn = getImageIndexUncropped(time);
  const int n = static_cast<int>(imageArray_.size());
  if (n == 0) return turn;
  // Times before the song start still give a slot of the array.
  const int i = turn % n;
  return i < 0 ? i + n : i;
}

void SlideshowLiteTheme::drawForTime(float t) {
  multiplier_ = widthScale();
  if (!engine() || !background_) return;
  std::shared_ptr<AudioEngine> audio = engine();
  const float m = multiplier_;
  const double W = bounds().width, H = bounds().height;

  lastTime_ = t;
  background_->setBackgroundColor(Colour{0, 0, 0, 1});
  updateImageArray();

  // Picture change: the index is a function of the time alone, so seeking
  // shows the picture of the new time at once.
  const int i = getImageIndex(t);
  if (i != currentImageIndex_) {
    currentImageIndex_ = i;
    lastImage_ = currentImage_;
    currentImage_ = i >= 0 && i < imageArray_.size() ? getImageWithFilename(imageArray_[i]) : QImage();
    currentImageView_->setImage(currentImage_);
    lastImageView_->setImage(lastImage_);
  }

  // Zoom: consecutive pictures breathe in opposite phase, and a picture keeps
  // its curve when it passes from current to previous.
  const float s = number(kZoomSpeed), r = number(kZoomRange);
  const float zA = r * (std::sin(s * t) + 1) + 1;
  const float zB = r * (std::sin(s * t + static_cast<float>(M_PI)) + 1) + 1;
  const bool even = getImageIndexUncropped(t) % 2 == 0;
  const float zCurrent = even ? zB : zA, zLast = even ? zA : zB;
  currentImageView_->setBounds(Rect(0, 0, zCurrent * W, zCurrent * H));
  lastImageView_->setBounds(Rect(0, 0, zLast * W, zLast * H));

  // Fade in over the first E seconds of each turn but the very first.
  const float D = number(kImageDuration), E = number(kImageTransitionTime) * D;
  const float p = std::fmod(t, D);
  currentImageView_->setAlpha(t > E && p < E ? p / E : 1.0f);
  lastImageView_->setAlpha(1);

  // Meter levels jump up at once and fall back by 20 % per 30 fps frame.
  const float L = audio->getRMSLeftForTime(t), R = audio->getRMSRightForTime(t);
  const float sens = number(kVuSensitivity);
  const double fall = std::pow(0.8, double(frameSteps()));
  lastRmsLeft_ = static_cast<float>(lastRmsLeft_ * fall);
  lastRmsRight_ = static_cast<float>(lastRmsRight_ * fall);
  if (lastRmsLeft_ < 0) lastRmsLeft_ = 0;
  if (lastRmsRight_ < 0) lastRmsRight_ = 0;
  lastRmsLeft_ = std::max(lastRmsLeft_, std::min(sens * L, 1.0f));
  lastRmsRight_ = std::max(lastRmsRight_, std::min(sens * R, 1.0f));

  // Meter bars standing on the line y = oy + cy.
  const Colour barColour = withAlpha(colour(kVuColour), number(kVuOpacity));
  const double radius = number(kVuCornerRadius);
  for (const scene::ViewPtr &bar : {rmsLeftBar_, rmsRightBar_}) {
    bar->setBackgroundColor(barColour);
    bar->setCornerRadius(radius);
  }
  // Sizes follow the width (the 768-point-wide design); places stay where
  // they are in the frame: the offsets from the centre follow the width
  // sideways and the height (432 points) up and down, so a meter or a title
  // near the bottom edge of a wide frame stays near it in an upright one.
  const float my = static_cast<float>(H / 432.0);
  const double vw = number(kVuWidth) * m, vh = number(kVuHeight) * m, vs = number(kVuSpace) * m;
  const double ox = number(kVuOffsetX) * m, oy = number(kVuOffsetY) * my;
  const double cx = frame().width / 2, cy = frame().height / 2;
  const double f = switchOn(kVuSymmetric) ? 2 : 1;
  const double hl = vh * lastRmsLeft_, hr = vh * lastRmsRight_;
  rmsLeftBar_->setFrame(Rect(ox + cx - vw / 2 - vs, oy + cy - hl, vw, f * hl));
  rmsRightBar_->setFrame(Rect(ox + cx + vw / 2 + vs, oy + cy - hr, vw, f * hr));

  // Title.
  const float ts = number(kTextSize) * m;
  textLabel_->setFont(scene::fontWithName(text(kTextFont), ts));
  textLabel_->setFrame(Rect(number(kTextOffsetX) * m, cy + number(kTextOffsetY) * my, W, ts * 1.6));
  textLabel_->setText(text(kTextTitle));
  textLabel_->setTextColor(withAlpha(colour(kTextColour), number(kTextOpacity)));
  textLabel_->setHidden(!switchOn(kTextVisible));

  ThemeBase::drawForTime(t);
}
