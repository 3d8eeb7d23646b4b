// Highway compiles this file once per instruction set (foreach_target.h
// includes it again for each); HWY_DYNAMIC_DISPATCH calls the best one the
// processor supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "scene/filters/FilterKernels.cpp"
// clang-format off
#include <hwy/foreach_target.h>  // must come before highway.h
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>
// clang-format on

#include <cstring>
#include <limits>
#include <type_traits>

#include "scene/filters/FilterKernels.h"

HWY_BEFORE_NAMESPACE();
namespace scene::simd {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using DF = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<DF>;
using DU = hn::RebindToUnsigned<DF>;
using VF = hn::Vec<DF>;
using VI = hn::Vec<DI>;

struct Colour {
  VF r, g, b, a;
};

// Float to int32 by truncation for values known to lie within int32's range
// (hn::ConvertTo also pins values beyond it, four more instructions a vector
// on x86 that such values never need). Same result for every value in range.
HWY_INLINE VI TruncateInRange(VF v) {
#if HWY_TARGET == HWY_AVX2
  return VI{_mm256_cvttps_epi32(v.raw)};
#elif HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
  return VI{_mm_cvttps_epi32(v.raw)};
#else
  return hn::ConvertTo(DI(), v);
#endif
}

// Byte `Byte` (0...3) of each 32-bit lane as a float: the lowest by a mask,
// the highest by a shift, the two between by one byte shuffle each (the
// shuffle's index picks the byte and clears the three above it).
template <int Byte>
HWY_INLINE VF ChannelOf(hn::Vec<DU> texels) {
  const DF df;
  const DI di;
  const DU du;
  if constexpr (Byte == 0) {
    return hn::ConvertTo(df, hn::BitCast(di, hn::And(texels, hn::Set(du, 0xFFu))));
  } else if constexpr (Byte == 3) {
    return hn::ConvertTo(df, hn::BitCast(di, hn::ShiftRight<24>(texels)));
  } else {
    // Within each 128-bit block, lane i's byte sits at 4 (i mod 4) + Byte;
    // index bytes with the top bit set read as 0.
    const auto index = hn::Add(hn::ShiftLeft<2>(hn::And(hn::Iota(du, 0), hn::Set(du, 3u))),
                               hn::Set(du, 0x80808000u + static_cast<std::uint32_t>(Byte)));
    return hn::ConvertTo(df, hn::BitCast(di, hn::TableLookupBytesOr0(texels, index)));
  }
}

// The four texels around each pixel (alpha in the fourth byte) blended with the
// fractions fx, fy of the position between them; channels in 0...1.
HWY_INLINE Colour Blend(hn::Vec<DU> p00, hn::Vec<DU> p10, hn::Vec<DU> p01, hn::Vec<DU> p11, VF fx, VF fy) {
  const DF df;
  const VF one = hn::Set(df, 1.0f), k = hn::Set(df, 1.0f / 255.0f);
  const VF gx = hn::Sub(one, fx), gy = hn::Sub(one, fy);
  const VF w00 = hn::Mul(hn::Mul(gx, gy), k), w10 = hn::Mul(hn::Mul(fx, gy), k);
  const VF w01 = hn::Mul(hn::Mul(gx, fy), k), w11 = hn::Mul(hn::Mul(fx, fy), k);
  auto channel = [&](auto byte) {
    constexpr int kByte = decltype(byte)::value;
    VF sum = hn::Mul(ChannelOf<kByte>(p00), w00);
    sum = hn::Add(sum, hn::Mul(ChannelOf<kByte>(p10), w10));
    sum = hn::Add(sum, hn::Mul(ChannelOf<kByte>(p01), w01));
    return hn::Add(sum, hn::Mul(ChannelOf<kByte>(p11), w11));
  };
  Colour c;
  c.r = channel(std::integral_constant<int, 0>());
  c.g = channel(std::integral_constant<int, 1>());
  c.b = channel(std::integral_constant<int, 2>());
  c.a = channel(std::integral_constant<int, 3>());
  return c;
}

// Bilinear sample at (s, t) with clamp-to-edge, as Texture::sample.
HWY_INLINE Colour Sample(const Source &src, VF s, VF t) {
  const DF df;
  const DI di;
  const DU du;
  const VF w = hn::Set(df, static_cast<float>(src.width)), h = hn::Set(df, static_cast<float>(src.height));
  const VF half = hn::Set(df, 0.5f), minusOne = hn::Set(df, -1.0f);
  // Texel-space positions, NaN and far-away values pinned just outside.
  VF x = hn::Sub(hn::Mul(s, w), half), y = hn::Sub(hn::Mul(t, h), half);
  x = hn::Min(hn::IfThenElse(hn::Gt(x, minusOne), x, minusOne), w);
  y = hn::Min(hn::IfThenElse(hn::Gt(y, minusOne), y, minusOne), h);
  const VF x0f = hn::Floor(x), y0f = hn::Floor(y);
  const VF fx = hn::Sub(x, x0f), fy = hn::Sub(y, y0f);
  const VI x0 = hn::ConvertTo(di, x0f), y0 = hn::ConvertTo(di, y0f);
  const VI zero = hn::Zero(di), iOne = hn::Set(di, 1);
  const VI maxX = hn::Set(di, src.width - 1), maxY = hn::Set(di, src.height - 1);
  const VI i0 = hn::Min(hn::Max(x0, zero), maxX), i1 = hn::Min(hn::Max(hn::Add(x0, iOne), zero), maxX);
  const VI j0 = hn::Min(hn::Max(y0, zero), maxY), j1 = hn::Min(hn::Max(hn::Add(y0, iOne), zero), maxY);
  const VI stride = hn::Set(di, src.strideTexels);
  const VI row0 = hn::Mul(j0, stride), row1 = hn::Mul(j1, stride);
  const auto p00 = hn::GatherIndex(du, src.texels, hn::Add(row0, i0));
  const auto p10 = hn::GatherIndex(du, src.texels, hn::Add(row0, i1));
  const auto p01 = hn::GatherIndex(du, src.texels, hn::Add(row1, i0));
  const auto p11 = hn::GatherIndex(du, src.texels, hn::Add(row1, i1));
  return Blend(p00, p10, p01, p11, fx, fy);
}

// Stores `count` pixels (at most one vector) as storePixel does.
HWY_INLINE void Store(const Colour &c, std::uint8_t *out, size_t count) {
  const DF df;
  const DU du;
  const VF zero = hn::Zero(df), one = hn::Set(df, 1.0f), k255 = hn::Set(df, 255.0f), half = hn::Set(df, 0.5f);
  auto toByte = [&](VF v) {
    // Clamped to 0...1 with NaN going to 0, then rounded (the value is not
    // negative, so truncation after adding a half rounds to nearest).
    const VF clamped = hn::IfThenElseZero(hn::Gt(v, zero), hn::Min(v, one));
    return TruncateInRange(hn::Add(hn::Mul(clamped, k255), half));
  };
  const VI a = toByte(c.a);
  const VI r = hn::Min(toByte(c.r), a), g = hn::Min(toByte(c.g), a), b = hn::Min(toByte(c.b), a);
  const VI packed =
      hn::Or(hn::Or(r, hn::ShiftLeft<8>(g)), hn::Or(hn::ShiftLeft<16>(b), hn::ShiftLeft<24>(a)));
  const size_t lanes = hn::Lanes(df);
  if (count == lanes) {
    hn::StoreU(hn::BitCast(du, packed), du, reinterpret_cast<std::uint32_t *>(out));
  } else {
    HWY_ALIGN std::uint32_t buffer[hn::MaxLanes(du)];
    hn::Store(hn::BitCast(du, packed), du, buffer);
    std::memcpy(out, buffer, 4 * count);
  }
}

// The constants PowNonNegative needs for one exponent, worked out once per
// row so that no library call sits inside the pixel loop.
struct Exponent {
  explicit Exponent(float y)
      : y(hn::Set(DF(), y)),
        yLog2e(hn::Set(DF(), static_cast<float>(static_cast<double>(y) * 1.4426950408889634))),
        atZero(hn::Set(DF(), std::pow(0.0f, y))) {}
  VF y, yLog2e, atZero;
};

// x^y for finite x >= 0 as std::pow gives it, within about ten units in the
// last place (as close as Highway's exp(y log x) came), as 2^(y log2 x) with
// no division:
// - x = 2^k * m with m in [sqrt(1/2), sqrt(2)), ln m = ln(1 + f) from a
//   polynomial in f = m - 1 (the Cephes logf coefficients);
// - t = y (k + ln m / ln 2), split into an integer n and a rest in
//   [-1/2, 1/2] whose power of 2 is a polynomial (Cephes exp2f), n then
//   added to the float's exponent;
// - t is held within float's normal range (beyond, the result is 0 or
//   infinity as pow's is, give or take a subnormal), and x = 0 gets pow's
//   own answer.
HWY_INLINE VF PowNonNegative(VF x, const Exponent &y) {
  const DF df;
  const DI di;
  const VF one = hn::Set(df, 1.0f);
  // Subnormals are scaled into the normal range first.
  const auto tiny = hn::Lt(x, hn::Set(df, std::numeric_limits<float>::min()));
  const VF scaled = hn::IfThenElse(tiny, hn::Mul(x, hn::Set(df, 33554432.0f)), x);  // 2^25
  const VI sqrtHalf = hn::Set(di, 0x3F3504F3);                                      // bits of sqrt(1/2)
  const VI shifted = hn::Sub(hn::BitCast(di, scaled), sqrtHalf);
  const VI k =
      hn::Sub(hn::ShiftRight<23>(shifted), hn::IfThenElseZero(hn::RebindMask(di, tiny), hn::Set(di, 25)));
  const VF f = hn::Sub(hn::BitCast(df, hn::Add(hn::And(shifted, hn::Set(di, 0x7FFFFF)), sqrtHalf)), one);
  VF p = hn::Set(df, 7.0376836292e-2f);
  p = hn::MulAdd(p, f, hn::Set(df, -1.1514610310e-1f));
  p = hn::MulAdd(p, f, hn::Set(df, 1.1676998740e-1f));
  p = hn::MulAdd(p, f, hn::Set(df, -1.2420140846e-1f));
  p = hn::MulAdd(p, f, hn::Set(df, 1.4249322787e-1f));
  p = hn::MulAdd(p, f, hn::Set(df, -1.6668057665e-1f));
  p = hn::MulAdd(p, f, hn::Set(df, 2.0000714765e-1f));
  p = hn::MulAdd(p, f, hn::Set(df, -2.4999993993e-1f));
  p = hn::MulAdd(p, f, hn::Set(df, 3.3333331174e-1f));
  // ln(1 + f) = f - f^2 / 2 + f^3 p(f)
  const VF lnm = hn::MulAdd(hn::Mul(f, f), hn::MulSub(f, p, hn::Set(df, 0.5f)), f);
  VF t = hn::MulAdd(lnm, y.yLog2e, hn::Mul(hn::ConvertTo(df, k), y.y));
  const auto overflow = hn::Gt(t, hn::Set(df, 127.0f));
  t = hn::Min(hn::Max(t, hn::Set(df, -125.0f)), hn::Set(df, 127.0f));
  // n is a whole number within [-125, 127] (a NaN t was pinned by Max).
  const VF n = hn::Round(t);
  const VF r = hn::Sub(t, n);
  VF q = hn::Set(df, 1.535336188319500e-4f);
  q = hn::MulAdd(q, r, hn::Set(df, 1.339887440266574e-3f));
  q = hn::MulAdd(q, r, hn::Set(df, 9.618437357674640e-3f));
  q = hn::MulAdd(q, r, hn::Set(df, 5.550332471162809e-2f));
  q = hn::MulAdd(q, r, hn::Set(df, 2.402264791363012e-1f));
  q = hn::MulAdd(q, r, hn::Set(df, 6.931472028550421e-1f));
  q = hn::MulAdd(q, r, one);
  const VF power = hn::BitCast(df, hn::Add(hn::BitCast(di, q), hn::ShiftLeft<23>(TruncateInRange(n))));
  const VF result = hn::IfThenElse(overflow, hn::Set(df, std::numeric_limits<float>::infinity()), power);
  return hn::IfThenElse(hn::Eq(x, hn::Zero(df)), y.atZero, result);
}

// cos(x) and sin(x) together: one range reduction to r = x - j pi/2 in
// [-pi/4, pi/4] (pi/2 in four parts, as Highway's own Cos), the Highway sine
// polynomial and the Cephes cosine polynomial on r, then j's quarter turn
// swaps and signs the two. Saves a reduction and the integer work of calling
// Highway's Cos and Sin apart; accurate to a few units in the last place.
HWY_INLINE void CosSin(VF x, VF &cosine, VF &sine) {
  const DF df;
  const DI di;
  const VF ax = hn::Abs(x);
  // j = round(|x| * 2 / pi), |x| is not negative so truncation after + 0.5.
  const VI j = hn::ConvertTo(di, hn::MulAdd(ax, hn::Set(df, 0.636619772367581343f), hn::Set(df, 0.5f)));
  const VF jf = hn::ConvertTo(df, j);
  VF r = hn::MulAdd(jf, hn::Set(df, -0.5f * 3.140625f), ax);
  r = hn::MulAdd(jf, hn::Set(df, -0.5f * 0.0009670257568359375f), r);
  r = hn::MulAdd(jf, hn::Set(df, -0.5f * 6.2771141529083251953e-7f), r);
  r = hn::MulAdd(jf, hn::Set(df, -0.5f * 1.2154201256553420762e-10f), r);
  const VF r2 = hn::Mul(r, r);
  VF sp =
      hn::MulAdd(hn::Set(df, 2.6083159809786593541503e-6f), r2, hn::Set(df, -1.981069071916863322258e-4f));
  sp = hn::MulAdd(sp, r2, hn::Set(df, 8.33307858556509017944336e-3f));
  sp = hn::MulAdd(sp, r2, hn::Set(df, -1.66666597127914428710938e-1f));
  const VF sr = hn::MulAdd(sp, hn::Mul(r2, r), r);
  VF cp = hn::MulAdd(hn::Set(df, 2.443315711809948e-5f), r2, hn::Set(df, -1.388731625493765e-3f));
  cp = hn::MulAdd(cp, r2, hn::Set(df, 4.166664568298827e-2f));
  const VF cr = hn::MulAdd(hn::Mul(cp, r2), r2, hn::MulAdd(r2, hn::Set(df, -0.5f), hn::Set(df, 1.0f)));
  // Odd j swaps the two; sin(|x|) is negative for j = 2, 3 (mod 4), cos for
  // j = 1, 2; sin takes x's own sign.
  const auto odd = hn::RebindMask(df, hn::Eq(hn::And(j, hn::Set(di, 1)), hn::Set(di, 1)));
  const VF c = hn::IfThenElse(odd, sr, cr), s = hn::IfThenElse(odd, cr, sr);
  const VF sinSign =
      hn::Xor(hn::BitCast(df, hn::ShiftLeft<30>(hn::And(j, hn::Set(di, 2)))), hn::And(x, hn::Set(df, -0.0f)));
  const VF cosSign = hn::BitCast(df, hn::ShiftLeft<30>(hn::And(hn::Add(j, hn::Set(di, 1)), hn::Set(di, 2))));
  cosine = hn::Xor(c, cosSign);
  sine = hn::Xor(s, sinSign);
}

// atan2(y, x) from atan(y / x) and the quadrant, signed zeros included.
HWY_INLINE VF Atan2(VF y, VF x) {
  const DF df;
  const VF zero = hn::Zero(df);
  const VF pi = hn::Set(df, 3.14159265358979323846f);
  VF a = hn::Atan(df, hn::Div(y, x));
  a = hn::Add(a, hn::IfThenElseZero(hn::Lt(x, zero), hn::CopySign(pi, y)));
  // atan2(+-0, +0) = +-0, atan2(+-0, -0) = +-pi (y / x is NaN there).
  const auto bothZero = hn::And(hn::Eq(x, zero), hn::Eq(y, zero));
  const VF signedZeroX = hn::IfThenElse(hn::Lt(hn::CopySign(hn::Set(df, 1.0f), x), zero), pi, zero);
  return hn::IfThenElse(bothZero, hn::CopySign(signedZeroX, y), a);
}

HWY_INLINE VF GlslMod(VF x, VF y) {
  return hn::Sub(x, hn::Mul(y, hn::Floor(hn::Div(x, y))));
}

// Bilinear reads in two passes over a chunk of a row. plan() takes the
// texture coordinates of a vector of pixels, leaves the index of the
// top-left texel of each pixel's square and the two fractions in small
// buffers, and asks the memory system for those texels; read() later gathers
// and blends them. A kernel plans a whole chunk before reading any of it, so
// the cache misses of the chunk are in flight together instead of each
// stalling the gathers of its own pixels; this matters where neighbouring
// pixels read far apart in a large picture (the kaleidoscopes).
//
// Texel positions are clamped to the outer centres, 0...w-1, and the top-left
// texel to w-2 (a fraction of 1 then picks the last texel), so the square's
// four texels always lie inside the picture and the blend equals
// clamp-to-edge (NaN reads the first texel, as in Sample). That needs two
// texels each way: for a picture one texel wide or high the buffers keep the
// coordinates and read() uses Sample.
class ChunkSampler {
 public:
  static constexpr size_t kChunk = 256;  // pixels; a multiple of every vector size

  // The picture's numbers are copied in, so that the compiler keeps them in
  // registers instead of reading them again after every store to the buffers.
  explicit ChunkSampler(const Source &src)
      : src_(src),
        pairs_(src.width >= 2 && src.height >= 2),
        width_(static_cast<float>(src.width)),
        height_(static_cast<float>(src.height)),
        lastX_(static_cast<float>(src.width - 1)),
        lastY_(static_cast<float>(src.height - 1)),
        lastPairX_(static_cast<float>(src.width - 2)),
        lastPairY_(static_cast<float>(src.height - 2)) {}

  // Pixels [i, i + Lanes) of the chunk read at (s, t).
  HWY_INLINE void plan(size_t i, VF s, VF t) {
    const DF df;
    const DI di;
    if (!pairs_) {
      hn::Store(s, df, fx_ + i);
      hn::Store(t, df, fy_ + i);
      return;
    }
    const VF zero = hn::Zero(df), half = hn::Set(df, 0.5f);
    VF x = hn::Sub(hn::Mul(s, hn::Set(df, width_)), half);
    VF y = hn::Sub(hn::Mul(t, hn::Set(df, height_)), half);
    x = hn::Min(hn::IfThenElseZero(hn::Gt(x, zero), x), hn::Set(df, lastX_));
    y = hn::Min(hn::IfThenElseZero(hn::Gt(y, zero), y), hn::Set(df, lastY_));
    const VF x0 = hn::Min(hn::Floor(x), hn::Set(df, lastPairX_));
    const VF y0 = hn::Min(hn::Floor(y), hn::Set(df, lastPairY_));
    // x0 and y0 lie within the picture, so the plain truncation holds.
    const VI texel =
        hn::Add(hn::Mul(TruncateInRange(y0), hn::Set(di, src_.strideTexels)), TruncateInRange(x0));
    hn::Store(texel, di, index_ + i);
    hn::Store(hn::Sub(x, x0), df, fx_ + i);
    hn::Store(hn::Sub(y, y0), df, fy_ + i);
    // Every lane: neighbouring pixels can read texels far apart.
    const std::uint32_t *top = src_.texels, *bottom = src_.texels + src_.strideTexels;
    const size_t lanes = hn::Lanes(df);
#pragma GCC unroll 16
    for (size_t j = 0; j < hn::MaxLanes(df); ++j) {
      if (j < lanes) {
        __builtin_prefetch(top + index_[i + j]);
        __builtin_prefetch(bottom + index_[i + j]);
      }
    }
  }

  // The colours of pixels [i, i + Lanes) planned before.
  HWY_INLINE Colour read(size_t i) const {
    const DF df;
    if (!pairs_) return Sample(src_, hn::Load(df, fx_ + i), hn::Load(df, fy_ + i));
    const DU du;
#if HWY_TARGET == HWY_SCALAR
    // One lane: four plain reads.
    const DI di;
    const VI idx = hn::Load(di, index_ + i);
    const VI right = hn::Set(di, 1), below = hn::Set(di, src_.strideTexels);
    const auto p00 = hn::GatherIndex(du, src_.texels, idx);
    const auto p10 = hn::GatherIndex(du, src_.texels, hn::Add(idx, right));
    const auto p01 = hn::GatherIndex(du, src_.texels, hn::Add(idx, below));
    const auto p11 = hn::GatherIndex(du, src_.texels, hn::Add(hn::Add(idx, below), right));
#else
    // Each pair of texels side by side is one 64-bit read: half the elements
    // of four 32-bit gathers. The pairs of the first and the second half of
    // the pixels are then split into left and right texels.
    const hn::Repartition<std::uint64_t, DF> du64;
#if HWY_TARGET == HWY_AVX2
    // Plain 64-bit loads put together: on AVX2 processors a gather costs more
    // than the loads it stands for.
    const std::int32_t *idx = index_ + i;
    const std::uint32_t *top = src_.texels, *bottom = src_.texels + src_.strideTexels;
    auto pair = [](const std::uint32_t *texel) {
      long long bits;
      std::memcpy(&bits, texel, sizeof bits);
      return bits;
    };
    auto four = [&](const std::uint32_t *row, int k) {
      return hn::BitCast(
          du, hn::Vec<decltype(du64)>{_mm256_set_epi64x(pair(row + idx[k + 3]), pair(row + idx[k + 2]),
                                                        pair(row + idx[k + 1]), pair(row + idx[k]))});
    };
    const auto top0 = four(top, 0), top1 = four(top, 4);
    const auto bottom0 = four(bottom, 0), bottom1 = four(bottom, 4);
#else
    const DI di;
    const VI idx = hn::Load(di, index_ + i);
    const hn::Half<DI> dh;
    const hn::Repartition<std::int64_t, DF> di64;
    const auto *pairs = reinterpret_cast<const std::uint64_t *>(src_.texels);
    const auto lo = hn::ShiftLeft<2>(hn::PromoteTo(di64, hn::LowerHalf(dh, idx)));
    const auto hi = hn::ShiftLeft<2>(hn::PromoteTo(di64, hn::UpperHalf(dh, idx)));
    const auto below = hn::Set(di64, 4 * static_cast<std::int64_t>(src_.strideTexels));
    const auto top0 = hn::BitCast(du, hn::GatherOffset(du64, pairs, lo));
    const auto top1 = hn::BitCast(du, hn::GatherOffset(du64, pairs, hi));
    const auto bottom0 = hn::BitCast(du, hn::GatherOffset(du64, pairs, hn::Add(lo, below)));
    const auto bottom1 = hn::BitCast(du, hn::GatherOffset(du64, pairs, hn::Add(hi, below)));
#endif
    const auto p00 = hn::ConcatEven(du, top1, top0), p10 = hn::ConcatOdd(du, top1, top0);
    const auto p01 = hn::ConcatEven(du, bottom1, bottom0), p11 = hn::ConcatOdd(du, bottom1, bottom0);
#endif
    return Blend(p00, p10, p01, p11, hn::Load(df, fx_ + i), hn::Load(df, fy_ + i));
  }

 private:
  const Source src_;
  const bool pairs_;
  const float width_, height_, lastX_, lastY_, lastPairX_, lastPairY_;
  HWY_ALIGN std::int32_t index_[kChunk];
  HWY_ALIGN float fx_[kChunk];
  HWY_ALIGN float fy_[kChunk];
};

void MirrorRowImpl(const MirrorFrame &m, const Source &src, const float *angle, const float *radius,
                   const float *vignette, std::uint8_t *out, int from, int to) {
  const DF df;
  const size_t lanes = hn::Lanes(df);
  const VF rotation = hn::Set(df, m.rotation), sector = hn::Set(df, m.sector), turn = hn::Set(df, m.turn);
  const VF zoom = hn::Set(df, m.zoom), bend = hn::Set(df, 3.14159f);
  const VF half = hn::Set(df, 0.5f), zero = hn::Zero(df);
  const Exponent skew(m.skew);
  ChunkSampler sampler(src);
  // The per-pixel arithmetic is one long chain of dependent steps (a
  // division, a sine, a log and an exp, a cosine and sine). It runs as three
  // loops over the chunk, passing results on in these buffers, rather than
  // one: a short chain per vector lets the processor overlap the work of
  // many vectors instead of waiting on each.
  HWY_ALIGN float first[ChunkSampler::kChunk];
  HWY_ALIGN float second[ChunkSampler::kChunk];
  const size_t end = static_cast<size_t>(to);
  for (size_t x0 = static_cast<size_t>(from); x0 < end; x0 += ChunkSampler::kChunk) {
    const size_t x1 = std::min(x0 + ChunkSampler::kChunk, end);
    // The angle folded into the sector, and the sine of its bend.
    for (size_t x = x0; x < x1; x += lanes) {
      const VF th = hn::Add(hn::LoadU(df, angle + x), rotation);
      const VF side = hn::Div(th, sector);
      hn::Store(hn::Abs(hn::Sub(th, hn::Mul(sector, hn::Floor(side)))), df, first + (x - x0));
      hn::Store(hn::Sin(df, hn::Mul(side, bend)), df, second + (x - x0));
    }
    // The sine raised to the skew (keeping its sign) bends the folded angle.
    for (size_t x = x0; x < x1; x += lanes) {
      const VF sined = hn::Load(df, second + (x - x0));
      VF fact = PowNonNegative(hn::Abs(sined), skew);
      fact = hn::IfThenElse(hn::Lt(sined, zero), hn::Neg(fact), fact);
      hn::Store(hn::Add(hn::Mul(hn::Load(df, first + (x - x0)), fact), turn), df, first + (x - x0));
    }
    // The point at that angle on the circle of the pixel's radius, wrapped
    // around the picture: where the pixel reads.
    for (size_t x = x0; x < x1; x += lanes) {
      const VF r = hn::Mul(hn::LoadU(df, radius + x), zoom);
      VF cosine, sine;
      CosSin(hn::Load(df, first + (x - x0)), cosine, sine);
      VF px = hn::Add(hn::Mul(hn::Mul(cosine, r), half), half);
      VF py = hn::Add(hn::Mul(hn::Mul(sine, r), half), half);
      px = hn::Sub(px, hn::Floor(px));
      py = hn::Sub(py, hn::Floor(py));
      sampler.plan(x - x0, px, py);
    }
    // Read, blend, fade and store.
    for (size_t x = x0; x < x1; x += lanes) {
      const size_t count = std::min(lanes, end - x);
      const VF v = hn::LoadU(df, vignette + x);
      Colour c = sampler.read(x - x0);
      c.r = hn::Mul(c.r, v);
      c.g = hn::Mul(c.g, v);
      c.b = hn::Mul(c.b, v);
      c.a = hn::Mul(c.a, v);
      Store(c, out + 4 * x, count);
    }
  }
}

void WedgeRowImpl(const WedgeFrame &w, const Source &src, const float *s, float t, std::uint8_t *out,
                  int width) {
  const DF df;
  const size_t lanes = hn::Lanes(df);
  const VF half = hn::Set(df, 0.5f), outZoom = hn::Set(df, w.outZoom), xScale = hn::Set(df, w.angleX);
  const VF radiusX = hn::Set(df, w.radiusX);
  const VF wedge = hn::Set(df, w.wedge), halfWedge = hn::Set(df, w.wedge / 2.0f), time = hn::Set(df, w.time);
  const VF offsX = hn::Set(df, w.offsX), offsY = hn::Set(df, w.offsY);
  const VF zoomX = hn::Set(df, w.zoomX), zoomY = hn::Set(df, w.zoomY);
  const float py = t - 0.5f;
  const VF ay = hn::Set(df, (py * w.radiusY) * w.outZoom);
  const VF skewedY = hn::Set(df, py * w.skew);
  // Chunks in three loops as in MirrorRowImpl: the angle folded into the
  // wedge, the point it gives, then the reads.
  ChunkSampler sampler(src);
  HWY_ALIGN float folded[ChunkSampler::kChunk];
  for (size_t x0 = 0; x0 < static_cast<size_t>(width); x0 += ChunkSampler::kChunk) {
    const size_t x1 = std::min(x0 + ChunkSampler::kChunk, static_cast<size_t>(width));
    for (size_t x = x0; x < x1; x += lanes) {
      const VF px = hn::Sub(hn::LoadU(df, s + x), half);
      const VF a = hn::Add(Atan2(skewedY, hn::Mul(px, xScale)), time);
      hn::Store(hn::Abs(hn::Sub(GlslMod(a, wedge), halfWedge)), df, folded + (x - x0));
    }
    for (size_t x = x0; x < x1; x += lanes) {
      const VF ax = hn::Mul(hn::Mul(hn::Sub(hn::LoadU(df, s + x), half), radiusX), outZoom);
      const VF r = hn::Sqrt(hn::Add(hn::Mul(ax, ax), hn::Mul(ay, ay)));
      const VF a = hn::Load(df, folded + (x - x0));
      const VF qx = hn::Mul(hn::Mul(r, hn::Cos(df, hn::Mul(a, offsX))), zoomX);
      const VF qy = hn::Mul(hn::Mul(r, hn::Sin(df, hn::Mul(a, offsY))), zoomY);
      sampler.plan(x - x0, hn::Add(qx, half), hn::Add(qy, half));
    }
    for (size_t x = x0; x < x1; x += lanes)
      Store(sampler.read(x - x0), out + 4 * x, std::min(lanes, static_cast<size_t>(width) - x));
  }
}

void BulgeRowImpl(const BulgeFrame &b, const Source &src, const float *s, float t, std::uint8_t *out, int x0,
                  int x1) {
  const DF df;
  const size_t lanes = hn::Lanes(df);
  const VF cx = hn::Set(df, b.cx), cy = hn::Set(df, b.cy), radius = hn::Set(df, b.radius);
  const VF scale = hn::Set(df, b.scale), one = hn::Set(df, 1.0f);
  const VF tv = hn::Set(df, t);
  const float dyScalar = ((t - b.cy) * b.aspect + b.cy) - b.cy;
  const VF dy = hn::Set(df, dyScalar), ty = hn::Set(df, t - b.cy);
  for (size_t x = static_cast<size_t>(x0); x < static_cast<size_t>(x1); x += lanes) {
    const VF sv = hn::LoadU(df, s + x);
    const VF dx = hn::Sub(sv, cx);
    const VF d = hn::Sqrt(hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy)));
    VF f = hn::Sub(one, hn::Mul(hn::Div(hn::Sub(radius, d), radius), scale));
    f = hn::Mul(f, f);
    const auto inside = hn::Lt(d, radius);
    const VF u = hn::IfThenElse(inside, hn::Add(hn::Mul(dx, f), cx), sv);
    const VF v = hn::IfThenElse(inside, hn::Add(hn::Mul(ty, f), cy), tv);
    Store(Sample(src, u, v), out + 4 * (x - static_cast<size_t>(x0)),
          std::min(lanes, static_cast<size_t>(x1) - x));
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace scene::simd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace scene::simd {

HWY_EXPORT(MirrorRowImpl);
HWY_EXPORT(WedgeRowImpl);
HWY_EXPORT(BulgeRowImpl);

bool PixelCentres::resize(int width, int height) {
  if (width == width_ && height == height_) return false;
  width_ = width;
  height_ = height;
  // Whole vectors of up to 16 floats, plus one spare vector for runs that
  // start in the middle of a row (the lens).
  pitch_ = (width + 15) / 16 * 16 + 16;
  s_.resize(static_cast<size_t>(pitch_));
  const float fw = static_cast<float>(width);
  for (int x = 0; x < pitch_; ++x) s_[static_cast<size_t>(x)] = (static_cast<float>(x) + 0.5f) / fw;
  return true;
}

void mirrorRow(const MirrorFrame &frame, const Source &source, const float *angle, const float *radius,
               const float *vignette, std::uint8_t *out, int width, int from, int to) {
  from = std::clamp(from, 0, width);
  to = std::clamp(to, from, width);
  std::memset(out, 0, 4 * static_cast<size_t>(from));
  std::memset(out + 4 * static_cast<size_t>(to), 0, 4 * static_cast<size_t>(width - to));
  if (from < to) HWY_DYNAMIC_DISPATCH(MirrorRowImpl)(frame, source, angle, radius, vignette, out, from, to);
}

void wedgeRow(const WedgeFrame &frame, const Source &source, const float *s, float t, std::uint8_t *out,
              int width) {
  HWY_DYNAMIC_DISPATCH(WedgeRowImpl)(frame, source, s, t, out, width);
}

void bulgeRow(const BulgeFrame &frame, const Source &source, const float *s, float t, std::uint8_t *out,
              int x0, int x1) {
  HWY_DYNAMIC_DISPATCH(BulgeRowImpl)(frame, source, s, t, out, x0, x1);
}

}  // namespace scene::simd
#endif
