#include "themes/TheRingTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "scene/Fonts.h"
#include "themes/framework/ImageStore.h"
#include "themes/framework/ThemeColour.h"
#include "themes/framework/ThemeManager.h"

void registerTheme_TheRingTheme() {
  ThemeManager::registerTheme(5, [](auto engine, auto frame, auto state) {
    return ThemeBase::create<TheRingTheme>(engine, frame, state);
  });
}

namespace {
constexpr Colour kWhite{1, 1, 1, 1};
constexpr Colour kCyan{0.2f, 0.72f, 0.93f, 1};
}  // namespace

void TheRingTheme::populateParameters() {
  auto add = [this](ThemeParameterPtr p) { parameters.push_back(std::move(p)); };
  add(makeImageParameter("Images", 0, "TheRing.png", true, true, 0.5625f));
  add(makeColourParameter("Background Colours", 1, kWhite, true, true));
  add(makeNumberParameter("Image Blur", 2, 1, 1, 60));
  parameters.back()->callbackOnRelease = true;
  add(makeListNumberParameter("Image Transparency", 3, 1, 0, 1));
  add(makeColourParameter("Wave Colours", 4, kCyan, true, true));
  add(makeColourParameter("Text Colours", 5, kCyan, true, true));
  add(makeListNumberParameter("Wave Size", 6, 140, 100, 190));
  add(makeListNumberParameter("Wave Sensitivity", 7, 60, 0, 160));
  add(makeListNumberParameter("Wave Thickness", 8, 3, 1, 10));
  add(makeSwitchParameter("Wave Doubler", 9, true));
  add(makeSwitchParameter("Wave Smoothing", 10, false));
  add(makeListTextParameter("Text 1", 11, "The Ring"));
  add(makeListNumberParameter("Text 1 Size", 12, 0.75f, 0, 1));
  add(makeListTextParameter("Text 2", 13, "Brannholt"));
  add(makeListNumberParameter("Text 2 Size", 14, 0.4f, 0, 1));
  add(makeListTextParameter("Text 3", 15, "Anno 2017"));
  add(makeListNumberParameter("Text 3 Size", 16, 0.37f, 0, 1));
  add(makeFontParameter("Title Font", 17, "Futura-Medium"));
}

void TheRingTheme::initScene() {
  currentImageName.reset();
  lastImageName.reset();
  fft_values.fill(0);
  multiplier_m = static_cast<float>(bounds().width / 768.0);

  const Rect b = bounds();
  lastImageView = std::make_shared<scene::ImageView>(b);
  currentImageView = std::make_shared<scene::ImageView>(b);
  background = std::make_shared<scene::View>(b);
  graphicsContainer = std::make_shared<scene::ImageView>(b);
  addSubview(lastImageView);
  addSubview(currentImageView);
  addSubview(background);
  addSubview(graphicsContainer);
  for (CrossFadeLabelPtr *text : {&text1, &text2, &text3}) {
    *text = std::make_shared<CrossFadeLabel>(Rect(0, 0, b.width, b.height));
    (*text)->setTextAlignment(scene::TextAlignmentCenter);
    addSubview(*text);
  }

  updateImageCache();
  updateTexts();
  layoutScene();
}

void TheRingTheme::setFrame(const Rect &f) {
  ThemeBase::setFrame(f);
  updateTexts();
  layoutScene();
}

void TheRingTheme::layoutScene() {
  const Rect b = bounds();
  for (const scene::ViewPtr &v : {background, scene::ViewPtr(lastImageView), scene::ViewPtr(currentImageView),
                                  scene::ViewPtr(graphicsContainer)})
    if (v) v->setFrame(b);
}

void TheRingTheme::updateTexts() {
  if (!text1) return;  // the initial frame arrives before the scene exists
  const float c = settings().transitionFactor;
  const int curve = settings().transitionCurve;
  const float m = multiplier_m;
  // The texts grow and shrink with the ring.
  const float k = getTimelineFloatValueForParameter(6, last_time_m, c, curve) * 0.3f * m;
  const float f1 = getTimelineFloatValueForParameter(12, last_time_m, c, curve) * k;
  const float f2 = getTimelineFloatValueForParameter(14, last_time_m, c, curve) * k;
  const float f3 = getTimelineFloatValueForParameter(16, last_time_m, c, curve) * k;
  const Rect fr = frame();
  const float top = static_cast<float>(fr.height * 0.5) - (f1 + f2 + f3 + 20 * m) * 0.5f;
  text1->setFrame(Rect(0, top, fr.width, 1.4 * f1));
  text2->setFrame(Rect(0, top + f1 + 10 * m, fr.width, 1.4 * f2));
  text3->setFrame(Rect(0, top + f1 + f2 + 20 * m, fr.width, 1.4 * f3));

  applyTimelineToText(text1.get(), 11, last_time_m, c);
  applyTimelineToText(text2.get(), 13, last_time_m, c);
  applyTimelineToText(text3.get(), 15, last_time_m, c);

  const QString fontName = stringValue(17);
  text1->setFont(scene::fontWithName(fontName, f1));
  text2->setFont(scene::fontWithName(fontName, f2));
  text3->setFont(scene::fontWithName(fontName, f3));
}

QImage TheRingTheme::blurredImageWithImage(const QImage &image, float radius) {
  return ::blurredImageWithImage(image, radius);
}

void TheRingTheme::updateImageCache() {
  writeBlurredPictures(0, numberOr(2, 1.0f) * multiplier_m);
}

void TheRingTheme::reloadPictures() {
  reloadBlurredPictures({currentImageName, currentImage, currentImageView},
                        {lastImageName, lastImage, lastImageView});
}

void TheRingTheme::setParameterValue(const std::optional<Value> &value, int index) {
  ThemeBase::setParameterValue(value, index);
  updateTexts();
  if (index == 0 || index == 2) {
    updateImageCache();
    reloadPictures();
  }
  auto e = engine();
  drawForTime(e ? e->getPosition() : 0.0f);
}

void TheRingTheme::imageChangedAtParamIndex(int) {
  lastImageName.reset();
  currentImageName.reset();
  updateImageCache();
}

Colour TheRingTheme::timelineColour(int index, float c) {
  return transitionColour(index, last_time_m, c);
}

void TheRingTheme::drawForTime(float t) {
  const int curve = settings().transitionCurve;
  last_time_m = t;
  multiplier_m = static_cast<float>(bounds().width / 768.0);
  updateTexts();
  if (!background) return;
  const float c = settings().transitionFactor;

  background->setOpaque(true);
  background->setBackgroundColor(timelineColour(1, c));
  background->setAlpha(1 - getTimelineFloatValueForParameter(3, last_time_m, c, curve));

  auto e = engine();
  if (!e) return;

  // Pictures: loaded only when the name for a view changes.
  crossFadeBlurredPictures(0, t, c, {currentImageName, currentImage, currentImageView},
                           {lastImageName, lastImage, lastImageView});

  const Colour textColour = timelineColour(5, c);
  for (const auto &text : {text1, text2, text3}) text->setTextColor(textColour);
  Colour ringColour = timelineColour(4, c);
  ringColour.a = 0.8f;

  const Rect b = bounds();
  const float z = pictureZoom(t);
  currentImageView->setBounds(Rect(0, 0, z * b.width, z * b.height));
  lastImageView->setBounds(Rect(0, 0, z * b.width, z * b.height));

  const float size = getTimelineFloatValueForParameter(6, last_time_m, c, curve);
  const float sens = getTimelineFloatValueForParameter(7, last_time_m, c, 0);

  // One bitmap per frame.
  clearFrameBitmap(graphics, *graphicsContainer);

  const std::vector<float> spectrum = e->getFFTForTime(t);
  const int n = static_cast<int>(std::min<size_t>(spectrum.size(), fft_values.size()));
  const float rms = e->getRMSForTime(t);
  if (n > 0) {
    QPainterPath outer, inner;
    const float W = static_cast<float>(b.width), H = static_cast<float>(b.height);
    const float m = multiplier_m;
    float B = fft_values[n - 1];
    // A random start each frame walks the bins around the ring from a new
    // place, so the outline shimmers.
    const int o = std::rand() % 512;
    ThemeParameterPtr smoothing = getParameterWithIndex(10);
    const float decay = smoothing && smoothing->valueNumber && smoothing->valueNumber->toBool() ? 0.9f : 0.7f;
    const float R = size * m;
    for (int i = 0; i < n; ++i) {
      const int k = ((o + i) % 490) + 3;
      const float v = k < static_cast<int>(spectrum.size()) ? std::max(spectrum[k], 0.0f) : 0.0f;
      const float level = rms * 2 * (1 + k / 490.0f) * std::sqrt(v);
      fft_values[i] = std::max(2 * level, decay * fft_values[i]);
      B += (fft_values[i] - B) * 0.5f;
      const float d = m * sens * B;
      const float a = 2 * static_cast<float>(M_PI) * i / n;
      const float sa = std::sin(a), ca = std::cos(a);
      const QPointF po(W / 2 + sa * (R + d), H / 2 + ca * (R + d));
      const QPointF pi(W / 2 + sa * (R - d), H / 2 + ca * (R - d));
      if (i == 0) {
        outer.moveTo(po);
        inner.moveTo(pi);
      } else {
        outer.lineTo(po);
        inner.lineTo(pi);
      }
    }
    outer.closeSubpath();
    inner.closeSubpath();
    const float lineWidth = std::max(getTimelineFloatValueForParameter(8, last_time_m, c, curve) * m, 1.0f);
    QPainter painter(&graphics);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(toQColor(ringColour), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outer);
    ThemeParameterPtr doubler = getParameterWithIndex(9);
    if (doubler && doubler->valueNumber && doubler->valueNumber->toBool()) painter.drawPath(inner);
  }
  graphicsContainer->setImage(graphics);

  ThemeBase::drawForTime(t);
}
