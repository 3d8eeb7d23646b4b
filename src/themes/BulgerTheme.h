#pragma once
// Bulger: a picture distorted by two round lenses, applied one after the
// other, whose strength follows the song's level; plus one text line.
//
// Text offsets are in points of a 768-wide frame (scaled by the size factor) from
// the centre. Lens centres and radii are fractions of the picture; lens 2's
// vertical offset counts from the bottom edge.
#include <QImage>
#include <QString>
#include <optional>

#include "scene/View.h"
#include "scene/filters/FilterCopies.h"
#include "scene/filters/StockFilters.h"
#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/ThemeBase.h"

class BulgerTheme : public ThemeBase {
 public:
  enum Param {
    kImage = 0,
    kTextColour = 1,
    kTextOpacity = 2,
    kLens1Sensitivity = 3,
    kLens1X = 4,
    kLens1Y = 5,
    kLens1Scaling = 6,
    kLens1Radius = 7,
    kLens2Sensitivity = 8,
    kLens2X = 9,
    kLens2Y = 10,
    kLens2Scaling = 11,
    kLens2Radius = 12,
    kTextX = 13,
    kTextY = 14,
    kText = 15,
    kTextSize = 16,
    kTextFont = 17,
  };

  // What one pass of the lens filter was given: the centre in fractions of
  // the picture from its top-left corner, the radius as a fraction of its
  // width, and the scale.
  struct Lens {
    float x = 0, y = 0, radius = 0, scale = 0;
  };

  ParameterTable parameterTable() const override;
  void initScene() override;
  bool multiplierFollowsFrame() const override { return true; }
  void layoutScene() override;
  void imageChangedAtParamIndex(int index) override;
  // Lets the level start from silence, so an export begins the same whatever
  // the preview did before.
  void reset() override;
  void drawForTime(float t) override;
  void updateTexts() override;

  // The lens settings of the last drawn frame (pass 1, pass 2).
  const Lens &lens(int pass) const { return lenses_[pass == 0 ? 0 : 1]; }

  // The smoothed level and the song time of the last drawn frame.
  float smoothedRms() const { return lastRms_; }
  float lastDrawnTime() const { return lastTime_; }
  // The picture being distorted (null when none could be read).
  const QImage &loadedPicture() const { return currentImage_; }
  // The lens filter as the last frame left it (set for pass 2).
  const scene::BulgeDistortionFilter &lensFilter() const { return *shader_; }
  // The bitmap the lenses work on (the picture covering the frame).
  QSize workingPictureSize() const { return working_.size(); }

 private:
  float lastTime_ = 0;
  float lastRms_ = 0;  // smoothed level
  QImage currentImage_;
  // One lens filter serves both passes; only its settings change in between.
  std::unique_ptr<scene::BulgeDistortionFilter> shader_;
  // The filters that paint the frames (see FilterCopies); shader_ holds
  // the last frame's settings.
  std::shared_ptr<scene::FilterCopies> filterCopies_;

  scene::ViewPtr background_;
  std::shared_ptr<scene::ImageView> graphicsContainer_;
  CrossFadeLabelPtr textLabel_;

  void loadPicture();
  // The picture scaled and cut once to cover the frame (width x height),
  // keeping its own proportions so a lens stays round on it.
  const QImage &workingPicture(int width, int height);

  Lens lenses_[2];
  QImage working_;
  QString fontName_;
  float fontSize_ = -1;
};
