/*
 * Draws a wave mirrored about the frame's middle from audio samples, over a crossfading backdrop,
 * with four text lines placed above and below the centre. Each column's level is kept in
 * fftValues_ as the larger of the new sample level and the previous level scaled down, and
 * initScene, setFrame and reset clear it to silence. drawForTime sets the veil, text colours,
 * backdrop and text layout, then builds either a filled outline or vertical strokes into a drawing
 * painted later, before handing over to the base class. updateTexts reads multiplier_ and
 * lastTime_, which drawForTime keeps current.
 */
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
  return withBackdrop(
      {.picture = "Horizon.png", .background = {1, 1, 1, 1}, .transparency = 0.7f},
      joined(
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
          },
          textLineRows(kTexts,
                       {{"Horizon", 1}, {"Subtitle", 0.6f}, {"Quorrel theme", 0.4f}, {"Brannholt", 0.4f}}),
          {
              fontRow(kFont12, "Text 1-2 Font", "AvenirNext-UltraLightItalic"),
              fontRow(kFont34, "Text 3-4 Font", "TimesNewRomanPS-ItalicMT"),
          }));
}

void HorizonTheme::initScene() {
  fftValues_.fill(0);
  buildScene(texts_);
}

void HorizonTheme::setFrame(const Rect &frame) {
  // A new size starts the wave from silence (an export begins with a clean
  // memory). The multiplier is taken from the size being left; the next
  // frame drawn corrects it.
  fftValues_.fill(0);
  multiplier_ = widthScale();
  ThemeBase::setFrame(frame);
}

void HorizonTheme::reset() {
  fftValues_.fill(0);
}

// Keeps the last font name and size per line, so the label's font is rebuilt only when either one
// changes.
void HorizonTheme::setLabelFont(int line, const QString &name, float size) {
  FontKey &key = fonts_[line];
  if (key.name == name && key.size == size) return;
  key = {name, size};
  texts_[line]->setFont(scene::fontWithName(name, size));
}

void HorizonTheme::updateTexts() {
  if (!texts_[0]) return;  // setFrame during construction
  const float m = multiplier_;
  const float t = lastTime_;
  std::array<float, kLines> s;
  for (int i = 0; i < kLines; ++i) s[i] = timelineValue(lineSize(kTexts, i), t) * m * 40;
  const float g = 3 * m;
  const Rect f = frame();
  const float c = static_cast<float>(f.height * 0.5);
  const float y1 = c - (g + s[1] + s[0]) - timelineValue(kTextUpperOffset, t) * m;
  const float y3 = c + timelineValue(kTextLowerOffset, t) * m;
  const double w = f.width;

  texts_[0]->setFrame(Rect(0, y1, w, 1.4 * s[0]));
  texts_[1]->setFrame(Rect(0, y1 + s[0] + g, w, 1.4 * s[1]));
  texts_[2]->setFrame(Rect(0, y3, w, 1.4 * s[2]));
  texts_[3]->setFrame(Rect(0, y3 + s[2] + g, w, 1.4 * s[3]));

  // Lines 1 and 2 share a font, and so do lines 3 and 4.
  for (int i = 0; i < kLines; ++i) setLabelFont(i, text(i < 2 ? kFont12 : kFont34), s[i]);
}

void HorizonTheme::drawForTime(float t) {
  if (!background_) return;
  const Rect b = bounds();
  const float m2 = widthScale();
  // Text sizes and offsets scale with the width, so a change of scale lays the texts out again at
  // once.
  if (m2 != multiplier_) {
    multiplier_ = m2;
    updateTexts();
  }
  const float m = multiplier_;

  lastTime_ = t;
  showVeil(t, false);
  const Colour textColour = timelineColour(kTextColours, t);
  for (const CrossFadeLabelPtr &label : texts_) label->setTextColor(textColour);

  auto e = engine();
  // Without an engine the veil and text colours are still set, but this frame draws no backdrop or
  // wave.
  if (!e) return;

  // Pictures: the one being reached fades in over the one being left; both
  // breathe about the frame's centre.
  backdrop_.update(timelinePosition(kImages, t), pictureZoom(t), b);

  showTextLines(*this, texts_, kTexts, t);
  updateTexts();

  Colour waveColour = timelineColour(kWaveColours, t);
  waveColour.a = timelineValue(kWaveAlpha, t, Easing::Linear);

  const float s = timelineValue(kWaveSensitivity, t, Easing::Linear);

  // The wave bitmap covers the bounds.
  const int W = static_cast<int>(std::ceil(b.width - 1e-9));
  const int H = static_cast<int>(std::ceil(b.height - 1e-9));

  const std::vector<float> samples = e->getAudioDataForTime(t, kSamples);
  // d scales each column's previous level before it is compared with the new one, so a loud column
  // falls back gradually over the following frames.
  const float d = keptPerFrame(switchOn(kWaveSmoothing) ? 0.9f : 0.7f);
  const float halfH = static_cast<float>(b.height / 2.0);
  for (int i = 0; i < kColumns; ++i) {
    // Column i reads sample 3i.
    const size_t k = static_cast<size_t>(3 * i);
    // A song that failed to load answers an empty window: read silence.
    const float sample = k < samples.size() ? samples[k] : 0.0f;
    // The power of 1.7 shrinks quiet samples more than loud ones: 0.5 becomes about 0.31, and 0.1
    // becomes about 0.02.
    float v = std::pow(std::fabs(sample), 1.7f);
    v = std::max(v, d * fftValues_[i]);
    fftValues_[i] = v;
    // 0.001953125 is 1/512, so column i sits i/512 of the way across. Column 256, for example,
    // lands at half the width.
    const float x = static_cast<float>(static_cast<double>(static_cast<float>(i * 0.001953125)) * b.width);
    // The wave reaches this far above and below the middle, at 70 pixels per unit of scaled level,
    // and never less than 1 pixel. For example, v 0.3, s 2 and m 1 give 42 pixels on each side.
    const float a = std::max(m * (s * v) * 70, 1.0f);
    upperPositions_[i] = {x, halfH - a};
    lowerPositions_[i] = {x, halfH + a};
  }

  // Painted when the frame is rendered (maybe beside other frames).
  scene::Drawing::Paint paint;
  QRect reach;  // the pixels the wave may paint
  const QColor colour = toQColor(waveColour);
  if (switchOn(kWaveFill)) {
    QPainterPath path;
    // The outline runs left to right along the upper points, then back along the lower points,
    // which closes a single shape.
    path.moveTo(upperPositions_[0].x, upperPositions_[0].y);
    for (int i = 1; i < kColumns; ++i) path.lineTo(upperPositions_[i].x, upperPositions_[i].y);
    for (int i = kColumns - 1; i >= 0; --i) path.lineTo(lowerPositions_[i].x, lowerPositions_[i].y);
    path.closeSubpath();
    // Antialiased edges reach into the pixels around the outline.
    reach = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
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
    // Only every fourth column gets a stroke, and each stroke is at least one pixel wide.
    for (int i = 0; i < kColumns; i += 4)
      strokes.push_back(
          scene::verticalStroke(upperPositions_[i].x, upperPositions_[i].y, lowerPositions_[i].y, width));
    reach = scene::reachOf(strokes);
    paint = [strokes = std::move(strokes), colour](QImage &bitmap) {
      scene::fillRects(bitmap, strokes, colour);
    };
  }
  // The bitmap is never smaller than 1 by 1, even when the bounds are empty. The reach limits the
  // pixels that the paint may change.
  graphicsContainer_->setDrawing(
      scene::makeDrawing(QSize(std::max(W, 1), std::max(H, 1)), std::move(paint), reach));

  ThemeBase::drawForTime(t);
}
