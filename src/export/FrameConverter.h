#pragma once
// Turns the pictures a frame provider draws into the frames the H.264 encoder
// takes: 8-bit 4:2:0 YUV (BT.709, limited range).
//
// 4:2:0 needs an even width and height. A picture with an odd side is
// converted at its own size into a frame one row
// (or column) larger, and the last row (or column) is repeated: every pixel
// the theme drew reaches the movie unscaled, and the extra line is a copy of
// its neighbour.
#include <QImage>
#include <cstddef>
#include <memory>

extern "C" {
struct AVFrame;
struct AVBufferPool;
struct SwsContext;
}

namespace movie {

struct AVFrameDeleter {
  void operator()(AVFrame *frame) const;
};
using FramePtr = std::unique_ptr<AVFrame, AVFrameDeleter>;

// An even size that holds `side` pixels.
inline int encodedSide(int side) {
  return side + (side & 1);
}

// An opaque picture of exactly width x height (32-bit RGB, black background)
// with `image` drawn unscaled at its own pixel size, its lower left corner on
// the picture's lower left corner; what does not fit is cut off and
// translucent pixels are blended over black.
QImage pixelBufferFromCGImage(const QImage &image, int width, int height);

// YUV 4:2:0 frames of one size whose memory is used again: a frame's
// buffer goes back to the pool when the last reference to it goes (the
// encoder lets go of a frame once it has copied it in), so a render touches
// fresh pages (page faults, zeroing by the kernel) only for as many frames as
// are alive at once, not for every frame. Thread-safe; frames still out when
// the pool goes stay valid and take their memory with them.
class YuvFramePool {
 public:
  // width x height: the frames' (even) size.
  YuvFramePool(int width, int height);
  ~YuvFramePool();
  Q_DISABLE_COPY(YuvFramePool)

  // A frame of the pool's size, its samples as the last user left them;
  // null when memory runs out.
  FramePtr frame();

 private:
  int width_, height_;
  int lumaStride_, chromaStride_;
  std::size_t lumaBytes_, chromaBytes_;
  AVBufferPool *pool_ = nullptr;
};

class FrameConverter {
 public:
  // width and height: the size of the pictures the provider draws. The
  // frames come from `frames` (of frameWidth() x frameHeight()) when given,
  // shared with other converters, else from a pool of the converter's own.
  FrameConverter(int width, int height, std::shared_ptr<YuvFramePool> frames = nullptr);
  ~FrameConverter();
  Q_DISABLE_COPY(FrameConverter)

  int pictureWidth() const { return width_; }
  int pictureHeight() const { return height_; }
  int frameWidth() const { return encodedSide(width_); }
  int frameHeight() const { return encodedSide(height_); }

  // A YUV 4:2:0 frame of frameWidth() x frameHeight(), or null when memory
  // runs out. Pictures of another size or layout go through
  // pixelBufferFromCGImage first.
  FramePtr convert(const QImage &image);

 private:
  int width_;
  int height_;
  std::shared_ptr<YuvFramePool> frames_;
  SwsContext *sws_ = nullptr;
  int swsFormat_ = -1;
};

}  // namespace movie
