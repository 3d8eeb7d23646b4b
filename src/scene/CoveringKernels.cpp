// Highway compiles this file once per instruction set (foreach_target.h
// includes it again for each); HWY_DYNAMIC_DISPATCH calls the best one.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "scene/CoveringKernels.cpp"
// clang-format off
#include <hwy/foreach_target.h>  // must come before highway.h
#include <hwy/highway.h>
// clang-format on

#include <algorithm>
#include <cstddef>

#include "scene/CoveringKernels.h"

#ifndef QUORREL_COVERING_KERNELS_SCALAR
#define QUORREL_COVERING_KERNELS_SCALAR
namespace scene::simd::scalar {

// x * a / 255 per channel, rounded the raster engine's way.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
  std::uint32_t t = (x & 0xff00ff) * a;
  t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
  t &= 0xff00ff;
  x = ((x >> 8) & 0xff00ff) * a;
  x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
  x &= 0xff00ff00;
  return x | t;
}

// Source over with the source's opacity (0..255).
inline std::uint32_t over(std::uint32_t dst, std::uint32_t src, std::uint32_t alpha) {
  if (alpha != 255) src = byteMul(src, alpha);
  return src + byteMul(dst, 255 - (src >> 24));
}

// A column of the picture weighted between its two rows: red and blue in
// the low bytes of each half word, alpha and green in `ag`.
inline void vertical(std::uint32_t t, std::uint32_t b, std::uint32_t disty, std::uint32_t &rb,
                     std::uint32_t &ag) {
  const std::uint32_t idisty = 256 - disty;
  rb = (((t & 0xff00ff) * idisty + (b & 0xff00ff) * disty) >> 8) & 0xff00ff;
  ag = ((((t >> 8) & 0xff00ff) * idisty + ((b >> 8) & 0xff00ff) * disty) >> 8) & 0xff00ff;
}

inline std::uint32_t horizontal(std::uint32_t rb0, std::uint32_t rb1, std::uint32_t ag0, std::uint32_t ag1,
                                std::uint32_t distx) {
  const std::uint32_t idistx = 256 - distx;
  const std::uint32_t rb = (rb0 * idistx + rb1 * distx) & 0xff00ff00;
  const std::uint32_t ag = (ag0 * idistx + ag1 * distx) & 0xff00ff00;
  return (rb >> 8) | ag;
}

}  // namespace scene::simd::scalar
#endif

HWY_BEFORE_NAMESPACE();
namespace scene::simd {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using DU = hn::ScalableTag<std::uint32_t>;
using VU = hn::Vec<DU>;

// The constants of the blends, made once per row.
struct Constants {
  VU mask, half, high, v255, v256, byteMask, lanes, laneMask;
  explicit Constants(DU du)
      : mask(hn::Set(du, 0xff00ffu)),
        half(hn::Set(du, 0x800080u)),
        high(hn::Set(du, 0xff00ff00u)),
        v255(hn::Set(du, 255u)),
        v256(hn::Set(du, 256u)),
        byteMask(hn::Set(du, 0xffu)),
        lanes(hn::Set(du, static_cast<std::uint32_t>(hn::Lanes(du)))),
        laneMask(hn::Set(du, static_cast<std::uint32_t>(hn::Lanes(du) - 1))) {}
};

// x * a / 255 per channel (a per pixel, 0..255), rounded as the raster
// engine rounds.
HWY_INLINE VU ByteMul(const Constants &c, VU x, VU a) {
  VU t = hn::Mul(hn::And(x, c.mask), a);
  t = hn::And(hn::ShiftRight<8>(hn::Add(hn::Add(t, hn::And(hn::ShiftRight<8>(t), c.mask)), c.half)), c.mask);
  VU u = hn::Mul(hn::And(hn::ShiftRight<8>(x), c.mask), a);
  u = hn::AndNot(c.mask, hn::Add(hn::Add(u, hn::And(hn::ShiftRight<8>(u), c.mask)), c.half));
  return hn::Or(u, t);
}

// The picture's columns first .. first + n - 1 (clamped to the picture)
// weighted between the layer's two rows, into rb and ag.
void Vertical(const RowLayer &l, int first, int n, std::uint32_t *rb, std::uint32_t *ag) {
  const DU du;
  const int lanes = static_cast<int>(hn::Lanes(du));
  const VU mask = hn::Set(du, 0xff00ffu);
  const VU disty = hn::Set(du, static_cast<std::uint32_t>(l.disty));
  const VU idisty = hn::Set(du, static_cast<std::uint32_t>(256 - l.disty));
  int k = 0;
  auto one = [&](int k) {
    const int x = std::clamp(first + k, 0, l.width - 1);
    scalar::vertical(l.top[x], l.bottom[x], static_cast<std::uint32_t>(l.disty), rb[k], ag[k]);
  };
  // Columns left of the picture repeat its first one.
  for (; k < n && first + k < 0; ++k) one(k);
  // Whole vectors inside the picture.
  const int inside = std::min(n, l.width - first);
  for (; k + lanes <= inside; k += lanes) {
    const VU t = hn::LoadU(du, l.top + first + k), b = hn::LoadU(du, l.bottom + first + k);
    const VU r = hn::Add(hn::Mul(hn::And(t, mask), idisty), hn::Mul(hn::And(b, mask), disty));
    const VU a = hn::Add(hn::Mul(hn::And(hn::ShiftRight<8>(t), mask), idisty),
                         hn::Mul(hn::And(hn::ShiftRight<8>(b), mask), disty));
    hn::StoreU(hn::And(hn::ShiftRight<8>(r), mask), du, rb + k);
    hn::StoreU(hn::And(hn::ShiftRight<8>(a), mask), du, ag + k);
  }
  // The rest, and columns right of the picture repeating its last one.
  for (; k < n; ++k) one(k);
}

void ComposeRowImpl(std::uint32_t *dst, int length, const RowLayer *layers, int count, RowScratch &scratch) {
  const DU du;
  const hn::RebindToSigned<DU> di;
  const int lanes = static_cast<int>(hn::Lanes(du));
  // Each picture's columns this run reaches, weighted between its rows.
  struct Columns {
    int first = 0;
    const std::uint32_t *rb = nullptr, *ag = nullptr;
  };
  Columns columns[8];
  count = std::min(count, 8);
  // Layers under one that covers every pixel opaquely (a fill of an opaque
  // colour, an opaque picture at full opacity) show nowhere: the run starts
  // from that one, without reading what lies below.
  auto coversOpaquely = [](const RowLayer &l) {
    return l.top ? l.opaque && l.alpha == 255 : l.colour >> 24 == 255;
  };
  for (int i = count; i-- > 0;)
    if (coversOpaquely(layers[i])) {
      layers += i;
      count -= i;
      break;
    }
  const bool fromOpaque = count > 0 && coversOpaquely(layers[0]);
  size_t needed = 0;
  int spans[8] = {};
  for (int i = 0; i < count; ++i) {
    const RowLayer &l = layers[i];
    if (!l.top) continue;
    const int first = l.fx >> 16;
    const int last =
        static_cast<int>((static_cast<long long>(l.fx) + static_cast<long long>(length - 1) * l.fdx) >> 16);
    spans[i] = last - first + 2;
    needed += static_cast<size_t>(spans[i]) + 2 * static_cast<size_t>(lanes);
  }
  if (scratch.rb.size() < needed) {
    scratch.rb.resize(needed);
    scratch.ag.resize(needed);
  }
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    const RowLayer &l = layers[i];
    if (!l.top) continue;
    columns[i].first = l.fx >> 16;
    Vertical(l, columns[i].first, spans[i], scratch.rb.data() + at, scratch.ag.data() + at);
    columns[i].rb = scratch.rb.data() + at;
    columns[i].ag = scratch.ag.data() + at;
    at += static_cast<size_t>(spans[i]) + 2 * static_cast<size_t>(lanes);
  }

  const auto iota = hn::Iota(di, 0);
  const Constants c(du);
  // Per layer: a picture's sample positions for the vector's pixels
  // (relative to its first column, which leaves the fraction bits as they
  // are) and their step, its opacity; a fill's colour and what it leaves of
  // what lies below.
  using VI = hn::Vec<decltype(di)>;
  VI position[8], step[8];
  VU alpha[8], colour[8], keep[8];
  for (int i = 0; i < count; ++i) {
    const RowLayer &l = layers[i];
    position[i] = hn::Add(hn::Set(di, l.fx - columns[i].first * 65536), hn::Mul(iota, hn::Set(di, l.fdx)));
    step[i] = hn::Set(di, l.fdx * lanes);
    alpha[i] = hn::Set(du, static_cast<std::uint32_t>(l.alpha));
    colour[i] = hn::Set(du, l.colour);
    keep[i] = hn::Set(du, 255u - (l.colour >> 24));
  }
  // One picture's pixels for a vector of the run.
  // The position of each picture's first pixel of the vector (as in
  // `position`), for the columns the vector starts from.
  int lane0[8];
  for (int i = 0; i < count; ++i) lane0[i] = layers[i].fx - columns[i].first * 65536;
  auto sample = [&](int i) HWY_ATTR {
    const VI f = position[i];
    position[i] = hn::Add(f, step[i]);
    const VI k = hn::ShiftRight<16>(f);
    const VU distx = hn::And(hn::BitCast(du, hn::ShiftRight<8>(f)), c.byteMask);
    const VU idistx = hn::Sub(c.v256, distx);
    const std::uint32_t *rbs = columns[i].rb, *ags = columns[i].ag;
    VU rb0, rb1, ag0, ag1;
    if (layers[i].fdx <= 65536) {
      // Scaled up: the vector's pixels lie within `lanes` columns from the
      // first one's, so the columns are picked from two plain loads
      // instead of gathered.
      const int k0 = lane0[i] >> 16;
      const auto pick = hn::IndicesFromVec(du, hn::BitCast(du, hn::Sub(k, hn::Set(di, k0))));
      rb0 = hn::TableLookupLanes(hn::LoadU(du, rbs + k0), pick);
      rb1 = hn::TableLookupLanes(hn::LoadU(du, rbs + k0 + 1), pick);
      ag0 = hn::TableLookupLanes(hn::LoadU(du, ags + k0), pick);
      ag1 = hn::TableLookupLanes(hn::LoadU(du, ags + k0 + 1), pick);
    } else {
      // Scaled down at most by half: within twice as many columns, picked
      // from four loads.
      const int k0 = lane0[i] >> 16;
      const VU offset = hn::BitCast(du, hn::Sub(k, hn::Set(di, k0)));
      const auto low = hn::Lt(offset, c.lanes);
      const auto pick = hn::IndicesFromVec(du, hn::And(offset, c.laneMask));
      auto twoVectors = [&](const std::uint32_t *p) HWY_ATTR {
        return hn::IfThenElse(low, hn::TableLookupLanes(hn::LoadU(du, p), pick),
                              hn::TableLookupLanes(hn::LoadU(du, p + lanes), pick));
      };
      rb0 = twoVectors(rbs + k0);
      rb1 = twoVectors(rbs + k0 + 1);
      ag0 = twoVectors(ags + k0);
      ag1 = twoVectors(ags + k0 + 1);
    }
    lane0[i] += layers[i].fdx * lanes;
    const VU rb = hn::And(hn::Add(hn::Mul(rb0, idistx), hn::Mul(rb1, distx)), c.high);
    const VU ag = hn::And(hn::Add(hn::Mul(ag0, idistx), hn::Mul(ag1, distx)), c.high);
    return hn::Or(hn::ShiftRight<8>(rb), ag);
  };
  int x = 0;
  if (count == 1 && layers[0].top && layers[0].opaque && layers[0].alpha == 255) {
    // An opaque picture alone: it replaces what lies below.
    for (; x + lanes <= length; x += lanes) hn::StoreU(sample(0), du, dst + x);
  }
  if (count == 2 && layers[0].top && layers[0].opaque && layers[0].alpha == 255 && !layers[1].top) {
    // An opaque picture under a fill (a backdrop under its veil): what lies
    // below shows nowhere.
    for (; x + lanes <= length; x += lanes)
      hn::StoreU(hn::Add(colour[1], ByteMul(c, sample(0), keep[1])), du, dst + x);
  }
  for (; x + lanes <= length; x += lanes) {
    VU d;
    int i = 0;
    if (fromOpaque) {
      d = layers[0].top ? sample(0) : colour[0];
      i = 1;
    } else {
      d = hn::LoadU(du, dst + x);
    }
    for (; i < count; ++i) {
      const RowLayer &l = layers[i];
      if (!l.top) {
        d = hn::Add(colour[i], ByteMul(c, d, keep[i]));
        continue;
      }
      VU src = sample(i);
      if (l.alpha != 255)
        src = ByteMul(c, src, alpha[i]);
      else if (l.opaque) {
        d = src;
        continue;
      }
      d = hn::Add(src, ByteMul(c, d, hn::Sub(c.v255, hn::ShiftRight<24>(src))));
    }
    hn::StoreU(d, du, dst + x);
  }
  for (; x < length; ++x) {
    std::uint32_t d = dst[x];
    for (int i = 0; i < count; ++i) {
      const RowLayer &l = layers[i];
      if (!l.top) {
        d = scalar::over(d, l.colour, 255);
        continue;
      }
      const int f = l.fx + x * l.fdx;
      const int k = (f >> 16) - columns[i].first;
      const std::uint32_t s =
          scalar::horizontal(columns[i].rb[k], columns[i].rb[k + 1], columns[i].ag[k], columns[i].ag[k + 1],
                             static_cast<std::uint32_t>(f >> 8) & 0xff);
      d = scalar::over(d, s, static_cast<std::uint32_t>(l.alpha));
    }
    dst[x] = d;
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace scene::simd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace scene::simd {

HWY_EXPORT(ComposeRowImpl);

void composeRow(std::uint32_t *dst, int length, const RowLayer *layers, int count, RowScratch &scratch) {
  HWY_DYNAMIC_DISPATCH(ComposeRowImpl)(dst, length, layers, count, scratch);
}

}  // namespace scene::simd
#endif
