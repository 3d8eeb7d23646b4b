#pragma once
// The source of a movie's pictures: the theme implements it, the renderer
// asks it for one picture per video frame.
#include <QImage>
#include <QString>

#include "scene/Geometry.h"

class VideoFrameProviderDelegate {
 public:
  virtual ~VideoFrameProviderDelegate() = default;
  // The song's length in seconds.
  virtual float getTotalTime() = 0;
  // Draws the frame for song time t and returns it (a null image: no frame).
  // The picture has the provider's own size in pixels; `size` is advisory.
  virtual QImage frameForTime(float t, Size size) = 0;
  // Path of the song file whose audio goes into the movie.
  virtual QString pathForAudioFile() = 0;
};
