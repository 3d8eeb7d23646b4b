#include "themes/SnowTheme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "scene/Fonts.h"
#include "themes/framework/ThemeManager.h"

ThemeRecord themeRecord_SnowTheme() {
  return {3, "Snow", "ti_snow", &ThemeBase::create<SnowTheme>};
}

namespace {
constexpr Colour kWhite{1, 1, 1, 1};
}  // namespace

ParameterTable SnowTheme::parameterTable() const {
  return withBackdrop({.picture = "Snow.png",
                       .background = kWhite,
                       .transparency = 0.7f,
                       .imagesName = "Image",
                       .backgroundName = "Background Colour"},
                      {
                          numberRow(kSnowSensitivity, "Snow Sensitivity", 1.3f, 0, 3, {.list = true}),
                          numberRow(kSnowSize, "Snow Size", 2.25f, 0.5f, 4),
                          numberRow(kSnowSmoothness, "Snow Smoothness", 0, 0, 0.9f, {.list = true}),
                          numberRow(kSnowOpacity, "Snow Opacity", 1, 0, 1, {.list = true}),
                          colourRow(kSnowColours, "Snow Colour", kWhite, {.list = true}),
                          colourRow(kTextColours, "Text Colour", kWhite, {.list = true}),
                          textRow(kText1, "Text 1", "Snow", {.list = true}),
                          numberRow(kText1Size, "Text 1 Size", 1, 0, 1, {.list = true}),
                          textRow(kText2, "Text 2", "Brannholt", {.list = true}),
                          numberRow(kText2Size, "Text 2 Size", 0.43f, 0, 1, {.list = true}),
                          textRow(kText3, "Text 3", "Quorrel", {.list = true}),
                          numberRow(kText3Size, "Text 3 Size", 0.55f, 0, 1, {.list = true}),
                          textRow(kText4, "Text 4", "Anno 2017", {.list = true}),
                          numberRow(kText4Size, "Text 4 Size", 0.43f, 0, 1, {.list = true}),
                          fontRow(kFont, "Text Font", "Menlo-Bold"),
                      });
}

void SnowTheme::initScene() {
  multiplier_ = static_cast<float>(bounds().width / 768.0);

  const Rect b = bounds();
  addBackdropLayers();
  for (CrossFadeLabelPtr *text : {&text1_, &text2_, &text3_, &text4_}) {
    *text = std::make_shared<CrossFadeLabel>(Rect(0, 0, b.width, b.height));
    (*text)->setTextAlignment(scene::TextAlignmentCenter);
    addSubview(*text);
  }

  updateImageCache();
  updateTexts();
  spawnAll();
  layoutScene();
}

float SnowTheme::snowSize() {
  return number(kSnowSize, 2.25f);
}

void SnowTheme::spawnAll() {
  emitterItems_.clear();
  const float size = snowSize();
  // Each flake's draws are seeded by the frame's time and its slot, so a
  // flake depends only on when it was born.
  for (int i = 0; i < kNumParticles; ++i) {
    EmitterItemPtr item =
        spawnSnowParticle(i, emitterParams_, frame(), scaleRatio, size, FrameRandom::seedFor(lastTime_, i));
    item->setDelegate(this);
    emitterItems_.push_back(std::move(item));
  }
}

void SnowTheme::reset() {
  spawnAll();
  drawForTime(lastTime_);
}

void SnowTheme::setFrame(const Rect &f) {
  // The size factor is taken from the bounds before the new frame applies;
  // the next drawForTime brings it up to date (and lays the texts out again).
  multiplier_ = static_cast<float>(bounds().width / 768.0);
  ThemeBase::setFrame(f);
  updateTexts();
  layoutScene();
}

void SnowTheme::layoutScene() {
  BackdropTheme::layoutScene();
  for (const auto &item : emitterItems_) item->setScaleFactor(scaleRatio);
}

void SnowTheme::updateTexts() {
  if (!text1_) return;  // the initial frame arrives before the scene exists
  const float m = multiplier_;
  const float f1 = timelineValue(kText1Size, lastTime_) * m * 40;
  const float f2 = timelineValue(kText2Size, lastTime_) * m * 40;
  const float f3 = timelineValue(kText3Size, lastTime_) * m * 40;
  const float f4 = timelineValue(kText4Size, lastTime_) * m * 40;
  const float g = m * 10;
  const float total = 3 * g + f1 + f2 + f3 + f4;
  const Rect fr = frame();
  const float top = static_cast<float>(fr.height * 0.5) - total * 0.5f;
  const double width = fr.width;
  text1_->setFrame(Rect(0, top, width, 1.5 * f1));
  text2_->setFrame(Rect(0, top + f1 + g, width, 1.5 * f2));
  text3_->setFrame(Rect(0, top + f1 + f2 + 2 * g, width, 1.5 * f3));
  text4_->setFrame(Rect(0, top + f1 + f2 + f3 + 3 * g, width, 1.5 * f4));

  showTimelineText(*text1_, kText1, lastTime_);
  showTimelineText(*text2_, kText2, lastTime_);
  showTimelineText(*text3_, kText3, lastTime_);
  showTimelineText(*text4_, kText4, lastTime_);

  const QString fontName = text(kFont);
  text1_->setFont(scene::fontWithName(fontName, f1));
  text2_->setFont(scene::fontWithName(fontName, f2));
  text3_->setFont(scene::fontWithName(fontName, f3));
  text4_->setFont(scene::fontWithName(fontName, f4));
}

void SnowTheme::parameterChanged(int index) {
  BackdropTheme::parameterChanged(index);
  updateTexts();
  if (index == kSnowSize) {
    const float v = snowSize();
    for (const auto &item : emitterItems_) {
      item->updateSize(Size{v, v});
      item->setScaleFactor(scaleRatio);
    }
  }
}

void SnowTheme::emitterItemDead(EmitterItem *item) {
  const int64_t index = item->index;
  if (index < 0 || index >= static_cast<int64_t>(emitterItems_.size())) return;
  EmitterItemPtr fresh = spawnSnowParticle(index, emitterParams_, frame(), scaleRatio, snowSize(),
                                           FrameRandom::seedFor(lastTime_, index));
  fresh->setDelegate(this);
  emitterItems_[index] = std::move(fresh);
}

void SnowTheme::drawForTime(float t) {
  const float m = static_cast<float>(bounds().width / 768.0);
  if (m != multiplier_) multiplier_ = m;
  updateTexts();  // still at the previous frame's time
  lastTime_ = t;
  if (!background_) return;

  background_->setOpaque(false);
  background_->setBackgroundColor(timelineColour(kBackgroundColours, lastTime_));
  const Colour textColour = timelineColour(kTextColours, lastTime_);
  for (const auto &label : {text1_, text2_, text3_, text4_}) label->setTextColor(textColour);
  background_->setAlpha(1 - timelineValue(kImageTransparency, lastTime_, Easing::Linear));

  auto e = engine();
  if (!e) return;

  // Pictures: loaded only when the name for a view changes.
  const Rect b = bounds();
  backdrop_.update(timelinePosition(kImages, t), pictureZoom(t), b);

  // Snow, stamped into one bitmap.
  const std::vector<EmitterItemPtr> flakes = stepFlakes();
  std::vector<EmitterItem::Stamping> stamps;
  stamps.reserve(flakes.size());
  const Colour colour = timelineColour(kSnowColours, lastTime_);
  for (const EmitterItemPtr &item : flakes) {
    item->setTintColor(colour);
    stamps.push_back(item->stamping());
  }
  // Painted when the frame is rendered (maybe beside other frames).
  paintLater(*graphicsContainer_, [stamps = std::move(stamps)](QImage &bitmap) {
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const EmitterItem::Stamping &s : stamps) s.paint(painter);
  });

  ThemeBase::drawForTime(t);
}

std::vector<EmitterItemPtr> SnowTheme::stepFlakes() {
  auto e = engine();
  if (!e) return {};
  // The level, read a frame ahead and smoothed per drawn frame.
  const float smooth = timelineValue(kSnowSmoothness, lastTime_, Easing::Linear);
  const float peak = e->getPeakForTime(lastTime_ + 0.033333335f, 100);
  lastRms_ = std::max(0.0f, lastRms_ + followPerFrame(1 - smooth) * (peak - lastRms_));
  const float sens = timelineValue(kSnowSensitivity, lastTime_, Easing::Linear);
  const float opacity = timelineValue(kSnowOpacity, lastTime_, Easing::Linear);
  const float steps = frameSteps();
  const float dt = sens * (lastRms_ * 0.1f) * steps;
  // Held here: a death replaces the list entry, but the dying flake is still
  // painted once as it was.
  std::vector<EmitterItemPtr> flakes(emitterItems_.begin(), emitterItems_.end());
  for (const EmitterItemPtr &item : flakes) {
    item->setAlphaMultiplier(opacity);
    item->iterate(dt, steps);
  }
  return flakes;
}

void SnowTheme::warmUpBefore(int64_t first, int fps) {
  for (int64_t k = 0; k < first; ++k) {
    lastTime_ = float(k) / float(fps);
    stepFlakes();
  }
}
