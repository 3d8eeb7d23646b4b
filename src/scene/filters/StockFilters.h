#pragma once
// The stock filters of the chain: two blends of two pictures and the bulge
// distortion (a circular magnifying lens).
#include "scene/filters/Filter.h"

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

// A circular lens. Settings: "center" (vec2, fractions of the picture's width
// and height from its top-left corner; default (0.5, 0.5)), "radius" (a
// fraction of the picture's width; default 0.25) and "scale" (default 0.5).
// For output point p: q = (p.x, c.y + (p.y - c.y) * h / w) with (w, h) the
// input's pixel size, d = |q - c|; inside the lens (d < radius) the input is
// read at c + (p - c) * f^2 with f = 1 - ((radius - d) / radius) * scale,
// elsewhere at p. Scale 0 or radius 0 leave the picture unchanged.
class BulgeDistortionFilter : public Filter {
 public:
  BulgeDistortionFilter();
  void setCenter(float x, float y) { center_[0] = x, center_[1] = y; }
  void setRadius(float radius) { radius_ = radius; }
  void setScale(float scale) { scale_ = scale; }

 protected:
  void renderRows(const PixelTarget &out, const Texture *inputs, int y0, int y1) const override;

 private:
  float center_[2] = {0.5f, 0.5f};
  float radius_ = 0.25f;
  float scale_ = 0.5f;
};

}  // namespace scene
