#include "export/FrameConverter.h"

#include <QPainter>
#include <QtEndian>
#include <cstring>
#include <utility>

#include "export/YuvKernels.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace movie {

void AVFrameDeleter::operator()(AVFrame *frame) const {
  av_frame_free(&frame);
}

QImage pixelBufferFromCGImage(const QImage &image, int width, int height) {
  QImage buffer(width, height, QImage::Format_RGB32);
  if (buffer.isNull()) return buffer;
  buffer.fill(Qt::black);
  if (image.isNull()) return buffer;
  QPainter painter(&buffer);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Explicit pixel rectangles: the picture's device pixel ratio must not
  // scale it.
  const int w = image.width();
  const int h = image.height();
  painter.drawImage(QRect(0, height - h, w, h), image, QRect(0, 0, w, h));
  painter.end();
  return buffer;
}

// The FFmpeg layout of a Qt picture that can be read in place, or -1.
// Premultiplied pixels read as their colour blended over black, which is how
// the movie shows a translucent picture.
static int pixelFormatOf(const QImage &image) {
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
      // 0xAARRGGBB words.
      return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_0RGB;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
      return AV_PIX_FMT_RGB0;
    default:
      return -1;
  }
}

// Rows start on 64-byte boundaries, as FFmpeg's own frames do, and the
// buffer ends with a little slack for SIMD readers that go past a row's end.
constexpr int kRowAlignment = 64;
constexpr std::size_t kSlack = 64;

static int alignedRow(int bytes) {
  return (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

YuvFramePool::YuvFramePool(int width, int height)
    : width_(width),
      height_(height),
      lumaStride_(alignedRow(width)),
      chromaStride_(alignedRow((width + 1) / 2)),
      lumaBytes_(std::size_t(lumaStride_) * std::size_t(height)),
      chromaBytes_(std::size_t(chromaStride_) * std::size_t((height + 1) / 2)) {
  // Zeroed when first made, so no byte a reader may touch is undefined.
  pool_ = av_buffer_pool_init(lumaBytes_ + 2 * chromaBytes_ + kSlack, av_buffer_allocz);
}

YuvFramePool::~YuvFramePool() {
  // Freed once the last frame still out comes back.
  av_buffer_pool_uninit(&pool_);
}

FramePtr YuvFramePool::frame() {
  if (!pool_) return nullptr;
  FramePtr frame(av_frame_alloc());
  if (!frame) return nullptr;
  frame->buf[0] = av_buffer_pool_get(pool_);
  if (!frame->buf[0]) return nullptr;
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width_;
  frame->height = height_;
  frame->data[0] = frame->buf[0]->data;
  frame->data[1] = frame->data[0] + lumaBytes_;
  frame->data[2] = frame->data[1] + chromaBytes_;
  frame->linesize[0] = lumaStride_;
  frame->linesize[1] = frame->linesize[2] = chromaStride_;
  frame->extended_data = frame->data;
  return frame;
}

FrameConverter::FrameConverter(int width, int height, std::shared_ptr<YuvFramePool> frames)
    : width_(width), height_(height), frames_(std::move(frames)) {
  if (!frames_) frames_ = std::make_shared<YuvFramePool>(frameWidth(), frameHeight());
}

FrameConverter::~FrameConverter() {
  sws_freeContext(sws_);
}

FramePtr FrameConverter::convert(const QImage &picture) {
  QImage image = picture;
  if (image.width() != width_ || image.height() != height_ || pixelFormatOf(image) < 0)
    image = pixelBufferFromCGImage(picture, width_, height_);
  if (image.isNull()) return nullptr;
  const int format = pixelFormatOf(image);

  FramePtr frame = frames_->frame();
  if (!frame) return nullptr;

  if (format == AV_PIX_FMT_BGR0 && width_ % 2 == 0 && height_ % 2 == 0) {
    // The export sizes: our own conversion, several times faster than
    // swscale's and within a step of it.
    const simd::Planes planes{frame->data[0],     frame->data[1],     frame->data[2],
                              frame->linesize[0], frame->linesize[1], frame->linesize[2]};
    simd::rgb32ToYuv420(image.constBits(), int(image.bytesPerLine()), width_, height_, 0, height_ / 2,
                        planes);
    return frame;
  }

  if (!sws_ || format != swsFormat_) {
    sws_freeContext(sws_);
    sws_ = sws_getContext(width_, height_, AVPixelFormat(format), width_, height_, AV_PIX_FMT_YUV420P,
                          SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) return nullptr;
    swsFormat_ = format;
    // Full-range RGB in, BT.709 limited-range YUV out (the stream is tagged so).
    const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(sws_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  }

  const uint8_t *src[4] = {image.constBits(), nullptr, nullptr, nullptr};
  const int srcStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
  // Converted at the picture's own size; for an odd side the chroma planes
  // already cover the extra line (their size rounds up).
  sws_scale(sws_, src, srcStride, 0, height_, frame->data, frame->linesize);

  uint8_t *luma = frame->data[0];
  const int stride = frame->linesize[0];
  if (width_ & 1) {
    for (int y = 0; y < height_; ++y) luma[y * stride + width_] = luma[y * stride + width_ - 1];
  }
  if (height_ & 1) {
    std::memcpy(luma + height_ * stride, luma + (height_ - 1) * stride, size_t(frameWidth()));
  }
  return frame;
}

}  // namespace movie
