#pragma once
// The rotating mirror kaleidoscope of the "Kaleidoscope" theme, with a
// vignette that fades the result (all four channels) towards the edges.
//
// Per output pixel with texture coordinate (s, t), in float:
//   uv = (2s - 1, 2t - 1), uv.x /= 0.5625
//   th = atan(uv.y, uv.x) + globRotSpeed;  r = pow(length(uv), 0.9) * zoom
//   f = 3.14159 / splits;  g = |mod(th, f)|
//   w = sin(th / f * 3.14159);  k = pow(|w|, skew), negated when w < 0
//   a = g * k + time * locRotSpeed;  pos = mod((cos a, sin a) * r * 0.5 + 0.5, 1)
//   colour = the picture sampled at pos (clamped to its edges)
//   c = (s - 0.5, t - 0.5), c.x /= 0.5625
//   colour *= pow(1 - length(c) * vignetteSize, vignetteCurve)
// Where 1 - length(c) * vignetteSize is negative the power is undefined in
// the shading language; the vignette factor is 0 there.
//
// The eight settings are double properties mirrored into float uniforms of
// the same names whenever they are set. Despite its name globRotSpeed is an
// angle in radians; locRotSpeed is a rate multiplied by time.
#include "scene/filters/Filter.h"

namespace scene {

class MirrorKaleidoscopeFilter : public Filter {
 public:
  MirrorKaleidoscopeFilter();

  void setTime(double v) { time_ = v, u_.time = static_cast<float>(v); }
  void setSplits(double v) { splits_ = v, u_.splits = static_cast<float>(v); }
  void setSkew(double v) { skew_ = v, u_.skew = static_cast<float>(v); }
  void setZoom(double v) { zoom_ = v, u_.zoom = static_cast<float>(v); }
  void setGlobRotSpeed(double v) { globRotSpeed_ = v, u_.globRotSpeed = static_cast<float>(v); }
  void setLocRotSpeed(double v) { locRotSpeed_ = v, u_.locRotSpeed = static_cast<float>(v); }
  void setVignetteSize(double v) { vignetteSize_ = v, u_.vignetteSize = static_cast<float>(v); }
  void setVignetteCurve(double v) { vignetteCurve_ = v, u_.vignetteCurve = static_cast<float>(v); }

  double time() const { return time_; }
  double splits() const { return splits_; }
  double skew() const { return skew_; }
  double zoom() const { return zoom_; }
  double globRotSpeed() const { return globRotSpeed_; }
  double locRotSpeed() const { return locRotSpeed_; }
  double vignetteSize() const { return vignetteSize_; }
  double vignetteCurve() const { return vignetteCurve_; }

 protected:
  void renderRows(const PixelTarget &out, const Texture *inputs, int y0, int y1) const override;

 private:
  struct Uniforms {
    float time, globRotSpeed, locRotSpeed, zoom, splits, skew, vignetteSize, vignetteCurve;
  } u_{};
  double time_ = 0, splits_ = 0, skew_ = 0, zoom_ = 0, globRotSpeed_ = 0, locRotSpeed_ = 0, vignetteSize_ = 0,
         vignetteCurve_ = 0;
};

}  // namespace scene
