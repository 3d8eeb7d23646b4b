#include "themes/TheRingTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "scene/BandPainter.h"
#include "scene/Fonts.h"
#include "themes/framework/FrameRandom.h"
#include "themes/framework/FrameShape.h"
#include "themes/framework/ThemeColour.h"
#include "themes/framework/ThemeManager.h"

ThemeRecord themeRecord_TheRingTheme() {
  return {5, "The Ring", "ti_thering", &ThemeBase::create<TheRingTheme>};
}

namespace {
constexpr Colour kWhite{1, 1, 1, 1};
constexpr Colour kCyan{0.2f, 0.72f, 0.93f, 1};
}  // namespace

ParameterTable TheRingTheme::parameterTable() const {
  return withBackdrop(
      {.picture = "TheRing.png", .background = kWhite, .transparency = 1},
      joined(
          {
              colourRow(kWaveColours, "Wave Colours", kCyan, {.list = true}),
              colourRow(kTextColours, "Text Colours", kCyan, {.list = true}),
              numberRow(kWaveSize, "Wave Size", 140, 100, 190, {.list = true}),
              numberRow(kWaveSensitivity, "Wave Sensitivity", 60, 0, 160, {.list = true}),
              numberRow(kWaveThickness, "Wave Thickness", 3, 1, 10, {.list = true}),
              switchRow(kWaveDoubler, "Wave Doubler", true),
              switchRow(kWaveSmoothing, "Wave Smoothing", false),
          },
          textLineRows(kTexts, {{"The Ring", 0.75f}, {"Brannholt", 0.4f}, {"Anno 2017", 0.37f}}),
          {fontRow(kFont, "Title Font", "Futura-Medium")}));
}

void TheRingTheme::initScene() {
  fftValues_.fill(0);
  buildScene(texts_);
}

void TheRingTheme::updateTexts() {
  if (!texts_[0]) return;  // the initial frame arrives before the scene exists
  const float m = multiplier_;
  // The texts grow and shrink with the ring.
  const float k = timelineValue(kWaveSize, lastTime_) * 0.3f * m;
  std::array<float, kLines> f;
  for (int i = 0; i < kLines; ++i) f[i] = timelineValue(lineSize(kTexts, i), lastTime_) * k;
  const Rect fr = frame();
  const float top = static_cast<float>(fr.height * 0.5) - (f[0] + f[1] + f[2] + 20 * m) * 0.5f;
  texts_[0]->setFrame(Rect(0, top, fr.width, 1.4 * f[0]));
  texts_[1]->setFrame(Rect(0, top + f[0] + 10 * m, fr.width, 1.4 * f[1]));
  texts_[2]->setFrame(Rect(0, top + f[0] + f[1] + 20 * m, fr.width, 1.4 * f[2]));

  showTextLines(*this, texts_, kTexts, lastTime_);
  setLineFonts(texts_, text(kFont), f);
}

void TheRingTheme::drawForTime(float t) {
  lastTime_ = t;
  multiplier_ = widthScale();
  updateTexts();
  if (!background_) return;

  showVeil(lastTime_, true, Easing::UserCurve);

  auto e = engine();
  if (!e) return;

  // Pictures: loaded only when the name for a view changes.
  const Rect b = bounds();
  backdrop_.update(timelinePosition(kImages, t), pictureZoom(t), b);

  const Colour textColour = timelineColour(kTextColours, lastTime_);
  for (const CrossFadeLabelPtr &label : texts_) label->setTextColor(textColour);
  Colour ringColour = timelineColour(kWaveColours, lastTime_);
  ringColour.a = 0.8f;

  const float size = timelineValue(kWaveSize, lastTime_);
  const float sens = timelineValue(kWaveSensitivity, lastTime_, Easing::Linear);

  const std::vector<float> spectrum = e->getFFTForTime(t);
  const int n = static_cast<int>(std::min<size_t>(spectrum.size(), fftValues_.size()));
  const float rms = e->getRMSForTime(t);
  if (n > 0) {
    QPainterPath outer, inner;
    QPolygonF outerPoints, innerPoints;
    const float W = static_cast<float>(b.width), H = static_cast<float>(b.height);
    float B = fftValues_[n - 1];
    // A random start each frame walks the bins around the ring from a new
    // place, so the outline shimmers. Drawn from the frame's time, so a frame
    // is the same whichever frame was drawn before it.
    const int o = FrameRandom(FrameRandom::seedFor(t, 0)).next() % 512;
    const float decay = keptPerFrame(switchOn(kWaveSmoothing) ? 0.9f : 0.7f);
    // The ring is centred: it scales with the frame's shorter side (its
    // texts with the width, so they are never cut).
    const float mr = centredScale(b);
    const float R = size * mr;
    for (int i = 0; i < n; ++i) {
      const int k = ((o + i) % 490) + 3;
      const float v = k < static_cast<int>(spectrum.size()) ? std::max(spectrum[k], 0.0f) : 0.0f;
      const float level = rms * 2 * (1 + k / 490.0f) * std::sqrt(v);
      fftValues_[i] = std::max(2 * level, decay * fftValues_[i]);
      B += (fftValues_[i] - B) * 0.5f;
      const float d = mr * sens * B;
      const float a = 2 * static_cast<float>(M_PI) * i / n;
      const float sa = std::sin(a), ca = std::cos(a);
      const QPointF po(W / 2 + sa * (R + d), H / 2 + ca * (R + d));
      const QPointF pi(W / 2 + sa * (R - d), H / 2 + ca * (R - d));
      outerPoints << po;
      innerPoints << pi;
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
    const float lineWidth = std::max(timelineValue(kWaveThickness, lastTime_) * mr, 1.0f);
    const QPen pen(toQColor(ringColour), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const bool doubled = switchOn(kWaveDoubler);
    auto paint = [=](QPainter &painter) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      // The rows this painter covers (a band of the bitmap, or all of it).
      const double top = -painter.transform().dy();
      const double bottom = top + painter.device()->height();
      painter.drawPath(scene::closedOutlineNear(outer, outerPoints, top - lineWidth, bottom + lineWidth));
      if (doubled)
        painter.drawPath(scene::closedOutlineNear(inner, innerPoints, top - lineWidth, bottom + lineWidth));
    };
    // The ring's outline is most of a frame's drawing: rasterised in bands on
    // several cores where it covers enough of the picture.
    QRectF reach = outer.boundingRect();
    if (doubled) reach |= inner.boundingRect();
    const QRect area = reach.adjusted(-lineWidth, -lineWidth, lineWidth, lineWidth).toAlignedRect();
    // Painted when the frame is rendered (maybe beside other frames).
    // Antialiasing may touch a pixel beyond the pen's reach.
    paintLater(
        *graphicsContainer_,
        [paint, area](QImage &bitmap) {
          constexpr qint64 kOutlinePixelsPerBand = 1 << 15;
          if (!scene::paintInBands(bitmap, area, QTransform(), paint, kOutlinePixelsPerBand)) {
            QPainter painter(&bitmap);
            paint(painter);
          }
        },
        area.adjusted(-2, -2, 2, 2));
  } else {
    paintLater(*graphicsContainer_, {});
  }

  ThemeBase::drawForTime(t);
}
