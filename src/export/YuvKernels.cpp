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
  // A pixel's blue and red share a lane (blue in the low 16 bits, red in the
  // high), green has one of its own. Sums of up to 16 samples stay below
  // 2^16, so adding whole lanes adds both halves without a carry between
  // them, and one 16-bit multiply-add of neighbouring halves weighs blue and
  // red at once (the products are exact, as in 32-bit arithmetic).
  struct Rgb {
    VI br, g;
  };
  auto load = [&](const std::uint32_t *p, size_t x) {
    const auto w = hn::LoadU(du, p + x);
    return Rgb{hn::BitCast(di, hn::And(w, hn::Set(du, 0x00FF00FFu))),
               hn::BitCast(di, hn::And(hn::ShiftRight<8>(w), hn::Set(du, 0xFFu)))};
  };
  // low * k0 + high * k1 of each lane's two 16-bit halves.
  auto madd = [&](VI packed, int k0, int k1) {
#if HWY_TARGET == HWY_SCALAR
    return hn::Add(hn::Mul(hn::And(packed, hn::Set(di, 0xFFFF)), hn::Set(di, k0)),
                   hn::Mul(hn::ShiftRight<16>(packed), hn::Set(di, k1)));
#else
    const hn::Repartition<std::int16_t, DI> d16;
    const auto weights =
        hn::BitCast(d16, hn::Set(di, int(std::uint32_t(k1) << 16 | (std::uint32_t(k0) & 0xFFFFu))));
    VI odd = hn::Zero(di);
    const VI even = hn::ReorderWidenMulAccumulate(di, hn::BitCast(d16, packed), weights, hn::Zero(di), odd);
    return hn::RearrangeToOddPlusEven(even, odd);
#endif
  };
  auto weigh = [&](const Rgb &c, int kr, int kg, int kb, int offset) {
    return hn::Add(hn::Add(madd(c.br, kb, kr), hn::Set(di, offset)), madd(c.g, kg, 0));
  };
  auto luma = [&](const Rgb &c, std::uint8_t *to) {
    hn::StoreU(hn::DemoteTo(d8, hn::ShiftRight<kShift>(weigh(c, kYR, kYG, kYB, kLumaOffset))), d8, to);
  };
  // Sums of neighbouring lanes: lanes 2i and 2i + 1 of lo, then of hi.
  auto pairSum = [&](VI lo, VI hi) {
#if HWY_TARGET == HWY_SCALAR
    return hn::Add(lo, hi);  // one lane: lo and hi are the pair
#else
    return hn::Add(hn::ConcatEven(di, hi, lo), hn::ConcatOdd(di, hi, lo));
#endif
  };

  // Each pixel is unpacked once per chroma row it feeds: the four rows are
  // weighted 1:3:3:1 down each column first and the pixel pairs summed
  // across after, so only the column sums are shuffled (the sums are the
  // same integers as pairs first, columns after).
  auto down = [&](VI p, VI q, VI r, VI s) {
    const VI m = hn::Add(q, r);
    return hn::Add(hn::Add(p, s), hn::Add(m, hn::Add(m, m)));
  };
  auto column = [&](const Rgb &a, const Rgb &t, const Rgb &b, const Rgb &w) {
    return Rgb{down(a.br, t.br, b.br, w.br), down(a.g, t.g, b.g, w.g)};
  };
  for (int pair = pair0; pair < pair1; ++pair) {
    const std::uint32_t *above = row(2 * pair - 1), *top = row(2 * pair), *bottom = row(2 * pair + 1),
                        *below = row(2 * pair + 2);
    std::uint8_t *y0 = out.y + std::ptrdiff_t(2 * pair) * out.yStride, *y1 = y0 + out.yStride;
    std::uint8_t *u = out.u + std::ptrdiff_t(pair) * out.uStride,
                 *v = out.v + std::ptrdiff_t(pair) * out.vStride;
    size_t x = 0;
    for (; x + 2 * lanes <= size_t(width); x += 2 * lanes) {
      const Rgb t0 = load(top, x), t1 = load(top, x + lanes), b0 = load(bottom, x),
                b1 = load(bottom, x + lanes);
      luma(t0, y0 + x);
      luma(t1, y0 + x + lanes);
      luma(b0, y1 + x);
      luma(b1, y1 + x + lanes);
      const Rgb c0 = column(load(above, x), t0, b0, load(below, x));
      const Rgb c1 = column(load(above, x + lanes), t1, b1, load(below, x + lanes));
      const Rgb c{pairSum(c0.br, c1.br), pairSum(c0.g, c1.g)};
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
