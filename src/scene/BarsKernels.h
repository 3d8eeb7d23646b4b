#pragma once
// The blend at the end of fillRects, several pixels per instruction: each
// pixel of a row takes the colour by its cover (source over, premultiplied),
// with the same float steps and rounding as one pixel at a time.
#include <cstdint>

namespace scene::simd {

// px: n 0xAARRGGBB premultiplied pixels; cover: the share of each pixel the
// rectangles cover (held to 1; pixels at 0 or less are left alone). colour:
// the colour's premultiplied channels times 255 in the pixel's byte order
// (blue, green, red, alpha); alpha: its alpha, 0 ... 1.
void blendCoverRow(std::uint32_t *px, const float *cover, int n, const float colour[4], float alpha);

}  // namespace scene::simd
