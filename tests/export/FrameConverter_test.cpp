// The converter's own RGB to YUV 4:2:0 path against swscale's conversion of
// the same picture: every sample within one step.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>

#include "export/FrameConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// Noise, gradients and sharp two-colour checks (chroma edges), translucent
// in places.
QImage testPicture(int w, int h, QImage::Format format) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  quint32 seed = 3;
  for (int y = 0; y < h; ++y) {
    auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      QRgb c;
      if (y < h / 3)
        c = qRgba(seed >> 24, (seed >> 16) & 255, (seed >> 8) & 255, 255);
      else if (y < 2 * h / 3)
        c = qRgba(x * 255 / w, y * 255 / h, (x + y) & 255, 255);
      else
        c = ((x / 3 + y / 2) & 1) ? qRgba(250, 20, 30, 255) : qRgba(10, 240, 60, (seed >> 24) | 1);
      row[x] = qPremultiply(c);
    }
  }
  return img.convertToFormat(format);
}

struct Yuv {
  std::vector<uint8_t> plane[3];
};

Yuv bySwscale(const QImage &img) {
  const int w = img.width(), h = img.height();
  SwsContext *s = sws_getContext(w, h, AV_PIX_FMT_BGR0, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                 nullptr, nullptr);
  const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
  sws_setColorspaceDetails(s, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  Yuv out;
  out.plane[0].resize(size_t(w) * h);
  out.plane[1].resize(size_t(w / 2) * (h / 2));
  out.plane[2].resize(size_t(w / 2) * (h / 2));
  uint8_t *dst[4] = {out.plane[0].data(), out.plane[1].data(), out.plane[2].data(), nullptr};
  const int dstStride[4] = {w, w / 2, w / 2, 0};
  const uint8_t *src[4] = {img.constBits(), nullptr, nullptr, nullptr};
  const int srcStride[4] = {int(img.bytesPerLine()), 0, 0, 0};
  sws_scale(s, src, srcStride, 0, h, dst, dstStride);
  sws_freeContext(s);
  return out;
}

}  // namespace

TEST(FrameConverter, OwnConversionStaysWithinAStepOfSwscale) {
  struct Case {
    int w, h;
    QImage::Format format;
  };
  // Widths that end in a part vector, an export size, both Qt layouts the
  // movie takes in place.
  for (const Case c : {Case{64, 36, QImage::Format_ARGB32_Premultiplied}, Case{70, 10, QImage::Format_RGB32},
                       Case{1282, 40, QImage::Format_ARGB32_Premultiplied},
                       Case{1280, 720, QImage::Format_ARGB32_Premultiplied}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const QImage picture = testPicture(c.w, c.h, c.format);
    movie::FrameConverter converter(c.w, c.h);
    const movie::FramePtr frame = converter.convert(picture);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->format, AV_PIX_FMT_YUV420P);
    const Yuv expected = bySwscale(picture);
    for (int p = 0; p < 3; ++p) {
      const int pw = p == 0 ? c.w : c.w / 2, ph = p == 0 ? c.h : c.h / 2;
      int worst = 0;
      for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
          worst = std::max(worst, std::abs(int(frame->data[p][y * frame->linesize[p] + x]) -
                                           int(expected.plane[p][size_t(y) * pw + x])));
      EXPECT_LE(worst, 1) << "plane " << p;
    }
  }
}

// Frames come from a pool and their memory is used again once released: a
// frame made in used memory equals one made in fresh memory, in every sample
// of every plane up to the frame's even size (so the extra row and column of
// an odd picture are written again too), and a frame still held is not
// overwritten by the next conversion.
TEST(FrameConverter, FramesInReusedMemoryMatchFreshOnes) {
  for (const QSize size : {QSize(64, 36), QSize(33, 17)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    const QImage noise = testPicture(size.width(), size.height(), QImage::Format_RGB32);
    const QImage grey = [&] {
      QImage img(size, QImage::Format_RGB32);
      img.fill(QColor(90, 90, 90));
      return img;
    }();
    movie::FrameConverter fresh(size.width(), size.height());
    const movie::FramePtr expected = fresh.convert(grey);
    movie::FrameConverter reusing(size.width(), size.height());
    const uchar *memory = nullptr;
    {
      const movie::FramePtr first = reusing.convert(noise);
      ASSERT_TRUE(first);
      memory = first->data[0];
      const movie::FramePtr held = reusing.convert(grey);
      ASSERT_TRUE(held);
      EXPECT_NE(held->data[0], first->data[0]);
    }
    const movie::FramePtr again = reusing.convert(grey);
    ASSERT_TRUE(again && expected);
    // The pool hands out the memory released last.
    EXPECT_EQ(again->data[0], memory);
    for (int p = 0; p < 3; ++p) {
      const int pw = p == 0 ? again->width : (again->width + 1) / 2;
      const int ph = p == 0 ? again->height : (again->height + 1) / 2;
      for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
          ASSERT_EQ(again->data[p][y * again->linesize[p] + x],
                    expected->data[p][y * expected->linesize[p] + x])
              << "plane " << p << " at " << x << "," << y;
    }
  }
}
