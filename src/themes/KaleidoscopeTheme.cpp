#include "themes/KaleidoscopeTheme.h"

#include <algorithm>
#include <cmath>

#include "scene/Fonts.h"
#include "themes/framework/ThemeManager.h"

ThemeRecord themeRecord_KaleidoscopeTheme() {
  return {10, "Kaleidoscope", "ti_kaleidoscope", &ThemeBase::create<KaleidoscopeTheme>};
}

ParameterTable KaleidoscopeTheme::parameterTable() const {
  return joined(
      {
          pictureRow(kImage, "Image", "kaleidoscope_real.png", {.list = true}),
          colourRow(kBackgroundColours, "Background Colours", {0.898572f, 0.704865f, 0.971212f, 1},
                    {.list = true, .spaceAfter = 1}),
          numberRow(kSplits, "Splits", 6, 1, 20, {.list = true}),
          numberRow(kGlobalSpeed, "Global Speed", -0.247525f, -5, 5, {.list = true}),
          numberRow(kGlobalSpeedSens, "Global Speed RMS Sens", 0.042904f, 0, 1, {.list = true}),
          numberRow(kLocalSpeed, "Local Speed", 0.478548f, -5, 5, {.list = true}),
          numberRow(kLocalSpeedSens, "Local Speed RMS Sens", 0.219472f, 0, 1, {.list = true}),
          numberRow(kSkew, "Skew", 0.073571f, 0.001f, 2, {.list = true}),
          numberRow(kSkewSens, "Skew RMS Sens", 0.389439f, 0, 1, {.list = true}),
          numberRow(kZoom, "Zoom", 1.329043f, 0.1f, 5, {.list = true}),
          numberRow(kZoomSens, "Zoom RMS Sens", 1.881188f, 0, 5, {.list = true}),
          numberRow(kVignetteSize, "Vignette Size", 1.381188f, 0.5f, 2, {.list = true}),
          numberRow(kVignetteCurve, "Vignette Curve", 0.874422f, 0.1f, 2, {.list = true}),
      },
      textRows({.colour1 = {0.338627f, 0.258893f, 0.342424f, 1},
                .colour2 = {0.308192f, 0.276253f, 0.330303f, 1},
                .text1 = "Kaleidoscope",
                .offset1 = 0.325083f,
                .offset2 = 0.374587f}));
}

bool KaleidoscopeTheme::advanceLevels(float t) {
  // The level a fifteenth of a second ahead drives the pattern; the global
  // speeds turn it.
  return followLevels(t, 0.06666667f, 0.05f, kGlobalSpeed, kGlobalSpeedSens);
}

void KaleidoscopeTheme::drawForTime(float t) {
  if (!background_) return;
  // The preview pauses in the background (no state changes at all); a movie
  // frame is always drawn.
  if (!mayDoForegroundWork()) return;
  multiplier_ = widthScale();
  background_->setBackgroundColor(timelineColour(kBackgroundColours, t));

  if (!advanceLevels(t)) return;
  const float h = lastRms_;

  // The picture is chosen before this frame's update: the previous one
  // stays for the whole of a timeline transition (no cross-fade).
  const QImage picture = pictureForFrame(t);

  using M = scene::MirrorSetting;
  scene::MirrorKaleidoscopeFilter &k = *shader_;
  k.set(M::kTime, t);
  k.set(M::kSplits, std::floor(timelineValue(kSplits, lastTime_)));
  k.set(M::kSkew, timelineValue(kSkew, lastTime_) + h * timelineValue(kSkewSens, lastTime_));
  k.set(M::kZoom, timelineValue(kZoom, lastTime_) * (h * timelineValue(kZoomSens, lastTime_) + 1));
  k.set(M::kGlobRotSpeed, turning_);
  k.set(M::kLocRotSpeed,
        timelineValue(kLocalSpeed, lastTime_) * (h * timelineValue(kLocalSpeedSens, lastTime_) + 1));
  k.set(M::kVignetteSize, 2.5f - timelineValue(kVignetteSize, lastTime_));
  k.set(M::kVignetteCurve, timelineValue(kVignetteCurve, lastTime_));

  // The filter shades straight at the frame's size (its coordinates run over
  // the output from (0, 0) to (1, 1) whatever the picture's size). Multiplied
  // onto the empty frame bitmap it stays as it is, its vignette alpha
  // included, so the background colour shows through towards the edges.
  presentFrame(k, picture, t);
}
