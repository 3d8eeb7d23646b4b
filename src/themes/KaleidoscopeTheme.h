#pragma once
// Kaleidoscope: a picture run through the mirror kaleidoscope filter, whose
// vignette lets a background colour show at the edges, with two text lines.
// The song's level speeds up the rotation, zooms and bends the sectors.
//
// The result is drawn upright: texture (0, 0) is the top-left corner.
#include "scene/filters/MirrorKaleidoscopeFilter.h"
#include "themes/framework/ScopeThemeBase.h"

class KaleidoscopeTheme : public ScopeTheme<13, scene::MirrorKaleidoscopeFilter> {
 public:
  // The two-text block (13-20) and the font (21) follow.
  enum Param {
    kImage = 0,
    kBackgroundColours = 1,
    kSplits = 2,
    kGlobalSpeed = 3,
    kGlobalSpeedSens = 4,
    kLocalSpeed = 5,
    kLocalSpeedSens = 6,
    kSkew = 7,
    kSkewSens = 8,
    kZoom = 9,
    kZoomSens = 10,
    kVignetteSize = 11,
    kVignetteCurve = 12,
  };

  KaleidoscopeTheme() : ScopeTheme(kImage) {}

  ParameterTable parameterTable() const override;
  void drawForTime(float t) override;

 protected:
  bool advanceLevels(float t) override;
};
