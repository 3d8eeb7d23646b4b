#include "export/ExportPreparation.h"

#include <cmath>

#include "export/MovieWriter.h"

int movieFrameCount(float seconds) {
  if (!std::isfinite(seconds)) return 0;
  int frames = 0;
  while (float(frames) / float(movie::kFramesPerSecond) < seconds) ++frames;
  return frames;
}

int prepareForExport(VideoFrameProviderDelegate &provider, Size size) {
  provider.setFrame(Rect(0, 0, size.width, size.height));
  provider.drawFrame(0);
  provider.reset();
  return movieFrameCount(provider.getTotalTime());
}
