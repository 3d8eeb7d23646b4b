#include "themes/ElectroFlareTheme.h"

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "scene/BandPainter.h"
#include "scene/CoveringLayers.h"
#include "scene/Fonts.h"
#include "themes/framework/ThemeColour.h"
#include "themes/framework/ThemeManager.h"

ThemeRecord themeRecord_ElectroFlareTheme() {
  return {6, "Electro Flare", "ti_electroflare", &ThemeBase::create<ElectroFlareTheme>};
}

namespace {
// Longest tail we read, whatever a stored state says: the slider stops at
// 1024 samples; this bounds the sample windows of a corrupt value.
constexpr int kMaxTailLength = 1 << 16;

Colour withAlpha(Colour c, float a) {
  c.a = a;
  return c;
}

// A whole row number y held to 0 ... height (not a number: 0).
int rowWithin(double y, int height) {
  return y > 0 ? (y < height ? static_cast<int>(y) : height) : 0;
}

// sign(v) * |v|^e (0 stays 0).
float signedPow(float v, float e) {
  if (v == 0.0f) return 0.0f;
  const float r = std::pow(std::fabs(v), e);
  return v < 0 ? -r : r;
}
}  // namespace

// One frame's bitmap of the probe and its trails: the previous frame's
// bitmap, stretched over `target` and dimmed to `opacity`, with the probe's
// strokes added on top.
//
// It is painted in horizontal strips (the bands scene::paintInBands would
// use, so the pixels are those of painting it in bands), each strip once, by
// whichever thread needs it first. A strip reads only the strips of the
// previous frame its rows sample, so the next frame's strips can be painted
// as soon as those are done, while this frame's lower strips are still
// being painted: the frames in flight follow each other down the picture
// instead of each waiting for the whole frame before it. Strips only read
// strips of earlier frames, so no thread ever waits for one waiting for it.
class ElectroFlareTheme::Trails {
 public:
  // One stroke of the probe.
  struct Segment {
    QLineF line;
    double width = 0;
    QColor colour;
    Qt::PenCapStyle cap = Qt::FlatCap;
  };
  // What the bitmap takes in of the frame before (none: nothing).
  struct Afterglow {
    std::shared_ptr<Trails> previous;
    double opacity = 0;
    QRectF target;
  };

  Trails(QSize size, Afterglow glow, double probeOpacity, std::vector<Segment> segments)
      : size_(size), glow_(std::move(glow)), probeOpacity_(probeOpacity), segments_(std::move(segments)) {
    const int bands = scene::bandCount(QRect(QPoint(0, 0), size));
    strips_ = bands < 2 ? 1 : bands;
    painted_ = std::make_unique<std::once_flag[]>(static_cast<size_t>(strips_));
    left_ = strips_;
  }

  QSize size() const { return size_; }

  // The whole bitmap: every strip not painted yet is painted now (on free
  // threads of the pool too). Null when there was no memory for it.
  QImage picture() {
    scene::runBands(strips_, [this](int i) { paintStrip(i); }, {});
    return bitmap();
  }

 private:
  QSize size_;
  Afterglow glow_;
  double probeOpacity_;
  std::vector<Segment> segments_;
  int strips_ = 1;
  std::unique_ptr<std::once_flag[]> painted_;
  // Strips still to paint; the last one lets go of the frame before.
  std::atomic<int> left_;
  std::once_flag allocated_;
  // Written strip by strip from several threads through its own pointer
  // (never through bits(), which could copy it), and shared only once whole.
  QImage bitmap_;

  int stripTop(int i) const { return size_.height() * i / strips_; }

  // The bitmap, made on first use by whichever thread comes first.
  const QImage &bitmap() {
    std::call_once(allocated_, [this] { bitmap_ = QImage(size_, QImage::Format_ARGB32_Premultiplied); });
    return bitmap_;
  }

  // Paints the strips holding rows [top, bottom).
  void paintRows(int top, int bottom) {
    for (int i = 0; i < strips_; ++i)
      if (stripTop(i) < bottom && stripTop(i + 1) > top) paintStrip(i);
  }

  void paintStrip(int i) {
    std::call_once(painted_[static_cast<size_t>(i)], [this, i] {
      if (bitmap().isNull()) return;
      const int y0 = stripTop(i), y1 = stripTop(i + 1), width = size_.width();
      const qsizetype stride = bitmap_.bytesPerLine();
      const QImage::Format format = bitmap_.format();
      auto *bits = const_cast<uchar *>(bitmap_.constBits());
      std::memset(bits + y0 * stride, 0, static_cast<size_t>(y1 - y0) * static_cast<size_t>(stride));

      // The frame before, as far as these rows read it; a view of its
      // pixels, not a copy of the image, which is still being painted below.
      QImage previous;
      if (glow_.previous) {
        const QSize ps = glow_.previous->size_;
        const auto [from, to] = rowsTheGlowReads(glow_.target, y0, y1, ps.height());
        glow_.previous->paintRows(from, to);
        const QImage &p = glow_.previous->bitmap();
        if (!p.isNull())
          previous = QImage(p.constBits(), p.width(), p.height(), p.bytesPerLine(), p.format());
      }
      // The rows the stretched frame before covers whole are composed in one
      // pass with the pixels QPainter gives (CoveringLayers.h); the painter
      // draws it over the rest (the edges and beyond).
      std::vector<QRect> glowRows{QRect(0, y0, width, y1 - y0)};
      if (!previous.isNull()) {
        const int h = size_.height();
        const int top = std::max(y0, rowWithin(std::ceil(glow_.target.top()), h));
        const int bottom = std::min(y1, rowWithin(std::floor(glow_.target.bottom()), h));
        scene::CoveringLayer layer;
        layer.picture = previous;
        layer.target = glow_.target;
        layer.opacity = glow_.opacity;
        QImage whole(bits, width, h, stride, format);
        if (top < bottom && scene::composeCoveringLayers(whole, {&layer, 1}, top, bottom))
          glowRows = {QRect(0, y0, width, top - y0), QRect(0, bottom, width, y1 - bottom)};
      }

      // The strip's own painter, placed as paintInBands places a band's.
      QImage strip(bits + y0 * stride, width, y1 - y0, stride, format);
      QPainter painter(&strip);
      if (strips_ > 1) painter.setTransform(QTransform::fromTranslate(0, -y0));
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      if (!previous.isNull()) {
        painter.setOpacity(glow_.opacity);
        for (const QRect &rows : glowRows) {
          if (rows.isEmpty()) continue;
          painter.save();
          painter.setClipRect(rows, Qt::IntersectClip);
          painter.drawImage(glow_.target, previous);
          painter.restore();
        }
      }
      painter.setOpacity(probeOpacity_);
      painter.setCompositionMode(QPainter::CompositionMode_Plus);
      QPen pen;
      for (const Segment &segment : segments_) {
        pen.setCapStyle(segment.cap);
        pen.setWidthF(segment.width);
        pen.setColor(segment.colour);
        painter.setPen(pen);
        painter.drawLine(segment.line);
      }
      painter.end();
      // Every strip painted: the frame before and the strokes are not
      // needed any more.
      if (--left_ == 0) {
        glow_.previous.reset();
        segments_.clear();
      }
    });
  }
};

std::pair<int, int> ElectroFlareTheme::rowsTheGlowReads(const QRectF &target, int y0, int y1, int height) {
  // The stretch maps row centres back through the target; smooth sampling
  // takes the row after too, and two rows more on each side spare the
  // rounding of Qt's fixed-point positions.
  if (!(target.height() > 0) || !std::isfinite(target.top()) || !std::isfinite(target.height()))
    return {0, height};
  const double scale = height / target.height();
  const double from = std::floor((y0 - target.top()) * scale) - 2,
               to = std::ceil((y1 - target.top()) * scale) + 2;
  return {rowWithin(from, height), rowWithin(to, height)};
}

ParameterTable ElectroFlareTheme::parameterTable() const {
  return withBackdrop(
      {.picture = "Space.png", .background = {0.298485f, 0.229846f, 0.1307f, 1}, .transparency = 0.65f},
      joined(
          {
              colourRow(kProbeColours, "Probe Colours", {1, 0.6f, 0.1f, 1},
                        {.list = true, .spaceAfter = 0.5f}),
              switchRow(kProbeCenterSync, "Probe Center Sync", true),
              switchRow(kProbeTailOpacityFade, "Probe Tail Opacity Fade", true),
              switchRow(kProbeTailThicknessFade, "Probe Tail Thickness Fade", true),
              numberRow(kProbeTailLength, "Probe Tail Length", 470, 8, 1024, {.list = true}),
              numberRow(kProbeScreenMemory, "Probe Screen Memory", 0.9f, 0, 0.9f, {.list = true}),
              numberRow(kProbeScaleX, "Probe Scale X", 0.356436f, 0, 8, {.list = true}),
              numberRow(kProbeScaleY, "Probe Scale Y", 1.148515f, 0, 8, {.list = true}),
              numberRow(kProbePhaseOffset, "Probe Phase Offset", 0.29868f, 0, 1, {.list = true}),
              numberRow(kProbePhaseDist, "Probe Phase Dist", 0.35f, 0, 0.9f, {.list = true}),
              numberRow(kProbeLowPass, "Probe LP Filter", 0.39769f, 0, 1, {.list = true}),
              numberRow(kProbeLineThickness, "Probe Line Thickness", 0.5f, 0.3f, 2, {.list = true}),
              numberRow(kZoomAmountX, "Zoom Amount X", 30, -30, 30, {.list = true}),
              numberRow(kZoomAmountY, "Zoom Amount Y", -27.722773f, -30, 30, {.list = true}),
              fontRow(kFont, "Font", "Futura-Medium", {.spaceAfter = 1}),
          },
          twoTextRows(kText1Colours, {.colour1 = {0.8f, 0.8f, 0.8f, 1},
                                      .colour2 = {0.31f, 0.31f, 0.31f, 1},
                                      .text1 = "Electro Flare",
                                      .offset1 = 0.168317f,
                                      .offset2 = 0.914191f,
                                      .size2 = 0.194719f})));
}

void ElectroFlareTheme::initScene() {
  lastX_ = lastY_ = 0;
  graphics_.reset();
  trails_.reset();
  unpainted_ = 0;
  multiplier_ = widthScale();
  lastTime_ = 0;

  addBackdropLayers();
  drawingLabel1_ = addTextLayer();
  drawingLabel2_ = addTextLayer();

  updateImageCache();
  layoutScene();
}

void ElectroFlareTheme::reset() {
  // The afterglow starts afresh (an export must not begin with the
  // preview's trails).
  graphics_.reset();
  trails_.reset();
  unpainted_ = 0;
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
  multiplier_ = widthScale();
  lastTime_ = t;

  std::shared_ptr<AudioEngine> audio = engine();
  if (!audio || !background_) return;

  const float W = static_cast<float>(bounds().width), H = static_cast<float>(bounds().height);
  showVeil(t, false);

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
  scene::DrawingPtr drawing;
  std::shared_ptr<Trails> trails;
  if (iw > 0 && ih > 0) {
    const int frames = std::max(L, 0) * 2;
    const std::vector<float> left = audio->getAudioDataForTime(t, frames, 0);
    const std::vector<float> right = audio->getAudioDataForTime(t, frames, 1);

    // Afterglow: the previous frame, faded by the memory and stretched by the
    // zoom amounts; recursive, so older frames fade and smear further.
    // Tuned per 30 fps frame: at 60 fps each frame keeps the square root of
    // the memory and stretches half as far, and the probe is added more
    // faintly, so a steady probe's glow adds up to the same brightness.
    const float kept = std::min(memory, 1.0f);
    Trails::Afterglow glow;
    if (memory > 0 && graphics_ && trails_) {
      // A long run of frames that nobody rendered (a warm-up, a still frame
      // late in the song) is painted now and then, so painting one never
      // has to reach far back.
      unpainted_ = graphics_->painted() ? 0 : unpainted_ + 1;
      if (unpainted_ >= kMostUnpainted) {
        graphics_->picture();
        unpainted_ = 0;
      }
      const QSize previous = trails_->size();
      const double gw = previous.width(), gh = previous.height();
      const float zx = zoomX * frameSteps(), zy = zoomY * frameSteps();
      glow.previous = trails_;
      glow.opacity = keptPerFrame(kept);
      glow.target = QRectF(-zx * m, -zy * m, gw + 2 * zx * m, gh + 2 * zy * m);
    }
    const double probeOpacity = kept <= 0  ? 1.0f
                                : kept < 1 ? (1 - keptPerFrame(kept)) / (1 - kept)
                                           : frameSteps();

    // The probe's reach is half the shorter side: the height of a wide
    // frame, the width of an upright one.
    const float cx = W / 2, cy = H / 2, reach = std::min(cx, cy);
    if (sync) lastX_ = lastY_ = 0;
    std::vector<Trails::Segment> segments;
    if (L >= 1) {
      const float k = lp * 0.9999f + 0.0001f;
      const float offF = static_cast<float>(L) * phase;
      const long off = std::isfinite(offF) ? static_cast<long>(offF) : 0;
      const Colour probe = timelineColour(kProbeColours, t);
      auto sampleAt = [](const std::vector<float> &v, long i) {
        return i >= 0 && i < static_cast<long>(v.size()) ? v[i] : 0.0f;
      };
      QPointF previous;
      segments.reserve(size_t(L));
      for (int i = 0; i < L; ++i) {
        const float a = sampleAt(left, i), b = sampleAt(right, i + off);
        if (!(sync && i == 0)) {
          lastX_ += k * (a - lastX_);
          lastY_ += k * (b - lastY_);
        }
        const float X = signedPow(lastX_, 1 - dist), Y = signedPow(lastY_, 1 - dist);
        const QPointF point(cx + reach * scaleX * X, cy + reach * scaleY * Y);
        if (i > 0) {
          const float f = 1 - static_cast<float>(i) / static_cast<float>(L);
          // Every segment after the first starts a fresh path with butt caps.
          segments.push_back({QLineF(previous, point), thicknessFade ? 2 * thick * f * m : thick * m,
                              toQColor(withAlpha(probe, opacityFade ? f : 0.5f)),
                              segments.empty() ? Qt::RoundCap : Qt::FlatCap});
        }
        previous = point;
      }
    }
    // Painted when the frame is rendered, strip by strip after the strips of
    // the frame before that it takes in (see Trails), beside the rest of the
    // frames' painting.
    trails = std::make_shared<Trails>(QSize(iw, ih), std::move(glow), probeOpacity, std::move(segments));
    drawing =
        scene::makeSuppliedDrawing(QSize(iw, ih), [trails](QImage &bitmap) { bitmap = trails->picture(); });
  }

  // Text lines.
  const float cy = H / 2;
  layoutText(*drawingLabel1_, kText1Size, kText1Offset, kText1, kText1Colours, cy);
  layoutText(*drawingLabel2_, kText2Size, kText2Offset, kText2, kText2Colours, cy);

  graphics_ = drawing;
  trails_ = trails;
  if (drawing)
    graphicsContainer_->setDrawing(drawing);
  else
    graphicsContainer_->setImage(QImage());

  ThemeBase::drawForTime(t);
}
