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
// they are kept in tables rebuilt when those change (and shared by the
// filter's copies); each frame then runs the rest vectorised (FilterKernels)
// on the row pool, and only between the first and the last pixel of each
// row that the vignette has not already made transparent.
//
// The settings (ShaderSettings) have the uniform names "time",
// "globRotSpeed", "locRotSpeed", "zoom", "splits", "skew", "vignetteSize" and
// "vignetteCurve". globRotSpeed is used as an angle in radians (the theme
// accumulates it), locRotSpeed as a rate multiplied by time.
#include <memory>
#include <utility>
#include <vector>

#include "scene/filters/FilterKernels.h"
#include "scene/filters/ShaderSettings.h"

namespace scene {

// The filter's settings, for set() and value().
enum class MirrorSetting {
  kTime,
  kGlobRotSpeed,
  kLocRotSpeed,
  kZoom,
  kSplits,
  kSkew,
  kVignetteSize,
  kVignetteCurve
};

class MirrorKaleidoscopeFilter : public ShaderSettings<MirrorSetting, 8> {
 public:
  MirrorKaleidoscopeFilter();

 protected:
  void prepare(QSize outputSize, const Texture *inputs) override;
  void renderRows(const PixelTarget &out, const Texture *inputs, int y0, int y1) const override;

 private:
  // Per output size and units: each pixel's angle about the centre and its
  // distance raised to 0.9; per those and the vignette settings (which a
  // theme seldom changes): the vignette factor. One row of centres.pitch()
  // floats per output row. Built once and shared read-only by every copy of
  // the filter that shades at that size (a 4K frame's take 100 MB).
  struct Shape {
    simd::PixelCentres centres;
    float unitX = 0, unitY = 0;  // the divisors of 2s - 1 and 2t - 1
    std::vector<float> angle;
    std::vector<float> radius;
  };
  struct Vignette {
    std::shared_ptr<const Shape> shape;  // the shape it was built for
    float size = 0, curve = 0;
    std::vector<float> factor;
    // Per row, the columns from the first to past the last whose factor is
    // not 0 (the vignette clears the rest).
    std::vector<std::pair<int, int>> span;
  };
  std::shared_ptr<const Shape> shape_;
  std::shared_ptr<const Vignette> vignette_;
};

}  // namespace scene
