#pragma once
// The middle of an export: pictures painted several at a time, handed on in
// order.
//
// How a frame is split (the design):
//  - The theme's ordered part (smoothing memories, particles, text and
//    picture layout for the frame's song time) runs on one thread, frame
//    after frame, as before: VideoFrameProviderDelegate::captureFrame.
//  - What it leaves behind is a snapshot of its view tree (scene::View::
//    snapshot): the views copied, their pictures shared, and the theme's own
//    graphics (waves, rings, particles, filter passes) as scene::Drawings,
//    functions that own copies of the values the ordered part worked out and
//    paint the bitmap when first asked. The snapshot was chosen over
//    recording painter commands (QPicture) because the themes' filters and
//    read-backs need real pixels, and over per-theme render state because
//    the view tree already is that state for every theme: only the painting
//    each theme does itself had to move into a Drawing.
//  - The raster part (painting the drawings, compositing the tree, the
//    conversion to YUV) runs here, for up to maxInFlight frames at once, on
//    the pipeline's own threads (the painters; not Qt's global pool, see
//    VideoRenderer.h for why). Painting inside a frame still splits into
//    bands (scene::paintInBands on Qt's global pool, scene::RowPool) and Qt
//    splits its own image scaling there, both when threads are idle.
//  - The encoder takes the frames back in their order with next().
//
// Memory: submit() waits while maxInFlight frames have been captured but not
// yet taken by next(), so at most that many snapshots, pictures and YUV frames
// exist at a time, whatever the song's length. Their memory is used again
// rather than allocated per frame (fresh pages cost a page fault and the
// kernel's zeroing for every 4 KB): a picture goes back to a stack of
// canvases once converted, and the next raster paints into it; YUV frames
// come from one YuvFramePool and return to it when the encoder lets go of
// them. Neither holds more than the frames that were alive at once.
#include <QThreadPool>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "export/FrameConverter.h"
#include "export/VideoFrameProviderDelegate.h"

namespace movie {

class FramePipeline {
 public:
  // width x height: the pictures' size. maxInFlight: at least 1. painters:
  // the threads that paint frames (at most maxInFlight are used; 0 or less:
  // defaultPainters()).
  FramePipeline(int width, int height, int maxInFlight, int painters = 0);
  // Waits for the frames still being painted (their results are dropped).
  ~FramePipeline();
  FramePipeline(const FramePipeline &) = delete;
  FramePipeline &operator=(const FramePipeline &) = delete;

  // The frames in flight when none is asked for: the cores this process may
  // run on, at least 3 (the ordered part, a frame being painted and one being
  // encoded keep each other busy).
  static int defaultInFlight();
  // The painters when none are asked for: one per core the process may run
  // on (the ordered part and the encoder mostly wait for them).
  static int defaultPainters();

  // Starts painting frame `index` (0, 1, 2, ... in order). Waits while
  // maxInFlight frames are in flight; false once abort() or close() was called.
  bool submit(int64_t index, VideoFrameProviderDelegate::FrameRaster raster);
  // No more frames will be submitted.
  void close();
  // Drops every frame and releases both sides.
  void abort();

  // What next() gives back.
  struct Result {
    FramePtr frame;       // null: the video ends here (see `failed`)
    bool failed = false;  // out of memory while painting or converting
  };
  // The next frame in order, waiting for it to be painted; nothing once every
  // submitted frame was taken after close(), or after abort(). A null frame
  // ends the video: its raster gave no picture, or (failed) memory ran out.
  std::optional<Result> next();

 private:
  void paint(int64_t index, const VideoFrameProviderDelegate::FrameRaster &raster);
  std::unique_ptr<FrameConverter> takeConverter();

  const int width_, height_;
  const int maxInFlight_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int64_t, Result> done_;
  int64_t submitted_ = 0;  // frames 0 ... submitted_ - 1 were submitted
  int64_t taken_ = 0;      // frames 0 ... taken_ - 1 went to next()
  int painting_ = 0;       // raster functions running or queued
  bool closed_ = false;
  bool aborted_ = false;
  std::vector<std::unique_ptr<FrameConverter>> converters_;
  std::shared_ptr<YuvFramePool> yuv_;
  std::vector<QImage> canvases_;  // pictures converted, ready to paint over
  // Last, so that it is the first to go: its destructor waits for the
  // painters' last steps, which touch the members above.
  QThreadPool painters_;
};

}  // namespace movie
