// The two kaleidoscope programs against per-pixel references written from
// their step-by-step definitions (float arithmetic, like the shaders' highp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FilterReference.h"
#include "scene/filters/MirrorKaleidoscopeFilter.h"
#include "scene/filters/WedgeKaleidoscopeFilter.h"

using namespace scene;
using filtertest::Colour4;
using filtertest::makePicture;
using filtertest::maxDifference;
using filtertest::refRender;
using filtertest::refSample;

namespace {

const QSize kSizes[] = {{7, 5}, {33, 17}, {64, 36}, {48, 48}};

float fmodGlsl(float a, float b) {
  return a - b * std::floor(a / b);
}

struct Wedges {
  float sides, skew, outZoom, intOffsX, intOffsY, intZoomX, intZoomY, time;
};

// 1. p = (s, u) - 0.5; 2. r = |(p.x * outZoom, p.y * 0.5625 * outZoom)|;
// 3. a = atan(p.y * skew, p.x * 1.778) + time; 4. w = 2 * 3.1416 / sides,
// a = |mod(a, w) - w / 2|; 5. q = r * (cos(a * intOffsX), sin(a * intOffsY))
// scaled by the zooms; 6. sample at q + 0.5, clamped.
// The units (1.778, 1, 0.5625) are a 16:9 output's: `units` gives others
// (the factor of p.x in the angle, of p.x and of p.y in r).
struct WedgeUnits {
  float angleX = 1.778f, radiusX = 1, radiusY = 0.5625f;
};
QImage wedgeReference(const QImage &in, QSize size, const Wedges &k, WedgeUnits units = {}) {
  return refRender(size.width(), size.height(), [&](double sd, double ud) {
    const float s = static_cast<float>(sd), u = static_cast<float>(ud);
    const float px = s - 0.5f, py = u - 0.5f;
    const float r = std::hypot(px * units.radiusX * k.outZoom, py * units.radiusY * k.outZoom);
    float a = std::atan2(py * k.skew, px * units.angleX) + k.time;
    const float w = 2.0f * 3.1416f / k.sides;
    a = std::fabs(fmodGlsl(a, w) - w / 2.0f);
    const float qx = r * std::cos(a * k.intOffsX) * k.intZoomX;
    const float qy = r * std::sin(a * k.intOffsY) * k.intZoomY;
    return refSample(in, qx + 0.5f, qy + 0.5f);
  });
}

struct Scope {
  float time, splits, skew, zoom, glob, loc, vsize, vcurve;
};

// 1. p = (2s - 1, 2u - 1), p.x /= 0.5625; 2. th = atan(p.y, p.x) + glob,
// r = |p|^0.9 * zoom; 3. f = 3.14159 / splits, g = |mod(th, f)|;
// 4. w = sin(th / f * 3.14159), k = |w|^skew with w's sign; 5. a = g * k +
// time * loc; q = (cos a, sin a) * r; 6. sample at mod(q * 0.5 + 0.5, 1);
// 7. times (1 - |c| * vsize)^vcurve, c = (s - 0.5, u - 0.5), c.x /= 0.5625;
// 0 where the base is negative. The divisors 0.5625 of x and 1 of y are a
// 16:9 output's: unitX and unitY give others.
QImage scopeReference(const QImage &in, QSize size, const Scope &k, float unitX = 0.5625f, float unitY = 1) {
  return refRender(size.width(), size.height(), [&](double sd, double ud) {
    const float s = static_cast<float>(sd), u = static_cast<float>(ud);
    const float px = (2 * s - 1) / unitX, py = (2 * u - 1) / unitY;
    const float th = std::atan2(py, px) + k.glob;
    const float r = std::pow(std::hypot(px, py), 0.9f) * k.zoom;
    const float f = 3.14159f / k.splits;
    const float g = std::fabs(fmodGlsl(th, f));
    const float w = std::sin(th / f * 3.14159f);
    const float kk = std::copysign(std::pow(std::fabs(w), k.skew), w < 0 ? -1.0f : 1.0f);
    const float a = g * kk + k.time * k.loc;
    const float qx = std::cos(a) * r, qy = std::sin(a) * r;
    Colour4 c = refSample(in, fmodGlsl(qx * 0.5f + 0.5f, 1.0f), fmodGlsl(qy * 0.5f + 0.5f, 1.0f));
    const float cx = (s - 0.5f) / unitX, cy = (u - 0.5f) / unitY;
    const float base = 1 - std::hypot(cx, cy) * k.vsize;
    const double v = base < 0 ? 0.0 : std::pow(base, k.vcurve);
    c.r *= v, c.g *= v, c.b *= v, c.a *= v;
    return c;
  });
}

// The uniforms of one frame, as the theme sets them.
void configure(MirrorKaleidoscopeFilter &filter, const Scope &k) {
  filter.set(MirrorSetting::kTime, k.time);
  filter.set(MirrorSetting::kSplits, k.splits);
  filter.set(MirrorSetting::kSkew, k.skew);
  filter.set(MirrorSetting::kZoom, k.zoom);
  filter.set(MirrorSetting::kGlobRotSpeed, k.glob);
  filter.set(MirrorSetting::kLocRotSpeed, k.loc);
  filter.set(MirrorSetting::kVignetteSize, k.vsize);
  filter.set(MirrorSetting::kVignetteCurve, k.vcurve);
}

void configure(WedgeKaleidoscopeFilter &filter, const Wedges &k) {
  filter.set(WedgeSetting::kSides, k.sides);
  filter.set(WedgeSetting::kSkew, k.skew);
  filter.set(WedgeSetting::kOutZoom, k.outZoom);
  filter.set(WedgeSetting::kIntOffsX, k.intOffsX);
  filter.set(WedgeSetting::kIntOffsY, k.intOffsY);
  filter.set(WedgeSetting::kIntZoomX, k.intZoomX);
  filter.set(WedgeSetting::kIntZoomY, k.intZoomY);
  filter.set(WedgeSetting::kTime, k.time);
}

}  // namespace

TEST(FilterKaleidoscope, WedgeProgramMatchesItsDefinition) {
  const Wedges cases[] = {
      {3, 1, 0.5f, 1, 1, 1, 1, 0},  // the filter's defaults
      // the theme's defaults, plain and with loudness subtracted (inverted)
      {5, 1.712871f, 0.685215f, -2.590759f, -0.462046f, 1.452145f, 2.475248f, 0.7f},
      {4.6f, 1.2f, 0.5f, -2.7f, -0.462046f, 1.452145f, 2.475248f,
       -12.25f},                              // fractional sides, negative time
      {1, 3, 2.5f, 0.3f, 4, -6, -1.5f, 100},  // one wedge, mirrored (negative zooms), large time
      {20, 10, 0.001f, 5, -5, 10, -10, -3.1416f},
  };
  WedgeKaleidoscopeFilter filter;
  for (const QSize size : kSizes) {
    const QImage in = makePicture(size.width() + 5, size.height() + 2, size.width());
    for (const Wedges &k : cases) {
      configure(filter, k);
      filter.setOutputSize(size);
      EXPECT_LE(maxDifference(filter.process(in), wedgeReference(in, size, k)), 1)
          << size.width() << "x" << size.height() << " sides " << k.sides << " time " << k.time;
    }
  }
}

TEST(FilterKaleidoscope, ScopeProgramMatchesItsDefinition) {
  const Scope cases[] = {
      {0, 5, 0.001f, 1.4f, 0.3f, 0.6f, 1, 0.8f},  // the filter's defaults
      // the theme's defaults a few seconds in
      {4.2f, 6, 0.073571f + 0.1f, 1.329043f * 1.3f, -1.1f, 0.478548f, 2.5f - 1.381188f, 0.874422f},
      {-7.5f, 1, 2, 0.1f, -40, -5, 0.5f, 0.1f},  // one split, negative angles
      {1, 20, 1, 5, 3, 5, 2, 2},                 // vignette base negative at the corners
      {0.5f, 6.9f, 0.5f, 3, 0, 1, 0.5f, 1.5f},   // unfloored splits still defined
  };
  MirrorKaleidoscopeFilter filter;
  for (const QSize size : kSizes) {
    const QImage in = makePicture(size.height() + 4, size.height() + 4, size.height(), size.width() % 2 == 0);
    for (const Scope &k : cases) {
      configure(filter, k);
      filter.setOutputSize(size);
      EXPECT_LE(maxDifference(filter.process(in), scopeReference(in, size, k)), 1)
          << size.width() << "x" << size.height() << " splits " << k.splits << " time " << k.time;
    }
  }
}

TEST(FilterKaleidoscope, ProgramsReadPicturesOfOneAndTwoTexels) {
  // The kernels read texels in side-by-side pairs, which a picture one texel
  // wide or high does not have, and clamp at both edges of a two-texel one.
  const QSize pictures[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {2, 7}, {7, 2}};
  const QSize size(45, 23);
  const Scope k = {4.2f, 6, 0.17f, 1.7f, -1.1f, 0.478548f, 0.6f, 0.874422f};
  MirrorKaleidoscopeFilter filter;
  configure(filter, k);
  filter.setOutputSize(size);
  // The wedges reach past the picture's edges, so clamping is met too.
  const Wedges w = {5, 1.712871f, 0.685215f, -2.590759f, -0.462046f, 1.452145f, 2.475248f, 0.7f};
  WedgeKaleidoscopeFilter wedges;
  configure(wedges, w);
  wedges.setOutputSize(size);
  for (const QSize picture : pictures) {
    const QImage in = makePicture(picture.width(), picture.height(), 7);
    EXPECT_LE(maxDifference(filter.process(in), scopeReference(in, size, k)), 1)
        << "scope " << picture.width() << "x" << picture.height();
    EXPECT_LE(maxDifference(wedges.process(in), wedgeReference(in, size, w)), 1)
        << "wedges " << picture.width() << "x" << picture.height();
  }
}

TEST(FilterKaleidoscope, VignetteClearsTheCornersAndKeepsTheCentre) {
  // A plain opaque picture isolates the vignette: the centre pixel of an odd
  // frame keeps its colour (factor 1), the corners beyond the vignette's zero
  // become fully transparent.
  QImage plain(16, 16, kFilterFormat);
  plain.fill(QColor(200, 100, 50));
  MirrorKaleidoscopeFilter filter;
  filter.set(MirrorSetting::kVignetteSize, 2.0);
  filter.setOutputSize(QSize(33, 19));
  const QImage out = filter.process(plain);
  EXPECT_EQ(out.pixelColor(16, 9), QColor(200, 100, 50));
  for (auto [x, y] : {std::pair{0, 0}, {32, 0}, {0, 18}, {32, 18}}) {
    const std::uint8_t *p = out.constScanLine(y) + 4 * x;
    EXPECT_EQ(p[0] + p[1] + p[2] + p[3], 0) << x << "," << y;
  }
}

// Following the output's shape: a 16:9 output comes out exactly as with the
// fixed units; a square or upright one matches the definitions with units
// from its shorter side; and the vignette is round in an upright output
// (with the fixed units it is squeezed across).
TEST(FilterKaleidoscope, ProgramsFollowTheOutputsShape) {
  const Scope k = {4.2f, 6, 0.17f, 1.7f, -1.1f, 0.478548f, 0.6f, 0.874422f};
  const Wedges w = {5, 1.712871f, 0.685215f, -2.590759f, -0.462046f, 1.452145f, 2.475248f, 0.7f};
  const QSize sizes[] = {{64, 36}, {32, 18}, {48, 48}, {36, 64}, {30, 38}};
  for (const QSize size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    const QImage in = makePicture(size.height() + 4, size.width() + 3, 9);
    MirrorKaleidoscopeFilter fixedScope, scope;
    WedgeKaleidoscopeFilter fixedWedges, wedges;
    configure(fixedScope, k);
    configure(scope, k);
    configure(fixedWedges, w);
    configure(wedges, w);
    scope.setFollowShape(true);
    wedges.setFollowShape(true);
    for (Filter *f : {static_cast<Filter *>(&fixedScope), static_cast<Filter *>(&scope),
                      static_cast<Filter *>(&fixedWedges), static_cast<Filter *>(&wedges)})
      f->setOutputSize(size);
    const double W = size.width(), H = size.height(), S = std::min(W, H);
    if (size.width() * 9 == size.height() * 16) {
      EXPECT_EQ(maxDifference(scope.process(in), fixedScope.process(in)), 0);
      EXPECT_EQ(maxDifference(wedges.process(in), fixedWedges.process(in)), 0);
    }
    EXPECT_LE(maxDifference(scope.process(in), scopeReference(in, size, k, float(S / W), float(S / H))), 1);
    const WedgeUnits units = {1.778f * float(9 * W / (16 * H)), float(9 * W / (16 * S)),
                              float(9 * H / (16 * S))};
    EXPECT_LE(maxDifference(wedges.process(in), wedgeReference(in, size, w, units)), 1);
  }

  // A plain picture shows the vignette alone: in a 41 x 73 output, 15 pixels
  // right of the centre pixel fade as much as 15 pixels below it.
  QImage plain(16, 16, kFilterFormat);
  plain.fill(QColor(200, 100, 50));
  auto alphaAt = [](const QImage &out, int x, int y) { return int(out.constScanLine(y)[4 * x + 3]); };
  for (const bool follow : {false, true}) {
    MirrorKaleidoscopeFilter filter;
    filter.set(MirrorSetting::kVignetteSize, 1.5);
    filter.setFollowShape(follow);
    filter.setOutputSize(QSize(41, 73));
    const QImage out = filter.process(plain);
    const int across = alphaAt(out, 20 + 15, 36), down = alphaAt(out, 20, 36 + 15);
    if (follow) {
      EXPECT_NEAR(across, down, 1);
      EXPECT_GT(down, 0);
    } else {
      EXPECT_GT(std::abs(across - down), 20) << across << " " << down;
    }
  }
}
