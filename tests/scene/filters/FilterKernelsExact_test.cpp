// The kaleidoscope filters against their row kernels as they were before
// they were made faster (KernelReference), byte for byte: a movie encoder
// turns a one-step change of a single pixel into a different movie, so the
// faster code must not move any pixel at all. Every instruction set this
// processor can run is checked, on frame sizes that end inside and outside
// whole vectors and chunks, tiny and one-texel pictures, and settings from
// the themes' ranges to far beyond them.
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "FilterReference.h"
#include "KernelReference.h"
#include "scene/filters/MirrorKaleidoscopeFilter.h"
#include "scene/filters/WedgeKaleidoscopeFilter.h"

using namespace scene;

namespace {

// Output sizes: single pixels and rows, odd sizes, rows ending just past a
// chunk of 256 pixels, square and upright frames (other units when the
// filter follows the output's shape).
const QSize kOutputs[] = {{1, 1}, {2, 1}, {1, 3}, {7, 5}, {17, 9}, {33, 19}, {96, 54}, {259, 4}, {40, 71}};
// Pictures: one texel, one row or column (no texel pairs), the smallest with
// pairs, odd sizes.
const QSize kPictures[] = {{1, 1}, {1, 6}, {5, 1}, {2, 2}, {37, 23}, {120, 67}};

// Runs `check` once for each instruction set the processor supports and the
// kernels were compiled for (Highway's dispatch then picks that one).
template <class Check>
void forEachTarget(Check check) {
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    check(hwy::TargetName(target));
  }
  hwy::SetSupportedTargetsForTest(0);
}

// The first pixel and channel where two pictures differ, as text; empty
// when they are the same bytes.
std::string firstDifference(const QImage &a, const QImage &b) {
  if (a.size() != b.size()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y) {
    const std::uint8_t *pa = a.constScanLine(y), *pb = b.constScanLine(y);
    for (int x = 0; x < 4 * a.width(); ++x)
      if (pa[x] != pb[x])
        return "pixel " + std::to_string(x / 4) + "," + std::to_string(y) + " channel " +
               std::to_string(x % 4) + ": " + std::to_string(pa[x]) + " vs " + std::to_string(pb[x]);
  }
  return {};
}

using filtertest::exact::Mirror;
using filtertest::exact::Wedge;

// The mirror filter's tables as they were built (per pixel: C library
// atan2 and pow) and its rows shaded by the reference kernel.
QImage mirrorReference(const QImage &picture, QSize size, const Mirror &u, bool followShape) {
  float unitX = 0.5625f, unitY = 1.0f;
  if (followShape) {
    const float shorter = static_cast<float>(std::min(size.width(), size.height()));
    unitX = shorter / static_cast<float>(size.width());
    unitY = shorter / static_cast<float>(size.height());
  }
  simd::PixelCentres centres;
  centres.resize(size.width(), size.height());
  const size_t pitch = static_cast<size_t>(centres.pitch());
  std::vector<float> angle(pitch), radius(pitch), factor(pitch);
  simd::MirrorFrame frame;
  frame.rotation = u.globRot;
  frame.sector = 3.14159f / u.splits;
  frame.turn = u.time * u.locRot;
  frame.zoom = u.zoom;
  frame.skew = u.skew;
  QImage out(size, kFilterFormat);
  const Texture texture(picture);
  for (int y = 0; y < size.height(); ++y) {
    const float uy = (centres.t(y) * 2.0f - 1.0f) / unitY;
    const float cy = (centres.t(y) - 0.5f) / unitY;
    for (size_t x = 0; x < pitch; ++x) {
      const float ux = (centres.s(static_cast<int>(x)) * 2.0f - 1.0f) / unitX;
      angle[x] = std::atan2(uy, ux);
      radius[x] = std::pow(std::sqrt(ux * ux + uy * uy), 0.9f);
      const float cx = (centres.s(static_cast<int>(x)) - 0.5f) / unitX;
      const float base = 1.0f - std::sqrt(cx * cx + cy * cy) * u.vignetteSize;
      factor[x] = base >= 0.0f ? std::pow(base, u.vignetteCurve) : 0.0f;
    }
    filtertest::kernelref::mirrorRow(frame, simd::sourceOf(texture), angle.data(), radius.data(),
                                     factor.data(), out.scanLine(y), size.width());
  }
  return out;
}

QImage mirrorFiltered(const QImage &picture, QSize size, const Mirror &u, bool followShape) {
  MirrorKaleidoscopeFilter filter;
  filtertest::exact::setAll(filter, u);
  filter.setFollowShape(followShape);
  filter.setOutputSize(size);
  return filter.process(picture);
}

// The wedge filter's units as they were set up and its rows shaded by the
// reference kernel.
QImage wedgeReference(const QImage &picture, QSize size, const Wedge &u, bool followShape) {
  simd::WedgeFrame frame;
  frame.outZoom = u.outZoom;
  frame.skew = u.skew;
  frame.time = u.time;
  frame.wedge = 2.0f * 3.1416f / u.sides;
  frame.offsX = u.intOffsX;
  frame.offsY = u.intOffsY;
  frame.zoomX = u.intZoomX;
  frame.zoomY = u.intZoomY;
  if (followShape) {
    const int W = size.width(), H = size.height();
    const double R16 = 16.0 * std::min(W, H);
    frame.angleX = 1.778f * static_cast<float>((9.0 * W) / (16.0 * H));
    frame.radiusX = static_cast<float>(9.0 * W / R16);
    frame.radiusY = static_cast<float>(9.0 * H / R16);
  }
  simd::PixelCentres centres;
  centres.resize(size.width(), size.height());
  QImage out(size, kFilterFormat);
  const Texture texture(picture);
  for (int y = 0; y < size.height(); ++y)
    filtertest::kernelref::wedgeRow(frame, simd::sourceOf(texture), centres.columns(), centres.t(y),
                                    out.scanLine(y), size.width());
  return out;
}

QImage wedgeFiltered(const QImage &picture, QSize size, const Wedge &u, bool followShape) {
  WedgeKaleidoscopeFilter filter;
  filtertest::exact::setAll(filter, u);
  filter.setFollowShape(followShape);
  filter.setOutputSize(size);
  return filter.process(picture);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST(FilterKernelsExact, MirrorKaleidoscopeGivesTheSameBytes) {
  std::vector<Mirror> cases = {
      {0, 5, 0.001f, 1.4f, 0.3f, 0.6f, 1, 0.8f},                        // the filter's defaults
      {12.5f, 6, 0.12f, 1.6f, -2.1f, 0.478548f, 1.118812f, 0.874422f},  // the theme, loud
      {3, 1, 0, 40, -7, 2, -1, 0},                 // one sector, skew 0, no vignette at all (size < 0)
      {7.5f, 20, 2, 0.1f, 1e4f, -3e3f, 0.5f, 25},  // far-turned, steep vignette that underflows
      {1, 2.5f, 7, 5, 0, 0, 12, 1},                // fractional splits; a vignette that clears nearly all
      {2, 3, 0.5f, 3, 1, 1, 2, -0.5f},             // a negative curve: infinite factor on the rim
      {4, 0, 1, kNaN, 0, 0, 1, 1},                 // no sector width, no zoom
  };
  std::mt19937 random(2024);
  std::uniform_real_distribution<float> unit(0, 1);
  for (int i = 0; i < 8; ++i)
    cases.push_back({100 * unit(random), std::floor(1 + 19 * unit(random)), 0.001f + 2 * unit(random),
                     0.1f + 5 * unit(random), -50 + 100 * unit(random), -5 + 10 * unit(random),
                     0.5f + 2 * unit(random), 0.1f + 1.9f * unit(random)});
  forEachTarget([&](const char *target) {
    for (const QSize pictureSize : kPictures) {
      const QImage picture = filtertest::makePicture(pictureSize.width(), pictureSize.height(), 11);
      for (const QSize size : kOutputs)
        for (size_t c = 0; c < cases.size(); ++c)
          for (const bool followShape : {false, true})
            EXPECT_EQ(firstDifference(mirrorFiltered(picture, size, cases[c], followShape),
                                      mirrorReference(picture, size, cases[c], followShape)),
                      "")
                << target << ", case " << c << ", " << size.width() << "x" << size.height() << " from "
                << pictureSize.width() << "x" << pictureSize.height() << (followShape ? ", own units" : "");
    }
  });
}

TEST(FilterKernelsExact, WedgeKaleidoscopeGivesTheSameBytes) {
  std::vector<Wedge> cases = {
      {3, 1, 0.5f, 1, 1, 1, 1, 0},                                                    // the filter's defaults
      {5, 1.712871f, 0.685215f, -2.590759f, -0.462046f, 1.452145f, 2.475248f, 3.2f},  // the theme
      {1, 0, 2.5f, 0.3f, 4, -6, -1.5f, 100},                                          // one wedge, skew 0
      {4.6f, -0.8f, 1.5f, 3.1f, 0.2f, -1.3f, 0.7f, -40.5f},  // fractional sides, negative skew
      {20, 10, 5, -5, 5, 10, -10, 1e5f},                     // the far ends of the themes' ranges
      {0, 1, kNaN, 1, 1, 1, 1, 0},                           // no wedge width, no zoom
  };
  std::mt19937 random(77);
  std::uniform_real_distribution<float> unit(0, 1);
  for (int i = 0; i < 8; ++i) {
    Wedge u;  // drawn field by field, in this order
    u.sides = 1 + 19 * unit(random);
    u.skew = 1 + 9 * unit(random);
    u.outZoom = 0.01f + 5 * unit(random);
    u.time = -20 + 40 * unit(random);
    u.intOffsX = -5 + 10 * unit(random);
    u.intOffsY = -5 + 10 * unit(random);
    u.intZoomX = -10 + 20 * unit(random);
    u.intZoomY = -10 + 20 * unit(random);
    cases.push_back(u);
  }
  forEachTarget([&](const char *target) {
    for (const QSize pictureSize : kPictures) {
      const QImage picture = filtertest::makePicture(pictureSize.width(), pictureSize.height(), 12, true);
      for (const QSize size : kOutputs)
        for (size_t c = 0; c < cases.size(); ++c)
          for (const bool followShape : {false, true})
            EXPECT_EQ(firstDifference(wedgeFiltered(picture, size, cases[c], followShape),
                                      wedgeReference(picture, size, cases[c], followShape)),
                      "")
                << target << ", case " << c << ", " << size.width() << "x" << size.height() << " from "
                << pictureSize.width() << "x" << pictureSize.height() << (followShape ? ", own units" : "");
    }
  });
}

TEST(FilterKernelsExact, BulgeRowsGiveTheSameBytes) {
  // The lens kernel shares the reads and the stores: whole rows and runs
  // starting inside them, lenses small, covering, off the picture and
  // inverted.
  const simd::BulgeFrame lenses[] = {
      {0.349835f, 0.417492f, 0.059406f, 0.61f, 1},
      {0.5f, 0.5f, 0.8f, 0.7f, 0.5625f},
      {0.0f, 1.0f, 0.6f, -0.6f, 2},
      {1.5f, -0.2f, 0.3f, 3, 1},
      {0.5f, 0.5f, 0.25f, 0.5f, kNaN},
  };
  const QSize outputs[] = {{1, 1}, {9, 4}, {33, 7}, {300, 3}};
  forEachTarget([&](const char *target) {
    for (const QSize pictureSize : kPictures) {
      const QImage picture = filtertest::makePicture(pictureSize.width(), pictureSize.height(), 13);
      const Texture texture(picture);
      for (const QSize size : outputs) {
        simd::PixelCentres centres;
        centres.resize(size.width(), size.height());
        for (size_t l = 0; l < std::size(lenses); ++l)
          for (int y = 0; y < size.height(); ++y)
            for (const int x0 : {0, 1, size.width() / 3}) {
              const int x1 = size.width();
              std::vector<std::uint8_t> fast(4 * static_cast<size_t>(x1 - x0) + 1, 0xA5), ref(fast);
              simd::bulgeRow(lenses[l], simd::sourceOf(texture), centres.columns(), centres.t(y), fast.data(),
                             x0, x1);
              filtertest::kernelref::bulgeRow(lenses[l], simd::sourceOf(texture), centres.columns(),
                                              centres.t(y), ref.data(), x0, x1);
              EXPECT_EQ(fast, ref) << target << ", lens " << l << ", row " << y << " from " << x0 << " of "
                                   << size.width() << "x" << size.height() << ", picture "
                                   << pictureSize.width() << "x" << pictureSize.height();
            }
      }
    }
  });
}
