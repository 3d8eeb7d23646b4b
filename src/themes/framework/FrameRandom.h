#pragma once
// Random draws for themes: the process-wide std::rand(), or a small
// generator of its own fixed by a seed. Seeded from the frame's time, a draw
// depends only on the frame, not on what was drawn before it, so a movie
// rendered in parts (each part starting on its own) shows the same frames as
// one rendered whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

class FrameRandom {
 public:
  // Draws from std::rand().
  FrameRandom() = default;
  // Draws a sequence fixed by the seed (splitmix64).
  explicit FrameRandom(uint64_t seed) : state_(seed) {}

  // A non-negative integer, 0 ... 2^31 - 1.
  int next() {
    if (!state_) return std::rand();
    uint64_t z = (*state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<int>(z >> 33);
  }

  // A seed for song time t (its exact bits) and a slot (a particle's index).
  static uint64_t seedFor(float t, int64_t slot) {
    uint32_t bits = 0;
    std::memcpy(&bits, &t, sizeof bits);
    return (uint64_t(bits) << 32) ^ uint64_t(slot) * 0x9E3779B97F4A7C15ull;
  }

 private:
  std::optional<uint64_t> state_;
};
