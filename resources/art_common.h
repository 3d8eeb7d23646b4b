#pragma once
// Small painting helpers several artwork generators share: a deterministic
// random generator (the pictures must be the same on every build), a grain
// tile against gradient banding, and smooth lattice value noise with its
// fractal sum.
#include <QImage>
#include <cmath>
#include <cstdint>

namespace artcommon {

// Linear congruential generator: the same sequence on every machine.
struct Lcg {
  uint32_t s;
  explicit Lcg(uint32_t seed) : s(seed) {}
  uint32_t next() {
    s = s * 1664525u + 1013904223u;
    return s;
  }
  double unit() { return (next() >> 8) * (1.0 / 16777216.0); }
};

// A 128 x 128 grey grain tile of constant alpha `alpha` (premultiplied), laid
// over a picture to keep its gradients from banding once it is blurred and
// veiled.
inline QImage grainTile(uint32_t seed, int alpha) {
  QImage tile(128, 128, QImage::Format_ARGB32_Premultiplied);
  Lcg rng(seed);
  const int a = alpha;
  for (int y = 0; y < tile.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(tile.scanLine(y));
    for (int x = 0; x < tile.width(); ++x) {
      const int v = static_cast<int>(rng.unit() * 255);
      line[x] = qRgba(v * a / 255, v * a / 255, v * a / 255, a);
    }
  }
  return tile;
}

// A lattice point's value in [0, 1].
inline double hash2(int x, int y, uint32_t seed) {
  uint32_t h =
      static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xffffff) / 16777215.0;
}

// Value noise: the lattice values interpolated with a smoothstep.
inline double valueNoise(double x, double y, uint32_t seed) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  auto s = [](double t) { return t * t * (3 - 2 * t); };
  const double fx = s(x - xi), fy = s(y - yi);
  const double a = hash2(xi, yi, seed), b = hash2(xi + 1, yi, seed);
  const double c = hash2(xi, yi + 1, seed), d = hash2(xi + 1, yi + 1, seed);
  const double top = a + (b - a) * fx, bottom = c + (d - c) * fx;
  return top + (bottom - top) * fy;
}

// Fractal sum of `octaves` noise layers, each `lacunarity` times finer and
// half as strong as the one before, the seed moving on by `seedStep` per
// layer; normalised to [0, 1].
inline double fbm(double x, double y, uint32_t seed, int octaves, double lacunarity, uint32_t seedStep) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * valueNoise(x, y, seed + o * seedStep);
    norm += amp;
    x *= lacunarity;
    y *= lacunarity;
    amp *= 0.5;
  }
  return sum / norm;
}

}  // namespace artcommon
