/*
 * Implements the base of every theme: it builds a theme in a fixed order (frame, parameter list,
 * stored values, scene, fade overlay), draws each frame against one settings snapshot, renders
 * opaque bitmaps for the preview and export, applies edited values and reads parameters for
 * themes, and finds pictures. drawFrame raises inFrame_ so settings() returns the snapshot while
 * drawing. renderingFrame_ is raised around movie frames so mayDoForegroundWork stays true. The
 * frame-rate helpers rescale per-frame steps that were tuned at 30 fps.
 */
#include "themes/framework/ThemeBase.h"

#include "scene/ImageUtils.h"

#include <QFileInfo>
#include <QImageReader>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <utility>

#include "parameters/ParameterCodec.h"
#include "scene/Files.h"
#include "scene/Resources.h"
#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/ImageStore.h"

ThemeBase::ThemeBase() = default;
ThemeBase::~ThemeBase() = default;

void ThemeBase::initWithAudioEngine(const std::shared_ptr<AudioEngine> &engine, const Rect &frame,
                                    const QByteArray *state) {
  // The first frame goes through the (virtual) setFrame like every later one,
  // so scaleRatio is set before the theme builds anything. Theme overrides
  // see no scene yet and must cope with missing children.
  setFrame(frame);
  audioEngine = engine;
  setClipsToBounds(true);
  setOpaque(true);

  parameters.clear();
  populateParameters();
  stateError_.clear();
  // Stored values are read only after the list exists, because deserialize fills records already
  // in it. On failure the defaults stay and stateError_ keeps the reason.
  if (state && !deserialize(*state, &stateError_))
    qWarning().noquote() << "Stored theme parameters ignored:" << stateError_;
  initScene();

  // Added last so it covers everything the scene made; the first drawForTime
  // sets its alpha (and colour when the fade is on).
  fadeView = std::make_shared<scene::View>(bounds());
  fadeView->setBackgroundColor(Colour{1, 0, 0, 1});
  fadeView->setAlpha(1);
  addSubview(fadeView);
}

void ThemeBase::populateParameters() {
  parameters = makeParameters(parameterTable());
}

void ThemeBase::setFrame(const Rect &frame) {
  // Example: a frame 800 wide gives scaleRatio 2, and widthScale gives 800 / 768 ≈ 1.04.
  scaleRatio = static_cast<float>(frame.width / 400.0);
  if (multiplierFollowsFrame()) multiplier_ = widthScale(frame.width);
  scene::View::setFrame(frame);
  // Null during the first call from initWithAudioEngine, because the overlay is made after
  // initScene.
  if (fadeView) fadeView->setFrame(bounds());
  layoutScene();
  updateTexts();
}

// Worked numbers for F = 2 and T = 10: t = 0.5 gives 0.75, t = 5 gives 0, and t = 9 gives 1 - 1/2
// = 0.5. For a short song with T = 3 and t = 1.2, the fade-in's 0.4 is replaced by the fade-out's
// 0.1.
float ThemeBase::fadeAlpha(float t, float fadeTime, float totalTime) {
  // A fade time of 0 (or a nonsensical one) means no fade at all.
  if (!(fadeTime > 0) || !std::isfinite(fadeTime)) return 0;
  float alpha = t < fadeTime ? (fadeTime - t) / fadeTime : 0.0f;
  // The fade-out wins where both apply (songs shorter than two fade times).
  if (t > totalTime - fadeTime) alpha = 1 - (totalTime - t) / fadeTime;
  // An infinite t makes the fade-out term infinite, and this reads it as no fade rather than
  // clamping it to 1.
  if (!std::isfinite(alpha)) return 0;
  return std::clamp(alpha, 0.0f, 1.0f);
}

void ThemeBase::drawFrame(float t) {
  settings_ = currentThemeSettings();
  inFrame_ = true;
  drawForTime(t);
  inFrame_ = false;
}

const ThemeSettings &ThemeBase::settings() {
  // Outside a frame, each call locks the source and copies fresh settings.
  if (!inFrame_) settings_ = currentThemeSettings();
  return settings_;
}

void ThemeBase::drawForTime(float t) {
  // Nothing is drawn until initWithAudioEngine has made the overlay.
  if (!fadeView) return;
  float alpha = 0;
  const ThemeSettings &s = settings();
  if (s.fade) {
    fadeView->setBackgroundColor(s.fadeColour);
    // With the fade off, alpha stays 0, so the overlay is invisible and keeps its last colour.
    alpha = fadeAlpha(t, s.fadeTime, getTotalTime());
  }
  fadeView->setAlpha(alpha);
  fadeView->setFrame(bounds());
}

// --- frame provider

float ThemeBase::getTotalTime() {
  auto e = engine();
  // An expired engine gives a length of 0, which makes timeline readers and fadeAlpha see an empty
  // song.
  return e ? e->getTotalTime() : 0.0f;
}

QImage ThemeBase::frameForTime(float t, Size) {
  // The picture always has the theme's own size; the renderer sets the
  // theme's frame to the output size beforehand.
  renderingFrame_ = true;
  // The flag makes mayDoForegroundWork true for the whole draw, even with the window in the
  // background.
  drawFrame(t);
  renderingFrame_ = false;
  return getUIImage();
}

void ThemeBase::warmUpBefore(int64_t first, int fps) {
  // Example: 4 s at 30 fps is 120 frames. For first = 50 the start clamps to 0, so frames 0 to 49
  // are drawn at times k / 30. For first = 0 nothing is drawn.
  const int64_t warmUp = int64_t(std::ceil(kWarmUpSeconds * float(fps)));
  renderingFrame_ = true;
  for (int64_t k = std::max<int64_t>(0, first - warmUp); k < first; ++k) drawFrame(float(k) / float(fps));
  renderingFrame_ = false;
}

ThemeBase::FrameRaster ThemeBase::captureFrame(float t, Size) {
  renderingFrame_ = true;
  drawFrame(t);
  renderingFrame_ = false;
  scene::ViewPtr snapshot = this->snapshot();
  // The lambda holds the snapshot, so the painting can run later on another thread while the live
  // tree draws the next frame.
  return [snapshot](QImage canvas) { return renderOpaque(*snapshot, std::move(canvas)); };
}

QString ThemeBase::pathForAudioFile() {
  auto e = engine();
  return e ? e->getAudioPath() : QString();
}

QImage ThemeBase::getUIImage() {
  return renderOpaque(*this);
}

QImage ThemeBase::renderOpaque(const scene::View &root, QImage canvas) {
  // Everything is composited over black, so the bitmap is opaque: mark it as
  // such (same layout, no copy; a premultiplied pixel read as RGB32 is its
  // colour over black).
  QImage image = root.renderToImage(true, std::move(canvas));
  if (image.format() == QImage::Format_ARGB32_Premultiplied) image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

bool ThemeBase::mayDoForegroundWork() {
  return renderingFrame_ || settings().appInForeground;
}

// --- parameter provider

int ThemeBase::getNumParameters() {
  return static_cast<int>(parameters.size());
}

ThemeParameterPtr ThemeBase::getParameterWithIndex(int index) {
  // A negative or too-large index yields nullptr, and every reader below turns that into its empty
  // value.
  if (index < 0 || index >= getNumParameters()) return nullptr;
  return parameters[index];
}

void ThemeBase::setParameterValue(const std::optional<Value> &value, int index) {
  ThemeParameterPtr p = getParameterWithIndex(index);
  // Only a resolved index reaches parameterChanged and updateTexts. After that, each type reaches
  // them, even when the value was ignored.
  if (!p) return;
  switch (p->type) {
    case ParameterTypeFloat:
      // Held to the slider's range like stored values (NaN: the default).
      if (value) p->valueNumber = p->numberInRange(*value);
      break;
    case ParameterTypeSwitch:
    case ParameterTypeOption:
      if (value) p->valueNumber = *value;
      break;
    case ParameterTypeString:
      // A missing value clears the text.
      p->valueString = value ? std::optional<QString>(value->toString()) : std::nullopt;
      break;
    case ParameterTypeImage:
      p->valueString = value ? std::optional<QString>(value->toString()) : std::nullopt;
      // Runs for a missing value too, so a cleared picture is dropped.
      imageChangedAtParamIndex(p->index);
      break;
    case ParameterTypeColour:
      // A missing or non-colour value leaves the colour as it was.
      if (value && value->isColour()) {
        p->colour = value->toColour();
        p->holdToRange();
      }
      break;
    case ParameterTypeFont:
      if (value) p->valueString = value->toString();
      break;
    default:
      break;
  }
  parameterChanged(index);
  updateTexts();
}

void ThemeBase::updatePlayerAtFactor(float factor) {
  auto e = engine();
  // While playing, the player draws on its own, so this only scrubs when stopped. Example: factor
  // 0.5 on a 180 s song draws t = 90.
  if (e && e->isPlaying()) return;
  drawFrame(getTotalTime() * factor);
}

// --- pictures

QImage ThemeBase::getImageWithFilename(const std::optional<QString> &name) {
  if (!name || name->isEmpty()) return {};
  const QImage kept = derivedPictureInMemory(*name);
  if (!kept.isNull()) return kept;
  // A name that is not a resource must be an existing file in the writable folder. Its copy in
  // memory is preferred to reading the disk.
  QString path = scene::resourcePath(*name);
  if (path.isEmpty()) {
    path = writableFile(*name);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    const QImage written = writtenCopyInMemory(path);
    if (!written.isNull()) return written;
  }
  QString error;
  // A failed read is logged and returns the null image.
  QImage image = scene::readBoundedPicture(path, &error);
  if (image.isNull()) qWarning().noquote() << "Could not read picture" << path << ":" << error;
  return image;
}

QStringList ThemeBase::getImageList() {
  QStringList names;
  // Lists each image parameter's own name and then every list entry, keeping duplicates.
  for (const auto &p : parameters) {
    if (!p || p->type != ParameterTypeImage) continue;
    if (p->valueString) names << *p->valueString;
    if (p->isList && p->valueList)
      for (const Value &v : *p->valueList) names << v.toString();
  }
  return names;
}

// --- stored form

QByteArray ThemeBase::serialize() {
  return serializeParameterList(parameters);
}

bool ThemeBase::deserialize(const QByteArray &data, QString *error) {
  return deserializeParameterList(parameters, data, error);
}

// --- reading parameters

float ThemeBase::number(int index, float fallback) {
  ThemeParameterPtr p = getParameterWithIndex(index);
  // A record without a number gives the fallback.
  return p && p->valueNumber ? p->valueNumber->toFloat() : fallback;
}

bool ThemeBase::switchOn(int index) {
  ThemeParameterPtr p = getParameterWithIndex(index);
  return p && p->valueNumber && p->valueNumber->toBool();
}

Colour ThemeBase::colour(int index) {
  ThemeParameterPtr p = getParameterWithIndex(index);
  return p && p->colour ? *p->colour : Colour{};
}

QString ThemeBase::text(int index) {
  ThemeParameterPtr p = getParameterWithIndex(index);
  return p && p->valueString ? *p->valueString : QString();
}

float ThemeBase::timelineValue(int index, float t, Easing easing) {
  ThemeParameterPtr p = getParameterWithIndex(index);
  if (!p) return 0;
  // Linear passes curve 0; otherwise the user's curve number is used.
  return getTimelineFloatValue(*p, t, getTotalTime(), userTransitionFactor(),
                               easing == Easing::Linear ? 0 : userTransitionCurve());
}

Colour ThemeBase::timelineColour(int index, float t) {
  ThemeParameterPtr p = getParameterWithIndex(index);
  if (!p) return {};
  return getTimelineColour(*p, t, getTotalTime(), userTransitionFactor());
}

QString ThemeBase::timelineText(int index, float t) {
  const TransitionInfo info = timelinePosition(index, t);
  // The previous value is preferred, so the old text holds through the transition. The current
  // value shows only when there is no previous one.
  const std::optional<Value> &shown = info.previous ? info.previous : info.current;
  return shown ? shown->toString() : QString();
}

static std::optional<QString> asText(const std::optional<Value> &v) {
  if (!v) return std::nullopt;
  return v->toString();
}

void ThemeBase::showTimelineText(CrossFadeLabel &label, int index, float t) {
  if (!getParameterWithIndex(index)) return;
  const TransitionInfo info = timelinePosition(index, t);
  label.setTransition(info.factor);
  label.setText1(asText(info.current));
  label.setText2(asText(info.previous));
  // Without a previous text, both texts are the same, so any blend factor shows one text.
  if (!label.text2()) label.setText2(label.text1());
}

TransitionInfo ThemeBase::timelinePosition(int index, float t) {
  ThemeParameterPtr p = getParameterWithIndex(index);
  if (!p) return {};
  return getTimelinePositionInfo(*p, t, getTotalTime(), userTransitionFactor());
}

std::shared_ptr<CrossFadeLabel> ThemeBase::addTextLayer() {
  const Rect b = bounds();
  auto layer = std::make_shared<CrossFadeLabel>(Rect(0, 0, b.width, b.height));
  addSubview(layer);
  return layer;
}

QSize ThemeBase::frameBitmapSize() const {
  const Rect fr = frame();
  // Rounded, then held to at least 1. Example: a frame 0.4 wide gives 1, and 799.6 gives 800.
  return QSize(std::max(1, static_cast<int>(std::lround(fr.width))),
               std::max(1, static_cast<int>(std::lround(fr.height))));
}

scene::DrawingPtr ThemeBase::paintLater(scene::ImageView &view, scene::Drawing::Paint paint,
                                        std::optional<QRect> reach) {
  scene::DrawingPtr drawing = scene::makeDrawing(frameBitmapSize(), std::move(paint), reach);
  view.setDrawing(drawing);
  return drawing;
}

void ThemeBase::setFramesPerSecond(int fps) {
  // A rate of zero or below falls back to 30.
  framesPerSecond_ = fps > 0 ? fps : kTunedFramesPerSecond;
}

float ThemeBase::keptPerFrame(float keep) const {
  // Example at 60 fps: keep 0.95 becomes 0.95^0.5 ≈ 0.9747, and two drawn frames keep 0.95 again.
  // Rates of 30, and keep values of zero, below zero or NaN, pass through unchanged.
  if (framesPerSecond_ == kTunedFramesPerSecond || !(keep > 0)) return keep;
  return std::pow(keep, frameSteps());
}

float ThemeBase::followPerFrame(float share) const {
  if (framesPerSecond_ == kTunedFramesPerSecond || !(share < 1)) return share;
  // Example at 60 fps: share 0.2 becomes 1 - 0.8^0.5 ≈ 0.106, so two drawn frames leave 0.8 of the
  // gap, like one 30 fps frame. Shares of 1 or more pass through.
  return 1 - std::pow(1 - share, frameSteps());
}

float ThemeBase::pictureZoom(float t) {
  // sin runs from -1 to 1, so the zoom runs from 1 to 1.4, with a period of 2π / 0.1 ≈ 62.8 s.
  return settings().zoom ? (std::sin(static_cast<float>(t * 0.1)) + 1) * 0.2f + 1 : 1.0f;
}

QString ThemeBase::writableFile(const QString &name) {
  // Outside a frame this reads fresh settings, so a changed writable folder shows at once.
  return fileInFolder(settings().writableFolder, name);
}
