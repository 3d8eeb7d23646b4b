#include "scene/filters/MirrorKaleidoscopeFilter.h"

namespace scene {

MirrorKaleidoscopeFilter::MirrorKaleidoscopeFilter() : Filter(1) {
  declareUniform("time", &u_.time, 1);
  declareUniform("globRotSpeed", &u_.globRotSpeed, 1);
  declareUniform("locRotSpeed", &u_.locRotSpeed, 1);
  declareUniform("zoom", &u_.zoom, 1);
  declareUniform("splits", &u_.splits, 1);
  declareUniform("skew", &u_.skew, 1);
  declareUniform("vignetteSize", &u_.vignetteSize, 1);
  declareUniform("vignetteCurve", &u_.vignetteCurve, 1);
  setTime(0);
  setSplits(5);
  setSkew(0.001);
  setZoom(1.4);
  setGlobRotSpeed(0.3);
  setLocRotSpeed(0.6);
  setVignetteSize(1);
  setVignetteCurve(0.8);
}

void MirrorKaleidoscopeFilter::renderRows(const PixelTarget &out, const Texture *in, int y0, int y1) const {
  const Texture &tex = in[0];
  const Uniforms u = u_;
  // Values that depend on the uniforms alone, as the shader computes them.
  const float f = 3.14159f / u.splits;
  const float turn = u.time * u.locRotSpeed;
  shadeRows(out, y0, y1, [&](float s, float t) {
    float ux = s * 2.0f - 1.0f;
    const float uy = t * 2.0f - 1.0f;
    ux /= 0.5625f;
    // kaleido(uv)
    float th = std::atan2(uy, ux);
    th += u.globRotSpeed;
    const float r = std::pow(std::sqrt(ux * ux + uy * uy), 0.9f) * u.zoom;
    const float gth = std::fabs(glslMod(th, f));
    const float side = th / f;
    const float sined = std::sin(side * 3.14159f);
    float fact = std::pow(std::fabs(sined), u.skew);
    if (sined < 0.0f) fact = -fact;
    const float angle = gth * fact + turn;
    float posx = std::cos(angle) * r, posy = std::sin(angle) * r;
    posx = posx * 0.5f + 0.5f;
    posy = posy * 0.5f + 0.5f;
    posx = glslMod(posx, 1.0f);
    posy = glslMod(posy, 1.0f);
    Rgba colour = tex.sample(posx, posy);
    // Vignette.
    float cx = s - 0.5f;
    const float cy = t - 0.5f;
    cx /= 0.5625f;
    const float base = 1.0f - std::sqrt(cx * cx + cy * cy) * u.vignetteSize;
    const float v = base >= 0.0f ? std::pow(base, u.vignetteCurve) : 0.0f;
    colour.r *= v;
    colour.g *= v;
    colour.b *= v;
    colour.a *= v;
    return colour;
  });
}

}  // namespace scene
