#include "scene/filters/WedgeKaleidoscopeFilter.h"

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
  const simd::Source source = simd::sourceOf(in[0]);
  for (int y = y0; y < y1; ++y)
    simd::wedgeRow(frame, source, centres_.columns(), centres_.t(y), out.row(y), out.width);
}

}  // namespace scene
