#include "scene/filters/StockFilters.h"

#include <algorithm>
#include <cstring>

namespace scene {

AlphaBlendFilter::AlphaBlendFilter() : Filter(2) {
  declareUniform("mix", &mix_, 1);
}

namespace {

// Shades a two-input blend. When both inputs have the output's size every
// sample falls on a texel centre, where bilinear filtering returns the texel
// itself, so the texels are read directly.
template <class Blend>
void blendRows(const PixelTarget &out, const Texture *in, int y0, int y1, Blend blend) {
  const bool aligned = in[0].width() == out.width && in[0].height() == out.height &&
                       in[1].width() == out.width && in[1].height() == out.height;
  if (!aligned) {
    shadeRows(out, y0, y1, [&](float s, float t) { return blend(in[0].sample(s, t), in[1].sample(s, t)); });
    return;
  }
  for (int y = y0; y < y1; ++y) {
    std::uint8_t *row = out.row(y);
    for (int x = 0; x < out.width; ++x) storePixel(row + 4 * x, blend(in[0].texel(x, y), in[1].texel(x, y)));
  }
}

}  // namespace

void AlphaBlendFilter::renderRows(const PixelTarget &out, const Texture *in, int y0, int y1) const {
  const float mix = mix_;
  blendRows(out, in, y0, y1, [&](const Rgba &a, const Rgba &b) {
    const float k = b.a * mix;
    // GLSL mix(x, y, k) = x * (1 - k) + y * k.
    return Rgba{a.r * (1.0f - k) + b.r * k, a.g * (1.0f - k) + b.g * k, a.b * (1.0f - k) + b.b * k, a.a};
  });
}

DifferenceBlendFilter::DifferenceBlendFilter() : Filter(2) {}

void DifferenceBlendFilter::renderRows(const PixelTarget &out, const Texture *in, int y0, int y1) const {
  blendRows(out, in, y0, y1, [](const Rgba &a, const Rgba &b) {
    return Rgba{std::fabs(b.r - a.r), std::fabs(b.g - a.g), std::fabs(b.b - a.b), a.a};
  });
}

BulgeDistortionFilter::BulgeDistortionFilter() : Filter(1) {
  declareUniform("center", center_, 2);
  declareUniform("radius", &radius_, 1);
  declareUniform("scale", &scale_, 1);
}

void BulgeDistortionFilter::prepare(QSize outputSize, const Texture *) {
  centres_.resize(outputSize.width(), outputSize.height());
}

void BulgeDistortionFilter::renderRows(const PixelTarget &out, const Texture *in, int y0, int y1) const {
  const Texture &tex = in[0];
  simd::BulgeFrame lens;
  lens.cx = center_[0];
  lens.cy = center_[1];
  lens.radius = radius_;
  lens.scale = scale_;
  lens.aspect = aspect_ > 0 ? aspect_ : static_cast<float>(tex.height()) / static_cast<float>(tex.width());
  const simd::Source source = simd::sourceOf(tex);
  const float *columns = centres_.columns();

  // Away from the lens the output samples the input at texel centres, which
  // gives back the input's bytes exactly; when the sizes match, those rows and
  // the parts of rows left and right of the lens are copied instead.
  const bool finite = std::isfinite(lens.cx) && std::isfinite(lens.cy) && std::isfinite(lens.radius) &&
                      std::isfinite(lens.scale);
  if (!finite || out.width != tex.width() || out.height != tex.height()) {
    for (int y = y0; y < y1; ++y)
      simd::bulgeRow(lens, source, columns, centres_.t(y), out.row(y), 0, out.width);
    return;
  }
  const float cx = lens.cx, cy = lens.cy, radius = lens.radius;
  const float fw = static_cast<float>(out.width), fh = static_cast<float>(out.height);
  for (int y = y0; y < y1; ++y) {
    std::uint8_t *row = out.row(y);
    const float t = centres_.t(y);
    const float dy = ((t - cy) * lens.aspect + cy) - cy;
    // The lens covers |s - cx| < sqrt(radius^2 - dy^2); widen by two pixels
    // so that rounding never moves a lens pixel into the copied part.
    int xa = out.width, xb = out.width;
    if (radius > 0.0f && std::fabs(dy) < radius + 2.0f / fh) {
      const float half = std::sqrt(std::max(0.0f, radius * radius - dy * dy));
      const float lo = std::clamp(std::floor((cx - half) * fw) - 2.0f, 0.0f, fw);
      const float hi = std::clamp(std::ceil((cx + half) * fw) + 2.0f, 0.0f, fw);
      xa = static_cast<int>(lo);
      xb = static_cast<int>(hi);
      if (!(xa < xb)) xa = xb = out.width;
    }
    const std::uint8_t *src = tex.rowBits(y);
    std::memcpy(row, src, 4 * static_cast<size_t>(xa));
    if (xb > xa) {
      simd::bulgeRow(lens, source, columns, t, row + 4 * xa, xa, xb);
      std::memcpy(row + 4 * xb, src + 4 * xb, 4 * static_cast<size_t>(out.width - xb));
    }
  }
}

}  // namespace scene
