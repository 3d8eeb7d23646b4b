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
// The settings (ShaderSettings) have the uniform names "sides", "skew",
// "outZoom", "time", "intOffsX", "intOffsY", "intZoomX" and "intZoomY".
#include "scene/filters/FilterKernels.h"
#include "scene/filters/ShaderSettings.h"

namespace scene {

// The filter's settings, for set() and value().
enum class WedgeSetting { kSides, kSkew, kOutZoom, kTime, kIntOffsX, kIntOffsY, kIntZoomX, kIntZoomY };

class WedgeKaleidoscopeFilter : public ShaderSettings<WedgeSetting, 8> {
 public:
  WedgeKaleidoscopeFilter();

 protected:
  void prepare(QSize outputSize, const Texture *inputs) override;
  void renderRows(const PixelTarget &out, const Texture *inputs, int y0, int y1) const override;

 private:
  simd::PixelCentres centres_;
  // The units for the prepared size (WedgeFrame's angleX, radiusX, radiusY).
  float units_[3] = {1.778f, 1, 0.5625f};
};

}  // namespace scene
