#pragma once
// Vector versions of the per-pixel work of the kaleidoscope and lens filters.
//
// Each function shades a run of pixels of one output row, several pixels per
// instruction (Google Highway picks the widest instruction set the processor
// has when the program starts). The arithmetic follows the filters' scalar
// definitions step by step in 32-bit float; only atan, sin, cos and pow come
// from polynomial approximations (Highway's, and a few of our own in the
// source file) instead of the C library, so results can differ from the
// scalar path in the last bits, which moves a colour by at most one step
// except where a coordinate wraps around. The blend of the four texels may
// round differently at the picture's edges, by far less than a step.
//
// Sampling and storing follow the rules in Filter.h (bilinear, clamped to the
// edges, NaN coordinates read a corner, colours clamped and kept no larger
// than alpha).
#include <cstdint>
#include <vector>

#include "scene/filters/Filter.h"

namespace scene::simd {

// A kFilterFormat picture as 32-bit texels (alpha in the fourth byte).
struct Source {
  const std::uint32_t *texels = nullptr;
  int strideTexels = 0;
  int width = 0;
  int height = 0;
};

inline Source sourceOf(const Texture &texture) {
  return {reinterpret_cast<const std::uint32_t *>(texture.rowBits(0)), static_cast<int>(texture.stride() / 4),
          texture.width(), texture.height()};
}

// Texture coordinates of the pixel centres of one output size. The column
// list runs a little past the width (a whole vector beyond), so that the last
// vector of a row reads defined values; tables built for the size use the
// same pitch.
class PixelCentres {
 public:
  // Recomputes the coordinates for a new size; false when it is the same.
  bool resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  int pitch() const { return pitch_; }
  const float *columns() const { return s_.data(); }
  // s of column x and t of row y, exactly as shadeRows computes them.
  float s(int x) const { return s_[static_cast<size_t>(x)]; }
  float t(int y) const { return (static_cast<float>(y) + 0.5f) / static_cast<float>(height_); }

 private:
  int width_ = 0;
  int height_ = 0;
  int pitch_ = 0;
  std::vector<float> s_;
};

// One frame's settings of the mirror kaleidoscope (see MirrorKaleidoscopeFilter).
struct MirrorFrame {
  float rotation = 0;  // added to every pixel's angle
  float sector = 1;    // the mirrored sector's angle
  float turn = 0;      // the picture's own turning
  float zoom = 1;
  float skew = 0;  // exponent of the sine bend
};

// Pixels [0, width) of one row. angle, radius and vignette hold, per column,
// the pixel's angle about the centre, its distance raised to 0.9 and its
// vignette factor (the parts that do not change from frame to frame).
// Pixels outside [from, to) must have a vignette factor of 0: they are
// transparent whatever the picture holds, and are cleared without reading it.
void mirrorRow(const MirrorFrame &frame, const Source &source, const float *angle, const float *radius,
               const float *vignette, std::uint8_t *out, int width, int from, int to);

// One frame's settings of the wedge kaleidoscope (see WedgeKaleidoscopeFilter).
struct WedgeFrame {
  float outZoom = 1;
  float skew = 1;
  float time = 0;
  float wedge = 1;  // the wedge's angle
  float offsX = 1, offsY = 1;
  float zoomX = 1, zoomY = 1;
  // The program's units: p.x is multiplied by angleX inside the angle, and
  // by radiusX and p.y by radiusY in the distance (fixed 16:9 units unless
  // the filter follows the output's shape).
  float angleX = 1.778f;
  float radiusX = 1, radiusY = 0.5625f;
};

void wedgeRow(const WedgeFrame &frame, const Source &source, const float *s, float t, std::uint8_t *out,
              int width);

// The bulge lens (see BulgeDistortionFilter) for pixels [x0, x1) of the row at t.
struct BulgeFrame {
  float cx = 0.5f, cy = 0.5f;
  float radius = 0;
  float scale = 0;
  float aspect = 1;  // input height / input width
};

void bulgeRow(const BulgeFrame &frame, const Source &source, const float *s, float t, std::uint8_t *out,
              int x0, int x1);

}  // namespace scene::simd
