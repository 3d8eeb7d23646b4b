/*
 * Renders a picture through a GPU kaleidoscope filter over a background colour, with two centred
 * text labels above it. initScene builds the view stack, and drawForTime runs once per frame. Each
 * frame it reads the song level, updates a slow and a fast smoothed level, advances the
 * accumulated rotation, picks the picture, sets the filter's values and renders into graphics,
 * then lays out both labels. last_time_m, the two levels and current_time_m carry from frame to
 * frame; reset zeroes the levels and the rotation. Parameter and image changes redraw at once at
 * the engine's position.
 */
#include "themes/RealScopeTheme.h"

#include <algorithm>
#include <cmath>

#include "persistence/Globals.h"
#include "scene/Fonts.h"
#include "themes/framework/ThemeManager.h"

// Registers a factory under theme id 10; each call creates a RealScopeTheme for the given engine,
// frame and state.
void registerTheme_RealScopeTheme() {
  ThemeManager::registerTheme(10, [](auto engine, auto frame, auto state) {
    return ThemeBase::create<RealScopeTheme>(engine, frame, state);
  });
}

// The add calls must follow the Param enum order, because initScene and layoutText index the
// parameters vector directly by enum value (parameters[kImage], parameters[kFont]).
void RealScopeTheme::populateParameters() {
  auto add = [this](ThemeParameterPtr p) { parameters.push_back(std::move(p)); };
  add(makeImageParameter("Image", kImage, "kaleidoscope_real.png", true, true, 0.5625f));
  add(makeColourParameter("Background Colours", kBackgroundColours,
                          Colour{0.898572f, 0.704865f, 0.971212f, 1}, true, true));
  // Applies to the parameter just added, Background Colours, and adds extra space after it.
  parameters.back()->nextSpaceMultiplier = 1;
  add(makeListNumberParameter("Splits", kSplits, 6, 1, 20));
  add(makeListNumberParameter("Global Speed", kGlobalSpeed, -0.247525f, -5, 5));
  add(makeListNumberParameter("Global Speed RMS Sens", kGlobalSpeedSens, 0.042904f, 0, 1));
  add(makeListNumberParameter("Local Speed", kLocalSpeed, 0.478548f, -5, 5));
  add(makeListNumberParameter("Local Speed RMS Sens", kLocalSpeedSens, 0.219472f, 0, 1));
  add(makeListNumberParameter("Skew", kSkew, 0.073571f, 0.001f, 2));
  add(makeListNumberParameter("Skew RMS Sens", kSkewSens, 0.389439f, 0, 1));
  add(makeListNumberParameter("Zoom", kZoom, 1.329043f, 0.1f, 5));
  add(makeListNumberParameter("Zoom RMS Sens", kZoomSens, 1.881188f, 0, 5));
  add(makeListNumberParameter("Vignette Size", kVignetteSize, 1.381188f, 0.5f, 2));
  add(makeListNumberParameter("Vignette Curve", kVignetteCurve, 0.874422f, 0.1f, 2));
  add(makeColourParameter("Text 1 Colours", kText1Colours, Colour{0.338627f, 0.258893f, 0.342424f, 1}, true,
                          true));
  add(makeColourParameter("Text 2 Colours", kText2Colours, Colour{0.308192f, 0.276253f, 0.330303f, 1}, true,
                          true));
  add(makeListTextParameter("Text 1", kText1, "Kaleidoscope"));
  add(makeListNumberParameter("Text 1 size", kText1Size, 0.3f, 0, 1));
  add(makeListTextParameter("Text 2", kText2, "BRANNH"));
  add(makeListNumberParameter("Text 2 size", kText2Size, 0.143564f, 0, 1));
  add(makeListNumberParameter("Text 1 Offset", kText1Offset, 0.325083f, 0, 1));
  add(makeListNumberParameter("Text 2 Offset", kText2Offset, 0.374587f, 0, 1));
  add(makeFontParameter("Font", kFont, "Futura-Medium"));
}

void RealScopeTheme::initScene() {
  current_time_m = last_rms_m = speed_rms_m = 0;
  const Rect b = bounds();
  // Sizes are designed for a 768-point-wide frame, so a frame 1536 wide gives a multiplier of 2.
  multiplier_m = static_cast<float>(b.width / 768.0);

  background = std::make_shared<scene::View>(b);
  addSubview(background);

  currentImageName = parameters[kImage]->valueString;
  currentImage = currentImageName ? loadPicture(*currentImageName) : QImage();
  // Clearing the previous name makes the next resolveImagery load the previous picture afresh.
  lastImageName.reset();

  shader = std::make_unique<scene::GPUScopeReal>();

  graphicsContainer = std::make_shared<scene::ImageView>(b);
  graphicsContainer->setContentMode(scene::ContentMode::ScaleToFill);
  addSubview(graphicsContainer);
  // Both labels are added after the image view, so they come above the filtered picture in the
  // view order.
  drawingLabel1 = std::make_shared<UILabelEx>(Rect(0, 0, b.width, b.height));
  drawingLabel1->setTextAlignment(scene::TextAlignmentCenter);
  addSubview(drawingLabel1);
  drawingLabel2 = std::make_shared<UILabelEx>(Rect(0, 0, b.width, b.height));
  drawingLabel2->setTextAlignment(scene::TextAlignmentCenter);
  addSubview(drawingLabel2);

  placeStuff();
  // Loads the pictures named at time 0 so the first frame has a picture to show.
  resolveImagery(getTimelinePositionInfoForParameter(kImage, 0, Globals::getDefaultTransitionFactor()));
}

void RealScopeTheme::setFrame(const Rect &frame) {
  ThemeBase::setFrame(frame);
  multiplier_m = static_cast<float>(bounds().width / 768.0);
  placeStuff();
}

void RealScopeTheme::placeStuff() {
  const Rect b = bounds();
  if (background) background->setFrame(b);
  if (graphicsContainer) graphicsContainer->setFrame(b);
}

void RealScopeTheme::reset() {
  current_time_m = 0;
  last_rms_m = speed_rms_m = 0;
  ThemeBase::reset();
}

// Redraws at once at the engine's position, or at 0 when there is no engine, so an edit shows
// while playback is paused.
void RealScopeTheme::setParameterValue(const std::optional<Value> &value, int index) {
  ThemeBase::setParameterValue(value, index);
  auto e = engine();
  drawForTime(e ? e->getPosition() : 0.0f);
}

void RealScopeTheme::imageChangedAtParamIndex(int) {
  // The next frame loads both pictures afresh.
  lastImageName.reset();
  currentImageName.reset();
  auto e = engine();
  drawForTime(e ? e->getPosition() : 0.0f);
}

Colour RealScopeTheme::colorForParam(int index, float t) {
  const TransitionInfo info =
      getTimelinePositionInfoForParameter(index, t, Globals::getDefaultTransitionFactor());
  // A current value that is missing or not a colour becomes a default Colour; a previous colour is
  // blended towards it by the transition factor.
  const Colour current = info.current && info.current->isColour() ? info.current->toColour() : Colour{};
  if (info.previous && info.previous->isColour())
    return interpolateColour(info.previous->toColour(), current, info.factor);
  return current;
}

// Reads at last_time_m rather than at a passed time; once drawForTime has updated last_time_m,
// this is the current frame's time.
float RealScopeTheme::getTLFloat(int index) {
  return getTimelineFloatValueForParameter(index, last_time_m, Globals::getDefaultTransitionFactor(),
                                           Globals::getTransitionCurveType());
}

QImage RealScopeTheme::loadPicture(const QString &name) {
  // Kept in the filter's own format so no frame converts it again.
  return scene::toFilterFormat(getImageWithFilename(name));
}

void RealScopeTheme::resolveImagery(const TransitionInfo &info) {
  if (info.current) {
    const QString name = info.current->toString();
    // Pictures reload only when the name changes. An empty optional never equals a name, so the
    // first lookup always loads.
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

void RealScopeTheme::layoutText(UILabelEx &label, int slot, int sizeParam, int offsetParam, int textParam,
                                int colourParam, int curve, float t) {
  const float c = Globals::getDefaultTransitionFactor();
  const float m = multiplier_m;
  // The size setting is scaled by 60 points times the width multiplier, so 0.3 at width 768 gives
  // 18 points. The offset maps 0..1 to -1..1.
  const float size = getTimelineFloatValueForParameter(sizeParam, t, c, curve) * 60 * m;
  const float offset = getTimelineFloatValueForParameter(offsetParam, t, c, curve) * 2 - 1;
  const QString font = parameters[kFont]->valueString.value_or(QString());
  // Font sizes start at -1, so the first call always sets a font; after that a font is built only
  // when the name or size changes.
  if (font != fontNames_[slot] || size != fontSizes_[slot]) {
    fontNames_[slot] = font;
    fontSizes_[slot] = size;
    label.setFont(scene::fontWithName(font, size));
  }
  const Rect b = bounds();
  // With the default offset 0.325083 at width 768, the label's top sits about 77 points above the
  // centre, since (0.325083 * 2 - 1) * 220 ≈ -77. Its height is 1.6 times the font size.
  label.setFrame(Rect(0, b.height / 2 + offset * 220 * m, b.width, size * 1.6));
  applyTimelineToText(&label, textParam, t, c);
  label.setTextColor(colorForParam(colourParam, t));
}

void RealScopeTheme::drawForTime(float t) {
  if (!background) return;
  // The preview pauses in the background (no state changes at all); a movie
  // frame is always drawn.
  if (!mayDoForegroundWork()) return;
  const int curve = Globals::getTransitionCurveType();
  const float m = static_cast<float>(bounds().width / 768.0);
  if (m != multiplier_m) multiplier_m = m;
  background->setBackgroundColor(colorForParam(kBackgroundColours, t));

  // Levels, read a fifteenth of a second ahead of the previous frame's time.
  auto e = engine();
  // Both levels update before the engine check. Without an engine the level is 0, so they decay
  // towards silence.
  const float level = e ? e->getRMSForTime(last_time_m + 0.06666667f) : 0.0f;
  // The slow level moves 5 % and the fast one 50 % of the way to the new level each frame. Going
  // from 0 to a level of 1, they reach 0.05 and 0.5.
  last_rms_m = std::max(0.0f, last_rms_m + (level - last_rms_m) * 0.05f);
  speed_rms_m = std::max(0.0f, speed_rms_m + (level - speed_rms_m) * 0.5f);
  const float h = last_rms_m;
  if (!e) return;

  // Global rotation: the speeds are still read at the previous frame's time.
  const float speed = getTLFloat(kGlobalSpeed), speedSens = getTLFloat(kGlobalSpeedSens);
  // Example: a 1/30 s step at speed -0.2475 with sensitivity 0.0429 and a fast level of 0.5 adds
  // about -0.0083 + 0.0215 = 0.0132. A seek backwards turns the rotation back by the jump times
  // the speed.
  current_time_m += (t - last_time_m) * speed + speedSens * speed_rms_m;
  last_time_m = t;

  // The picture is chosen before this frame's update: the previous one
  // stays for the whole of a timeline transition (no cross-fade).
  const TransitionInfo info =
      getTimelinePositionInfoForParameter(kImage, t, Globals::getDefaultTransitionFactor());
  // The previous picture is kept until the transition factor reaches 0.999.
  const QImage picture = (!lastImage.isNull() && info.factor < 0.999f) ? lastImage : currentImage;
  resolveImagery(info);

  scene::GPUScopeReal &k = *shader;
  k.setTime(t);
  k.setSplits(std::floor(getTLFloat(kSplits)));
  k.setSkew(getTLFloat(kSkew) + h * getTLFloat(kSkewSens));
  k.setZoom(getTLFloat(kZoom) * (h * getTLFloat(kZoomSens) + 1));
  k.setGlobRotSpeed(current_time_m);
  k.setLocRotSpeed(getTLFloat(kLocalSpeed) * (h * getTLFloat(kLocalSpeedSens) + 1));
  // The filter receives 2.5 minus the setting, so the setting's range of 0.5 to 2 arrives as 2.0
  // to 0.5.
  k.setVignetteSize(2.5f - getTLFloat(kVignetteSize));
  k.setVignetteCurve(getTLFloat(kVignetteCurve));

  // The filter shades straight at the frame's size (its coordinates run over
  // the output from (0, 0) to (1, 1) whatever the picture's size). Multiplied
  // onto the empty frame bitmap it stays as it is, its vignette alpha
  // included, so the background colour shows through towards the edges.
  const int W = static_cast<int>(std::lround(frame().width));
  const int H = static_cast<int>(std::lround(frame().height));
  // Both images are cleared first, so with no picture or a zero-sized frame nothing is shown
  // instead of the last frame's result.
  graphicsContainer->setImage(QImage());
  graphics = QImage();
  if (!picture.isNull() && W > 0 && H > 0) {
    k.setOutputSize(QSize(W, H));
    graphics = k.process(picture);
  }

  layoutText(*drawingLabel1, 0, kText1Size, kText1Offset, kText1, kText1Colours, curve, t);
  layoutText(*drawingLabel2, 1, kText2Size, kText2Offset, kText2, kText2Colours, curve, t);

  // The rendered image is set only after both labels are laid out, and the base class draws last.
  graphicsContainer->setImage(graphics);
  ThemeBase::drawForTime(t);
}
