#include "themes/GoniometerTheme.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "scene/Fonts.h"
#include "themes/framework/ThemeColour.h"
#include "themes/framework/ThemeManager.h"

ThemeRecord themeRecord_GoniometerTheme() {
  return {4, "Goniometer", "ti_goniometer", &ThemeBase::create<GoniometerTheme>};
}

namespace {
constexpr Colour kWhite{1, 1, 1, 1};
constexpr Colour kYellow{0.98f, 0.91f, 0, 1};
}  // namespace

ParameterTable GoniometerTheme::parameterTable() const {
  return withBackdrop(
      {.picture = "Goniometer.png", .background = kWhite, .transparency = 0.65f},
      joined(
          {
              colourRow(kBumpersColours, "Bumpers Colours", kYellow, {.list = true}),
              colourRow(kGraphicsColours, "Graphics Colours", kYellow, {.list = true}),
              colourRow(kUpperTextColours, "Upper Text Colours", kYellow, {.list = true}),
              colourRow(kLowerTextColours, "Lower Text Colours", kYellow, {.list = true}),
              numberRow(kGraphicsOpacity, "Graphics Opacity", 0.3f, 0.01f, 0.5f, {.list = true}),
              numberRow(kLineThickness, "Line thickness", 1, 1, 5, {.list = true}),
              numberRow(kGraphicsSensitivity, "Graphics Sensitivity", 1, 0.1f, 3, {.list = true}),
              numberRow(kBumpersSensitivity, "Bumpers Sensitivity", 0.1f, 0, 2, {.list = true}),
              numberRow(kTitleOffset, "Title Offset", 0.5f, 0, 1, {.list = true}),
              numberRow(kComposerOffset, "Composer Offset", 0.5f, 0, 1, {.list = true}),
          },
          textLineRows(kTexts, {{"Goniometer", 1, "Title Text", "Title Textsize"},
                                {"Brannholt", 0.7f, "Composer Text", "Composer Textsize"}}),
          {fontRow(kFont, "Font", "Futura-Medium")}));
}

void GoniometerTheme::initScene() {
  smoothRms_ = 0;
  // "softball": a resource picture whose alpha is the bumper's shape.
  snowflake_ = getImageWithFilename(QStringLiteral("softball.png"));
  if (!snowflake_.isNull()) snowflake_ = snowflake_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  buildScene(texts_);
}

void GoniometerTheme::setFrame(const Rect &f) {
  smoothRms_ = 0;
  ThemeBase::setFrame(f);
}

void GoniometerTheme::updateTexts() {
  if (!texts_[0]) return;  // the initial frame arrives before the scene exists
  const float m = multiplier_;
  std::array<float, 2> f;
  for (int i = 0; i < 2; ++i) f[i] = timelineValue(lineSize(kTexts, i), lastTime_) * m * 40;
  const Rect fr = frame();
  const float cy = static_cast<float>(fr.height * 0.5);
  const float o1 = timelineValue(kTitleOffset, lastTime_) * 180 * m;
  const float o2 = timelineValue(kComposerOffset, lastTime_) * 180 * m;
  texts_[0]->setFrame(Rect(0, cy - o1 - f[0], fr.width, f[0] * 1.4));
  texts_[1]->setFrame(Rect(0, cy + o2, fr.width, f[1] * 1.4));

  showTextLines(*this, texts_, kTexts, lastTime_);
  setLineFonts(texts_, text(kFont), f);
}

const QImage &GoniometerTheme::tintedBumper(const Colour &colour) {
  if (!tintedColour_ || *tintedColour_ != colour || tinted_.isNull()) {
    tintedColour_ = colour;
    tinted_ = QImage(snowflake_.size(), QImage::Format_ARGB32_Premultiplied);
    tinted_.fill(Qt::transparent);
    QPainter p(&tinted_);
    p.fillRect(tinted_.rect(), toQColor(colour));
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, snowflake_);
  }
  return tinted_;
}

void GoniometerTheme::drawForTime(float t) {
  multiplier_ = widthScale();

  auto e = engine();
  if (!e || !background_) return;

  lastTime_ = t;
  updateTexts();

  showVeil(lastTime_, false);
  texts_[0]->setTextColor(timelineColour(kUpperTextColours, lastTime_));
  texts_[1]->setTextColor(timelineColour(kLowerTextColours, lastTime_));

  // Pictures: loaded only when the name for a view changes.
  const Rect b = bounds();
  backdrop_.update(timelinePosition(kImages, t), pictureZoom(t), b);

  const float W = static_cast<float>(b.width), H = static_cast<float>(b.height);

  // Level, a tenth of a second ahead, smoothed per drawn frame.
  const float r = e->getRMSForTime(static_cast<float>(t + 0.1));
  smoothRms_ += (r - smoothRms_) * followPerFrame(0.1f);

  // Bumpers: ten soft balls across the middle (the centre one left out),
  // growing towards the middle, sized by the smoothed level and lit by the
  // momentary one.
  const float bumperSens = timelineValue(kBumpersSensitivity, lastTime_, Easing::Linear);
  const float p = std::pow(smoothRms_, 2 - bumperSens);
  // Sizes follow the frame's shorter side (the height of a wide frame), so
  // the balls and the trace stay inside square and upright frames too.
  const float side = std::min(W, H);
  const float S = p * side + side * 0.1f;
  const float alpha = 2 * r * std::min(bumperSens, 1.0f);
  QImage ball;
  std::vector<QRectF> bumpers;
  if (!snowflake_.isNull() && alpha > 0) {
    ball = tintedBumper(timelineColour(kBumpersColours, lastTime_));
    const float step = W * 0.1f;
    for (int i = 0; i <= 10; ++i) {
      if (i == 5) continue;
      const float x = i * step;
      const float s = S * std::sin(static_cast<float>(M_PI) * x / W);
      if (!(s > 0)) continue;
      bumpers.emplace_back(x - s / 2, H / 2 - s / 2, s, s);
    }
  }

  // The trace: left against right, rotated by 45 degrees, each segment
  // composited on its own so overlaps build up.
  const std::vector<float> left = e->getAudioDataForTime(t, 512, 0);
  const std::vector<float> right = e->getAudioDataForTime(t, 512, 1);
  const float opacity = timelineValue(kGraphicsOpacity, lastTime_, Easing::Linear);
  const float width = timelineValue(kLineThickness, lastTime_);
  const float gain = timelineValue(kGraphicsSensitivity, lastTime_, Easing::Linear);
  Colour stroke = timelineColour(kGraphicsColours, lastTime_);
  stroke.a = opacity;
  const QPen pen(toQColor(stroke), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  const size_t count = std::min(left.size(), right.size());
  std::vector<QPointF> trace;
  trace.reserve(count);
  for (size_t j = 0; j < count; ++j) {
    const float a = left[j] * side * 0.5f, bb = right[j] * side * 0.5f;
    const float rho = std::sqrt(a * a + bb * bb) * gain;
    float theta;
    if (a == 0) {
      theta = bb > 0 ? 1.57079633f : 4.71238898f;
    } else if (bb == 0) {
      theta = a > 0 ? 0.0f : 3.14159265f;
    } else {
      theta = std::atan(bb / a);
      if (a < 0)
        theta += 3.14159265f;
      else if (bb < 0)
        theta += 6.2831853f;
    }
    trace.emplace_back(W / 2.0 + rho * std::sin(theta + 0.78539816),
                       H / 2.0 + rho * std::cos(theta + 0.78539816));
  }

  // Where they may paint: the balls' squares and the trace's points with
  // the pen's width around them, and a pixel for antialiasing.
  QRectF reach;
  for (const QRectF &r : bumpers) reach |= r;
  if (trace.size() > 1) {
    const double margin = std::max(static_cast<double>(width), 1.0);
    reach |= QPolygonF(QList<QPointF>(trace.begin(), trace.end()))
                 .boundingRect()
                 .adjusted(-margin, -margin, margin, margin);
  }

  // One bitmap for bumpers and trace, painted when the frame is rendered
  // (maybe beside other frames).
  paintLater(
      *graphicsContainer_,
      [ball, bumpers = std::move(bumpers), ballOpacity = std::min(alpha, 1.0f), pen,
       trace = std::move(trace)](QImage &bitmap) {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!bumpers.empty()) {
          painter.save();
          painter.setCompositionMode(QPainter::CompositionMode_Screen);
          painter.setOpacity(ballOpacity);
          for (const QRectF &r : bumpers) painter.drawImage(r, ball);
          painter.restore();
        }
        painter.setPen(pen);
        for (size_t j = 1; j < trace.size(); ++j) painter.drawLine(QLineF(trace[j - 1], trace[j]));
      },
      reach.toAlignedRect().adjusted(-1, -1, 1, 1));

  ThemeBase::drawForTime(t);
}
