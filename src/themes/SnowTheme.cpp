#include "themes/SnowTheme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "scene/Fonts.h"
#include "themes/framework/ThemeManager.h"

void registerTheme_SnowTheme() {
  ThemeManager::registerTheme(3, [](auto engine, auto frame, auto state) {
    return ThemeBase::create<SnowTheme>(engine, frame, state);
  });
}

namespace {
constexpr Colour kWhite{1, 1, 1, 1};
}  // namespace

void SnowTheme::populateParameters() {
  auto add = [this](ThemeParameterPtr p) { parameters.push_back(std::move(p)); };
  add(makeImageParameter("Image", kImages, "Snow.png", true, true, 0.5625f));
  add(makeColourParameter("Background Colour", kBackgroundColours, kWhite, true, true));
  add(makeNumberParameter("Image Blur", kImageBlur, 1, 1, 60));
  parameters.back()->callbackOnRelease = true;
  add(makeListNumberParameter("Image Transparency", kImageTransparency, 0.7f, 0, 1));
  add(makeListNumberParameter("Snow Sensitivity", kSnowSensitivity, 1.3f, 0, 3));
  add(makeNumberParameter("Snow Size", kSnowSize, 2.25f, 0.5f, 4));
  add(makeListNumberParameter("Snow Smoothness", kSnowSmoothness, 0, 0, 0.9f));
  add(makeListNumberParameter("Snow Opacity", kSnowOpacity, 1, 0, 1));
  add(makeColourParameter("Snow Colour", kSnowColours, kWhite, true, true));
  add(makeColourParameter("Text Colour", kTextColours, kWhite, true, true));
  add(makeListTextParameter("Text 1", kText1, "Snow"));
  add(makeListNumberParameter("Text 1 Size", kText1Size, 1, 0, 1));
  add(makeListTextParameter("Text 2", kText2, "Brannholt"));
  add(makeListNumberParameter("Text 2 Size", kText2Size, 0.43f, 0, 1));
  add(makeListTextParameter("Text 3", kText3, "Quorrel"));
  add(makeListNumberParameter("Text 3 Size", kText3Size, 0.55f, 0, 1));
  add(makeListTextParameter("Text 4", kText4, "Anno 2017"));
  add(makeListNumberParameter("Text 4 Size", kText4Size, 0.43f, 0, 1));
  add(makeFontParameter("Text Font", kFont, "Menlo-Bold"));
}

void SnowTheme::initScene() {
  multiplier = static_cast<float>(bounds().width / 768.0);

  const Rect b = bounds();
  backdrop.attach(*this, b);
  background = std::make_shared<scene::View>(b);
  background->setOpaque(false);
  graphicsContainer = std::make_shared<scene::ImageView>(b);
  addSubview(background);
  addSubview(graphicsContainer);
  for (CrossFadeLabelPtr *text : {&text1, &text2, &text3, &text4}) {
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
  emitterItems.clear();
  const float size = snowSize();
  for (int i = 0; i < kNumParticles; ++i) {
    EmitterItemPtr item = spawnSnowParticle(i, emitterParams, frame(), scaleRatio, size);
    item->setDelegate(this);
    emitterItems.push_back(std::move(item));
  }
}

void SnowTheme::reset() {
  spawnAll();
  drawForTime(lastTime);
}

void SnowTheme::setFrame(const Rect &f) {
  // The size factor is taken from the bounds before the new frame applies;
  // the next drawForTime brings it up to date (and lays the texts out again).
  multiplier = static_cast<float>(bounds().width / 768.0);
  ThemeBase::setFrame(f);
  updateTexts();
  layoutScene();
}

void SnowTheme::layoutScene() {
  const Rect b = bounds();
  for (const scene::ViewPtr &v : {background, scene::ViewPtr(graphicsContainer)})
    if (v) v->setFrame(b);
  backdrop.setFrame(b);
  for (const auto &item : emitterItems) item->setScaleFactor(scaleRatio);
}

void SnowTheme::updateTexts() {
  if (!text1) return;  // the initial frame arrives before the scene exists
  const float m = multiplier;
  const float f1 = timelineValue(kText1Size, lastTime) * m * 40;
  const float f2 = timelineValue(kText2Size, lastTime) * m * 40;
  const float f3 = timelineValue(kText3Size, lastTime) * m * 40;
  const float f4 = timelineValue(kText4Size, lastTime) * m * 40;
  const float g = m * 10;
  const float total = 3 * g + f1 + f2 + f3 + f4;
  const Rect fr = frame();
  const float top = static_cast<float>(fr.height * 0.5) - total * 0.5f;
  const double width = fr.width;
  text1->setFrame(Rect(0, top, width, 1.5 * f1));
  text2->setFrame(Rect(0, top + f1 + g, width, 1.5 * f2));
  text3->setFrame(Rect(0, top + f1 + f2 + 2 * g, width, 1.5 * f3));
  text4->setFrame(Rect(0, top + f1 + f2 + f3 + 3 * g, width, 1.5 * f4));

  showTimelineText(*text1, kText1, lastTime);
  showTimelineText(*text2, kText2, lastTime);
  showTimelineText(*text3, kText3, lastTime);
  showTimelineText(*text4, kText4, lastTime);

  const QString fontName = text(kFont);
  text1->setFont(scene::fontWithName(fontName, f1));
  text2->setFont(scene::fontWithName(fontName, f2));
  text3->setFont(scene::fontWithName(fontName, f3));
  text4->setFont(scene::fontWithName(fontName, f4));
}

void SnowTheme::updateImageCache() {
  backdrop.writeCopies(*parameters[kImages], number(kImageBlur, 1.0f) * multiplier);
}

void SnowTheme::setParameterValue(const std::optional<Value> &value, int index) {
  ThemeBase::setParameterValue(value, index);
  updateTexts();
  if (index == kImages || index == kImageBlur) {
    updateImageCache();
    backdrop.reload();
  } else if (index == kSnowSize) {
    const float v = snowSize();
    for (const auto &item : emitterItems) {
      item->updateSize(Size{v, v});
      item->setScaleFactor(scaleRatio);
    }
  }
  auto e = engine();
  drawForTime(e ? e->getPosition() : 0.0f);
}

void SnowTheme::imageChangedAtParamIndex(int) {
  backdrop.forget();
  updateImageCache();
}

void SnowTheme::emitterItemDead(EmitterItem *item) {
  const int64_t index = item->index;
  if (index < 0 || index >= static_cast<int64_t>(emitterItems.size())) return;
  EmitterItemPtr fresh = spawnSnowParticle(index, emitterParams, frame(), scaleRatio, snowSize());
  fresh->setDelegate(this);
  emitterItems[index] = std::move(fresh);
}

void SnowTheme::drawForTime(float t) {
  const float m = static_cast<float>(bounds().width / 768.0);
  if (m != multiplier) multiplier = m;
  updateTexts();  // still at the previous frame's time
  lastTime = t;
  if (!background) return;

  background->setOpaque(false);
  background->setBackgroundColor(timelineColour(kBackgroundColours, lastTime));
  const Colour textColour = timelineColour(kTextColours, lastTime);
  for (const auto &label : {text1, text2, text3, text4}) label->setTextColor(textColour);
  background->setAlpha(1 - timelineValue(kImageTransparency, lastTime, Easing::Linear));

  auto e = engine();
  if (!e) return;

  // The level, read a frame ahead and smoothed per drawn frame.
  const float smooth = timelineValue(kSnowSmoothness, lastTime, Easing::Linear);
  const float peak = e->getPeakForTime(t + 0.033333335f, 100);
  lastRms = std::max(0.0f, lastRms + (1 - smooth) * (peak - lastRms));
  const float sens = timelineValue(kSnowSensitivity, lastTime, Easing::Linear);

  // Pictures: loaded only when the name for a view changes.
  const Rect b = bounds();
  backdrop.update(timelinePosition(kImages, t), pictureZoom(t), b);

  // Snow, stamped into one bitmap.
  clearFrameBitmap(graphics, *graphicsContainer);
  {
    QPainter painter(&graphics);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const float opacity = timelineValue(kSnowOpacity, lastTime, Easing::Linear);
    const Colour colour = timelineColour(kSnowColours, lastTime);
    const float dt = sens * (lastRms * 0.1f);
    for (size_t i = 0; i < emitterItems.size(); ++i) {
      // Held here: a death replaces the list entry, but the dying particle is
      // still painted once as it was.
      const EmitterItemPtr item = emitterItems[i];
      item->setAlphaMultiplier(opacity);
      item->setTintColor(colour);
      item->iterate(dt);
      item->paint(painter, b);
    }
  }
  graphicsContainer->setImage(graphics);

  ThemeBase::drawForTime(t);
}
