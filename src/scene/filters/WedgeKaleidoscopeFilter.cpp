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

void WedgeKaleidoscopeFilter::renderRows(const PixelTarget &out, const Texture *in, int y0, int y1) const {
  const Texture &tex = in[0];
  const Uniforms u = u_;
  // Values that depend on the uniforms alone, as the shader computes them.
  const float tau = 2.0f * 3.1416f;
  const float wedge = tau / u.sides;
  const float halfWedge = wedge / 2.0f;
  shadeRows(out, y0, y1, [&](float s, float t) {
    const float px = s - 0.5f, py = t - 0.5f;
    const float ax = px * u.outZoom, ay = (py * 0.5625f) * u.outZoom;
    const float r = std::sqrt(ax * ax + ay * ay);
    float a = std::atan2(py * u.skew, px * 1.778f);
    a = a + u.time;
    a = glslMod(a, wedge);
    a = std::fabs(a - halfWedge);
    float qx = r * std::cos(a * u.intOffsX);
    float qy = r * std::sin(a * u.intOffsY);
    qx = qx * u.intZoomX;
    qy = qy * u.intZoomY;
    return tex.sample(qx + 0.5f, qy + 0.5f);
  });
}

}  // namespace scene
