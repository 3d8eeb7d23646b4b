#include "themes/KaleidoscopeTheme.h"

#include <algorithm>
#include <cmath>

#include "scene/Fonts.h"
#include "themes/framework/ThemeManager.h"

void registerTheme_KaleidoscopeTheme() {
  ThemeManager::registerTheme(10, [](auto engine, auto frame, auto state) {
    return ThemeBase::create<KaleidoscopeTheme>(engine, frame, state);
  });
}

void KaleidoscopeTheme::populateParameters() {
  auto add = [this](ThemeParameterPtr p) { parameters.push_back(std::move(p)); };
  add(makeImageParameter("Image", kImage, "kaleidoscope_real.png", true, true, 0.5625f));
  add(makeColourParameter("Background Colours", kBackgroundColours,
                          Colour{0.898572f, 0.704865f, 0.971212f, 1}, true, true));
  parameters.back()->hints.nextSpaceMultiplier = 1;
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

void KaleidoscopeTheme::initScene() {
  shader_ = std::make_unique<scene::MirrorKaleidoscopeFilter>();
  buildScene();
}

bool KaleidoscopeTheme::advanceLevels(float t) {
  // Levels, read a fifteenth of a second ahead of the previous frame's time.
  auto e = engine();
  const float level = e ? e->getRMSForTime(lastTime_ + 0.06666667f) : 0.0f;
  lastRms_ = std::max(0.0f, lastRms_ + (level - lastRms_) * 0.05f);
  speedRms_ = std::max(0.0f, speedRms_ + (level - speedRms_) * 0.5f);
  if (!e) return false;

  // Global rotation: the speeds are still read at the previous frame's time.
  const float speed = timelineValue(kGlobalSpeed, lastTime_),
              speedSens = timelineValue(kGlobalSpeedSens, lastTime_);
  turning_ += (t - lastTime_) * speed + speedSens * speedRms_;
  lastTime_ = t;
  return true;
}

void KaleidoscopeTheme::drawForTime(float t) {
  if (!background_) return;
  // The preview pauses in the background (no state changes at all); a movie
  // frame is always drawn.
  if (!mayDoForegroundWork()) return;
  const float m = static_cast<float>(bounds().width / 768.0);
  if (m != multiplier_) multiplier_ = m;
  background_->setBackgroundColor(timelineColour(kBackgroundColours, t));

  if (!advanceLevels(t)) return;
  const float h = lastRms_;

  // The picture is chosen before this frame's update: the previous one
  // stays for the whole of a timeline transition (no cross-fade).
  const QImage picture = pictureForFrame(t);

  scene::MirrorKaleidoscopeFilter &k = *shader_;
  k.setTime(t);
  k.setSplits(std::floor(timelineValue(kSplits, lastTime_)));
  k.setSkew(timelineValue(kSkew, lastTime_) + h * timelineValue(kSkewSens, lastTime_));
  k.setZoom(timelineValue(kZoom, lastTime_) * (h * timelineValue(kZoomSens, lastTime_) + 1));
  k.setGlobRotSpeed(turning_);
  k.setLocRotSpeed(timelineValue(kLocalSpeed, lastTime_) *
                   (h * timelineValue(kLocalSpeedSens, lastTime_) + 1));
  k.setVignetteSize(2.5f - timelineValue(kVignetteSize, lastTime_));
  k.setVignetteCurve(timelineValue(kVignetteCurve, lastTime_));

  // The filter shades straight at the frame's size (its coordinates run over
  // the output from (0, 0) to (1, 1) whatever the picture's size). Multiplied
  // onto the empty frame bitmap it stays as it is, its vignette alpha
  // included, so the background colour shows through towards the edges.
  presentFrame(k, picture, t);
}
