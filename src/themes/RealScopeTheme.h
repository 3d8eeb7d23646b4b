#pragma once
// Kaleidoscope: a picture mapped through a mirrored, rotating kaleidoscope
// filter whose vignette fades the result towards the edges so that a
// background colour shows through, with two text lines. The song's level
// pushes the turning, zooms in and changes the bending of the mirror sectors.
//
// The filtered picture is shown upright: texture coordinate (0, 0) is the
// frame's top-left corner, nothing is mirrored on the way to the screen.
#include <QImage>
#include <QString>
#include <memory>
#include <optional>

#include "parameters/Timeline.h"
#include "scene/View.h"
#include "scene/filters/GPUScopeReal.h"
#include "themes/framework/ThemeBase.h"
#include "themes/framework/UILabelEx.h"

class RealScopeTheme : public ThemeBase {
 public:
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
    kText1Colours = 13,
    kText2Colours = 14,
    kText1 = 15,
    kText1Size = 16,
    kText2 = 17,
    kText2Size = 18,
    kText1Offset = 19,
    kText2Offset = 20,
    kFont = 21,
  };

  void populateParameters() override;
  void initScene() override;
  void setFrame(const Rect &frame) override;
  void placeStuff() override;
  void setParameterValue(const std::optional<Value> &value, int index) override;
  void imageChangedAtParamIndex(int index) override;
  // Turns the kaleidoscope back to its start and lets the levels start from
  // silence, so an export begins the same whatever the preview did before.
  void reset() override;
  void drawForTime(float t) override;

  // The timeline colour of a parameter at a time: current, or previous
  // blended into current during a transition.
  Colour colorForParam(int index, float t);
  // The timeline value of a parameter at last_time_m with the user's
  // transition factor and curve.
  float getTLFloat(int index);
  // Loads the pictures a lookup of parameter 0 names, when they changed.
  void resolveImagery(const TransitionInfo &info);

  // --- state
  float last_time_m = 0;
  float multiplier_m = 0;    // bounds width / 768
  float last_rms_m = 0;      // slow level (0.05 per frame)
  float speed_rms_m = 0;     // fast level (0.5 per frame)
  float current_time_m = 0;  // accumulated global rotation in radians
  std::optional<QString> currentImageName;
  QImage currentImage;
  std::optional<QString> lastImageName;
  QImage lastImage;
  std::unique_ptr<scene::GPUScopeReal> shader;
  QImage graphics;

  scene::ViewPtr background;
  std::shared_ptr<scene::ImageView> graphicsContainer;
  UILabelExPtr drawingLabel1;
  UILabelExPtr drawingLabel2;

 private:
  QImage loadPicture(const QString &name);
  void layoutText(UILabelEx &label, int slot, int sizeParam, int offsetParam, int textParam, int colourParam,
                  int curve, float t);
  QString fontNames_[2];
  float fontSizes_[2] = {-1, -1};
};
