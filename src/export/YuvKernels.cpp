// Highway compiles this file once per instruction set (foreach_target.h
// includes it again for each); HWY_DYNAMIC_DISPATCH calls the best one.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "export/YuvKernels.cpp"
// clang-format off
#include <hwy/foreach_target.h>  // must come before highway.h
#include <hwy/highway.h>
// clang-format on

#include <algorithm>
#include <cstddef>

#include "export/YuvKernels.h"

HWY_BEFORE_NAMESPACE();
namespace movie::simd {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// BT.709 from full-range RGB to limited-range YUV in 1/2^15 steps: luma is
// 219/255 of the weighted sum, chroma 224/255 of the scaled colour
// differences (each chroma row of three sums to zero, so grey stays at 128).
constexpr int kShift = 15;
constexpr int kYR = 5983, kYG = 20127, kYB = 2032;
constexpr int kUR = -3298, kUG = -11094, kUB = 14392;
constexpr int kVR = 14392, kVG = -13073, kVB = -1319;
// A chroma value sums 2 pixels across times weights 1 + 3 + 3 + 1 down.
constexpr int kChromaShift = kShift + 4;
constexpr int kLumaOffset = (16 << kShift) + (1 << (kShift - 1));
constexpr int kChromaOffset = (128 << kChromaShift) + (1 << (kChromaShift - 1));

void Rgb32ToYuv420Impl(const std::uint8_t *pixels, int stride, int width, int height, int pair0, int pair1,
                       const Planes &out) {
  using DI = hn::ScalableTag<std::int32_t>;
  using VI = hn::Vec<DI>;
  const DI di;
  const hn::RebindToUnsigned<DI> du;
  const hn::Rebind<std::uint8_t, DI> d8;
  const size_t lanes = hn::Lanes(di);
  auto row = [&](int y) {
    return reinterpret_cast<const std::uint32_t *>(pixels +
                                                   std::ptrdiff_t(std::clamp(y, 0, height - 1)) * stride);
  };
  struct Rgb {
    VI r, g, b;
  };
  auto load = [&](const std::uint32_t *p, size_t x) {
    const auto w = hn::LoadU(du, p + x);
    const auto mask = hn::Set(du, 0xFFu);
    return Rgb{hn::BitCast(di, hn::And(hn::ShiftRight<16>(w), mask)),
               hn::BitCast(di, hn::And(hn::ShiftRight<8>(w), mask)), hn::BitCast(di, hn::And(w, mask))};
  };
  auto weigh = [&](const Rgb &c, int kr, int kg, int kb, int offset) {
    VI s = hn::Add(hn::Mul(c.r, hn::Set(di, kr)), hn::Set(di, offset));
    s = hn::Add(s, hn::Mul(c.g, hn::Set(di, kg)));
    return hn::Add(s, hn::Mul(c.b, hn::Set(di, kb)));
  };
  auto luma = [&](const Rgb &c, std::uint8_t *to) {
    hn::StoreU(hn::DemoteTo(d8, hn::ShiftRight<kShift>(weigh(c, kYR, kYG, kYB, kLumaOffset))), d8, to);
  };
  // Sums of the pixel pairs of 2 * lanes pixels from x: one vector.
  auto pairs = [&](const std::uint32_t *p, size_t x) {
    const Rgb a = load(p, x), b = load(p, x + lanes);
    auto add = [&](VI lo, VI hi) {
#if HWY_TARGET == HWY_SCALAR
      return hn::Add(lo, hi);  // one lane: lo and hi are the pair
#else
      return hn::Add(hn::ConcatEven(di, hi, lo), hn::ConcatOdd(di, hi, lo));
#endif
    };
    return Rgb{add(a.r, b.r), add(a.g, b.g), add(a.b, b.b)};
  };

  for (int pair = pair0; pair < pair1; ++pair) {
    const std::uint32_t *above = row(2 * pair - 1), *top = row(2 * pair), *bottom = row(2 * pair + 1),
                        *below = row(2 * pair + 2);
    std::uint8_t *y0 = out.y + std::ptrdiff_t(2 * pair) * out.yStride, *y1 = y0 + out.yStride;
    std::uint8_t *u = out.u + std::ptrdiff_t(pair) * out.uStride,
                 *v = out.v + std::ptrdiff_t(pair) * out.vStride;
    size_t x = 0;
    for (; x + 2 * lanes <= size_t(width); x += 2 * lanes) {
      luma(load(top, x), y0 + x);
      luma(load(top, x + lanes), y0 + x + lanes);
      luma(load(bottom, x), y1 + x);
      luma(load(bottom, x + lanes), y1 + x + lanes);
      const Rgb a = pairs(above, x), t = pairs(top, x), b = pairs(bottom, x), w = pairs(below, x);
      const VI three = hn::Set(di, 3);
      auto down = [&](VI p, VI q, VI r, VI s) {
        return hn::Add(hn::Add(p, s), hn::Mul(hn::Add(q, r), three));
      };
      const Rgb c{down(a.r, t.r, b.r, w.r), down(a.g, t.g, b.g, w.g), down(a.b, t.b, b.b, w.b)};
      hn::StoreU(hn::DemoteTo(d8, hn::ShiftRight<kChromaShift>(weigh(c, kUR, kUG, kUB, kChromaOffset))), d8,
                 u + x / 2);
      hn::StoreU(hn::DemoteTo(d8, hn::ShiftRight<kChromaShift>(weigh(c, kVR, kVG, kVB, kChromaOffset))), d8,
                 v + x / 2);
    }
    // The rest of the row, a pixel pair at a time, with the same arithmetic.
    for (; x < size_t(width); x += 2) {
      auto channel = [](std::uint32_t w, int shift) { return int(w >> shift) & 255; };
      auto lumaOf = [&](std::uint32_t w) {
        return std::uint8_t(
            (kYR * channel(w, 16) + kYG * channel(w, 8) + kYB * channel(w, 0) + kLumaOffset) >> kShift);
      };
      for (size_t i = x; i < x + 2; ++i) {
        y0[i] = lumaOf(top[i]);
        y1[i] = lumaOf(bottom[i]);
      }
      int sum[3] = {0, 0, 0};
      const std::uint32_t *rows[4] = {above, top, bottom, below};
      const int weights[4] = {1, 3, 3, 1};
      for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c)
          sum[c] += weights[k] * (channel(rows[k][x], 16 - 8 * c) + channel(rows[k][x + 1], 16 - 8 * c));
      u[x / 2] = std::uint8_t((kUR * sum[0] + kUG * sum[1] + kUB * sum[2] + kChromaOffset) >> kChromaShift);
      v[x / 2] = std::uint8_t((kVR * sum[0] + kVG * sum[1] + kVB * sum[2] + kChromaOffset) >> kChromaShift);
    }
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace movie::simd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace movie::simd {

HWY_EXPORT(Rgb32ToYuv420Impl);

void rgb32ToYuv420(const std::uint8_t *pixels, int stride, int width, int height, int pair0, int pair1,
                   const Planes &out) {
  HWY_DYNAMIC_DISPATCH(Rgb32ToYuv420Impl)(pixels, stride, width, height, pair0, pair1, out);
}

}  // namespace movie::simd
#endif
