#pragma once
// Electro Flare: a smoothed left/right trace drawn as a fading tail and added
// onto a stretched, dimmed copy of the previous frame, so it leaves trails; a
// blurred backdrop and two text lines complete it.
#include <QImage>
#include <QRectF>
#include <memory>
#include <utility>

#include "scene/Drawing.h"
#include "themes/framework/BackdropTheme.h"
#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/TwoTextBlock.h"

class ElectroFlareTheme : public BackdropTheme, public TwoTextBlock<19> {
 public:
  // After the backdrop block (0-3); the two-text block follows (19-26).
  enum Param {
    kProbeColours = 4,
    kProbeCenterSync = 5,
    kProbeTailOpacityFade = 6,
    kProbeTailThicknessFade = 7,
    kProbeTailLength = 8,
    kProbeScreenMemory = 9,
    kProbeScaleX = 10,
    kProbeScaleY = 11,
    kProbePhaseOffset = 12,
    kProbePhaseDist = 13,
    kProbeLowPass = 14,
    kProbeLineThickness = 15,
    kZoomAmountX = 16,
    kZoomAmountY = 17,
    kFont = 18,
  };

  ParameterTable parameterTable() const override;
  void initScene() override;
  void reset() override;
  void drawForTime(float t) override;

  // The bitmap of trace and trails drawn by the last frame (null before the
  // first frame and after reset).
  QImage graphicsBitmap() const { return graphics_ ? graphics_->picture() : QImage(); }
  // The trace's low-pass filter outputs (left, right) after the last frame.
  float filteredLeft() const { return lastX_; }
  float filteredRight() const { return lastY_; }
  // Which rows [first, last) of the frame before (`height` rows) rows
  // [y0, y1) of a frame read when its afterglow stretches that frame over
  // `target`.
  static std::pair<int, int> rowsTheGlowReads(const QRectF &target, int y0, int y1, int height);
  // The song time of the last drawn frame.
  float lastDrawnTime() const { return lastTime_; }
  // Text lines 1 and 2 (index 0 and 1) and the backdrop, as last laid out.
  const CrossFadeLabel &textLine(int index) const { return index == 0 ? *drawingLabel1_ : *drawingLabel2_; }
  const BlurredBackdrop &backdrop() const { return backdrop_; }

 private:
  float lastTime_ = 0;
  float lastX_ = 0;
  float lastY_ = 0;

  // The last frame's bitmap, painted when first needed, and what paints it
  // (the next frame's afterglow paints it in, strip by strip).
  class Trails;
  scene::DrawingPtr graphics_;
  std::shared_ptr<Trails> trails_;
  // Frames in a row whose bitmap nobody painted yet.
  int unpainted_ = 0;
  static constexpr int kMostUnpainted = 16;
  CrossFadeLabelPtr drawingLabel1_;
  CrossFadeLabelPtr drawingLabel2_;

  void layoutText(CrossFadeLabel &label, int sizeParam, int offsetParam, int textParam, int colourParam,
                  float cy);
};
