#pragma once
// Manic Cake Slicer: a picture cut into a fan of mirrored wedges around the
// centre of the frame by the wedge kaleidoscope filter, with two text lines.
// The song's level adds to (or, inverted, takes from) every setting of the
// filter and pushes the turning of the fan.
//
// The filtered picture is shown upright: texture coordinate (0, 0) is the
// frame's top-left corner, nothing is mirrored on the way to the screen.
#include <QImage>
#include <QString>
#include <memory>
#include <optional>

#include "parameters/Timeline.h"
#include "scene/View.h"
#include "scene/filters/GPUKaleidoscope.h"
#include "themes/framework/ThemeBase.h"
#include "themes/framework/UILabelEx.h"

class KaleidoscopeTheme : public ThemeBase {
 public:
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
    kText1Colours = 19,
    kText2Colours = 20,
    kText1 = 21,
    kText1Size = 22,
    kText2 = 23,
    kText2Size = 24,
    kText1Offset = 25,
    kText2Offset = 26,
    kFont = 27,
  };

  void populateParameters() override;
  void initScene() override;
  void setFrame(const Rect &frame) override;
  void placeStuff() override;
  void setParameterValue(const std::optional<Value> &value, int index) override;
  void imageChangedAtParamIndex(int index) override;
  // Turns the fan back to its start and lets the levels start from silence,
  // so an export begins the same whatever the preview did before.
  void reset() override;
  void drawForTime(float t) override;
  // The texts are laid out by drawForTime; nothing to do here.
  void updateTexts() {}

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
  float last_rms_m = 0;      // smoothed level (0.1 or 0.5 per frame)
  float speed_rms_m = 0;     // fast level (0.5 per frame)
  float current_time_m = 0;  // the fan's angle in radians
  std::optional<QString> currentImageName;
  QImage currentImage;
  std::optional<QString> lastImageName;
  QImage lastImage;
  std::unique_ptr<scene::GPUKaleidoscope> shader;
  QImage graphics;

  scene::ViewPtr background;
  std::shared_ptr<scene::ImageView> graphicsContainer;
  UILabelExPtr drawingLabel1;
  UILabelExPtr drawingLabel2;

 private:
  bool switchOn(int index);
  QImage loadPicture(const QString &name);
  void layoutText(UILabelEx &label, int slot, int sizeParam, int offsetParam, int textParam, int colourParam,
                  int curve, float t);
  QString fontNames_[2];
  float fontSizes_[2] = {-1, -1};
};
