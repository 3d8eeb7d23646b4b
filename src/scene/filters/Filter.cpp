#include "scene/filters/Filter.h"

#include <QDebug>
#include <algorithm>

#include "scene/filters/RowPool.h"

namespace scene {

QImage toFilterFormat(const QImage &image) {
  if (image.isNull() || image.format() == kFilterFormat) return image;
  return image.convertToFormat(kFilterFormat);
}

Texture::Texture(const QImage &image)
    : bits_(image.isNull() ? nullptr : image.constBits()),
      stride_(image.bytesPerLine()),
      width_(image.width()),
      height_(image.height()) {}

Rgba Texture::texel(int i, int j) const {
  i = std::clamp(i, 0, width_ - 1);
  j = std::clamp(j, 0, height_ - 1);
  const std::uint8_t *p = bits_ + stride_ * j + 4 * i;
  constexpr float k = 1.0f / 255.0f;
  return {p[0] * k, p[1] * k, p[2] * k, p[3] * k};
}

namespace {

// Texel-space position of a coordinate, limited to just beyond the edges
// (further out clamping gives the same texels) and with NaN sent to an edge,
// so that the conversion to an index is always defined.
inline float texelPosition(float coord, int size) {
  const float x = coord * static_cast<float>(size) - 0.5f;
  if (!(x > -1.0f)) return -1.0f;
  const float hi = static_cast<float>(size);
  return x < hi ? x : hi;
}

}  // namespace

Rgba Texture::sample(float s, float t) const {
  const float x = texelPosition(s, width_);
  const float y = texelPosition(t, height_);
  const float x0f = std::floor(x), y0f = std::floor(y);
  const float fx = x - x0f, fy = y - y0f;
  const int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
  const int i0 = std::clamp(x0, 0, width_ - 1), i1 = std::clamp(x0 + 1, 0, width_ - 1);
  const int j0 = std::clamp(y0, 0, height_ - 1), j1 = std::clamp(y0 + 1, 0, height_ - 1);
  const std::uint8_t *r0 = bits_ + stride_ * j0;
  const std::uint8_t *r1 = bits_ + stride_ * j1;
  const float w00 = (1.0f - fx) * (1.0f - fy), w10 = fx * (1.0f - fy);
  const float w01 = (1.0f - fx) * fy, w11 = fx * fy;
  float c[4];
  for (int k = 0; k < 4; ++k)
    c[k] = (r0[4 * i0 + k] * w00 + r0[4 * i1 + k] * w10 + r1[4 * i0 + k] * w01 + r1[4 * i1 + k] * w11) *
           (1.0f / 255.0f);
  return {c[0], c[1], c[2], c[3]};
}

namespace {

inline int toByte(float v) {
  // Written so that NaN ends up as 0.
  v = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
  return static_cast<int>(v * 255.0f + 0.5f);
}

}  // namespace

void storePixel(std::uint8_t *pixel, const Rgba &c) {
  const int a = toByte(c.a);
  pixel[0] = static_cast<std::uint8_t>(std::min(toByte(c.r), a));
  pixel[1] = static_cast<std::uint8_t>(std::min(toByte(c.g), a));
  pixel[2] = static_cast<std::uint8_t>(std::min(toByte(c.b), a));
  pixel[3] = static_cast<std::uint8_t>(a);
}

void Filter::declareUniform(std::string name, float *storage, int components) {
  uniforms_.push_back({std::move(name), storage, components});
}

const Filter::Uniform *Filter::find(std::string_view name) const {
  for (const Uniform &u : uniforms_)
    if (u.name == name) return &u;
  return nullptr;
}

bool Filter::hasUniform(std::string_view name) const {
  return find(name) != nullptr;
}

bool Filter::setFloat(std::string_view name, float value) {
  const Uniform *u = find(name);
  if (!u || u->components != 1) {
    qWarning().noquote() << "Filter has no float setting" << QString::fromUtf8(name.data(), name.size());
    return false;
  }
  *u->storage = value;
  return true;
}

bool Filter::setVec2(std::string_view name, float x, float y) {
  const Uniform *u = find(name);
  if (!u || u->components != 2) {
    qWarning().noquote() << "Filter has no vec2 setting" << QString::fromUtf8(name.data(), name.size());
    return false;
  }
  u->storage[0] = x;
  u->storage[1] = y;
  return true;
}

float Filter::floatValue(std::string_view name, int component) const {
  const Uniform *u = find(name);
  if (!u || component < 0 || component >= u->components) return std::nanf("");
  return u->storage[component];
}

QImage Filter::process(const QImage &input) {
  if (inputCount_ != 1) {
    qWarning() << "Filter needs" << inputCount_ << "input pictures, got 1";
    return {};
  }
  return run(&input, 1);
}

QImage Filter::process(const QImage &input, const QImage &input2) {
  if (inputCount_ != 2) {
    qWarning() << "Filter needs" << inputCount_ << "input pictures, got 2";
    return {};
  }
  const QImage both[2] = {input, input2};
  return run(both, 2);
}

QImage Filter::run(const QImage *inputs, int count) {
  QImage converted[2];
  Texture textures[2];
  for (int i = 0; i < count; ++i) {
    if (inputs[i].isNull() || inputs[i].width() <= 0 || inputs[i].height() <= 0) {
      qWarning() << "Filter input picture" << i + 1 << "is empty";
      return {};
    }
    converted[i] = toFilterFormat(inputs[i]);
    textures[i] = Texture(converted[i]);
  }
  const QSize size = outputSize_.isEmpty() ? converted[0].size() : outputSize_;
  QImage out(size, kFilterFormat);
  if (out.isNull()) {
    qWarning() << "Filter could not allocate an output picture of" << size;
    return {};
  }
  const PixelTarget target{out.bits(), out.bytesPerLine(), out.width(), out.height()};
  RowPool::shared().run(size.height(), threads_,
                        [&](int y0, int y1) { renderRows(target, textures, y0, y1); });
  return out;
}

}  // namespace scene
