#pragma once
// The per-row work of composing layers that cover a whole bitmap (see
// CoveringLayers.h), several pixels per instruction. Integer arithmetic
// only, step for step as Qt's raster engine blends these layers, so the
// pixels are the same.
#include <cstdint>
#include <vector>

namespace scene::simd {

// One layer over a run of pixels of a row.
struct RowLayer {
  // A picture sampled bilinearly (premultiplied ARGB rows `top` and
  // `bottom`, `width` pixels, weighted by 256 - disty and disty), or a fill
  // with `colour` when top is null.
  const std::uint32_t *top = nullptr;
  const std::uint32_t *bottom = nullptr;
  int width = 0;
  int disty = 0;
  // The source position of the run's first pixel and its step, in 1/65536
  // pixels (the pixel centre already moved back by half a pixel).
  int fx = 0;
  int fdx = 0;
  // The picture's opacity in 0..255.
  int alpha = 255;
  // Every pixel the picture gives here is fully opaque (so, at full
  // opacity, what lies below does not show).
  bool opaque = false;
  std::uint32_t colour = 0;
};

// Scratch memory of one thread for composeRow.
struct RowScratch {
  std::vector<std::uint32_t> rb, ag;
};

// Blends the layers in order over dst[0 .. length): each picture over what
// lies below (source over, with its opacity), then each fill likewise.
void composeRow(std::uint32_t *dst, int length, const RowLayer *layers, int count, RowScratch &scratch);

}  // namespace scene::simd
