/*
 * Sizes and primes a frame provider for export and turns its song length into a frame count
 * through VideoRenderer::frameCount.
 */
#include "export/ExportPreparation.h"

#include <cmath>

#include "export/VideoRenderer.h"

int movieFrameCount(float seconds, int fps) {
  // A NaN or infinite length yields no frames.
  if (!std::isfinite(seconds)) return 0;
  return VideoRenderer::frameCount(seconds, fps);
}

int prepareForExport(VideoFrameProviderDelegate &provider, Size size, int fps) {
  provider.setFrame(Rect(0, 0, size.width, size.height));
  provider.setFramesPerSecond(fps);
  provider.drawFrame(0);
  provider.reset();
  return movieFrameCount(provider.getTotalTime(), fps);
}
