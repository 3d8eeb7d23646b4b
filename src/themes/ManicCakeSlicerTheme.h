#pragma once
// Manic Cake Slicer: a picture run through the wedge kaleidoscope filter, with
// two text lines. The song's level is added to (or, inverted, taken from) the
// filter's settings and speeds up the rotation.
//
// The result is drawn upright: texture (0, 0) is the top-left corner.
#include "scene/filters/WedgeKaleidoscopeFilter.h"
#include "themes/framework/ScopeThemeBase.h"

class ManicCakeSlicerTheme : public ScopeTheme<19, scene::WedgeKaleidoscopeFilter> {
 public:
  // The two-text block (19-26) and the font (27) follow.
  enum Param {
    kImage = 0,
    kSmoothRMS = 1,
    kInvertRMS = 2,
    kDivisions = 3,
    kDivisionsSens = 4,
    kSpeed = 5,
    kSpeedSens = 6,
    kSkew = 7,
    kSkewSens = 8,
    kDistance = 9,
    kDistanceSens = 10,
    kOffsetX = 11,
    kOffsetXSens = 12,
    kOffsetY = 13,
    kOffsetYSens = 14,
    kZoomX = 15,
    kZoomXSens = 16,
    kZoomY = 17,
    kZoomYSens = 18,
  };

  ManicCakeSlicerTheme() : ScopeTheme(kImage) {}

  ParameterTable parameterTable() const override;
  void initScene() override;
  void drawForTime(float t) override;

 protected:
  bool advanceLevels(float t) override;
};
