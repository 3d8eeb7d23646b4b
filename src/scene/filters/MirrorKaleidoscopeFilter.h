#pragma once
// The "Kaleidoscope" theme's filter: the output is divided into mirrored
// sectors around its centre, each bent by a sine of its angle and filled from
// the picture, and the result is faded out (alpha included) towards the edges.
//
// For a pixel at texture coordinate (s, t) the code works in a frame where
// the height runs from -1 to 1 and the width is stretched to 16:9 units:
// u = ((2s - 1) / 0.5625, 2t - 1). With setFollowShape(true) the units follow
// the output's shape instead: the shorter side runs from -1 to 1, u =
// ((2s - 1) / (short / width), (2t - 1) / (short / height)), so the pattern
// stays round in a square or upright output (at 16:9 the two agree). Its angle th = atan2(u.y, u.x) + the
// global rotation and its radius r = |u|^0.9 * zoom pick a point on a circle
// of the picture: the angle folded into one sector (sector = 3.14159 /
// splits), times |sin(th / sector * 3.14159)|^skew with the sine's sign, plus
// time * the local rotation speed; the point (cos, sin) * r / 2 + 1/2 wraps
// around the picture (mod 1) and is sampled there. The colour is then scaled
// by (1 - |u| / 2 * vignetteSize)^vignetteCurve, or 0 where the base is
// negative (so the corners go fully transparent).
//
// The angle and the powered radius of each pixel depend on the output size
// only, and the vignette factor on the size and the two vignette settings, so
// they are kept in tables rebuilt when those change; each frame then runs the
// rest vectorised (FilterKernels) on the row pool, and skips the picture
// wherever the vignette has already made the pixel transparent.
//
// The settings are doubles the theme sets each frame, copied to the float
// uniforms of the same names that setFloat() also reaches. globRotSpeed is
// used as an angle in radians (the theme accumulates it), locRotSpeed as a
// rate multiplied by time.
#include <vector>

#include "scene/filters/Filter.h"
#include "scene/filters/FilterKernels.h"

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
  // Units from the output's shorter side rather than fixed 16:9 units.
  void setFollowShape(bool on) { followShape_ = on; }
  bool followsShape() const { return followShape_; }

  double time() const { return time_; }
  double splits() const { return splits_; }
  double skew() const { return skew_; }
  double zoom() const { return zoom_; }
  double globRotSpeed() const { return globRotSpeed_; }
  double locRotSpeed() const { return locRotSpeed_; }
  double vignetteSize() const { return vignetteSize_; }
  double vignetteCurve() const { return vignetteCurve_; }

 protected:
  void prepare(QSize outputSize, const Texture *inputs) override;
  void renderRows(const PixelTarget &out, const Texture *inputs, int y0, int y1) const override;

 private:
  struct Uniforms {
    float time, globRotSpeed, locRotSpeed, zoom, splits, skew, vignetteSize, vignetteCurve;
  } u_{};
  double time_ = 0, splits_ = 0, skew_ = 0, zoom_ = 0, globRotSpeed_ = 0, locRotSpeed_ = 0, vignetteSize_ = 0,
         vignetteCurve_ = 0;
  // Per output size: each pixel's angle about the centre and its distance
  // raised to 0.9; per size and vignette setting (which a theme seldom
  // changes): the vignette factor. One row of centres_.pitch() floats per
  // output row.
  simd::PixelCentres centres_;
  std::vector<float> angle_;
  std::vector<float> radius_;
  std::vector<float> vignette_;
  float vignetteKey_[2] = {0, 0};
  bool followShape_ = false;
  // The unit scales the tables were built with (the divisors of 2s - 1 and
  // 2t - 1).
  float unitKey_[2] = {0, 0};
};

}  // namespace scene
