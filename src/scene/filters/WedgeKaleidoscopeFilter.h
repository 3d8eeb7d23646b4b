#pragma once
// The wedge kaleidoscope of the "Manic Cake Slicer" theme: the picture is
// cut into a fan of mirrored wedges around the centre of the output.
//
// Per output pixel with texture coordinate (s, t), in float:
//   p = (s, t) - 0.5
//   r = length(p.x * outZoom, p.y * 0.5625 * outZoom)
//   a = atan(p.y * skew, p.x * 1.778) + time
//   w = 2 * 3.1416 / sides;  a = |mod(a, w) - w / 2|
//   q = r * (cos(a * intOffsX) * intZoomX, sin(a * intOffsY) * intZoomY)
//   colour = the picture sampled at q + 0.5 (clamped to its edges).
//
// The eight settings are double properties mirrored into float uniforms of
// the same names whenever they are set, so setFloat("sides", ...) works too.
#include "scene/filters/Filter.h"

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

  double sides() const { return sides_; }
  double skew() const { return skew_; }
  double outZoom() const { return outZoom_; }
  double intOffsX() const { return intOffsX_; }
  double intOffsY() const { return intOffsY_; }
  double intZoomX() const { return intZoomX_; }
  double intZoomY() const { return intZoomY_; }
  double time() const { return time_; }

 protected:
  void renderRows(const PixelTarget &out, const Texture *inputs, int y0, int y1) const override;

 private:
  struct Uniforms {
    float sides, skew, outZoom, time, intOffsX, intOffsY, intZoomX, intZoomY;
  } u_{};
  double sides_ = 0, skew_ = 0, outZoom_ = 0, intOffsX_ = 0, intOffsY_ = 0, intZoomX_ = 0, intZoomY_ = 0,
         time_ = 0;
};

}  // namespace scene
