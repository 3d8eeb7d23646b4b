#include "themes/ManicCakeSlicerTheme.h"

#include <algorithm>
#include <cmath>

#include "scene/Fonts.h"
#include "themes/framework/ThemeManager.h"

ThemeRecord themeRecord_ManicCakeSlicerTheme() {
  return {9, "Manic Cake Slicer", "ti_maniccakeslicer", &ThemeBase::create<ManicCakeSlicerTheme>};
}

ParameterTable ManicCakeSlicerTheme::parameterTable() const {
  return joined(
      {
          pictureRow(kImage, "Image", "kaleidoscope.png", {.list = true}),
          switchRow(kSmoothRMS, "Smooth RMS", true),
          switchRow(kInvertRMS, "Invert RMS", true),
          numberRow(kDivisions, "Divisions", 5, 1, 20, {.list = true}),
          numberRow(kDivisionsSens, "Divisions RMS Sens", 0, 0, 20, {.list = true}),
          numberRow(kSpeed, "Speed", -0.247525f, -5, 5, {.list = true}),
          numberRow(kSpeedSens, "Speed RMS Sens", 0.219472f, 0, 1, {.list = true}),
          numberRow(kSkew, "Skew", 1.712871f, 1, 10, {.list = true}),
          numberRow(kSkewSens, "Skew RMS Sens", 2.590759f, 0, 10, {.list = true}),
          numberRow(kDistance, "Distance", 0.685215f, 0.01f, 5, {.list = true}),
          numberRow(kDistanceSens, "Distance RMS Sens", 0.19802f, 0, 5, {.list = true}),
          numberRow(kOffsetX, "Texture offset X", -2.590759f, -5, 5, {.list = true}),
          numberRow(kOffsetXSens, "Texture offset X RMS Sens", 0.156766f, 0, 5, {.list = true}),
          numberRow(kOffsetY, "Texture offset Y", -0.462046f, -5, 5, {.list = true}),
          numberRow(kOffsetYSens, "Texture offset Y RMS Sens", 0, 0, 5, {.list = true}),
          numberRow(kZoomX, "Texture zoom X", 1.452145f, -10, 10, {.list = true}),
          numberRow(kZoomXSens, "Texture zoom X RMS Sens", 0, 0, 10, {.list = true}),
          numberRow(kZoomY, "Texture zoom Y", 2.475248f, -10, 10, {.list = true}),
          numberRow(kZoomYSens, "Texture zoom Y RMS Sens", 0, 0, 10, {.list = true}),
      },
      textRows({.colour1 = {0.812121f, 0.786393f, 0.755519f, 1},
                .colour2 = {0.539394f, 0.535783f, 0.524683f, 1},
                .text1 = "Manic Cake Slicer",
                .offset1 = 0.450495f,
                .offset2 = 0.513201f}));
}

void ManicCakeSlicerTheme::initScene() {
  ScopeTheme::initScene();
  background_->setOpaque(true);
}

bool ManicCakeSlicerTheme::advanceLevels(float t) {
  // Smoothed: the level a fifteenth of a second ahead, followed slowly;
  // otherwise a thirtieth ahead, followed half-way each frame.
  const bool smooth = switchOn(kSmoothRMS);
  return followLevels(t, smooth ? 0.06666667f : 0.033333335f, smooth ? 0.1f : 0.5f, kSpeed, kSpeedSens);
}

void ManicCakeSlicerTheme::drawForTime(float t) {
  if (!background_) return;
  // The preview pauses in the background (no state changes at all); a movie
  // frame is always drawn.
  if (!mayDoForegroundWork()) return;
  multiplier_ = widthScale();
  background_->setOpaque(true);

  const bool invert = switchOn(kInvertRMS);
  if (!advanceLevels(t)) return;
  const float h = lastRms_;

  // The picture is chosen before this frame's update: the previous one
  // stays for the whole of a timeline transition (no cross-fade).
  const QImage picture = pictureForFrame(t);

  const float D = std::floor(timelineValue(kDivisions, lastTime_)), S = timelineValue(kSkew, lastTime_),
              Z = timelineValue(kDistance, lastTime_);
  const float OX = timelineValue(kOffsetX, lastTime_), OY = timelineValue(kOffsetY, lastTime_);
  const float ZX = timelineValue(kZoomX, lastTime_), ZY = timelineValue(kZoomY, lastTime_);
  const float dD = h * timelineValue(kDivisionsSens, lastTime_), dS = h * timelineValue(kSkewSens, lastTime_),
              dZ = h * timelineValue(kDistanceSens, lastTime_);
  const float dOX = h * timelineValue(kOffsetXSens, lastTime_),
              dOY = h * timelineValue(kOffsetYSens, lastTime_);
  const float dZX = h * timelineValue(kZoomXSens, lastTime_), dZY = h * timelineValue(kZoomYSens, lastTime_);
  // Inverted, louder music gives fewer wedges (never below one), less skew,
  // a smaller distance (never below 0.001), smaller offsets and zooms.
  const float sg = invert ? -1.0f : 1.0f;
  using W = scene::WedgeSetting;
  scene::WedgeKaleidoscopeFilter &k = *shader_;
  k.set(W::kSides, invert ? std::max(D - dD, 1.0f) : D + dD);
  k.set(W::kTime, turning_);
  k.set(W::kSkew, S + sg * dS);
  k.set(W::kOutZoom, invert ? std::max(Z - dZ, 0.001f) : Z + dZ);
  k.set(W::kIntOffsX, OX + sg * dOX);
  k.set(W::kIntOffsY, OY + sg * dOY);
  k.set(W::kIntZoomX, ZX + sg * dZX);
  k.set(W::kIntZoomY, ZY + sg * dZY);

  // The filter shades straight at the frame's size: its coordinates run
  // over the output from (0, 0) to (1, 1) whatever the picture's size.
  presentFrame(k, picture, t);
}
