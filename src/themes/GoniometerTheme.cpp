#include "themes/GoniometerTheme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "scene/Fonts.h"
#include "themes/framework/ThemeColour.h"
#include "themes/framework/ThemeManager.h"

void registerTheme_GoniometerTheme() {
  ThemeManager::registerTheme(4, [](auto engine, auto frame, auto state) {
    return ThemeBase::create<GoniometerTheme>(engine, frame, state);
  });
}

namespace {
constexpr Colour kWhite{1, 1, 1, 1};
constexpr Colour kYellow{0.98f, 0.91f, 0, 1};
}  // namespace

void GoniometerTheme::populateParameters() {
  auto add = [this](ThemeParameterPtr p) { parameters.push_back(std::move(p)); };
  add(makeImageParameter("Images", kImages, "Goniometer.png", true, true, 0.5625f));
  add(makeColourParameter("Background Colours", kBackgroundColours, kWhite, true, true));
  add(makeNumberParameter("Image Blur", kImageBlur, 1, 1, 60));
  parameters.back()->callbackOnRelease = true;
  add(makeListNumberParameter("Image Transparency", kImageTransparency, 0.65f, 0, 1));
  add(makeColourParameter("Bumpers Colours", kBumpersColours, kYellow, true, true));
  add(makeColourParameter("Graphics Colours", kGraphicsColours, kYellow, true, true));
  add(makeColourParameter("Upper Text Colours", kUpperTextColours, kYellow, true, true));
  add(makeColourParameter("Lower Text Colours", kLowerTextColours, kYellow, true, true));
  add(makeListNumberParameter("Graphics Opacity", kGraphicsOpacity, 0.3f, 0.01f, 0.5f));
  add(makeListNumberParameter("Line thickness", kLineThickness, 1, 1, 5));
  add(makeListNumberParameter("Graphics Sensitivity", kGraphicsSensitivity, 1, 0.1f, 3));
  add(makeListNumberParameter("Bumpers Sensitivity", kBumpersSensitivity, 0.1f, 0, 2));
  add(makeListNumberParameter("Title Offset", kTitleOffset, 0.5f, 0, 1));
  add(makeListNumberParameter("Composer Offset", kComposerOffset, 0.5f, 0, 1));
  add(makeListTextParameter("Title Text", kTitle, "Goniometer"));
  add(makeListNumberParameter("Title Textsize", kTitleSize, 1, 0, 1));
  add(makeListTextParameter("Composer Text", kComposer, "Brannholt"));
  add(makeListNumberParameter("Composer Textsize", kComposerSize, 0.7f, 0, 1));
  add(makeFontParameter("Font", kFont, "Futura-Medium"));
}

void GoniometerTheme::initScene() {
  smoothRms = 0;
  multiplier = static_cast<float>(bounds().width / 768.0);
  // "softball": a resource picture whose alpha is the bumper's shape.
  snowflake = getImageWithFilename(QStringLiteral("softball.png"));
  if (!snowflake.isNull()) snowflake = snowflake.convertToFormat(QImage::Format_ARGB32_Premultiplied);

  const Rect b = bounds();
  backdrop.attach(*this, b);
  background = std::make_shared<scene::View>(b);
  background->setOpaque(false);
  graphicsContainer = std::make_shared<scene::ImageView>(b);
  addSubview(background);
  addSubview(graphicsContainer);
  for (CrossFadeLabelPtr *text : {&text1, &text2}) {
    *text = std::make_shared<CrossFadeLabel>(Rect(0, 0, b.width, b.height));
    (*text)->setTextAlignment(scene::TextAlignmentCenter);
    addSubview(*text);
  }

  updateImageCache();
  updateTexts();
  layoutScene();
}

void GoniometerTheme::setFrame(const Rect &f) {
  smoothRms = 0;
  ThemeBase::setFrame(f);
  updateTexts();
  layoutScene();
}

void GoniometerTheme::layoutScene() {
  const Rect b = bounds();
  for (const scene::ViewPtr &v : {background, scene::ViewPtr(graphicsContainer)})
    if (v) v->setFrame(b);
  backdrop.setFrame(b);
}

void GoniometerTheme::updateTexts() {
  if (!text1) return;  // the initial frame arrives before the scene exists
  const float m = multiplier;
  const float f1 = timelineValue(kTitleSize, lastTime) * m * 40;
  const float f2 = timelineValue(kComposerSize, lastTime) * m * 40;
  const Rect fr = frame();
  const float cy = static_cast<float>(fr.height * 0.5);
  const float o1 = timelineValue(kTitleOffset, lastTime) * 180 * m;
  const float o2 = timelineValue(kComposerOffset, lastTime) * 180 * m;
  text1->setFrame(Rect(0, cy - o1 - f1, fr.width, f1 * 1.4));
  text2->setFrame(Rect(0, cy + o2, fr.width, f2 * 1.4));

  showTimelineText(*text1, kTitle, lastTime);
  showTimelineText(*text2, kComposer, lastTime);

  const QString fontName = text(kFont);
  text1->setFont(scene::fontWithName(fontName, f1));
  text2->setFont(scene::fontWithName(fontName, f2));
}

void GoniometerTheme::updateImageCache() {
  backdrop.writeCopies(*parameters[kImages], number(kImageBlur, 1.0f) * multiplier);
}

void GoniometerTheme::setParameterValue(const std::optional<Value> &value, int index) {
  ThemeBase::setParameterValue(value, index);
  if (index == kImages || index == kImageBlur) {
    updateImageCache();
    backdrop.reload();
  }
  auto e = engine();
  drawForTime(e ? e->getPosition() : 0.0f);
}

void GoniometerTheme::imageChangedAtParamIndex(int) {
  backdrop.forget();
  updateImageCache();
}

const QImage &GoniometerTheme::tintedBumper(const Colour &colour) {
  if (!tintedColour_ || *tintedColour_ != colour || tinted_.isNull()) {
    tintedColour_ = colour;
    tinted_ = QImage(snowflake.size(), QImage::Format_ARGB32_Premultiplied);
    tinted_.fill(Qt::transparent);
    QPainter p(&tinted_);
    p.fillRect(tinted_.rect(), toQColor(colour));
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, snowflake);
  }
  return tinted_;
}

void GoniometerTheme::drawForTime(float t) {
  const float m = static_cast<float>(bounds().width / 768.0);
  if (m != multiplier) multiplier = m;

  auto e = engine();
  if (!e || !background) return;

  lastTime = t;
  updateTexts();

  background->setOpaque(false);
  background->setBackgroundColor(timelineColour(kBackgroundColours, lastTime));
  background->setAlpha(1 - timelineValue(kImageTransparency, lastTime, Easing::Linear));
  text1->setTextColor(timelineColour(kUpperTextColours, lastTime));
  text2->setTextColor(timelineColour(kLowerTextColours, lastTime));

  // Pictures: loaded only when the name for a view changes.
  const Rect b = bounds();
  backdrop.update(timelinePosition(kImages, t), pictureZoom(t), b);

  // One bitmap for bumpers and trace.
  clearFrameBitmap(graphics, *graphicsContainer);
  QPainter painter(&graphics);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);

  const float W = static_cast<float>(b.width), H = static_cast<float>(b.height);

  // Level, a tenth of a second ahead, smoothed per drawn frame.
  const float r = e->getRMSForTime(static_cast<float>(t + 0.1));
  smoothRms += (r - smoothRms) * 0.1f;

  // Bumpers: ten soft balls across the middle (the centre one left out),
  // growing towards the middle, sized by the smoothed level and lit by the
  // momentary one.
  const float bumperSens = timelineValue(kBumpersSensitivity, lastTime, Easing::Linear);
  const float p = std::pow(smoothRms, 2 - bumperSens);
  const float S = p * H + H * 0.1f;
  const float alpha = 2 * r * std::min(bumperSens, 1.0f);
  if (!snowflake.isNull() && alpha > 0) {
    const QImage &ball = tintedBumper(timelineColour(kBumpersColours, lastTime));
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    painter.setOpacity(std::min(alpha, 1.0f));
    const float step = W * 0.1f;
    for (int i = 0; i <= 10; ++i) {
      if (i == 5) continue;
      const float x = i * step;
      const float s = S * std::sin(static_cast<float>(M_PI) * x / W);
      if (!(s > 0)) continue;
      painter.drawImage(QRectF(x - s / 2, H / 2 - s / 2, s, s), ball);
    }
    painter.restore();
  }

  // The trace: left against right, rotated by 45 degrees, each segment
  // composited on its own so overlaps build up.
  const std::vector<float> left = e->getAudioDataForTime(t, 512, 0);
  const std::vector<float> right = e->getAudioDataForTime(t, 512, 1);
  const float opacity = timelineValue(kGraphicsOpacity, lastTime, Easing::Linear);
  const float width = timelineValue(kLineThickness, lastTime);
  const float gain = timelineValue(kGraphicsSensitivity, lastTime, Easing::Linear);
  Colour stroke = timelineColour(kGraphicsColours, lastTime);
  stroke.a = opacity;
  painter.setPen(QPen(toQColor(stroke), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  const size_t count = std::min(left.size(), right.size());
  QPointF previous;
  for (size_t j = 0; j < count; ++j) {
    const float a = left[j] * H * 0.5f, bb = right[j] * H * 0.5f;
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
    const QPointF point(W / 2.0 + rho * std::sin(theta + 0.78539816),
                        H / 2.0 + rho * std::cos(theta + 0.78539816));
    if (j >= 1) painter.drawLine(QLineF(previous, point));
    previous = point;
  }
  painter.end();
  graphicsContainer->setImage(graphics);

  ThemeBase::drawForTime(t);
}
