#include "scene/filters/MirrorKaleidoscopeFilter.h"

#include <algorithm>

#include "scene/filters/RowPool.h"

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

void MirrorKaleidoscopeFilter::prepare(QSize outputSize, const Texture *) {
  // The divisors that turn 2s - 1 and 2t - 1 into the program's units: fixed
  // 16:9 ones, or the shorter side over each side.
  float unitX = 0.5625f, unitY = 1.0f;
  if (followShape_ && outputSize.width() > 0 && outputSize.height() > 0) {
    const float shorter = static_cast<float>(std::min(outputSize.width(), outputSize.height()));
    unitX = shorter / static_cast<float>(outputSize.width());
    unitY = shorter / static_cast<float>(outputSize.height());
  }
  const bool reshaped = unitKey_[0] != unitX || unitKey_[1] != unitY;
  unitKey_[0] = unitX;
  unitKey_[1] = unitY;
  const bool resized = centres_.resize(outputSize.width(), outputSize.height()) || reshaped;
  const size_t pitch = static_cast<size_t>(centres_.pitch());
  const float vignetteSize = u_.vignetteSize, vignetteCurve = u_.vignetteCurve;
  const bool revignette =
      resized || vignetteKey_[0] != vignetteSize || vignetteKey_[1] != vignetteCurve;  // NaN: always
  if (!resized && !revignette) return;
  angle_.resize(pitch * static_cast<size_t>(outputSize.height()));
  radius_.resize(angle_.size());
  vignette_.resize(angle_.size());
  vignetteKey_[0] = vignetteSize;
  vignetteKey_[1] = vignetteCurve;
  // The same float steps as the per-pixel definition, once per size (and per
  // vignette setting); the padding past the width gets values too so that
  // whole vectors stay defined.
  RowPool::shared().run(outputSize.height(), threadCount(), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const float t = centres_.t(y);
      const float uy = (t * 2.0f - 1.0f) / unitY, cy = (t - 0.5f) / unitY;
      const size_t row = pitch * static_cast<size_t>(y);
      for (size_t x = 0; x < pitch; ++x) {
        const float s = centres_.s(static_cast<int>(x));
        if (resized) {
          const float ux = (s * 2.0f - 1.0f) / unitX;
          angle_[row + x] = std::atan2(uy, ux);
          radius_[row + x] = std::pow(std::sqrt(ux * ux + uy * uy), 0.9f);
        }
        const float cx = (s - 0.5f) / unitX;
        const float base = 1.0f - std::sqrt(cx * cx + cy * cy) * vignetteSize;
        vignette_[row + x] = base >= 0.0f ? std::pow(base, vignetteCurve) : 0.0f;
      }
    }
  });
}

void MirrorKaleidoscopeFilter::renderRows(const PixelTarget &out, const Texture *in, int y0, int y1) const {
  simd::MirrorFrame frame;
  frame.rotation = u_.globRotSpeed;
  frame.sector = 3.14159f / u_.splits;
  frame.turn = u_.time * u_.locRotSpeed;
  frame.zoom = u_.zoom;
  frame.skew = u_.skew;
  const simd::Source source = simd::sourceOf(in[0]);
  const size_t pitch = static_cast<size_t>(centres_.pitch());
  for (int y = y0; y < y1; ++y) {
    const size_t row = pitch * static_cast<size_t>(y);
    simd::mirrorRow(frame, source, angle_.data() + row, radius_.data() + row, vignette_.data() + row,
                    out.row(y), out.width);
  }
}

}  // namespace scene
