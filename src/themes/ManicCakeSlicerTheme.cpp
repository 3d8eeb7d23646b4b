#include "themes/ManicCakeSlicerTheme.h"

#include <algorithm>
#include <cmath>

#include "scene/Fonts.h"
#include "themes/framework/ThemeManager.h"

void registerTheme_ManicCakeSlicerTheme() {
  ThemeManager::registerTheme(9, [](auto engine, auto frame, auto state) {
    return ThemeBase::create<ManicCakeSlicerTheme>(engine, frame, state);
  });
}

void ManicCakeSlicerTheme::populateParameters() {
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

void ManicCakeSlicerTheme::initScene() {
  shader_ = std::make_unique<scene::WedgeKaleidoscopeFilter>();
  buildScene();
  background_->setOpaque(true);
}

bool ManicCakeSlicerTheme::advanceLevels(float t) {
  // Levels, read ahead of the previous frame's time.
  const bool smooth = switchOn(kSmoothRMS);
  auto e = engine();
  const float ahead = smooth ? 0.06666667f : 0.033333335f;
  const float level = e ? e->getRMSForTime(lastTime_ + ahead) : 0.0f;
  lastRms_ = std::max(0.0f, lastRms_ + (level - lastRms_) * (smooth ? 0.1f : 0.5f));
  speedRms_ = std::max(0.0f, speedRms_ + (level - speedRms_) * 0.5f);
  if (!e) return false;

  // Turning: the speeds are still read at the previous frame's time.
  const float speed = timelineValue(kSpeed, lastTime_), speedSens = timelineValue(kSpeedSens, lastTime_);
  turning_ += (t - lastTime_) * speed + speedSens * speedRms_;
  lastTime_ = t;
  return true;
}

void ManicCakeSlicerTheme::drawForTime(float t) {
  if (!background_) return;
  // The preview pauses in the background (no state changes at all); a movie
  // frame is always drawn.
  if (!mayDoForegroundWork()) return;
  const float m = static_cast<float>(bounds().width / 768.0);
  if (m != multiplier_) multiplier_ = m;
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
  scene::WedgeKaleidoscopeFilter &k = *shader_;
  if (invert) {
    // Louder music: fewer wedges (never below one), less skew, a smaller
    // distance (never below 0.001), smaller offsets and zooms.
    k.setSides(std::max(D - dD, 1.0f));
    k.setTime(turning_);
    k.setSkew(S - dS);
    k.setOutZoom(std::max(Z - dZ, 0.001f));
    k.setIntOffsX(OX - dOX);
    k.setIntOffsY(OY - dOY);
    k.setIntZoomX(ZX - dZX);
    k.setIntZoomY(ZY - dZY);
  } else {
    k.setSides(D + dD);
    k.setTime(turning_);
    k.setSkew(S + dS);
    k.setOutZoom(Z + dZ);
    k.setIntOffsX(OX + dOX);
    k.setIntOffsY(OY + dOY);
    k.setIntZoomX(ZX + dZX);
    k.setIntZoomY(ZY + dZY);
  }

  // The filter shades straight at the frame's size: its coordinates run
  // over the output from (0, 0) to (1, 1) whatever the picture's size.
  presentFrame(k, picture, t);
}
