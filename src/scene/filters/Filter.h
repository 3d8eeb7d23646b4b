#pragma once
// Picture filters computed on the CPU, one output pixel at a time.
//
// A filter turns one or two input pictures into an output picture. Each
// output pixel is addressed by the texture coordinate of its centre,
// (s, t) = ((x + 0.5) / width, (y + 0.5) / height), with (0, 0) at the top
// left for inputs and output alike (nothing is flipped, so a filter that reads
// its own coordinate returns the input unchanged). Its named float settings
// ("uniforms") can be set by name, which is how the themes drive them.
//
// What every filter shares:
// - Pictures are QImage::Format_ARGB32_Premultiplied, the format the painter
//   composes fastest, so a filter's result is drawn into a frame without a
//   conversion; other formats are converted on the way in. Each texel is four
//   bytes with alpha last (B, G, R, A in memory on this little-endian
//   machine); the filters treat the three colour bytes alike, so their order
//   never matters to them (Rgba's r, g, b are bytes 0, 1, 2). Arithmetic is
//   32-bit float.
// - Inputs are read bilinearly: the four texels around a point are blended
//   by distance, texel (i, j) being centred at ((i + 0.5) / w, (j + 0.5) / h);
//   points beyond the outer centres read the edge, and a NaN coordinate reads
//   a corner, so no input makes the read undefined.
// - Writing clamps each channel to 0...1 (NaN becomes 0), rounds to 8 bits
//   and keeps colour no larger than alpha, so the output is always a valid
//   premultiplied picture.
// - The rows of one output are spread over the shared RowPool.
#include <QImage>
#include <QSize>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scene {

class PictureStore;

inline constexpr QImage::Format kFilterFormat = QImage::Format_ARGB32_Premultiplied;
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the filters read alpha from the fourth byte of a texel");

// The picture in the chain's format (a shallow copy when it already is).
QImage toFilterFormat(const QImage &image);

// A premultiplied colour, each channel nominally in 0...1 (r, g, b: the
// texel's bytes 0, 1, 2).
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

// GLSL mod: x - y * floor(x / y), so the result has the sign of y.
inline float glslMod(float x, float y) {
  return x - y * std::floor(x / y);
}

// A read-only picture for sampling (the picture must outlive it).
class Texture {
 public:
  Texture() = default;
  explicit Texture(const QImage &image);  // image must be in kFilterFormat

  int width() const { return width_; }
  int height() const { return height_; }
  bool isNull() const { return bits_ == nullptr; }

  // The texel at (i, j), indices clamped to the picture.
  Rgba texel(int i, int j) const {
    i = std::clamp(i, 0, width_ - 1);
    j = std::clamp(j, 0, height_ - 1);
    const std::uint8_t *p = bits_ + stride_ * j + 4 * i;
    constexpr float k = 1.0f / 255.0f;
    return {p[0] * k, p[1] * k, p[2] * k, p[3] * k};
  }
  // The bytes of row j (four per texel, alpha last).
  const std::uint8_t *rowBits(int j) const { return bits_ + stride_ * j; }
  // Bytes from one row to the next.
  qsizetype stride() const { return stride_; }
  // Bilinear sample at texture coordinate (s, t), clamped to the edges.
  Rgba sample(float s, float t) const {
    const float x = texelPosition(s, width_), y = texelPosition(t, height_);
    const float x0f = std::floor(x), y0f = std::floor(y);
    const float fx = x - x0f, fy = y - y0f;
    const int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
    const int i0 = std::clamp(x0, 0, width_ - 1), i1 = std::clamp(x0 + 1, 0, width_ - 1);
    const int j0 = std::clamp(y0, 0, height_ - 1), j1 = std::clamp(y0 + 1, 0, height_ - 1);
    const std::uint8_t *p00 = bits_ + stride_ * j0 + 4 * i0, *p10 = bits_ + stride_ * j0 + 4 * i1;
    const std::uint8_t *p01 = bits_ + stride_ * j1 + 4 * i0, *p11 = bits_ + stride_ * j1 + 4 * i1;
    constexpr float k = 1.0f / 255.0f;
    const float w00 = (1.0f - fx) * (1.0f - fy) * k, w10 = fx * (1.0f - fy) * k;
    const float w01 = (1.0f - fx) * fy * k, w11 = fx * fy * k;
    auto channel = [&](int c) {
      return static_cast<float>(p00[c]) * w00 + static_cast<float>(p10[c]) * w10 +
             static_cast<float>(p01[c]) * w01 + static_cast<float>(p11[c]) * w11;
    };
    return {channel(0), channel(1), channel(2), channel(3)};
  }

 private:
  // Texel-space position of a coordinate, limited to just beyond the edges
  // (further out, clamping gives the same texels) and with NaN sent to an
  // edge, so that the conversion to an index is always defined.
  static float texelPosition(float coord, int size) {
    const float x = coord * static_cast<float>(size) - 0.5f;
    if (!(x > -1.0f)) return -1.0f;
    const float hi = static_cast<float>(size);
    return x < hi ? x : hi;
  }

  const std::uint8_t *bits_ = nullptr;
  qsizetype stride_ = 0;
  int width_ = 0;
  int height_ = 0;
};

// Writes one colour into a pixel of a kFilterFormat picture (rules above).
inline void storePixel(std::uint8_t *pixel, const Rgba &c) {
  auto toByte = [](float v) {
    v = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;  // NaN ends up as 0
    return static_cast<int>(v * 255.0f + 0.5f);
  };
  const int a = toByte(c.a);
  pixel[0] = static_cast<std::uint8_t>(std::min(toByte(c.r), a));
  pixel[1] = static_cast<std::uint8_t>(std::min(toByte(c.g), a));
  pixel[2] = static_cast<std::uint8_t>(std::min(toByte(c.b), a));
  pixel[3] = static_cast<std::uint8_t>(a);
}

// The output picture's pixels while a filter runs (taken once, so the rows
// can be written from several threads without touching the QImage).
struct PixelTarget {
  std::uint8_t *bits = nullptr;
  qsizetype stride = 0;
  int width = 0;
  int height = 0;
  std::uint8_t *row(int y) const { return bits + stride * y; }
};

// For renderRows: calls shade(s, t) for each pixel of the rows and stores
// the colours it returns.
template <class Shade>
void shadeRows(const PixelTarget &out, int y0, int y1, Shade &&shade) {
  const int w = out.width;
  const float fw = static_cast<float>(w), fh = static_cast<float>(out.height);
  for (int y = y0; y < y1; ++y) {
    std::uint8_t *row = out.row(y);
    const float t = (static_cast<float>(y) + 0.5f) / fh;
    for (int x = 0; x < w; ++x) storePixel(row + 4 * x, shade((static_cast<float>(x) + 0.5f) / fw, t));
  }
}

class Filter {
 public:
  virtual ~Filter() = default;
  Q_DISABLE_COPY(Filter)

  // How many pictures the filter reads (1, or 2 for the blends).
  int inputCount() const { return inputCount_; }

  // Settings by uniform name. A name the filter doesn't have, or of another
  // size, is refused with false (and a warning).
  bool setFloat(std::string_view name, float value);
  bool setVec2(std::string_view name, float x, float y);
  // The value of a setting (component 0 or 1); NaN for an unknown name.
  float floatValue(std::string_view name, int component = 0) const;
  bool hasUniform(std::string_view name) const;

  // Output size; an empty size (the default) means the first input's size.
  void setOutputSize(QSize size) { outputSize_ = size; }
  QSize outputSize() const { return outputSize_; }

  // How many threads shade the rows; 0 (the default) uses all cores.
  void setThreadCount(int threads) { threads_ = threads; }
  int threadCount() const { return threads_; }

  // Everything set on a filter (each setting's value in the order they were
  // declared, the output size and the thread count), to be given to another
  // filter of the same class: frames painted side by side each run their own
  // copy of a theme's filter (see FilterCopies).
  struct Settings {
    std::vector<float> values;
    QSize outputSize;
    int threads = 0;
  };
  Settings settings() const;
  // Takes settings made by settings() of a filter of the same class.
  void applySettings(const Settings &settings);

  // Where the results' pictures come from: a store shared by the copies of
  // one filter (see FilterCopies), or (null, the default) a new picture per run.
  void setPictureStore(std::shared_ptr<PictureStore> store) { store_ = std::move(store); }

  // Runs the filter and reads the result back. A null picture (with a
  // warning) when an input the filter needs is missing or empty.
  QImage process(const QImage &input);
  QImage process(const QImage &input, const QImage &input2);

 protected:
  explicit Filter(int inputCount) : inputCount_(inputCount) {}

  // Registers a setting backed by the filter's own member (1 or 2 floats).
  void declareUniform(std::string name, float *storage, int components);

  // Runs once per process() on the calling thread before any row is shaded:
  // the place to (re)build tables that only depend on the output size.
  virtual void prepare(QSize outputSize, const Texture *inputs) {
    (void)outputSize;
    (void)inputs;
  }

  // Shades rows [y0, y1) of `out`; inputs holds inputCount() textures. Called
  // from several threads at once for different rows.
  virtual void renderRows(const PixelTarget &out, const Texture *inputs, int y0, int y1) const = 0;

 private:
  struct Uniform {
    std::string name;
    float *storage;
    int components;
  };
  const Uniform *find(std::string_view name) const;
  QImage run(const QImage *inputs, int count);

  int inputCount_;
  QSize outputSize_;
  int threads_ = 0;
  std::vector<Uniform> uniforms_;
  std::shared_ptr<PictureStore> store_;
};

}  // namespace scene
