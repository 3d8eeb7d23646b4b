#include "scene/filters/WedgeKaleidoscopeFilter.h"

#include <algorithm>

namespace scene {

WedgeKaleidoscopeFilter::WedgeKaleidoscopeFilter() : Filter(1) {
  declareUniform("sides", &u_.sides, 1);
  declareUniform("skew", &u_.skew, 1);
  declareUniform("outZoom", &u_.outZoom, 1);
  declareUniform("time", &u_.time, 1);
  declareUniform("intOffsX", &u_.intOffsX, 1);
  declareUniform("intOffsY", &u_.intOffsY, 1);
  declareUniform("intZoomX", &u_.intZoomX, 1);
  declareUniform("intZoomY", &u_.intZoomY, 1);
  setTime(0);
  setSides(3);
  setSkew(1);
  setOutZoom(0.5);
  setIntOffsX(1);
  setIntOffsY(1);
  setIntZoomX(1);
  setIntZoomY(1);
}

void WedgeKaleidoscopeFilter::prepare(QSize outputSize, const Texture *) {
  centres_.resize(outputSize.width(), outputSize.height());
  units_[0] = 1.778f, units_[1] = 1, units_[2] = 0.5625f;
  const int W = outputSize.width(), H = outputSize.height();
  if (followShape_ && W > 0 && H > 0) {
    // Ratios of whole numbers, so a 16:9 output gives exactly 1 and 0.5625.
    const double R16 = 16.0 * std::min(W, H);
    units_[0] = 1.778f * static_cast<float>((9.0 * W) / (16.0 * H));
    units_[1] = static_cast<float>(9.0 * W / R16);
    units_[2] = static_cast<float>(9.0 * H / R16);
  }
}

void WedgeKaleidoscopeFilter::renderRows(const PixelTarget &out, const Texture *in, int y0, int y1) const {
  simd::WedgeFrame frame;
  frame.outZoom = u_.outZoom;
  frame.skew = u_.skew;
  frame.time = u_.time;
  frame.wedge = 2.0f * 3.1416f / u_.sides;
  frame.offsX = u_.intOffsX;
  frame.offsY = u_.intOffsY;
  frame.zoomX = u_.intZoomX;
  frame.zoomY = u_.intZoomY;
  frame.angleX = units_[0];
  frame.radiusX = units_[1];
  frame.radiusY = units_[2];
  const simd::Source source = simd::sourceOf(in[0]);
  for (int y = y0; y < y1; ++y)
    simd::wedgeRow(frame, source, centres_.columns(), centres_.t(y), out.row(y), out.width);
}

}  // namespace scene
