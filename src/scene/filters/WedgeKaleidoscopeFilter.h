#pragma once
// The "Manic Cake Slicer" theme's filter: a fan of mirrored wedges around the
// output's centre, each filled from the same part of the picture.
//
// A pixel at (s, t) is taken relative to the centre, p = (s, t) - 1/2. Its
// distance r is measured with the height squeezed to 16:9 (p.y * 0.5625) and
// scaled by outZoom; its angle is atan2(p.y * skew, p.x * 1.778) + time,
// folded into one wedge of 2 * 3.1416 / sides and mirrored about the wedge's
// middle. The picture is sampled at 1/2 + r * (cos(angle * intOffsX) *
// intZoomX, sin(angle * intOffsY) * intZoomY), clamped to its edges.
//
// Those units are a 16:9 output's. With setFollowShape(true) they follow the
// output's shape, so wedges and distances stay round in a square or upright
// output: with S the shorter side and R = S * 16 / 9 (the width of the 16:9
// frame of that height), r = |(p.x * W / R, p.y * H / R)| * outZoom and the
// angle is atan2(p.y * skew, p.x * 1.778 * (W / H) / (16 / 9)). At 16:9 the
// two agree exactly.
//
// Every setting may change from frame to frame (skew included, which sits
// inside the atan2), so only the column coordinates are kept per size; the
// per-pixel work runs vectorised (FilterKernels) on the row pool.
//
// The settings are doubles the theme sets each frame, copied to the float
// uniforms of the same names that setFloat() also reaches.
#include "scene/filters/Filter.h"
#include "scene/filters/FilterKernels.h"

namespace scene {

class WedgeKaleidoscopeFilter : public Filter {
 public:
  WedgeKaleidoscopeFilter();

  void setSides(double v) { sides_ = v, u_.sides = static_cast<float>(v); }
  void setSkew(double v) { skew_ = v, u_.skew = static_cast<float>(v); }
  void setOutZoom(double v) { outZoom_ = v, u_.outZoom = static_cast<float>(v); }
  void setIntOffsX(double v) { intOffsX_ = v, u_.intOffsX = static_cast<float>(v); }
  void setIntOffsY(double v) { intOffsY_ = v, u_.intOffsY = static_cast<float>(v); }
  void setIntZoomX(double v) { intZoomX_ = v, u_.intZoomX = static_cast<float>(v); }
  void setIntZoomY(double v) { intZoomY_ = v, u_.intZoomY = static_cast<float>(v); }
  void setTime(double v) { time_ = v, u_.time = static_cast<float>(v); }
  // Units from the output's shape rather than fixed 16:9 units.
  void setFollowShape(bool on) { followShape_ = on; }
  bool followsShape() const { return followShape_; }

  double sides() const { return sides_; }
  double skew() const { return skew_; }
  double outZoom() const { return outZoom_; }
  double intOffsX() const { return intOffsX_; }
  double intOffsY() const { return intOffsY_; }
  double intZoomX() const { return intZoomX_; }
  double intZoomY() const { return intZoomY_; }
  double time() const { return time_; }

 protected:
  void prepare(QSize outputSize, const Texture *inputs) override;
  void renderRows(const PixelTarget &out, const Texture *inputs, int y0, int y1) const override;

 private:
  struct Uniforms {
    float sides, skew, outZoom, time, intOffsX, intOffsY, intZoomX, intZoomY;
  } u_{};
  double sides_ = 0, skew_ = 0, outZoom_ = 0, intOffsX_ = 0, intOffsY_ = 0, intZoomX_ = 0, intZoomY_ = 0,
         time_ = 0;
  simd::PixelCentres centres_;
  bool followShape_ = false;
  // The units for the prepared size (WedgeFrame's angleX, radiusX, radiusY).
  float units_[3] = {1.778f, 1, 0.5625f};
};

}  // namespace scene
