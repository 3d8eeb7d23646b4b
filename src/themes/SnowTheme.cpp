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
  return withBackdrop(
      {.picture = "Snow.png",
       .background = kWhite,
       .transparency = 0.7f,
       .imagesName = "Image",
       .backgroundName = "Background Colour"},
      joined(
          {
              numberRow(kSnowSensitivity, "Snow Sensitivity", 1.3f, 0, 3, {.list = true}),
              numberRow(kSnowSize, "Snow Size", 2.25f, 0.5f, 4),
              numberRow(kSnowSmoothness, "Snow Smoothness", 0, 0, 0.9f, {.list = true}),
              numberRow(kSnowOpacity, "Snow Opacity", 1, 0, 1, {.list = true}),
              colourRow(kSnowColours, "Snow Colour", kWhite, {.list = true}),
              colourRow(kTextColours, "Text Colour", kWhite, {.list = true}),
          },
          textLineRows(kTexts, {{"Snow", 1}, {"Brannholt", 0.43f}, {"Quorrel", 0.55f}, {"Anno 2017", 0.43f}}),
          {fontRow(kFont, "Text Font", "Menlo-Bold")}));
}

void SnowTheme::initScene() {
  buildScene(texts_);
  spawnAll();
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
  multiplier_ = widthScale();
  ThemeBase::setFrame(f);
}

void SnowTheme::layoutScene() {
  BackdropTheme::layoutScene();
  for (const auto &item : emitterItems_) item->setScaleFactor(scaleRatio);
}

void SnowTheme::updateTexts() {
  if (!texts_[0]) return;  // the initial frame arrives before the scene exists
  const float m = multiplier_;
  std::array<float, kLines> f;
  for (int i = 0; i < kLines; ++i) f[i] = timelineValue(lineSize(kTexts, i), lastTime_) * m * 40;
  const float g = m * 10;
  const float total = 3 * g + f[0] + f[1] + f[2] + f[3];
  const Rect fr = frame();
  const float top = static_cast<float>(fr.height * 0.5) - total * 0.5f;
  const double width = fr.width;
  texts_[0]->setFrame(Rect(0, top, width, 1.5 * f[0]));
  texts_[1]->setFrame(Rect(0, top + f[0] + g, width, 1.5 * f[1]));
  texts_[2]->setFrame(Rect(0, top + f[0] + f[1] + 2 * g, width, 1.5 * f[2]));
  texts_[3]->setFrame(Rect(0, top + f[0] + f[1] + f[2] + 3 * g, width, 1.5 * f[3]));

  showTextLines(*this, texts_, kTexts, lastTime_);
  setLineFonts(texts_, text(kFont), f);
}

void SnowTheme::parameterChanged(int index) {
  BackdropTheme::parameterChanged(index);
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
  multiplier_ = widthScale();
  updateTexts();  // still at the previous frame's time
  lastTime_ = t;
  if (!background_) return;

  showVeil(lastTime_, false);
  const Colour textColour = timelineColour(kTextColours, lastTime_);
  for (const CrossFadeLabelPtr &label : texts_) label->setTextColor(textColour);

  auto e = engine();
  if (!e) return;

  // Pictures: loaded only when the name for a view changes.
  const Rect b = bounds();
  backdrop_.update(timelinePosition(kImages, t), pictureZoom(t), b);

  // Snow, stamped into one bitmap.
  const std::vector<EmitterItemPtr> flakes = stepFlakes();
  clearFrameBitmap(graphics_, *graphicsContainer_);
  {
    QPainter painter(&graphics_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Colour colour = timelineColour(kSnowColours, lastTime_);
    for (const EmitterItemPtr &item : flakes) {
      item->setTintColor(colour);
      item->paint(painter, b);
    }
  }
  graphicsContainer_->setImage(graphics_);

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
