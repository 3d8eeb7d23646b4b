#include "themes/BreakingNewsTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "scene/Bars.h"
#include "scene/Fonts.h"
#include "scene/ImageUtils.h"
#include "themes/framework/ThemeColour.h"
#include "themes/framework/ThemeManager.h"

ThemeRecord themeRecord_BreakingNewsTheme() {
  return {11, "Breaking News", "ti_breaking", &ThemeBase::create<BreakingNewsTheme>};
}

ParameterTable BreakingNewsTheme::parameterTable() const {
  return withBackdrop(
      {.picture = "BreakingNews.png",
       .background = {0.030303f, 0.027548f, 0.024242f, 1},
       .transparency = 0.74f,
       .imagesName = "Bkg Image",
       .blurName = "Bkg Image Blur",
       .transparencyName = "Bkg Image Transparency"},
      {
          switchRow(kFgVisible, "Foreground Image Visible", true, {.spaceAfter = 1}),
          pictureRow(kFgImage, "Foreground Image", "BreakingNewsFG.png", {.list = true, .aspectRatio = -1}),
          numberRow(kFgX, "Foreground Image X", 168.55446f, -384, 384, {.list = true}),
          numberRow(kFgY, "Foreground Image Y", -32.950497f, -384, 384, {.list = true}),
          numberRow(kFgSize, "Foreground Image Size", 0.255776f, 0, 1, {.list = true}),
          numberRow(kFgShadow, "Foreground Image Shadow", 15.907591f, 0, 20),
          colourRow(kText1Colour, "Text 1 Colour", {0.902223f, 0.933333f, 0.922586f, 1}, {.list = true}),
          numberRow(kText1Opacity, "Text 1 Opacity", 1, 0, 1, {.list = true}),
          numberRow(kText1X, "Text 1 X Offset", -204.0396f, -384, 384, {.list = true}),
          numberRow(kText1Y, "Text 1 Y Offset", -170.37624f, -216, 216, {.list = true}),
          textRow(kText1, "Text 1", "Breaking News!", {.list = true}),
          numberRow(kText1Size, "Text 1 Size", 37.623764f, 0, 120, {.list = true}),
          fontRow(kText1Font, "Text 1 Font", "HelveticaNeue-Light"),
          colourRow(kText2Colour, "Text 2 Colour", {0.824597f, 0.85303f, 0.843208f, 1}, {.list = true}),
          numberRow(kText2Opacity, "Text 2 Opacity", 1, 0, 1, {.list = true}),
          numberRow(kText2X, "Text 2 X Offset", 287.68317f, -384, 384, {.list = true}),
          numberRow(kText2Y, "Text 2 Y Offset", 96.237625f, -216, 216, {.list = true}),
          textRow(kText2, "Text 2", "Photo: Tamsin Orrow", {.list = true}),
          numberRow(kText2Size, "Text 2 Size", 12.871287f, 0, 120, {.list = true}),
          fontRow(kText2Font, "Text 2 Font", "HelveticaNeue-Light", {.spaceAfter = 0.5f}),
          textRow(kSubtitles, "Subtitles", "", {.list = true}),
          colourRow(kSubtitlesColour, "Subtitles Colour", {1, 1, 1, 1}),
          numberRow(kSubtitlesX, "Subtitles X", 0, -384, 384),
          numberRow(kSubtitlesY, "Subtitles Y", 200, -216, 216),
          numberRow(kSubtitlesWidth, "Subtitles Width", 382.934f, 50, 768),
          fontRow(kSubtitlesFont, "Subtitles Font", "DINAlternate-Bold"),
          numberRow(kSubtitlesFontSize, "Subtitles Font Size", 24, 14, 50),
          switchRow(kSubtitlesBkgAutoresize, "Subtitles Bkg Autoresize", true),
          colourRow(kSubtitlesBkgColour, "Subtitles Bkg Colour", {0, 0, 0, 1}),
          numberRow(kSubtitlesBkgTransparency, "Subtitles Bkg Transparency", 0.4f, 0, 1),
          colourRow(kWaveColour, "Wave Colour", {0.767475f, 0.793939f, 0.784797f, 1}, {.list = true}),
          numberRow(kWaveOpacity, "Wave Opacity", 1, 0, 1, {.list = true}),
          numberRow(kWaveSensitivity, "Wave Sensitivity", 1.292079f, 0, 3, {.list = true}),
          numberRow(kWaveLineThickness, "Wave Line Thickness", 1.762376f, 1, 8,
                    {.list = true, .spaceAfter = 0.5f}),
          switchRow(kWaveSmoothing, "Wave Smoothing", false),
          switchRow(kWaveDrawUps, "Wave Draw Ups", true),
          switchRow(kWaveDrawDowns, "Wave Draw Downs", true),
          numberRow(kWaveX, "Wave X", -204.0396f, -384, 384, {.list = true}),
          numberRow(kWaveY, "Wave Y", 8.554456f, -216, 216, {.list = true}),
          numberRow(kWaveWidth, "Wave Width", 0.334983f, 0, 1, {.list = true}),
      });
}

// --- scene

void BreakingNewsTheme::initScene() {
  const Rect b = bounds();
  multiplier_ = widthScale();

  addBackdropLayers();
  fgImageView_ = std::make_shared<ForegroundView>(b);
  fgImageView_->setContentMode(scene::ContentMode::ScaleToFill);
  fgImageView_->setClipsToBounds(false);
  addSubview(fgImageView_);
  text1_ = addTextLayer();
  text2_ = addTextLayer();
  subtitle_ = std::make_shared<SubtitlePlate>(Rect(0, 0, b.width, b.height));
  subtitle_->setTextAlignment(scene::TextAlignmentCenter);
  addSubview(subtitle_);

  updateImageCache();
  syncFGImage();
  updateTexts();
  layoutScene();
}

void BreakingNewsTheme::layoutScene() {
  BackdropTheme::layoutScene();
  const Rect b = bounds();
  for (const scene::ViewPtr &v : {scene::ViewPtr(fgImageView_), scene::ViewPtr(subtitle_)})
    if (v) v->setFrame(b);
  // The strip lays itself out at its next setText.
  subtitleKey_.reset();
}

void BreakingNewsTheme::reset() {
  fftValues_.fill(0);
}

// --- pictures

QImage BreakingNewsTheme::foregroundPicture(const QString &name) {
  auto it = fgPictures_.find(name);
  if (it != fgPictures_.end()) return it->second;
  // Keep at most the pictures of one list (own value + five entries); a
  // name that is no longer used falls out when the list changes.
  if (fgPictures_.size() >= 8) fgPictures_.clear();
  QImage image = getImageWithFilename(name);
  fgPictures_.emplace(name, image);
  return image;
}

void BreakingNewsTheme::imageChangedAtParamIndex(int index) {
  if (index == kImages) return BackdropTheme::imageChangedAtParamIndex(index);
  // A picked picture may reuse the name of the one it replaces.
  fgPictures_.clear();
  syncFGImage();
}

void BreakingNewsTheme::syncFGImage() {
  if (!fgImageView_) return;
  ThemeParameterPtr p = getParameterWithIndex(kFgImage);
  if (p && p->valueString && !p->valueString->isEmpty()) {
    fgImage_ = foregroundPicture(*p->valueString);
    fgImageView_->setImage(fgImage_);
    const float s = number(kFgShadow);
    if (s > 0) {
      scene::Shadow &shadow = fgImageView_->dropShadow();
      shadow.colour = Colour{0, 0, 0, 1};
      shadow.offset = Size{0, 1};
      shadow.opacity = 0.7f;
      shadow.radius = s * multiplier_;
    }
    fgImageView_->setClipsToBounds(false);
  } else {
    fgImage_ = QImage();
    fgImageView_->setImage(QImage());
  }
  setFGImageParams();
}

void BreakingNewsTheme::setFGImageParams() {
  if (!fgImageView_) return;
  // The picture switches at its markers without a blend: the one being left
  // holds until the marker is reached.
  const QString name = timelineText(kFgImage, lastTime_);
  fgImage_ = name.isEmpty() ? QImage() : foregroundPicture(name);

  const float s = number(kFgShadow);
  scene::Shadow &shadow = fgImageView_->dropShadow();
  shadow.colour = Colour{0, 0, 0, 1};
  if (s > 0) {
    shadow.offset = Size{0, 1};
    shadow.opacity = 0.7f;
    shadow.radius = s * multiplier_;
  }
  fgImageView_->setClipsToBounds(false);
  if (fgImage_.isNull()) {
    if (!fgImageView_->image().isNull()) fgImageView_->setImage(QImage());
    return;
  }

  fgImageView_->setHidden(!switchOn(kFgVisible));
  // The frame-to-frame radius is the setting itself, in points.
  shadow.radius = s;
  const float m = multiplier_;
  const double W = bounds().width, H = bounds().height;
  const float S = timelineValue(kFgSize, lastTime_, Easing::Linear);
  const float X = timelineValue(kFgX, lastTime_, Easing::Linear) * m,
              Y = timelineValue(kFgY, lastTime_, Easing::Linear) * m;
  const double w = static_cast<double>(S) * fgImage_.width() * m;
  const double h = static_cast<double>(S) * fgImage_.height() * m;
  fgImageView_->setFrame(Rect(X + W / 2 - w / 2, Y + H / 2 - h / 2, w, h));
  const QImage picture = displayCopy(w, h);
  if (fgImageView_->image().cacheKey() != picture.cacheKey()) fgImageView_->setImage(picture);
}

QImage BreakingNewsTheme::displayCopy(double w, double h) {
  // A picture shrunk on the fly at every frame would be sampled coarsely (and
  // shimmer); a copy scaled once with area averaging to the size it is shown
  // at looks right and is cheaper to draw. It is made again only when the
  // picture or its size on screen changes.
  const QSize target(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
  if (target.isEmpty() || target.width() >= fgImage_.width() || target.height() >= fgImage_.height())
    return fgImage_;
  if (fgShownKey_ != fgImage_.cacheKey() || fgShown_.size() != target) {
    fgShown_ = scene::scaledHighQuality(
        fgImage_, Size{static_cast<double>(target.width()), static_cast<double>(target.height())});
    fgShownKey_ = fgImage_.cacheKey();
  }
  return fgShown_;
}

// --- the foreground's view

bool BreakingNewsTheme::ForegroundView::hasDropShadow() const {
  return dropShadow_.opacity > 0 && dropShadow_.colour.a > 0 && !image().isNull();
}

int BreakingNewsTheme::ForegroundView::shadowMargin() const {
  const double r = dropShadow_.radius;
  return r > 1 && std::isfinite(r) ? static_cast<int>(std::ceil(r * 3)) + 1 : 0;
}

Rect BreakingNewsTheme::ForegroundView::contentExtent() const {
  const Rect b = bounds();
  if (!hasDropShadow()) return b;
  const double mx = shadowMargin() + std::fabs(dropShadow_.offset.width);
  const double my = shadowMargin() + std::fabs(dropShadow_.offset.height);
  return Rect(b.x - mx, b.y - my, b.width + 2 * mx, b.height + 2 * my);
}

scene::ViewPtr BreakingNewsTheme::ForegroundView::copySelf() const {
  return scene::ViewPtr(new ForegroundView(*this));
}

QImage BreakingNewsTheme::ForegroundView::shade() const {
  const Rect b = bounds();
  const ShadeKey key{image().cacheKey(), static_cast<int>(std::lround(b.width)),
                     static_cast<int>(std::lround(b.height)), dropShadow_.radius, dropShadow_.colour};
  std::lock_guard lock(shade_->mutex);
  if (key == shade_->key) return shade_->image;
  shade_->key = key;
  shade_->image = QImage();
  if (key.width <= 0 || key.height <= 0) return {};
  const int margin = shadowMargin();
  QImage shape(key.width + 2 * margin, key.height + 2 * margin, QImage::Format_ARGB32_Premultiplied);
  if (shape.isNull()) return {};
  shape.fill(Qt::transparent);
  {
    QPainter sp(&shape);
    sp.setRenderHint(QPainter::SmoothPixmapTransform);
    sp.drawImage(QRectF(margin, margin, key.width, key.height), image());
    sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
    sp.fillRect(shape.rect(), toQColor(dropShadow_.colour));
  }
  shade_->image = scene::gaussianBlur(shape, std::max(0.0, dropShadow_.radius));
  return shade_->image;
}

void BreakingNewsTheme::ForegroundView::drawContent(QPainter &painter) const {
  if (hasDropShadow()) {
    const QImage s = shade();
    if (!s.isNull()) {
      const Rect b = bounds();
      const int margin = shadowMargin();
      painter.save();
      painter.setOpacity(painter.opacity() * std::clamp(static_cast<double>(dropShadow_.opacity), 0.0, 1.0));
      painter.drawImage(
          QRectF(b.x - margin + dropShadow_.offset.width, b.y - margin + dropShadow_.offset.height,
                 b.width + 2 * margin, b.height + 2 * margin),
          s);
      painter.restore();
    }
  }
  scene::ImageView::drawContent(painter);
}

// --- texts

void BreakingNewsTheme::layoutText(CrossFadeLabel &label, int colourParam, int opacityParam, int xParam,
                                   int yParam, int textParam, int sizeParam, int fontParam, size_t fontSlot) {
  const float m = multiplier_;
  const float size = timelineValue(sizeParam, lastTime_) * m;
  FontKey &key = fonts_[fontSlot];
  const QString fontName = text(fontParam);
  if (key.name != fontName || key.size != size) {
    key = {fontName, size};
    label.setFont(scene::fontWithName(fontName, std::max(size, 0.0f)));
  }
  const double H = bounds().height, W = bounds().width;
  // A full-width box: the text is centred in it, so x moves it sideways.
  label.setFrame(Rect(timelineValue(xParam, lastTime_) * m, H / 2 + timelineValue(yParam, lastTime_) * m, W,
                      size * 1.6));
  showTimelineText(label, textParam, lastTime_);
  label.setTextColor(timelineColour(colourParam, lastTime_));
  label.setAlpha(timelineValue(opacityParam, lastTime_, Easing::Linear));
}

void BreakingNewsTheme::updateTexts() {
  if (!text1_ || !text2_ || !subtitle_) return;
  layoutText(*text1_, kText1Colour, kText1Opacity, kText1X, kText1Y, kText1, kText1Size, kText1Font, 0);
  layoutText(*text2_, kText2Colour, kText2Opacity, kText2X, kText2Y, kText2, kText2Size, kText2Font, 1);

  // The caption strip: plain values without timelines, and its text.
  const float m = multiplier_;
  subtitle_->setTextColor(colour(kSubtitlesColour));
  Colour plate = colour(kSubtitlesBkgColour);
  plate.a = number(kSubtitlesBkgTransparency);
  subtitle_->setBkgColor(plate);

  SubtitleKey key;
  key.text = timelineText(kSubtitles, lastTime_);
  key.font = text(kSubtitlesFont);
  key.size = number(kSubtitlesFontSize) * m;
  key.x = number(kSubtitlesX) * m;
  // The strip's anchor keeps its place in the frame: its offset below the
  // centre follows the height (432 design points), so a caption near the
  // bottom of a wide frame stays near the bottom of an upright one; its size
  // and width follow the width, as everything else.
  key.y = number(kSubtitlesY) * static_cast<float>(bounds().height / 432.0);
  key.width = number(kSubtitlesWidth) * m;
  key.autoresize = switchOn(kSubtitlesBkgAutoresize);
  key.frame = subtitle_->frame();
  // Measuring and wrapping the text is the costly part: done only when the
  // text or its layout changed.
  if (subtitleKey_ && *subtitleKey_ == key) return;
  subtitle_->setAutoresizePlate(key.autoresize);
  FontKey &fk = fonts_[2];
  if (fk.name != key.font || fk.size != key.size) {
    fk = {key.font, key.size};
    subtitle_->setFont(scene::fontWithName(key.font, std::max(key.size, 0.0f)));
  }
  subtitle_->setX(key.x, key.y);
  subtitle_->setWidth(key.width);
  subtitle_->setText(key.text);
  subtitleKey_ = key;
}

// --- frame

void BreakingNewsTheme::drawForTime(float t) {
  // In the background the preview pauses; a movie frame is always drawn.
  if (!mayDoForegroundWork()) return;
  if (!background_) return;

  const Rect b = bounds();
  multiplier_ = widthScale();
  background_->setOpaque(false);
  // The veil's alpha is taken at the previous frame's time.
  background_->setAlpha(1 - timelineValue(kImageTransparency, lastTime_, Easing::Linear));

  auto e = engine();
  if (!e) return;

  lastTime_ = t;
  background_->setBackgroundColor(timelineColour(kBackgroundColours, t));

  setFGImageParams();

  // Background pictures: the blurred copies are read only when the name
  // shown changes; the one reached fades in over the one left, and both
  // breathe about the frame's centre.
  backdrop_.update(timelinePosition(kImages, t), pictureZoom(t), b);

  updateTexts();

  drawWaveform(t, e->getAudioDataForTime(t, kSamples));

  ThemeBase::drawForTime(t);
}

void BreakingNewsTheme::drawWaveform(float t, const std::vector<float> &samples) {
  const float m = multiplier_;
  Colour stroke = timelineColour(kWaveColour, t);
  stroke.a = timelineValue(kWaveOpacity, lastTime_, Easing::Linear);
  const float sens = timelineValue(kWaveSensitivity, lastTime_, Easing::Linear);
  const float WW = timelineValue(kWaveWidth, lastTime_, Easing::Linear);
  const float X0 = timelineValue(kWaveX, lastTime_, Easing::Linear) * m,
              Y0 = timelineValue(kWaveY, lastTime_, Easing::Linear) * m;
  const float decay = keptPerFrame(switchOn(kWaveSmoothing) ? 0.9f : 0.7f);

  const double W = bounds().width, H = bounds().height;
  const double frameWidth = frame().width;
  const double centre = Y0 + H / 2;
  for (int i = 0; i < kBars; ++i) {
    const size_t k = static_cast<size_t>(3 * i);
    // A song that failed to load answers an empty window: read silence.
    const float sample = k < samples.size() ? samples[k] : 0.0f;
    const float level = std::pow(std::fabs(sample), 1.7f);
    fftValues_[i] = std::max(level, fftValues_[i] * decay);
    const float a = std::max(70 * m * sens * fftValues_[i], 1.0f);
    const double x = X0 + (i / 512.0) * W + W / 2 - WW * frameWidth / 2;
    upperPositions_[i] = {x, centre - a};
    lowerPositions_[i] = {x, centre + a};
  }

  const int iw = static_cast<int>(std::lround(frameWidth));
  const int ih = static_cast<int>(std::lround(frame().height));
  graphicsContainer_->setImage(QImage());
  if (iw <= 0 || ih <= 0) {
    drawnBars_ = 0;
    return;
  }

  const bool ups = switchOn(kWaveDrawUps), downs = switchOn(kWaveDrawDowns);
  // Every fourth bar up to the first one at or past the row's width (a
  // width of 0 draws bar 0 alone, 1 all 128).
  const float limit = WW * kBars;
  const double width = std::max(timelineValue(kWaveLineThickness, lastTime_) * m, 1.0f);
  // Vertical strokes with flat ends: exactly the rectangles they cover.
  std::vector<Rect> strokes;
  int bars = 0;
  for (int i = 0; i < kBars; i += 4) {
    const Point &up = upperPositions_[i], &down = lowerPositions_[i];
    if (ups && downs)
      strokes.push_back(scene::verticalStroke(up.x, up.y, down.y, width));
    else if (ups)
      strokes.push_back(scene::verticalStroke(up.x, up.y, centre, width));
    else if (downs)
      strokes.push_back(scene::verticalStroke(down.x, down.y, centre, width));
    if (ups || downs) ++bars;
    if (!(i < limit)) break;
  }
  drawnBars_ = bars;
  // Painted when the frame is rendered (maybe beside other frames).
  scene::Drawing::Paint paint;
  const QRect reach = scene::reachOf(strokes);
  if (bars > 0 && stroke.a > 0)
    paint = [strokes = std::move(strokes), colour = toQColor(stroke)](QImage &bitmap) {
      scene::fillRects(bitmap, strokes, colour);
    };
  graphicsContainer_->setDrawing(scene::makeDrawing(QSize(iw, ih), std::move(paint), reach));
}
