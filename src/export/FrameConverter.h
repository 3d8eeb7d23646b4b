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
#include <memory>

extern "C" {
struct AVFrame;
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

class FrameConverter {
 public:
  // width and height: the size of the pictures the provider draws.
  FrameConverter(int width, int height);
  ~FrameConverter();
  Q_DISABLE_COPY(FrameConverter)

  int pictureWidth() const { return width_; }
  int pictureHeight() const { return height_; }
  int frameWidth() const { return encodedSide(width_); }
  int frameHeight() const { return encodedSide(height_); }

  // A new YUV 4:2:0 frame of frameWidth() x frameHeight(), or null when
  // memory runs out. Pictures of another size or layout go through
  // pixelBufferFromCGImage first.
  FramePtr convert(const QImage &image);

 private:
  int width_;
  int height_;
  SwsContext *sws_ = nullptr;
  int swsFormat_ = -1;
};

}  // namespace movie
