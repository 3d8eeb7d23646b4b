/*
 * Builds the cover layout with a tinted glow, a divider, title and composer labels, and
 * gradient-coloured spectrum bars on top. A frame runs through drawForTime: labels, then the
 * centred square from placePictures, the glow sized by a held level, the divider, then the bars,
 * whose painting is handed to the bars container to run when the frame is rendered. The bar
 * gradient is rebuilt by layoutScene and by changes to wave sensitivity or colours. A blur change
 * re-blurs the stored unblurred picture instead of reading the picture file again for the
 * backdrop.
 */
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
#include "themes/framework/FrameShape.h"
#include "themes/framework/ImageStore.h"
#include "themes/framework/ThemeColour.h"
#include "themes/framework/ThemeManager.h"

ThemeRecord themeRecord_Cover2Theme() {
  return {2, "Cover 2", "ti_cover2", &ThemeBase::create<Cover2Theme>};
}

namespace {
// The glow mask: a soft square used as a template tinted with the shadow
// colour (the resource carries its extension).
const char *const kQuadShadow = "quadshadow.png";
}  // namespace

ParameterTable Cover2Theme::parameterTable() const {
  return withCoverBlock({.picture = "Cover2.png", .blur = 55, .transparency = 0.7f, .frontSize = 0.7f},
                        {
                            numberRow(kWaveSensitivity, "Wave Sensitivity", 0.2f, 0, 0.6f),
                            colourRow(kWaveColour1, "Wave Colour 1", {0.94f, 0.4f, 0.35f, 1}),
                            colourRow(kWaveColour2, "Wave Colour 2", {1.0f, 0.98f, 0.43f, 1}),
                            colourRow(kWaveColour3, "Wave Colour 3", {0.72f, 1.0f, 0.48f, 1}),
                            switchRow(kWaveSmoothing, "Wave Smoothing", false),
                            numberRow(kShadowSensitivity, "Shadow Sensitivity", 0.45f, 0, 1),
                            switchRow(kShadowSmoothing, "Shadow Smoothing", true),
                            colourRow(kShadowColour, "Shadow Colour", {1, 1, 1, 1}),
                            switchRow(kTextDivider, "Text Divider", false),
                            colourRow(kTextColour, "Text Colour", {1, 1, 1, 1}),
                            numberRow(kTitleOffset, "Title Offset", 0.1f, 0, 1),
                            numberRow(kComposerOffset, "Composer Offset", 0, 0, 1),
                            textRow(kTitle, "Title Text", "Cover 2"),
                            numberRow(kTitleSize, "Title Textsize", 0.6f, 0, 1),
                            textRow(kComposer, "Composer Text", "Brannholt"),
                            numberRow(kComposerSize, "Composer Textsize", 0.35f, 0, 1),
                            fontRow(kTitleFont, "Title Font", "AvenirNext-Bold"),
                            fontRow(kComposerFont, "Composer Font", "AvenirNext-Bold"),
                        });
}

// Blurs originalBgImage_ at a radius of the blur setting times multiplier_, so loadPictures must
// store the original first.
void Cover2Theme::reblur() {
  currentImage_ = blurredImageWithImage(originalBgImage_, number(kBackgroundBlur) * multiplier_);
  if (imageView_) imageView_->setImage(currentImage_);
}

// The sharp square and the unblurred original come from the same picture name; reblur runs last
// because it reads originalBgImage_.
void Cover2Theme::loadPictures() {
  const std::optional<QString> name = getParameterWithIndex(kAlbumImage)->valueString;
  albumImage_ = squarePicture(name);
  if (albumImageView_) albumImageView_->setImage(albumImage_);
  originalBgImage_ = getImageWithFilename(name);
  reblur();
}

// The level starts from silence so the glow does not carry over from an earlier scene.
void Cover2Theme::initScene() {
  currentRms_ = 0;
  makeCoverViews();
  const Rect b = bounds();
  quadShadow_ = getImageWithFilename(QString(kQuadShadow));
  quadShadowView_ = std::make_shared<scene::ImageView>(b);
  quadShadowView_->setImage(quadShadow_);
  quadShadowView_->setTintColor(colour(kShadowColour));
  divider_ = std::make_shared<scene::View>();
  text1_ = std::make_shared<scene::Label>(Rect(0, 0, b.width, b.height));
  text2_ = std::make_shared<scene::Label>(Rect(0, 0, b.width, b.height));
  text1_->setTextAlignment(scene::TextAlignmentCenter);
  text2_->setTextAlignment(scene::TextAlignmentCenter);
  for (const scene::ViewPtr &v :
       {scene::ViewPtr(imageView_), scene::ViewPtr(graphicsContainer_), scene::ViewPtr(quadShadowView_),
        scene::ViewPtr(albumImageView_), divider_, scene::ViewPtr(text1_), scene::ViewPtr(text2_)})
    addSubview(v);
  // Must follow the label creation above, since updateTexts returns at once while text1_ is null.
  updateTexts();
  layoutScene();
}

// A new frame size restarts the glow's held level from zero.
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
  // The gradient is sized to the bounds, so it is remade whenever they are laid out again.
  createGradient();
  graphicsContainer_->setFrame(b);
}

// Zero or negative bounds leave a null gradient, which the bar painter then skips.
void Cover2Theme::createGradient() {
  const int w = static_cast<int>(std::lround(bounds().width)),
            h = static_cast<int>(std::lround(bounds().height));
  if (w <= 0 || h <= 0) {
    gradient_ = QImage();
    return;
  }
  // Worked example: the default sensitivity 0.2 gives s = 1/3, so colour 3 sits at the bottom
  // (1.0), colour 2 at 0.85 and colour 1 at about 0.67, with colour 1 held above that; at the top
  // sensitivity 0.6, s = 1 and colour 1 reaches the top edge.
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

// Title size is Textsize × 40 × m (0.6 gives 24 points at m = 1); its box is moved up by its own
// size plus offset × 180 × m, so with offset 0.1 its top sits 42 points above the centre line; the
// composer line starts below the centre by its offset.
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

// A blur change reads the square picture again and re-blurs the kept original; the range check
// relies on sensitivity and the three wave colours being numbered 5 to 8 in a row.
void Cover2Theme::parameterChanged(int index) {
  if (index == kBackgroundBlur) {
    const std::optional<QString> name = getParameterWithIndex(kAlbumImage)->valueString;
    albumImage_ = squarePicture(name);
    if (albumImageView_) albumImageView_->setImage(albumImage_);
    reblur();
  }
  if (index >= kWaveSensitivity && index <= kWaveColour3) createGradient();
  if (index == kShadowColour && quadShadowView_) quadShadowView_->setTintColor(colour(kShadowColour));
}

void Cover2Theme::drawForTime(float t) {
  std::shared_ptr<AudioEngine> audio = beginFrame(t);
  if (!audio) return;
  const float m = multiplier_;
  const double W = bounds().width, H = bounds().height;
  updateTexts();

  // The square, centred.
  const float f = number(kFrontImageSize);
  // The square's frame is kept because the divider below takes its x position and width from it.
  const Rect square = placePictures(t);

  // The glow swells at once with the loudness and falls by a fixed step per
  // 30 fps frame.
  const float r = audio->getRMSForTime(t);
  // Example: a level of 0.5 followed by silence falls 0.05 per step, back to zero after ten steps,
  // or after fifty with smoothing on.
  const float k = (switchOn(kShadowSmoothing) ? -0.01f : -0.05f) * frameSteps();
  currentRms_ = std::max(r, currentRms_ + k);
  const float e = number(kShadowSensitivity) * currentRms_;
  quadShadowView_->setAlpha(std::pow(std::max(e, 0.0f), 0.8f));
  // At silence the glow is 460 × f × the centred scale wide; a sensitivity-scaled level e enlarges
  // it by the factor 1 + e.
  const double glow = (e + 1) * f * centredScale(bounds()) * 400 * 1.15;
  quadShadowView_->setFrame(Rect(W / 2 - glow / 2, H / 2 - glow / 2, glow, glow));

  divider_->setAlpha(switchOn(kTextDivider) ? 1 : 0);
  // The divider spans the square's width, is m tall, and is centred on the middle line.
  divider_->setFrame(Rect(square.x, H / 2 - 0.5, square.width, m));
  divider_->setBackgroundColor(colour(kTextColour));

  // Spectrum bars.
  const float g = number(kWaveSensitivity);
  const std::vector<float> spectrum = audio->getUnnormalisedFFTForTime(t);
  // Capped by both sizes so a spectrum shorter than the held values is never read past its end.
  const int N = static_cast<int>(std::min<size_t>(spectrum.size(), fftValues_.size()));
  const float decay = keptPerFrame(switchOn(kWaveSmoothing) ? 0.95f : 0.8f);
  for (int i = 0; i < N; ++i) {
    // Band 0 samples the top of the spectrum (p near 1) and the last band samples p = 0; p^0.35
    // also sets each band's height factor.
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
  scene::Drawing::Paint paintBars;
  QRect reach;  // the pixels the bars may paint
  if (iw > 0 && ih > 0) {
    const float Hf = static_cast<float>(frame().height), C = static_cast<float>(W / 2);
    auto height = [&](int band) { return band < N ? wavePositions_[band].x : 0.0; };
    // Vertical strokes with flat ends: exactly the rectangles they cover.
    std::vector<Rect> strokes;
    // Each column uses bands 4·col+1 and 4·col+2, and height() gives 0 past N. Columns are spaced
    // C/128 apart, so 512 bands give columns 0 to 127, reaching almost to both edges. Column 0
    // draws only the left bar, so no second bar is drawn on the centre line.
    for (int col = 0; 4 * col < N; ++col) {
      const double dx = C * (col * 0.0078125);
      strokes.push_back(scene::verticalStroke(C - dx, Hf - height(4 * col + 1), Hf, m));
      if (col >= 1) strokes.push_back(scene::verticalStroke(C + dx, Hf, Hf - height(4 * col + 2), m));
    }
    // The gradient picture lies over the frame with its top at the top, so
    // each point of a bar takes the gradient's colour there: the bars are
    // painted as a mask, then the gradient is laid into the mask (only over
    // the strip the bars reach, which is usually a small part of the frame).
    reach = scene::reachOf(strokes);
    // Strokes and gradient are captured by value, so a gradient rebuilt before rendering does not
    // affect this frame's painting.
    paintBars = [strokes = std::move(strokes), gradient = gradient_](QImage &bitmap) {
      scene::fillRects(bitmap, strokes, Qt::white);
      if (!gradient.isNull() && !strokes.empty()) {
        QRectF reach;
        // The height is kept above zero so a flat stroke still adds to the strip's extent.
        for (const Rect &r : strokes) reach |= QRectF(r.x, r.y, r.width, std::max(r.height, 1e-3));
        // The strip is grown one pixel each side for antialiased edges, snapped to whole pixels
        // and clipped to the bitmap before the gradient is laid into the white mask.
        const QRect strip = reach.adjusted(-1, -1, 1, 1).toAlignedRect().intersected(bitmap.rect());
        scene::colourPainted(bitmap, gradient, strip);
      }
    };
  }
  // Painted when the frame is rendered (maybe beside other frames).
  paintLater(*graphicsContainer_, std::move(paintBars), reach);

  ThemeBase::drawForTime(t);
}
