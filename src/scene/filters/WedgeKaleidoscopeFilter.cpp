/*
 * Prepares per-size column coordinates and the angle and radius units for a wedge kaleidoscope,
 * then renders rows by packing the eight current settings into a frame and running the vectorised
 * wedge kernel. prepare must run for an output size before renderRows, which only reads centres_
 * and units_.
 */
#include "scene/filters/WedgeKaleidoscopeFilter.h"

#include <algorithm>

namespace scene {

WedgeKaleidoscopeFilter::WedgeKaleidoscopeFilter()
    : ShaderSettings({"sides", "skew", "outZoom", "time", "intOffsX", "intOffsY", "intZoomX", "intZoomY"},
                     {3, 1, 0.5, 0, 1, 1, 1, 1}) {}

void WedgeKaleidoscopeFilter::prepare(QSize outputSize, const Texture *) {
  centres_.resize(outputSize.width(), outputSize.height());
  // Reset to the 16:9 units first, so a zero size or shape-following turned off falls back to
  // them.
  units_[0] = 1.778f, units_[1] = 1, units_[2] = 0.5625f;
  const int W = outputSize.width(), H = outputSize.height();
  if (followsShape() && W > 0 && H > 0) {
    // Ratios of whole numbers, so a 16:9 output gives exactly 1 and 0.5625.
    const double R16 = 16.0 * std::min(W, H);
    // A square 1000 x 1000 output gives radius units 0.5625 and 0.5625 and an angle unit of about
    // 1.0.
    units_[0] = 1.778f * static_cast<float>((9.0 * W) / (16.0 * H));
    units_[1] = static_cast<float>(9.0 * W / R16);
    units_[2] = static_cast<float>(9.0 * H / R16);
  }
}

void WedgeKaleidoscopeFilter::renderRows(const PixelTarget &out, const Texture *in, int y0, int y1) const {
  simd::WedgeFrame frame;
  frame.outZoom = uniform(WedgeSetting::kOutZoom);
  frame.skew = uniform(WedgeSetting::kSkew);
  frame.time = uniform(WedgeSetting::kTime);
  // One wedge's angle is a full turn divided by sides: the default of 3 gives about 2.094.
  frame.wedge = 2.0f * 3.1416f / uniform(WedgeSetting::kSides);
  frame.offsX = uniform(WedgeSetting::kIntOffsX);
  frame.offsY = uniform(WedgeSetting::kIntOffsY);
  frame.zoomX = uniform(WedgeSetting::kIntZoomX);
  frame.zoomY = uniform(WedgeSetting::kIntZoomY);
  frame.angleX = units_[0];
  frame.radiusX = units_[1];
  frame.radiusY = units_[2];
  const simd::Source source = simd::sourceOf(in[0]);
  for (int y = y0; y < y1; ++y)
    simd::wedgeRow(frame, source, centres_.columns(), centres_.t(y), out.row(y), out.width);
}

}  // namespace scene
