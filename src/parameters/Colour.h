#pragma once
// The colour value of parameters, timelines, views and settings.

// Red, green, blue and alpha in 0...1.
struct Colour {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;
  bool operator==(const Colour &) const = default;
};
