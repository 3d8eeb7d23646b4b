#pragma once
// RGB pictures to 8-bit 4:2:0 YUV (BT.709, limited range), several pixels per
// instruction. Chroma is made the way FFmpeg's swscale makes it with its
// bilinear filter: pixel pairs averaged across, then four rows weighted
// 1:3:3:1 down (the outer rows repeated at the picture's edges), so the
// numbers are swscale's give or take the odd step where the two round apart.
#include <cstdint>

namespace movie::simd {

struct Planes {
  std::uint8_t *y = nullptr, *u = nullptr, *v = nullptr;
  int yStride = 0, uStride = 0, vStride = 0;
};

// pixels: 0xAARRGGBB words in native order (Qt's RGB32 and
// ARGB32_Premultiplied); the top byte is ignored, so premultiplied pixels
// come out blended over black. width and height must be even. Converts the
// luma rows 2 * pair0 ... 2 * pair1 - 1 and chroma rows pair0 ... pair1 - 1;
// ranges that do not overlap may run on different threads.
void rgb32ToYuv420(const std::uint8_t *pixels, int stride, int width, int height, int pair0, int pair1,
                   const Planes &out);

}  // namespace movie::simd
