#include "themes/ElectroFlareTheme.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "scene/Fonts.h"
#include "themes/framework/ThemeColour.h"
#include "themes/framework/ThemeManager.h"

void registerTheme_ElectroFlareTheme() {
  ThemeManager::registerTheme(6, [](auto engine, auto frame, auto state) {
    return ThemeBase::create<ElectroFlareTheme>(engine, frame, state);
  });
}

namespace {
// Longest tail we read, whatever a stored state says: the slider stops at
// 1024 samples; this bounds the sample windows of a corrupt value.
constexpr int kMaxTailLength = 1 << 16;

Colour withAlpha(Colour c, float a) {
  c.a = a;
  return c;
}

// sign(v) * |v|^e (0 stays 0).
float signedPow(float v, float e) {
  if (v == 0.0f) return 0.0f;
  const float r = std::pow(std::fabs(v), e);
  return v < 0 ? -r : r;
}
}  // namespace

void ElectroFlareTheme::populateParameters() {
  auto add = [this](ThemeParameterPtr p) { parameters.push_back(std::move(p)); };
  add(makeImageParameter("Images", kImages, "Space.png", true, true, 0.5625f));
  add(makeColourParameter("Background Colours", kBackgroundColours, Colour{0.298485f, 0.229846f, 0.1307f, 1},
                          true, true));
  add(makeNumberParameter("Image Blur", kImageBlur, 1, 1, 60));
  parameters.back()->hints.callbackOnRelease = true;
  add(makeListNumberParameter("Image Transparency", kImageTransparency, 0.65f, 0, 1));
  add(makeColourParameter("Probe Colours", kProbeColours, Colour{1, 0.6f, 0.1f, 1}, true, true));
  parameters.back()->hints.nextSpaceMultiplier = 0.5f;
  add(makeSwitchParameter("Probe Center Sync", kProbeCenterSync, true));
  add(makeSwitchParameter("Probe Tail Opacity Fade", kProbeTailOpacityFade, true));
  add(makeSwitchParameter("Probe Tail Thickness Fade", kProbeTailThicknessFade, true));
  add(makeListNumberParameter("Probe Tail Length", kProbeTailLength, 470, 8, 1024));
  add(makeListNumberParameter("Probe Screen Memory", kProbeScreenMemory, 0.9f, 0, 0.9f));
  add(makeListNumberParameter("Probe Scale X", kProbeScaleX, 0.356436f, 0, 8));
  add(makeListNumberParameter("Probe Scale Y", kProbeScaleY, 1.148515f, 0, 8));
  add(makeListNumberParameter("Probe Phase Offset", kProbePhaseOffset, 0.29868f, 0, 1));
  add(makeListNumberParameter("Probe Phase Dist", kProbePhaseDist, 0.35f, 0, 0.9f));
  add(makeListNumberParameter("Probe LP Filter", kProbeLowPass, 0.39769f, 0, 1));
  add(makeListNumberParameter("Probe Line Thickness", kProbeLineThickness, 0.5f, 0.3f, 2));
  add(makeListNumberParameter("Zoom Amount X", kZoomAmountX, 30, -30, 30));
  add(makeListNumberParameter("Zoom Amount Y", kZoomAmountY, -27.722773f, -30, 30));
  add(makeFontParameter("Font", kFont, "Futura-Medium"));
  parameters.back()->hints.nextSpaceMultiplier = 1;
  add(makeColourParameter("Text 1 Colours", kText1Colours, Colour{0.8f, 0.8f, 0.8f, 1}, true, true));
  add(makeColourParameter("Text 2 Colours", kText2Colours, Colour{0.31f, 0.31f, 0.31f, 1}, true, true));
  add(makeListTextParameter("Text 1", kText1, "Electro Flare"));
  add(makeListNumberParameter("Text 1 size", kText1Size, 0.3f, 0, 1));
  add(makeListTextParameter("Text 2", kText2, "BRANNH"));
  add(makeListNumberParameter("Text 2 size", kText2Size, 0.194719f, 0, 1));
  add(makeListNumberParameter("Text 1 Offset", kText1Offset, 0.168317f, 0, 1));
  add(makeListNumberParameter("Text 2 Offset", kText2Offset, 0.914191f, 0, 1));
}

void ElectroFlareTheme::initScene() {
  lastX_ = lastY_ = 0;
  graphics_ = QImage();
  multiplier_ = static_cast<float>(bounds().width / 768.0);
  lastTime_ = 0;

  const Rect b = bounds();
  backdrop_.attach(*this, b);
  background_ = std::make_shared<scene::View>(b);
  graphicsContainer_ = std::make_shared<scene::ImageView>(b);
  drawingLabel1_ = std::make_shared<CrossFadeLabel>(Rect(0, 0, b.width, b.height));
  drawingLabel2_ = std::make_shared<CrossFadeLabel>(Rect(0, 0, b.width, b.height));
  drawingLabel1_->setTextAlignment(scene::TextAlignmentCenter);
  drawingLabel2_->setTextAlignment(scene::TextAlignmentCenter);
  for (const scene::ViewPtr &v : {background_, scene::ViewPtr(graphicsContainer_),
                                  scene::ViewPtr(drawingLabel1_), scene::ViewPtr(drawingLabel2_)})
    addSubview(v);

  updateImageCache();
  layoutScene();
}

void ElectroFlareTheme::reset() {
  // The afterglow starts afresh (an export must not begin with the
  // preview's trails).
  graphics_ = QImage();
}

void ElectroFlareTheme::setFrame(const Rect &frame) {
  ThemeBase::setFrame(frame);
  layoutScene();
}

void ElectroFlareTheme::layoutScene() {
  const Rect b = bounds();
  for (const scene::ViewPtr &v : {background_, scene::ViewPtr(graphicsContainer_)})
    if (v) v->setFrame(b);
  backdrop_.setFrame(b);
}

void ElectroFlareTheme::setParameterValue(const std::optional<Value> &value, int index) {
  ThemeBase::setParameterValue(value, index);
  // A new picture already rebuilt the copies through imageChangedAtParamIndex;
  // the blur radius needs them rebuilt here.
  if (index == kImageBlur) updateImageCache();
  if (index == kImages || index == kImageBlur) backdrop_.reload();
  drawForTime(lastTime_);
}

void ElectroFlareTheme::imageChangedAtParamIndex(int) {
  backdrop_.forget();
  updateImageCache();
}

void ElectroFlareTheme::updateImageCache() {
  backdrop_.writeCopies(*parameters[kImages], number(kImageBlur, 1.0f) * multiplier_);
}

void ElectroFlareTheme::layoutText(CrossFadeLabel &label, int sizeParam, int offsetParam, int textParam,
                                   int colourParam, float cy) {
  const float m = multiplier_;
  const float size = timelineValue(sizeParam, lastTime_) * 60 * m;
  const float offset = timelineValue(offsetParam, lastTime_);
  label.setFrame(Rect(0, cy + (2 * offset - 1) * 220 * m, bounds().width, 1.6 * size));
  showTimelineText(label, textParam, lastTime_);
  label.setTextColor(timelineColour(colourParam, lastTime_));
  label.setFont(scene::fontWithName(text(kFont), size));
}

void ElectroFlareTheme::drawForTime(float t) {
  const float mNew = static_cast<float>(bounds().width / 768.0);
  if (mNew != multiplier_) multiplier_ = mNew;
  lastTime_ = t;

  std::shared_ptr<AudioEngine> audio = engine();
  if (!audio || !background_) return;

  const float W = static_cast<float>(bounds().width), H = static_cast<float>(bounds().height);
  background_->setOpaque(false);
  background_->setBackgroundColor(timelineColour(kBackgroundColours, t));
  background_->setAlpha(1 - timelineValue(kImageTransparency, t, Easing::Linear));

  // Pictures: the copies are loaded only when the name shown changes.
  backdrop_.update(timelinePosition(kImages, t), pictureZoom(t), bounds());

  // Settings of this frame.
  const float m = multiplier_;
  const float tail = timelineValue(kProbeTailLength, t, Easing::Linear);
  const int L = std::isfinite(tail) ? static_cast<int>(std::clamp(tail, -1.0f, float(kMaxTailLength))) : 0;
  const float memory = timelineValue(kProbeScreenMemory, t, Easing::Linear);
  const bool sync = switchOn(kProbeCenterSync), opacityFade = switchOn(kProbeTailOpacityFade),
             thicknessFade = switchOn(kProbeTailThicknessFade);
  const float phase = timelineValue(kProbePhaseOffset, t, Easing::Linear);
  const float scaleX = timelineValue(kProbeScaleX, t), scaleY = timelineValue(kProbeScaleY, t);
  const float dist = timelineValue(kProbePhaseDist, t);
  const float lp = std::pow(timelineValue(kProbeLowPass, t, Easing::Linear), 4.0f);
  const float thick = timelineValue(kProbeLineThickness, t);
  const float zoomX = timelineValue(kZoomAmountX, t), zoomY = timelineValue(kZoomAmountY, t);

  const int iw = static_cast<int>(std::lround(frame().width)),
            ih = static_cast<int>(std::lround(frame().height));
  QImage bitmap;
  if (iw > 0 && ih > 0) {
    bitmap = QImage(iw, ih, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const int frames = std::max(L, 0) * 2;
    const std::vector<float> left = audio->getAudioDataForTime(t, frames, 0);
    const std::vector<float> right = audio->getAudioDataForTime(t, frames, 1);

    // Afterglow: the previous frame, faded by the memory and stretched by the
    // zoom amounts; recursive, so older frames fade and smear further.
    if (memory > 0 && !graphics_.isNull()) {
      const double gw = graphics_.width(), gh = graphics_.height();
      painter.setOpacity(std::min(memory, 1.0f));
      painter.drawImage(QRectF(-zoomX * m, -zoomY * m, gw + 2 * zoomX * m, gh + 2 * zoomY * m), graphics_);
      painter.setOpacity(1);
    }
    painter.setCompositionMode(QPainter::CompositionMode_Plus);

    const float cx = W / 2, cy = H / 2;
    if (sync) lastX_ = lastY_ = 0;
    if (L >= 1) {
      const float k = lp * 0.9999f + 0.0001f;
      const float offF = static_cast<float>(L) * phase;
      const long off = std::isfinite(offF) ? static_cast<long>(offF) : 0;
      const Colour probe = timelineColour(kProbeColours, t);
      auto sampleAt = [](const std::vector<float> &v, long i) {
        return i >= 0 && i < static_cast<long>(v.size()) ? v[i] : 0.0f;
      };
      QPointF previous;
      QPen pen;
      pen.setCapStyle(Qt::RoundCap);
      for (int i = 0; i < L; ++i) {
        const float a = sampleAt(left, i), b = sampleAt(right, i + off);
        if (!(sync && i == 0)) {
          lastX_ += k * (a - lastX_);
          lastY_ += k * (b - lastY_);
        }
        const float X = signedPow(lastX_, 1 - dist), Y = signedPow(lastY_, 1 - dist);
        const QPointF point(cx + cy * scaleX * X, cy + cy * scaleY * Y);
        if (i > 0) {
          const float f = 1 - static_cast<float>(i) / static_cast<float>(L);
          pen.setWidthF(thicknessFade ? 2 * thick * f * m : thick * m);
          pen.setColor(toQColor(withAlpha(probe, opacityFade ? f : 0.5f)));
          painter.setPen(pen);
          painter.drawLine(previous, point);
          // Every later segment starts a fresh path with butt caps.
          pen.setCapStyle(Qt::FlatCap);
        }
        previous = point;
      }
    }
  }

  // Text lines.
  const float cy = H / 2;
  layoutText(*drawingLabel1_, kText1Size, kText1Offset, kText1, kText1Colours, cy);
  layoutText(*drawingLabel2_, kText2Size, kText2Offset, kText2, kText2Colours, cy);

  graphics_ = bitmap;
  graphicsContainer_->setImage(graphics_);

  ThemeBase::drawForTime(t);
}
