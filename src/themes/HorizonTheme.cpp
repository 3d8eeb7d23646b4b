#include "themes/HorizonTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QtDebug>
#include <algorithm>
#include <cmath>

#include "scene/Bars.h"
#include "scene/Fonts.h"
#include "themes/framework/ThemeColour.h"
#include "themes/framework/ThemeManager.h"

ThemeRecord themeRecord_HorizonTheme() {
  return {0, "Horizon", "ti_horizon", &ThemeBase::create<HorizonTheme>};
}

ParameterTable HorizonTheme::parameterTable() const {
  return withBackdrop({.picture = "Horizon.png", .background = {1, 1, 1, 1}, .transparency = 0.7f},
                      {
                          colourRow(kWaveColours, "Wave Colours", {0, 0, 0, 1}, {.list = true}),
                          colourRow(kTextColours, "Text Colours", {0, 0, 0, 1}, {.list = true}),
                          numberRow(kWaveAlpha, "Wave Alpha", 0.5f, 0, 1, {.list = true}),
                          numberRow(kWaveSensitivity, "Wave Sensitivity", 2, 0, 3, {.list = true}),
                          numberRow(kWaveLineThickness, "Wave Line Thickness", 1, 1, 5, {.list = true}),
                          switchRow(kWaveFill, "Wave Fill", false),
                          switchRow(kWaveSmoothing, "Wave Smoothing", true),
                          numberRow(kTextUpperOffset, "Text upper offset", 50, 0, 200, {.list = true}),
                          numberRow(kTextLowerOffset, "Text lower offset", 50, 0, 200, {.list = true}),
                          textRow(kText1, "Text 1", "Horizon", {.list = true}),
                          numberRow(kText1Size, "Text 1 Size", 1, 0, 1, {.list = true}),
                          textRow(kText2, "Text 2", "Subtitle", {.list = true}),
                          numberRow(kText2Size, "Text 2 Size", 0.6f, 0, 1, {.list = true}),
                          textRow(kText3, "Text 3", "Quorrel theme", {.list = true}),
                          numberRow(kText3Size, "Text 3 Size", 0.4f, 0, 1, {.list = true}),
                          textRow(kText4, "Text 4", "Brannholt", {.list = true}),
                          numberRow(kText4Size, "Text 4 Size", 0.4f, 0, 1, {.list = true}),
                          fontRow(kFont12, "Text 1-2 Font", "AvenirNext-UltraLightItalic"),
                          fontRow(kFont34, "Text 3-4 Font", "TimesNewRomanPS-ItalicMT"),
                      });
}

void HorizonTheme::initScene() {
  fftValues_.fill(0);
  const Rect b = bounds();
  multiplier_ = static_cast<float>(b.width / 768.0);

  addBackdropLayers();
  for (CrossFadeLabelPtr *t : {&text1_, &text2_, &text3_, &text4_}) {
    *t = std::make_shared<CrossFadeLabel>(Rect(0, 0, b.width, b.height));
    (*t)->setTextAlignment(scene::TextAlignmentCenter);
    addSubview(*t);
  }

  updateImageCache();
  updateTexts();
  layoutScene();
}

void HorizonTheme::setFrame(const Rect &frame) {
  // A new size starts the wave from silence (an export begins with a clean
  // memory). The multiplier is taken from the size being left; the next
  // frame drawn corrects it.
  fftValues_.fill(0);
  multiplier_ = static_cast<float>(bounds().width / 768.0);
  ThemeBase::setFrame(frame);
  updateTexts();
  layoutScene();
}

void HorizonTheme::reset() {
  fftValues_.fill(0);
}

void HorizonTheme::setLabelFont(const CrossFadeLabelPtr &label, int slot, const QString &name, float size) {
  FontKey &key = fonts_[slot];
  if (key.name == name && key.size == size) return;
  key = {name, size};
  label->setFont(scene::fontWithName(name, size));
}

void HorizonTheme::updateTexts() {
  if (!text1_ || !text2_ || !text3_ || !text4_) return;  // setFrame during construction
  const float m = multiplier_;
  const float t = lastTime_;
  const float s1 = timelineValue(kText1Size, t) * m * 40;
  const float s2 = timelineValue(kText2Size, t) * m * 40;
  const float s3 = timelineValue(kText3Size, t) * m * 40;
  const float s4 = timelineValue(kText4Size, t) * m * 40;
  const float g = 3 * m;
  const Rect f = frame();
  const float c = static_cast<float>(f.height * 0.5);
  const float y1 = c - (g + s2 + s1) - timelineValue(kTextUpperOffset, t) * m;
  const float y3 = c + timelineValue(kTextLowerOffset, t) * m;
  const double w = f.width;

  text1_->setFrame(Rect(0, y1, w, 1.4 * s1));
  text2_->setFrame(Rect(0, y1 + s1 + g, w, 1.4 * s2));
  text3_->setFrame(Rect(0, y3, w, 1.4 * s3));
  text4_->setFrame(Rect(0, y3 + s3 + g, w, 1.4 * s4));

  const QString font12 = text(kFont12);
  const QString font34 = text(kFont34);
  setLabelFont(text1_, 0, font12, s1);
  setLabelFont(text2_, 1, font12, s2);
  setLabelFont(text3_, 2, font34, s3);
  setLabelFont(text4_, 3, font34, s4);
}

void HorizonTheme::parameterChanged(int index) {
  BackdropTheme::parameterChanged(index);
  updateTexts();
}

void HorizonTheme::drawForTime(float t) {
  if (!background_) return;
  const Rect b = bounds();
  const float m2 = static_cast<float>(b.width / 768.0);
  if (m2 != multiplier_) {
    multiplier_ = m2;
    updateTexts();
  }
  const float m = multiplier_;

  background_->setOpaque(false);
  lastTime_ = t;
  background_->setBackgroundColor(timelineColour(kBackgroundColours, t));
  const Colour textColour = timelineColour(kTextColours, t);
  for (const auto &label : {text1_, text2_, text3_, text4_}) label->setTextColor(textColour);
  background_->setAlpha(1 - timelineValue(kImageTransparency, t, Easing::Linear));

  auto e = engine();
  if (!e) return;

  // Pictures: the one being reached fades in over the one being left; both
  // breathe about the frame's centre.
  backdrop_.update(timelinePosition(kImages, t), pictureZoom(t), b);

  showTimelineText(*text1_, kText1, t);
  showTimelineText(*text2_, kText2, t);
  showTimelineText(*text3_, kText3, t);
  showTimelineText(*text4_, kText4, t);
  updateTexts();

  Colour waveColour = timelineColour(kWaveColours, t);
  waveColour.a = timelineValue(kWaveAlpha, t, Easing::Linear);

  const float s = timelineValue(kWaveSensitivity, t, Easing::Linear);

  // The wave bitmap covers the bounds.
  const int W = static_cast<int>(std::ceil(b.width - 1e-9));
  const int H = static_cast<int>(std::ceil(b.height - 1e-9));

  const std::vector<float> samples = e->getAudioDataForTime(t, kSamples);
  const float d = keptPerFrame(switchOn(kWaveSmoothing) ? 0.9f : 0.7f);
  const float halfH = static_cast<float>(b.height / 2.0);
  for (int i = 0; i < kColumns; ++i) {
    const size_t k = static_cast<size_t>(3 * i);
    // A song that failed to load answers an empty window: read silence.
    const float sample = k < samples.size() ? samples[k] : 0.0f;
    float v = std::pow(std::fabs(sample), 1.7f);
    v = std::max(v, d * fftValues_[i]);
    fftValues_[i] = v;
    const float x = static_cast<float>(static_cast<double>(static_cast<float>(i * 0.001953125)) * b.width);
    const float a = std::max(m * (s * v) * 70, 1.0f);
    upperPositions_[i] = {x, halfH - a};
    lowerPositions_[i] = {x, halfH + a};
  }

  // Painted when the frame is rendered (maybe beside other frames).
  scene::Drawing::Paint paint;
  const QColor colour = toQColor(waveColour);
  if (switchOn(kWaveFill)) {
    QPainterPath path;
    path.moveTo(upperPositions_[0].x, upperPositions_[0].y);
    for (int i = 1; i < kColumns; ++i) path.lineTo(upperPositions_[i].x, upperPositions_[i].y);
    for (int i = kColumns - 1; i >= 0; --i) path.lineTo(lowerPositions_[i].x, lowerPositions_[i].y);
    path.closeSubpath();
    paint = [path, colour](QImage &bitmap) {
      QPainter painter(&bitmap);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.fillPath(path, colour);
    };
  } else {
    // Vertical strokes with flat ends: exactly the rectangles they cover.
    const double width = std::max(timelineValue(kWaveLineThickness, t) * m, 1.0f);
    std::vector<Rect> strokes;
    strokes.reserve(kColumns / 4);
    for (int i = 0; i < kColumns; i += 4)
      strokes.push_back(
          scene::verticalStroke(upperPositions_[i].x, upperPositions_[i].y, lowerPositions_[i].y, width));
    paint = [strokes = std::move(strokes), colour](QImage &bitmap) {
      scene::fillRects(bitmap, strokes, colour);
    };
  }
  graphicsContainer_->setDrawing(scene::makeDrawing(QSize(std::max(W, 1), std::max(H, 1)), std::move(paint)));

  ThemeBase::drawForTime(t);
}
