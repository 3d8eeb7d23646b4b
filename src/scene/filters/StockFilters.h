#pragma once
// The general-purpose filters: two ways of combining two pictures and a
// circular magnifying lens.
#include "scene/filters/Filter.h"
#include "scene/filters/FilterKernels.h"

namespace scene {

// Lays the second picture over the first: colour = mix(first, second,
// second.alpha * mix), alpha = the first picture's alpha. The second picture
// is stretched over the output like the first. Setting: "mix" (default 0.5).
class AlphaBlendFilter : public Filter {
 public:
  AlphaBlendFilter();
  void setMix(float mix) { mix_ = mix; }
  float mix() const { return mix_; }

 protected:
  void renderRows(const PixelTarget &out, const Texture *inputs, int y0, int y1) const override;

 private:
  float mix_ = 0.5f;
};

// colour = |second - first| per colour channel, alpha = the first picture's
// alpha. No settings.
class DifferenceBlendFilter : public Filter {
 public:
  DifferenceBlendFilter();

 protected:
  void renderRows(const PixelTarget &out, const Texture *inputs, int y0, int y1) const override;
};

// A round magnifying lens (the "Bulger" theme runs it twice per frame).
// Settings: "center" (vec2, as fractions of the width and height from the
// top-left corner; default (0.5, 0.5)), "radius" (a fraction of the width;
// default 0.25) and "scale" (how strongly the middle is enlarged; default
// 0.5).
//
// Distances to the centre are measured with the vertical offset scaled by the
// input's height / width, so the lens is round in pixels. A pixel p at
// distance d < radius reads the input at c + (p - c) * f^2 with
// f = 1 - (radius - d) / radius * scale (strongest in the middle, 1 at the
// rim); every other pixel reads its own place. With the output at the
// input's size the rows and row parts outside the lens are plain copies, and
// the lens itself runs vectorised (FilterKernels) on the row pool.
class BulgeDistortionFilter : public Filter {
 public:
  BulgeDistortionFilter();
  void setCenter(float x, float y) { center_[0] = x, center_[1] = y; }
  void setRadius(float radius) { radius_ = radius; }
  void setScale(float scale) { scale_ = scale; }
  // The height / width the lens is made round for; 0 (the default) takes the
  // input's own. A picture shrunk in one direction keeps its lens shape.
  void setAspect(float heightOverWidth) { aspect_ = heightOverWidth; }

 protected:
  void prepare(QSize outputSize, const Texture *inputs) override;
  void renderRows(const PixelTarget &out, const Texture *inputs, int y0, int y1) const override;

 private:
  float aspect_ = 0;
  float center_[2] = {0.5f, 0.5f};
  float radius_ = 0.25f;
  float scale_ = 0.5f;
  simd::PixelCentres centres_;
};

}  // namespace scene
