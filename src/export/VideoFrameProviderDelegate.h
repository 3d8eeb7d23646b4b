#pragma once
// What the exporter needs of the source of a movie's pictures (the theme):
// readying it for the movie (prepareForExport) and one picture per video
// frame (VideoRenderer).
#include <QImage>
#include <QString>
#include <functional>

#include "scene/Geometry.h"

class VideoFrameProviderDelegate {
 public:
  virtual ~VideoFrameProviderDelegate() = default;
  // The song's length in seconds.
  virtual float getTotalTime() = 0;
  // Draws the frame for song time t and returns it (a null image: no frame).
  // The picture has the provider's own size in pixels; `size` is advisory.
  virtual QImage frameForTime(float t, Size size) = 0;
  // One frame in two parts (what the exporter runs side by side): the part
  // that must run in order, frame after frame (advancing smoothing,
  // particles and layout to song time t) runs now; the returned function
  // paints the picture frameForTime(t, size) would have returned, and may be
  // called later, on another thread, while later frames are captured and
  // other frames painted. It is handed a canvas: an earlier frame's bitmap
  // that nothing else uses any more (or a null image), which it may paint
  // into, whatever it holds, instead of making a new one. An empty function:
  // no frame. The default draws the whole frame now.
  using FrameRaster = std::function<QImage(QImage canvas)>;
  virtual FrameRaster captureFrame(float t, Size size) {
    QImage image = frameForTime(t, size);
    if (image.isNull()) return {};
    return [image](QImage) { return image; };
  }
  // Path of the song file whose audio goes into the movie.
  virtual QString pathForAudioFile() = 0;

  // --- used by prepareForExport
  // Takes this frame (the movie's size, one pixel per point).
  virtual void setFrame(const Rect &frame) = 0;
  // Draws at this many frames per second from now on.
  virtual void setFramesPerSecond(int fps) = 0;
  // Draws song time t, advancing whatever the provider smooths from frame to
  // frame.
  virtual void drawFrame(float t) = 0;
  // Forgets what earlier frames left behind, so the movie starts clean.
  virtual void reset() = 0;
};
