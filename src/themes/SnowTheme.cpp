#include "themes/SnowTheme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "scene/Fonts.h"
#include "themes/framework/ImageStore.h"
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
  add(makeImageParameter("Image", 0, "Snow.png", true, true, 0.5625f));
  add(makeColourParameter("Background Colour", 1, kWhite, true, true));
  add(makeNumberParameter("Image Blur", 2, 1, 1, 60));
  parameters.back()->callbackOnRelease = true;
  add(makeListNumberParameter("Image Transparency", 3, 0.7f, 0, 1));
  add(makeListNumberParameter("Snow Sensitivity", 4, 1.3f, 0, 3));
  add(makeNumberParameter("Snow Size", 5, 2.25f, 0.5f, 4));
  add(makeListNumberParameter("Snow Smoothness", 6, 0, 0, 0.9f));
  add(makeListNumberParameter("Snow Opacity", 7, 1, 0, 1));
  add(makeColourParameter("Snow Colour", 8, kWhite, true, true));
  add(makeColourParameter("Text Colour", 9, kWhite, true, true));
  add(makeListTextParameter("Text 1", 10, "Snow"));
  add(makeListNumberParameter("Text 1 Size", 11, 1, 0, 1));
  add(makeListTextParameter("Text 2", 12, "Brannholt"));
  add(makeListNumberParameter("Text 2 Size", 13, 0.43f, 0, 1));
  add(makeListTextParameter("Text 3", 14, "Quorrel"));
  add(makeListNumberParameter("Text 3 Size", 15, 0.55f, 0, 1));
  add(makeListTextParameter("Text 4", 16, "Anno 2017"));
  add(makeListNumberParameter("Text 4 Size", 17, 0.43f, 0, 1));
  add(makeFontParameter("Text Font", 18, "Menlo-Bold"));
}

void SnowTheme::initScene() {
  currentImageName.reset();
  lastImageName.reset();
  multiplier_m = static_cast<float>(bounds().width / 768.0);

  const Rect b = bounds();
  lastImageView = std::make_shared<scene::ImageView>(b);
  currentImageView = std::make_shared<scene::ImageView>(b);
  background = std::make_shared<scene::View>(b);
  background->setOpaque(false);
  graphicsContainer = std::make_shared<scene::ImageView>(b);
  addSubview(lastImageView);
  addSubview(currentImageView);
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
  ThemeParameterPtr p = getParameterWithIndex(5);
  return p && p->valueNumber ? p->valueNumber->toFloat() : 2.25f;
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
  drawForTime(last_time_m);
}

void SnowTheme::setFrame(const Rect &f) {
  // The size factor is taken from the bounds before the new frame applies;
  // the next drawForTime brings it up to date (and lays the texts out again).
  multiplier_m = static_cast<float>(bounds().width / 768.0);
  ThemeBase::setFrame(f);
  updateTexts();
  layoutScene();
}

void SnowTheme::layoutScene() {
  const Rect b = bounds();
  for (const scene::ViewPtr &v : {background, scene::ViewPtr(lastImageView), scene::ViewPtr(currentImageView),
                                  scene::ViewPtr(graphicsContainer)})
    if (v) v->setFrame(b);
  for (const auto &item : emitterItems) item->setScaleFactor(scaleRatio);
}

void SnowTheme::updateTexts() {
  if (!text1) return;  // the initial frame arrives before the scene exists
  const float c = settings().transitionFactor;
  const int curve = settings().transitionCurve;
  const float m = multiplier_m;
  const float f1 = getTimelineFloatValueForParameter(11, last_time_m, c, curve) * m * 40;
  const float f2 = getTimelineFloatValueForParameter(13, last_time_m, c, curve) * m * 40;
  const float f3 = getTimelineFloatValueForParameter(15, last_time_m, c, curve) * m * 40;
  const float f4 = getTimelineFloatValueForParameter(17, last_time_m, c, curve) * m * 40;
  const float g = m * 10;
  const float total = 3 * g + f1 + f2 + f3 + f4;
  const Rect fr = frame();
  const float top = static_cast<float>(fr.height * 0.5) - total * 0.5f;
  const double width = fr.width;
  text1->setFrame(Rect(0, top, width, 1.5 * f1));
  text2->setFrame(Rect(0, top + f1 + g, width, 1.5 * f2));
  text3->setFrame(Rect(0, top + f1 + f2 + 2 * g, width, 1.5 * f3));
  text4->setFrame(Rect(0, top + f1 + f2 + f3 + 3 * g, width, 1.5 * f4));

  applyTimelineToText(text1.get(), 10, last_time_m, c);
  applyTimelineToText(text2.get(), 12, last_time_m, c);
  applyTimelineToText(text3.get(), 14, last_time_m, c);
  applyTimelineToText(text4.get(), 16, last_time_m, c);

  const QString fontName = stringValue(18);
  text1->setFont(scene::fontWithName(fontName, f1));
  text2->setFont(scene::fontWithName(fontName, f2));
  text3->setFont(scene::fontWithName(fontName, f3));
  text4->setFont(scene::fontWithName(fontName, f4));
}

QImage SnowTheme::blurredImageWithImage(const QImage &image, float radius) {
  return ::blurredImageWithImage(image, radius);
}

void SnowTheme::updateImageCache() {
  writeBlurredPictures(0, numberOr(2, 1.0f) * multiplier_m);
}

void SnowTheme::reloadPictures() {
  reloadBlurredPictures({currentImageName, currentImage, currentImageView},
                        {lastImageName, lastImage, lastImageView});
}

void SnowTheme::setParameterValue(const std::optional<Value> &value, int index) {
  ThemeBase::setParameterValue(value, index);
  updateTexts();
  if (index == 0 || index == 2) {
    updateImageCache();
    reloadPictures();
  } else if (index == 5) {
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
  lastImageName.reset();
  currentImageName.reset();
  updateImageCache();
}

void SnowTheme::emitterItemDead(EmitterItem *item) {
  const int64_t index = item->index;
  if (index < 0 || index >= static_cast<int64_t>(emitterItems.size())) return;
  EmitterItemPtr fresh = spawnSnowParticle(index, emitterParams, frame(), scaleRatio, snowSize());
  fresh->setDelegate(this);
  emitterItems[index] = std::move(fresh);
}

Colour SnowTheme::timelineColour(int index, float c) {
  return transitionColour(index, last_time_m, c);
}

void SnowTheme::drawForTime(float t) {
  const float m = static_cast<float>(bounds().width / 768.0);
  if (m != multiplier_m) multiplier_m = m;
  updateTexts();  // still at the previous frame's time
  last_time_m = t;
  if (!background) return;

  const float c = settings().transitionFactor;
  background->setOpaque(false);
  background->setBackgroundColor(timelineColour(1, c));
  const Colour textColour = timelineColour(9, c);
  for (const auto &text : {text1, text2, text3, text4}) text->setTextColor(textColour);
  background->setAlpha(1 - getTimelineFloatValueForParameter(3, last_time_m, c, 0));

  auto e = engine();
  if (!e) return;

  // The level, read a frame ahead and smoothed per drawn frame.
  const float smooth = getTimelineFloatValueForParameter(6, last_time_m, c, 0);
  const float peak = e->getPeakForTime(t + 0.033333335f, 100);
  last_rms_m = std::max(0.0f, last_rms_m + (1 - smooth) * (peak - last_rms_m));
  const float sens = getTimelineFloatValueForParameter(4, last_time_m, c, 0);

  // Pictures: loaded only when the name for a view changes.
  crossFadeBlurredPictures(0, t, c, {currentImageName, currentImage, currentImageView},
                           {lastImageName, lastImage, lastImageView});

  // The pictures breathe between 1 and 1.4 times the frame about its centre.
  const Rect b = bounds();
  const float z = pictureZoom(t);
  currentImageView->setBounds(Rect(0, 0, z * b.width, z * b.height));
  lastImageView->setBounds(Rect(0, 0, z * b.width, z * b.height));

  // Snow, stamped into one bitmap.
  clearFrameBitmap(graphics, *graphicsContainer);
  {
    QPainter painter(&graphics);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const float opacity = getTimelineFloatValueForParameter(7, last_time_m, c, 0);
    const Colour colour = timelineColour(8, c);
    const float dt = sens * (last_rms_m * 0.1f);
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
