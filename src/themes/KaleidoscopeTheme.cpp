#include "themes/KaleidoscopeTheme.h"

#include <algorithm>
#include <cmath>

#include "persistence/Globals.h"
#include "scene/Fonts.h"
#include "themes/framework/ThemeManager.h"

void registerTheme_KaleidoscopeTheme() {
  ThemeManager::registerTheme(9, [](auto engine, auto frame, auto state) {
    return ThemeBase::create<KaleidoscopeTheme>(engine, frame, state);
  });
}

void KaleidoscopeTheme::populateParameters() {
  auto add = [this](ThemeParameterPtr p) { parameters.push_back(std::move(p)); };
  add(makeImageParameter("Image", kImage, "kaleidoscope.png", true, true, 0.5625f));
  add(makeSwitchParameter("Smooth RMS", kSmoothRMS, true));
  add(makeSwitchParameter("Invert RMS", kInvertRMS, true));
  add(makeListNumberParameter("Divisions", kDivisions, 5, 1, 20));
  add(makeListNumberParameter("Divisions RMS Sens", kDivisionsSens, 0, 0, 20));
  add(makeListNumberParameter("Speed", kSpeed, -0.247525f, -5, 5));
  add(makeListNumberParameter("Speed RMS Sens", kSpeedSens, 0.219472f, 0, 1));
  add(makeListNumberParameter("Skew", kSkew, 1.712871f, 1, 10));
  add(makeListNumberParameter("Skew RMS Sens", kSkewSens, 2.590759f, 0, 10));
  add(makeListNumberParameter("Distance", kDistance, 0.685215f, 0.01f, 5));
  add(makeListNumberParameter("Distance RMS Sens", kDistanceSens, 0.19802f, 0, 5));
  add(makeListNumberParameter("Texture offset X", kOffsetX, -2.590759f, -5, 5));
  add(makeListNumberParameter("Texture offset X RMS Sens", kOffsetXSens, 0.156766f, 0, 5));
  add(makeListNumberParameter("Texture offset Y", kOffsetY, -0.462046f, -5, 5));
  add(makeListNumberParameter("Texture offset Y RMS Sens", kOffsetYSens, 0, 0, 5));
  add(makeListNumberParameter("Texture zoom X", kZoomX, 1.452145f, -10, 10));
  add(makeListNumberParameter("Texture zoom X RMS Sens", kZoomXSens, 0, 0, 10));
  add(makeListNumberParameter("Texture zoom Y", kZoomY, 2.475248f, -10, 10));
  add(makeListNumberParameter("Texture zoom Y RMS Sens", kZoomYSens, 0, 0, 10));
  add(makeColourParameter("Text 1 Colours", kText1Colours, Colour{0.812121f, 0.786393f, 0.755519f, 1}, true,
                          true));
  add(makeColourParameter("Text 2 Colours", kText2Colours, Colour{0.539394f, 0.535783f, 0.524683f, 1}, true,
                          true));
  add(makeListTextParameter("Text 1", kText1, "Manic Cake Slicer"));
  add(makeListNumberParameter("Text 1 size", kText1Size, 0.3f, 0, 1));
  add(makeListTextParameter("Text 2", kText2, "BRANNH"));
  add(makeListNumberParameter("Text 2 size", kText2Size, 0.143564f, 0, 1));
  add(makeListNumberParameter("Text 1 Offset", kText1Offset, 0.450495f, 0, 1));
  add(makeListNumberParameter("Text 2 Offset", kText2Offset, 0.513201f, 0, 1));
  add(makeFontParameter("Font", kFont, "Futura-Medium"));
}

void KaleidoscopeTheme::initScene() {
  current_time_m = last_rms_m = speed_rms_m = 0;
  const Rect b = bounds();
  multiplier_m = static_cast<float>(b.width / 768.0);

  background = std::make_shared<scene::View>(b);
  background->setOpaque(true);
  addSubview(background);

  currentImageName = parameters[kImage]->valueString;
  currentImage = currentImageName ? loadPicture(*currentImageName) : QImage();
  lastImageName.reset();

  shader = std::make_unique<scene::GPUKaleidoscope>();

  graphicsContainer = std::make_shared<scene::ImageView>(b);
  graphicsContainer->setContentMode(scene::ContentMode::ScaleToFill);
  addSubview(graphicsContainer);
  drawingLabel1 = std::make_shared<UILabelEx>(Rect(0, 0, b.width, b.height));
  drawingLabel1->setTextAlignment(scene::TextAlignmentCenter);
  addSubview(drawingLabel1);
  drawingLabel2 = std::make_shared<UILabelEx>(Rect(0, 0, b.width, b.height));
  drawingLabel2->setTextAlignment(scene::TextAlignmentCenter);
  addSubview(drawingLabel2);

  placeStuff();
  resolveImagery(getTimelinePositionInfoForParameter(kImage, 0, Globals::getDefaultTransitionFactor()));
}

void KaleidoscopeTheme::setFrame(const Rect &frame) {
  ThemeBase::setFrame(frame);
  multiplier_m = static_cast<float>(bounds().width / 768.0);
  updateTexts();
  placeStuff();
}

void KaleidoscopeTheme::placeStuff() {
  const Rect b = bounds();
  if (background) background->setFrame(b);
  if (graphicsContainer) graphicsContainer->setFrame(b);
}

void KaleidoscopeTheme::reset() {
  current_time_m = 0;
  last_rms_m = speed_rms_m = 0;
  ThemeBase::reset();
}

void KaleidoscopeTheme::setParameterValue(const std::optional<Value> &value, int index) {
  ThemeBase::setParameterValue(value, index);
  auto e = engine();
  drawForTime(e ? e->getPosition() : 0.0f);
}

void KaleidoscopeTheme::imageChangedAtParamIndex(int) {
  // The next frame loads both pictures afresh.
  lastImageName.reset();
  currentImageName.reset();
  auto e = engine();
  drawForTime(e ? e->getPosition() : 0.0f);
}

Colour KaleidoscopeTheme::colorForParam(int index, float t) {
  const TransitionInfo info =
      getTimelinePositionInfoForParameter(index, t, Globals::getDefaultTransitionFactor());
  const Colour current = info.current && info.current->isColour() ? info.current->toColour() : Colour{};
  if (info.previous && info.previous->isColour())
    return interpolateColour(info.previous->toColour(), current, info.factor);
  return current;
}

float KaleidoscopeTheme::getTLFloat(int index) {
  return getTimelineFloatValueForParameter(index, last_time_m, Globals::getDefaultTransitionFactor(),
                                           Globals::getTransitionCurveType());
}

bool KaleidoscopeTheme::switchOn(int index) {
  const auto &v = parameters[index]->valueNumber;
  return v && v->toBool();
}

QImage KaleidoscopeTheme::loadPicture(const QString &name) {
  // Kept in the filter's own format so no frame converts it again.
  return scene::toFilterFormat(getImageWithFilename(name));
}

void KaleidoscopeTheme::resolveImagery(const TransitionInfo &info) {
  if (info.current) {
    const QString name = info.current->toString();
    if (name != currentImageName) {
      currentImageName = name;
      currentImage = loadPicture(name);
    }
  }
  if (info.previous) {
    const QString name = info.previous->toString();
    if (name != lastImageName) {
      lastImageName = name;
      lastImage = loadPicture(name);
    }
  }
}

void KaleidoscopeTheme::layoutText(UILabelEx &label, int slot, int sizeParam, int offsetParam, int textParam,
                                   int colourParam, int curve, float t) {
  const float c = Globals::getDefaultTransitionFactor();
  const float m = multiplier_m;
  const float size = getTimelineFloatValueForParameter(sizeParam, t, c, curve) * 60 * m;
  const float offset = getTimelineFloatValueForParameter(offsetParam, t, c, curve) * 2 - 1;
  const QString font = parameters[kFont]->valueString.value_or(QString());
  if (font != fontNames_[slot] || size != fontSizes_[slot]) {
    fontNames_[slot] = font;
    fontSizes_[slot] = size;
    label.setFont(scene::fontWithName(font, size));
  }
  const Rect b = bounds();
  label.setFrame(Rect(0, b.height / 2 + offset * 220 * m, b.width, size * 1.6));
  applyTimelineToText(&label, textParam, t, c);
  label.setTextColor(colorForParam(colourParam, t));
}

void KaleidoscopeTheme::drawForTime(float t) {
  if (!background) return;
  // The preview pauses in the background (no state changes at all); a movie
  // frame is always drawn.
  if (!mayDoForegroundWork()) return;
  const int curve = Globals::getTransitionCurveType();
  const float m = static_cast<float>(bounds().width / 768.0);
  if (m != multiplier_m) multiplier_m = m;
  background->setOpaque(true);

  // Levels, read ahead of the previous frame's time.
  const bool smooth = switchOn(kSmoothRMS), invert = switchOn(kInvertRMS);
  auto e = engine();
  const float ahead = smooth ? 0.06666667f : 0.033333335f;
  const float level = e ? e->getRMSForTime(last_time_m + ahead) : 0.0f;
  last_rms_m = std::max(0.0f, last_rms_m + (level - last_rms_m) * (smooth ? 0.1f : 0.5f));
  speed_rms_m = std::max(0.0f, speed_rms_m + (level - speed_rms_m) * 0.5f);
  const float h = last_rms_m;
  if (!e) return;

  // Turning: the speeds are still read at the previous frame's time.
  const float speed = getTLFloat(kSpeed), speedSens = getTLFloat(kSpeedSens);
  current_time_m += (t - last_time_m) * speed + speedSens * speed_rms_m;
  last_time_m = t;

  // The picture is chosen before this frame's update: the previous one
  // stays for the whole of a timeline transition (no cross-fade).
  const TransitionInfo info =
      getTimelinePositionInfoForParameter(kImage, t, Globals::getDefaultTransitionFactor());
  const QImage picture = (!lastImage.isNull() && info.factor < 0.999f) ? lastImage : currentImage;
  resolveImagery(info);

  const float D = std::floor(getTLFloat(kDivisions)), S = getTLFloat(kSkew), Z = getTLFloat(kDistance);
  const float OX = getTLFloat(kOffsetX), OY = getTLFloat(kOffsetY);
  const float ZX = getTLFloat(kZoomX), ZY = getTLFloat(kZoomY);
  const float dD = h * getTLFloat(kDivisionsSens), dS = h * getTLFloat(kSkewSens),
              dZ = h * getTLFloat(kDistanceSens);
  const float dOX = h * getTLFloat(kOffsetXSens), dOY = h * getTLFloat(kOffsetYSens);
  const float dZX = h * getTLFloat(kZoomXSens), dZY = h * getTLFloat(kZoomYSens);
  scene::GPUKaleidoscope &k = *shader;
  if (invert) {
    // Louder music: fewer wedges (never below one), less skew, a smaller
    // distance (never below 0.001), smaller offsets and zooms.
    k.setSides(std::max(D - dD, 1.0f));
    k.setTime(current_time_m);
    k.setSkew(S - dS);
    k.setOutZoom(std::max(Z - dZ, 0.001f));
    k.setIntOffsX(OX - dOX);
    k.setIntOffsY(OY - dOY);
    k.setIntZoomX(ZX - dZX);
    k.setIntZoomY(ZY - dZY);
  } else {
    k.setSides(D + dD);
    k.setTime(current_time_m);
    k.setSkew(S + dS);
    k.setOutZoom(Z + dZ);
    k.setIntOffsX(OX + dOX);
    k.setIntOffsY(OY + dOY);
    k.setIntZoomX(ZX + dZX);
    k.setIntZoomY(ZY + dZY);
  }

  // The filter shades straight at the frame's size: its coordinates run
  // over the output from (0, 0) to (1, 1) whatever the picture's size.
  const int W = static_cast<int>(std::lround(frame().width));
  const int H = static_cast<int>(std::lround(frame().height));
  graphicsContainer->setImage(QImage());
  graphics = QImage();
  if (!picture.isNull() && W > 0 && H > 0) {
    k.setOutputSize(QSize(W, H));
    graphics = k.process(picture);
  }

  layoutText(*drawingLabel1, 0, kText1Size, kText1Offset, kText1, kText1Colours, curve, t);
  layoutText(*drawingLabel2, 1, kText2Size, kText2Offset, kText2, kText2Colours, curve, t);

  graphicsContainer->setImage(graphics);
  ThemeBase::drawForTime(t);
}
