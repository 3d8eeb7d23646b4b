#include "scene/ImageUtils.h"

#include "scene/OutputFile.h"
#include "scene/QuickPng.h"
#include "scene/filters/RowPool.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace scene {

namespace {

// Runs fn(begin, end) over bands covering [0, count) on the shared row pool
// (no threads are started per call: blurs also run while drawing frames).
template <typename Fn>
void parallelRows(int count, Fn fn) {
  if (count < 32) {
    fn(0, count);
    return;
  }
  RowPool::shared().run(count, 0, [&](int begin, int end) { fn(begin, end); });
}

// Widths of three box filters whose succession approximates a Gaussian of
// standard deviation sigma (the variance of a box of width w is (w² − 1) / 12).
std::vector<int> boxRadiiForGauss(double sigma) {
  const int n = 3;
  const double wIdeal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
  int wl = static_cast<int>(std::floor(wIdeal));
  if (wl % 2 == 0) --wl;
  if (wl < 1) wl = 1;
  const int wu = wl + 2;
  const double mIdeal = (12.0 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0);
  const int m = static_cast<int>(std::lround(mIdeal));
  std::vector<int> radii;
  for (int i = 0; i < n; ++i) radii.push_back(((i < m ? wl : wu) - 1) / 2);
  return radii;
}

// v rounded to the nearest whole number, halves away from zero, and held to
// 0 ... 255 (as std::lround and a clamp, without the library call; not a
// number gives 0).
inline uint32_t toByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  const auto whole = static_cast<uint32_t>(v);
  return whole + (v - static_cast<float>(whole) >= 0.5f ? 1u : 0u);
}

// Blurs `count` lines of `length` pixels each. Line i is read from
// src + i * srcLineStep with srcPixelStep between pixels, and its result is
// written to dst + i * dstLineStep with dstPixelStep between pixels. The line
// is padded on both sides by the filters' total reach, with transparent pixels
// or with copies of the edge pixels, so the three box passes see the same
// outside as an unbounded picture would.
void blurLines(const uint32_t *src, qsizetype srcLineStep, qsizetype srcPixelStep, uint32_t *dst,
               qsizetype dstLineStep, qsizetype dstPixelStep, int count, int length,
               const std::vector<int> &radii, BlurEdges edges) {
  int pad = 0;
  for (int r : radii) pad += r;
  const int padded = length + 2 * pad;
  parallelRows(count, [&](int begin, int end) {
    std::vector<float> a(static_cast<size_t>(padded) * 4), b(a.size());
    for (int line = begin; line < end; ++line) {
      const uint32_t *s = src + line * srcLineStep;
      auto put = [&](int i, uint32_t px) {
        float *o = &a[static_cast<size_t>(i) * 4];
        o[0] = float(px & 0xff);
        o[1] = float((px >> 8) & 0xff);
        o[2] = float((px >> 16) & 0xff);
        o[3] = float(px >> 24);
      };
      const uint32_t first = edges == BlurEdges::Clamp ? s[0] : 0u;
      const uint32_t last = edges == BlurEdges::Clamp ? s[(length - 1) * srcPixelStep] : 0u;
      for (int i = 0; i < pad; ++i) {
        put(i, first);
        put(pad + length + i, last);
      }
      for (int i = 0; i < length; ++i) put(pad + i, s[i * srcPixelStep]);

      // Three running-sum box passes, a -> b -> a -> b, indices clamped to the
      // padded line (its ends already hold the outside value). The four
      // channels run side by side, each with its own sum in the same order.
      float *in = a.data(), *out = b.data();
      for (int r : radii) {
        if (r <= 0) continue;
        const float inv = 1.0f / float(2 * r + 1);
        double sum[4] = {0, 0, 0, 0};
        for (int k = -r; k <= r; ++k) {
          const float *p = &in[std::clamp(k, 0, padded - 1) * 4];
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
        for (int i = 0; i < padded; ++i) {
          const float *add = &in[std::min(i + r + 1, padded - 1) * 4];
          const float *sub = &in[std::max(i - r, 0) * 4];
          float *o = &out[i * 4];
          for (int c = 0; c < 4; ++c) {
            o[c] = float(sum[c]) * inv;
            sum[c] += add[c] - sub[c];
          }
        }
        std::swap(in, out);
      }
      uint32_t *d = dst + line * dstLineStep;
      for (int i = 0; i < length; ++i) {
        const float *p = &in[static_cast<size_t>(pad + i) * 4];
        uint32_t alpha = toByte(p[3]);
        // Keep the premultiplied invariant (colour <= alpha) despite rounding.
        uint32_t c0 = std::min(toByte(p[0]), alpha), c1 = std::min(toByte(p[1]), alpha),
                 c2 = std::min(toByte(p[2]), alpha);
        d[i * dstPixelStep] = c0 | (c1 << 8) | (c2 << 16) | (alpha << 24);
      }
    }
  });
}

}  // namespace

QImage gaussianBlur(const QImage &image, double radius) {
  return gaussianBlur(image, radius, BlurEdges::Transparent);
}

QImage gaussianBlur(const QImage &image, double radius, BlurEdges edges) {
  if (image.isNull() || !(radius > 1.0)) return image;
  const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = src.width(), h = src.height();
  // Beyond twice the picture's longer side a wider blur only spreads the
  // picture further outside its own extent; any larger radius (up to
  // infinity) is blurred as that one, so the work stays bounded.
  radius = std::min(radius, 2.0 * std::max(w, h) + 2.0);
  const std::vector<int> radii = boxRadiiForGauss(radius);

  // Horizontal pass into a transposed buffer (so the vertical pass also runs
  // along contiguous memory), then a second pass transposing back.
  std::vector<uint32_t> transposed(static_cast<size_t>(w) * h);
  const auto *s = reinterpret_cast<const uint32_t *>(src.constBits());
  const qsizetype srcStride = src.bytesPerLine() / 4;
  blurLines(s, srcStride, 1, transposed.data(), 1, h, h, w, radii, edges);

  QImage result(w, h, QImage::Format_ARGB32_Premultiplied);
  if (result.isNull()) return image;
  auto *d = reinterpret_cast<uint32_t *>(result.bits());
  const qsizetype dstStride = result.bytesPerLine() / 4;
  blurLines(transposed.data(), h, 1, d, 1, dstStride, w, h, radii, edges);
  return result;
}

QImage scaledHighQuality(const QImage &image, Size size) {
  const int w = std::max(1, static_cast<int>(std::lround(size.width)));
  const int h = std::max(1, static_cast<int>(std::lround(size.height)));
  if (image.isNull()) return image;
  QImage src = image;
  if (src.format() != QImage::Format_ARGB32_Premultiplied && src.format() != QImage::Format_RGB32)
    src = src.convertToFormat(src.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                    : QImage::Format_RGB32);
  if (src.width() == w && src.height() == h) return src;
  // Qt's smooth scaling averages over the source area when shrinking, but
  // very large reductions in one step lose detail; halve first until within
  // a factor of two of the target.
  while (src.width() >= 2 * w * 2 && src.height() >= 2 * h * 2)
    src = src.scaled(src.width() / 2, src.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return src.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage cropped(const QImage &image, const Rect &rect) {
  // Like the usual integral-rectangle rule: the origin is rounded down and the
  // far edge up, so a fractional crop keeps every partly covered pixel. Values
  // within a hair of a whole number count as that number (float arithmetic of
  // the callers must not add a column).
  auto snap = [](double v) {
    const double r = std::round(v);
    return std::abs(v - r) < 1e-4 ? r : v;
  };
  const double x0 = std::floor(snap(rect.x)), y0 = std::floor(snap(rect.y));
  const double x1 = std::ceil(snap(rect.x + rect.width)), y1 = std::ceil(snap(rect.y + rect.height));
  if (!(x1 > x0) || !(y1 > y0)) return QImage();
  const QRect exact(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                    static_cast<int>(y1 - y0));
  const QRect clipped = exact.intersected(image.rect());
  if (clipped.isEmpty()) return QImage();
  return image.copy(clipped);
}

namespace {

// Encodes the picture in memory first (quick: QuickPng.h, where it takes the
// format), so the file is then written in one piece.
bool writePng(const QImage &image, const QString &path, int quality, bool quick, QString *error) {
  auto fail = [&](const QString &why) {
    qWarning("Picture not written: %s", qPrintable(why));
    if (error) *error = why;
    return false;
  };
  if (image.isNull() || path.isEmpty()) return fail("there is no picture or no place for " + path);
  QByteArray png = quick ? quickPng(image) : QByteArray();
  if (png.isEmpty()) {
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG", quality))
      return fail(path + " could not be encoded as PNG");
  }
  QString why;
  if (!output::writeFile(path, png, {}, &why)) return fail(why);
  return true;
}

}  // namespace

bool writePngAtomically(const QImage &image, const QString &path, int quality, QString *error) {
  return writePng(image, path, quality, false, error);
}

bool writeQuickPngAtomically(const QImage &image, const QString &path, QString *error) {
  // zlib level 2 where Qt's writer is used.
  constexpr int kLightCompression = 70;
  return writePng(image, path, kLightCompression, true, error);
}

QImage readBoundedPicture(const QString &path, QString *error) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    if (error) *error = "not a file";
    return QImage();
  }
  QImageReader reader(path);
  reader.setAutoTransform(true);
  // Decoded straight at a bounded size when the format can.
  const QSize stored = reader.size();
  if (stored.isValid() && (stored.width() > kMaxPictureSide || stored.height() > kMaxPictureSide))
    reader.setScaledSize(
        stored.scaled(kMaxPictureSide, kMaxPictureSide, Qt::KeepAspectRatio).expandedTo({1, 1}));
  QImage img = reader.read();
  if (img.isNull()) {
    if (error) *error = reader.errorString();
    return img;
  }
  if (img.width() > kMaxPictureSide || img.height() > kMaxPictureSide)
    img = img.scaled(kMaxPictureSide, kMaxPictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // A sliver of a picture keeps its middle part.
  const int w = img.width(), h = img.height();
  if (w > h * kMaxPictureProportion) {
    const int keep = h * kMaxPictureProportion;
    img = img.copy((w - keep) / 2, 0, keep, h);
  } else if (h > w * kMaxPictureProportion) {
    const int keep = w * kMaxPictureProportion;
    img = img.copy(0, (h - keep) / 2, w, keep);
  }
  return img;
}

QImage loadImage(const QString &path) {
  const QImage img = readBoundedPicture(path);
  return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace scene
