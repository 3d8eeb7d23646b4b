/*
 * Runs CPU filters from start to end. process checks the number of input pictures, and run
 * converts each input to kFilterFormat and wraps it in a Texture. run then picks the output size
 * and takes the output picture from the store or makes a new one. It calls prepare once and then
 * shades the rows in parallel on the shared RowPool. Named settings point straight at the
 * subclass's own floats, so setting or copying them changes the filter's state in place.
 */
#include "scene/filters/Filter.h"

#include <QDebug>
#include <algorithm>

#include "scene/filters/PictureStore.h"
#include "scene/filters/RowPool.h"

namespace scene {

QImage toFilterFormat(const QImage &image) {
  // A null picture, or one already in the format, comes back as it is with no conversion.
  if (image.isNull() || image.format() == kFilterFormat) return image;
  return image.convertToFormat(kFilterFormat);
}

Texture::Texture(const QImage &image)
    : bits_(image.isNull() ? nullptr : image.constBits()),
      stride_(image.bytesPerLine()),
      width_(image.width()),
      height_(image.height()) {}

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
  // The size must match as well as the name, so setFloat refuses a vec2 setting.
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

Filter::Settings Filter::settings() const {
  Settings s;
  // Values are flattened in declaration order, so a float followed by a vec2 gives three values.
  for (const Uniform &u : uniforms_) s.values.insert(s.values.end(), u.storage, u.storage + u.components);
  s.outputSize = outputSize_;
  s.threads = threads_;
  return s;
}

void Filter::applySettings(const Settings &s) {
  size_t i = 0;
  for (const Uniform &u : uniforms_)
    for (int c = 0; c < u.components && i < s.values.size(); ++c) u.storage[c] = s.values[i++];
  outputSize_ = s.outputSize;
  threads_ = s.threads;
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
  // Two slots are enough because process passes at most two inputs. converted must outlive
  // textures, which point at its bits.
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
  // With no size set, a 640x480 first input gives a 640x480 output.
  const QSize size = outputSize_.isEmpty() ? converted[0].size() : outputSize_;
  QImage out = store_ ? store_->take(size) : QImage(size, kFilterFormat);
  if (out.isNull()) {
    qWarning() << "Filter could not allocate an output picture of" << size;
    return {};
  }
  prepare(size, textures);
  const PixelTarget target{out.bits(), out.bytesPerLine(), out.width(), out.height()};
  // The rows are split among threads_ workers (0 means all cores).
  RowPool::shared().run(size.height(), threads_,
                        [&](int y0, int y1) { renderRows(target, textures, y0, y1); });
  return out;
}

}  // namespace scene
