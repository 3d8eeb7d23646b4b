#pragma once
// What the real-time player drives: something that draws the picture for a
// song time and follows one engine's song. Themes implement it (ThemeBase);
// the player needs nothing else of them, which keeps the audio layer free of
// the theme classes.
#include <memory>

class AudioEngine;

class FrameTarget {
 public:
  virtual ~FrameTarget() = default;
  // Draws the picture for song time t (seconds).
  virtual void drawFrame(float t) = 0;
  // The engine whose song the pictures follow; null when there is none.
  virtual std::shared_ptr<AudioEngine> engine() const = 0;
};
