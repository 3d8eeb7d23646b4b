// Highway compiles this file once per instruction set (foreach_target.h
// includes it again for each); HWY_DYNAMIC_DISPATCH calls the best one.
#undef HWY_TARGET_INCLUDE
// Names this very file, so foreach_target.h can include it again once for each instruction set it
// compiles.
#define HWY_TARGET_INCLUDE "scene/BarsKernels.cpp"
// clang-format off
#include <hwy/foreach_target.h>  // must come before highway.h
#include <hwy/highway.h>
// clang-format on

#include <algorithm>
#include <cstddef>

#include "scene/BarsKernels.h"

HWY_BEFORE_NAMESPACE();
namespace scene::simd {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// One pixel: every channel is colour * c + channel * (1 - c * alpha), held to
// 0 ... 255, plus a half and truncated (rounds to nearest, halves up).
inline std::uint32_t blendOne(std::uint32_t d, float c, const float *colour, float alpha) {
  // What stays of the pixel below: at alpha 0.5 and cover 0.4, keep is 0.8.
  const float keep = 1 - c * alpha;
  std::uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    // Byte k of the pixel lines up with colour[k]: blue, green, red, then alpha.
    const int dv = static_cast<int>((d >> (8 * k)) & 0xff);
    // Worked: colour 200, cover 0.4, channel 100, keep 0.8 gives 80 + 80 = 160, plus a half,
    // truncated to 160.
    out |= static_cast<std::uint32_t>(
               static_cast<int>(std::clamp(colour[k] * c + dv * keep, 0.0f, 255.0f) + 0.5f))
           << (8 * k);
  }
  return out;
}

// kShift picks the channel's byte; the result is ORed back at the same shift, so the calls for
// shifts 0, 8, 16 and 24 build the whole pixel.
template <int kShift, class DF, class VF, class VU>
HWY_INLINE VU blendChannel(DF df, VU d, VF colour, VF c, VF keep, VU out) {
  const hn::RebindToSigned<DF> di;
  const hn::RebindToUnsigned<DF> du;
  const VF dv = hn::ConvertTo(df, hn::BitCast(di, hn::And(hn::ShiftRight<kShift>(d), hn::Set(du, 0xffu))));
  const VF v = hn::Add(
      hn::Min(hn::Max(hn::Add(hn::Mul(colour, c), hn::Mul(dv, keep)), hn::Zero(df)), hn::Set(df, 255.0f)),
      hn::Set(df, 0.5f));
  // Converting to int truncates as the cast in blendOne does, so both paths give the same bytes.
  return hn::Or(out, hn::ShiftLeft<kShift>(hn::BitCast(du, hn::ConvertTo(di, v))));
}

void BlendCoverRowImpl(std::uint32_t *px, const float *cover, int n, const float *colour, float alpha) {
  const hn::ScalableTag<float> df;
  const hn::RebindToUnsigned<decltype(df)> du;
  const int lanes = static_cast<int>(hn::Lanes(df));
  const auto one = hn::Set(df, 1.0f);
  const auto a = hn::Set(df, alpha);
  const auto cb = hn::Set(df, colour[0]), cg = hn::Set(df, colour[1]), cr = hn::Set(df, colour[2]),
             ca = hn::Set(df, colour[3]);
  int x = 0;
  for (; x + lanes <= n; x += lanes) {
    // Overlapping rectangles can sum cover above 1, so it is held to 1 here and in the tail.
    const auto c = hn::Min(hn::LoadU(df, cover + x), one);
    const auto painted = hn::Gt(c, hn::Zero(df));
    // A vector with no covered pixel is left untouched, without loading it.
    if (hn::AllFalse(df, painted)) continue;
    const auto keep = hn::Sub(one, hn::Mul(c, a));
    const auto d = hn::LoadU(du, px + x);
    auto out = hn::Zero(du);
    out = blendChannel<0>(df, d, cb, c, keep, out);
    out = blendChannel<8>(df, d, cg, c, keep, out);
    out = blendChannel<16>(df, d, cr, c, keep, out);
    out = blendChannel<24>(df, d, ca, c, keep, out);
    // Pixels at zero cover keep their old value, as the scalar tail's c > 0 test does.
    hn::StoreU(hn::IfThenElse(hn::RebindMask(du, painted), out, d), du, px + x);
  }
  // The last pixels, fewer than a vector, take the same steps one at a time.
  for (; x < n; ++x) {
    const float c = std::min(cover[x], 1.0f);
    if (c > 0) px[x] = blendOne(px[x], c, colour, alpha);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace scene::simd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace scene::simd {

HWY_EXPORT(BlendCoverRowImpl);

void blendCoverRow(std::uint32_t *px, const float *cover, int n, const float colour[4], float alpha) {
  HWY_DYNAMIC_DISPATCH(BlendCoverRowImpl)(px, cover, n, colour, alpha);
}

}  // namespace scene::simd
#endif
