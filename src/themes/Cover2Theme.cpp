#include "themes/Cover2Theme.h"

#include <QBrush>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "parameters/Timeline.h"
#include "scene/Bars.h"
#include "scene/Fonts.h"
#include "themes/framework/ImageStore.h"
#include "themes/framework/ThemeColour.h"
#include "themes/framework/ThemeManager.h"

void registerTheme_Cover2Theme() {
  ThemeManager::registerTheme(2, [](auto engine, auto frame, auto state) {
    return ThemeBase::create<Cover2Theme>(engine, frame, state);
  });
}

namespace {
// The glow mask: a soft square used as a template tinted with the shadow
// colour (the resource carries its extension).
const char *const kQuadShadow = "quadshadow.png";
}  // namespace

void Cover2Theme::populateParameters() {
  auto add = [this](ThemeParameterPtr p) { parameters.push_back(std::move(p)); };
  add(makeImageParameter("Album Image", kAlbumImage, "Cover2.png", false, false, 0.5625f));
  // Centre crop without the crop editor; the square companion is saved too.
  parameters.back()->cropInEditor = false;
  add(makeColourParameter("Background Colour", kBackgroundColour, Colour{1, 1, 1, 1}, false, false));
  add(makeNumberParameter("Background image Blur", kBackgroundBlur, 55, 1, 60));
  parameters.back()->hints.callbackOnRelease = true;
  add(makeNumberParameter("Background image Transparency", kBackgroundTransparency, 0.7f, 0, 1));
  add(makeNumberParameter("Front image Size", kFrontImageSize, 0.7f, 0, 1));
  add(makeNumberParameter("Wave Sensitivity", kWaveSensitivity, 0.2f, 0, 0.6f));
  add(makeColourParameter("Wave Colour 1", kWaveColour1, Colour{0.94f, 0.4f, 0.35f, 1}, false, false));
  add(makeColourParameter("Wave Colour 2", kWaveColour2, Colour{1.0f, 0.98f, 0.43f, 1}, false, false));
  add(makeColourParameter("Wave Colour 3", kWaveColour3, Colour{0.72f, 1.0f, 0.48f, 1}, false, false));
  add(makeSwitchParameter("Wave Smoothing", kWaveSmoothing, false));
  add(makeNumberParameter("Shadow Sensitivity", kShadowSensitivity, 0.45f, 0, 1));
  add(makeSwitchParameter("Shadow Smoothing", kShadowSmoothing, true));
  add(makeColourParameter("Shadow Colour", kShadowColour, Colour{1, 1, 1, 1}, false, false));
  add(makeSwitchParameter("Text Divider", kTextDivider, false));
  add(makeColourParameter("Text Colour", kTextColour, Colour{1, 1, 1, 1}, false, false));
  add(makeNumberParameter("Title Offset", kTitleOffset, 0.1f, 0, 1));
  add(makeNumberParameter("Composer Offset", kComposerOffset, 0, 0, 1));
  add(makeTextParameter("Title Text", kTitle, "Cover 2"));
  add(makeNumberParameter("Title Textsize", kTitleSize, 0.6f, 0, 1));
  add(makeTextParameter("Composer Text", kComposer, "Brannholt"));
  add(makeNumberParameter("Composer Textsize", kComposerSize, 0.35f, 0, 1));
  add(makeFontParameter("Title Font", kTitleFont, "AvenirNext-Bold"));
  add(makeFontParameter("Composer Font", kComposerFont, "AvenirNext-Bold"));
}

void Cover2Theme::reblur() {
  currentImage_ = blurredImageWithImage(originalBgImage_, number(kBackgroundBlur) * multiplier_);
  if (imageView_) imageView_->setImage(currentImage_);
}

void Cover2Theme::loadPictures() {
  const std::optional<QString> name = getParameterWithIndex(kAlbumImage)->valueString;
  albumImage_ = squarePicture(name);
  if (albumImageView_) albumImageView_->setImage(albumImage_);
  originalBgImage_ = getImageWithFilename(name);
  reblur();
}

void Cover2Theme::initScene() {
  fftValues_.fill(0);
  currentRms_ = 0;
  multiplier_ = static_cast<float>(bounds().width / 768.0);
  const Rect b = bounds();
  background_ = std::make_shared<scene::View>(b);
  addSubview(background_);
  loadPictures();
  imageView_ = std::make_shared<scene::ImageView>(b);
  imageView_->setImage(currentImage_);
  graphicsContainer_ = std::make_shared<scene::ImageView>(b);
  quadShadow_ = getImageWithFilename(QString(kQuadShadow));
  quadShadowView_ = std::make_shared<scene::ImageView>(b);
  quadShadowView_->setImage(quadShadow_);
  quadShadowView_->setTintColor(colour(kShadowColour));
  albumImageView_ = std::make_shared<scene::ImageView>(b);
  albumImageView_->setImage(albumImage_);
  divider_ = std::make_shared<scene::View>();
  text1_ = std::make_shared<scene::Label>(Rect(0, 0, b.width, b.height));
  text2_ = std::make_shared<scene::Label>(Rect(0, 0, b.width, b.height));
  text1_->setTextAlignment(scene::TextAlignmentCenter);
  text2_->setTextAlignment(scene::TextAlignmentCenter);
  for (const scene::ViewPtr &v :
       {scene::ViewPtr(imageView_), scene::ViewPtr(graphicsContainer_), scene::ViewPtr(quadShadowView_),
        scene::ViewPtr(albumImageView_), divider_, scene::ViewPtr(text1_), scene::ViewPtr(text2_)})
    addSubview(v);
  updateTexts();
  layoutScene();
}

void Cover2Theme::setFrame(const Rect &frame) {
  currentRms_ = 0;
  CoverThemeBase::setFrame(frame);
}

void Cover2Theme::layoutScene() {
  const Rect b = bounds();
  for (const scene::ViewPtr &v : {background_, scene::ViewPtr(imageView_), scene::ViewPtr(albumImageView_),
                                  scene::ViewPtr(quadShadowView_)})
    if (v) v->setFrame(b);
  // Only once the scene exists (the first frame arrives before it).
  if (!background_) return;
  createGradient();
  graphicsContainer_->setFrame(b);
}

void Cover2Theme::createGradient() {
  const int w = static_cast<int>(std::lround(bounds().width)),
            h = static_cast<int>(std::lround(bounds().height));
  if (w <= 0 || h <= 0) {
    gradient_ = QImage();
    return;
  }
  const float s = number(kWaveSensitivity) / 0.6f;
  QLinearGradient g(0, 0, 0, h);
  // Handed over bottom first; positions outside 0...1 (a stored sensitivity
  // beyond its range) are held at the ends.
  g.setColorAt(1.0, toQColor(colour(kWaveColour3)));
  g.setColorAt(std::clamp(1 - 0.45 * s, 0.0, 1.0), toQColor(colour(kWaveColour2)));
  g.setColorAt(std::clamp(1.0 - s, 0.0, 1.0), toQColor(colour(kWaveColour1)));
  gradient_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  gradient_.fill(Qt::transparent);
  QPainter painter(&gradient_);
  painter.fillRect(gradient_.rect(), g);
}

void Cover2Theme::updateTexts() {
  if (!text1_) return;
  const float m = multiplier_;
  const double width = frame().width;
  const float c = static_cast<float>(frame().height * 0.5);
  const float a = number(kTitleSize) * m * 40, b = number(kComposerSize) * m * 40;
  text1_->setFrame(Rect(0, c - number(kTitleOffset) * 180 * m - a, width, 1.4 * a));
  text1_->setText(text(kTitle));
  text1_->setFont(scene::fontWithName(text(kTitleFont), a));
  text2_->setFrame(Rect(0, c + number(kComposerOffset) * 180 * m, width, 1.4 * b));
  text2_->setText(text(kComposer));
  text2_->setFont(scene::fontWithName(text(kComposerFont), b));
  text1_->setTextColor(colour(kTextColour));
  text2_->setTextColor(colour(kTextColour));
}

void Cover2Theme::setParameterValue(const std::optional<Value> &value, int index) {
  ThemeBase::setParameterValue(value, index);
  if (index == kBackgroundBlur) {
    const std::optional<QString> name = getParameterWithIndex(kAlbumImage)->valueString;
    albumImage_ = squarePicture(name);
    if (albumImageView_) albumImageView_->setImage(albumImage_);
    reblur();
  }
  if (index >= kWaveSensitivity && index <= kWaveColour3) createGradient();
  if (index == kShadowColour && quadShadowView_) quadShadowView_->setTintColor(colour(kShadowColour));
  std::shared_ptr<AudioEngine> audio = engine();
  drawForTime(audio ? audio->getPosition() : lastTime_);
}

void Cover2Theme::drawForTime(float t) {
  std::shared_ptr<AudioEngine> audio = beginFrame(t);
  if (!audio) return;
  const float m = multiplier_;
  const double W = bounds().width, H = bounds().height;
  updateTexts();

  // The square, centred.
  const float f = number(kFrontImageSize);
  const Rect square = placePictures(t);

  // The glow swells at once with the loudness and falls by a fixed step per
  // frame.
  const float r = audio->getRMSForTime(t);
  const float k = switchOn(kShadowSmoothing) ? -0.01f : -0.05f;
  currentRms_ = std::max(r, currentRms_ + k);
  const float e = number(kShadowSensitivity) * currentRms_;
  quadShadowView_->setAlpha(std::pow(std::max(e, 0.0f), 0.8f));
  const double glow = (e + 1) * f * m * 400 * 1.15;
  quadShadowView_->setFrame(Rect(W / 2 - glow / 2, H / 2 - glow / 2, glow, glow));

  divider_->setAlpha(switchOn(kTextDivider) ? 1 : 0);
  divider_->setFrame(Rect(square.x, H / 2 - 0.5, square.width, m));
  divider_->setBackgroundColor(colour(kTextColour));

  // Spectrum bars.
  const float g = number(kWaveSensitivity);
  const std::vector<float> spectrum = audio->getUnnormalisedFFTForTime(t);
  const int N = static_cast<int>(std::min<size_t>(spectrum.size(), fftValues_.size()));
  const float decay = switchOn(kWaveSmoothing) ? 0.95f : 0.8f;
  for (int i = 0; i < N; ++i) {
    const float p = static_cast<float>(N - 1 - i) / static_cast<float>(N);
    const float v = sampleSpectrum(spectrum, p);
    // A negative (or NaN) reading never wins over the held level.
    const float root = v >= 0 ? std::sqrt(v) * 10 : -1.0f;
    const float level = std::max(root, decay * fftValues_[i]);
    fftValues_[i] = level;
    wavePositions_[i] = Point{std::pow(p, 0.35f) * (g * (level * 50) * m), p};
  }

  const int iw = static_cast<int>(std::lround(frame().width)),
            ih = static_cast<int>(std::lround(frame().height));
  // The frame's bitmap is reused from frame to frame (cleared, not made anew).
  clearFrameBitmap(graphics_, *graphicsContainer_);
  QImage &bitmap = graphics_;
  if (iw > 0 && ih > 0) {
    const float Hf = static_cast<float>(frame().height), C = static_cast<float>(W / 2);
    auto height = [&](int band) { return band < N ? wavePositions_[band].x : 0.0; };
    // Vertical strokes with flat ends: exactly the rectangles they cover.
    std::vector<Rect> strokes;
    for (int col = 0; 4 * col < N; ++col) {
      const double dx = C * (col * 0.0078125);
      strokes.push_back(scene::verticalStroke(C - dx, Hf - height(4 * col + 1), Hf, m));
      if (col >= 1) strokes.push_back(scene::verticalStroke(C + dx, Hf, Hf - height(4 * col + 2), m));
    }
    // The gradient picture lies over the frame with its top at the top, so
    // each point of a bar takes the gradient's colour there: the bars are
    // painted as a mask, then the gradient is laid into the mask (only over
    // the strip the bars reach, which is usually a small part of the frame).
    scene::fillRects(bitmap, strokes, Qt::white);
    if (!gradient_.isNull() && !strokes.empty()) {
      QRectF reach;
      for (const Rect &r : strokes) reach |= QRectF(r.x, r.y, r.width, std::max(r.height, 1e-3));
      const QRect strip = reach.adjusted(-1, -1, 1, 1).toAlignedRect().intersected(bitmap.rect());
      QPainter painter(&bitmap);
      painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
      painter.drawImage(strip, gradient_, strip);
    }
  }
  graphicsContainer_->setImage(graphics_);

  ThemeBase::drawForTime(t);
}
