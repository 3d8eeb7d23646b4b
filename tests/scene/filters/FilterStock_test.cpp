// The stock filters (bulge distortion, alpha and difference blends) against
// per-pixel references written from their definitions.
#include <gtest/gtest.h>

#include "FilterReference.h"
#include "scene/filters/StockFilters.h"

using namespace scene;
using filtertest::Colour4;
using filtertest::makePicture;
using filtertest::maxDifference;
using filtertest::refRender;
using filtertest::refSample;

namespace {

const QSize kSizes[] = {{7, 5}, {33, 17}, {64, 36}, {16, 16}, {1, 1}, {3, 40}};

struct Lens {
  double cx, cy, radius, scale;
};

// Output point p (fractions, origin top left): measure the distance with the
// vertical offset scaled by h / w; inside the radius read at
// c + (p - c) * f^2, f = 1 - ((R - d) / R) * k; elsewhere at p.
QImage bulgeReference(const QImage &in, QSize outSize, const Lens &l) {
  const double aspect = static_cast<double>(in.height()) / in.width();
  return refRender(outSize.width(), outSize.height(), [&](double s, double t) {
    const double qx = s, qy = l.cy + (t - l.cy) * aspect;
    const double d = std::hypot(qx - l.cx, qy - l.cy);
    if (d < l.radius) {
      const double f = 1 - ((l.radius - d) / l.radius) * l.scale;
      return refSample(in, l.cx + (s - l.cx) * f * f, l.cy + (t - l.cy) * f * f);
    }
    return refSample(in, s, t);
  });
}

const Lens kLenses[] = {
    {0.349835, 0.417492, 0.059406, 0.113861 + 0.5},  // the first lens of the theme, loud
    {0.580858, 1 - 0.39934, 0.056106, 0.148515},     // the second lens, silent
    {0.5, 0.5, 0.45, 1.0},                           // the centre samples one point
    {0.3, 0.7, 0.35, 1.7},                           // above 1: a ring of single points
    {0.0, 0.0, 0.6, 0.8},                            // lens on a corner, reaching past the edges
    {1.2, 0.5, 0.5, 0.5},                            // centre outside the picture
    {0.5, 0.5, 0.3, -0.6},                           // negative scale shrinks
    {0.5, 0.5, 0.0, 0.9},                            // radius 0: no lens
    {0.4, 0.4, 0.3, 0.0},                            // scale 0: no change
};

}  // namespace

TEST(FilterBulge, MatchesTheLensFormulaOnManySizes) {
  BulgeDistortionFilter bulge;
  for (const QSize size : kSizes) {
    const QImage in = makePicture(size.width(), size.height(), size.width() * 31 + size.height());
    for (const Lens &l : kLenses) {
      bulge.setVec2("center", static_cast<float>(l.cx), static_cast<float>(l.cy));
      bulge.setFloat("radius", static_cast<float>(l.radius));
      bulge.setFloat("scale", static_cast<float>(l.scale));
      const QImage out = bulge.process(in);
      EXPECT_LE(maxDifference(out, bulgeReference(in, size, l)), 1)
          << size.width() << "x" << size.height() << " lens " << l.cx << "," << l.cy << " r " << l.radius
          << " k " << l.scale;
      if (l.radius == 0 || l.scale == 0) {
        EXPECT_EQ(maxDifference(out, in), 0);
      }
    }
  }
}

TEST(FilterBulge, ResizingOutputStillSamplesTheWholePicture) {
  BulgeDistortionFilter bulge;
  const QImage in = makePicture(48, 27, 9, true);
  const Lens l{0.6, 0.3, 0.25, 0.7};
  bulge.setCenter(0.6f, 0.3f);
  bulge.setRadius(0.25f);
  bulge.setScale(0.7f);
  for (const QSize size : {QSize(96, 54), QSize(17, 31)}) {
    bulge.setOutputSize(size);
    EXPECT_LE(maxDifference(bulge.process(in), bulgeReference(in, size, l)), 1);
  }
}

TEST(FilterBulge, TopLeftOriginAndCircularLensOnWidePictures) {
  // A lens in the upper part changes only rows near the top; the picture is
  // not turned over anywhere. Lens radius 0.1 of the width on a 200 x 50
  // picture reaches 20 pixels down from its centre at y = 10, so rows 0 to
  // 29 (centres up to 29.5) change and the rows below stay.
  const QImage in = makePicture(200, 50, 5, true);
  BulgeDistortionFilter bulge;
  bulge.setCenter(0.5f, 0.2f);
  bulge.setRadius(0.1f);
  bulge.setScale(0.9f);
  const QImage out = bulge.process(in);
  for (int y = 0; y < 50; ++y) {
    const bool same = std::memcmp(out.constScanLine(y), in.constScanLine(y), 4 * 200) == 0;
    EXPECT_EQ(same, y >= 30) << "row " << y;
  }
  // The lens is as wide as it is high (in pixels): 20 pixels either side.
  const std::uint8_t *row = out.constScanLine(10), *src = in.constScanLine(10);
  EXPECT_EQ(std::memcmp(row, src, 4 * 78), 0);
  EXPECT_NE(std::memcmp(row + 4 * 82, src + 4 * 82, 4 * 36), 0);
  EXPECT_EQ(std::memcmp(row + 4 * 122, src + 4 * 122, 4 * 78), 0);
}

TEST(FilterBlends, AlphaAndDifferenceBlendsMatchTheirFormulas) {
  AlphaBlendFilter alpha;
  DifferenceBlendFilter difference;
  EXPECT_EQ(alpha.floatValue("mix"), 0.5f);
  for (const QSize size : kSizes) {
    const QImage a = makePicture(size.width(), size.height(), 11);
    // The second picture has the output's size (texels read directly), or
    // another size and is stretched over the output.
    const QImage seconds[] = {makePicture(size.width(), size.height(), 13),
                              makePicture(size.width() + 3, size.height() * 2 + 1, 12)};
    for (const QImage &b : seconds) {
      for (double mix : {0.0, 0.5, 0.8, 1.0}) {
        alpha.setFloat("mix", static_cast<float>(mix));
        const QImage expected = refRender(size.width(), size.height(), [&](double s, double t) {
          const Colour4 x = refSample(a, s, t), y = refSample(b, s, t);
          const double k = y.a * mix;
          return Colour4{x.r * (1 - k) + y.r * k, x.g * (1 - k) + y.g * k, x.b * (1 - k) + y.b * k, x.a};
        });
        EXPECT_LE(maxDifference(alpha.process(a, b), expected), 1) << size.width() << "x" << size.height();
      }
      const QImage expected = refRender(size.width(), size.height(), [&](double s, double t) {
        const Colour4 x = refSample(a, s, t), y = refSample(b, s, t);
        return Colour4{std::fabs(y.r - x.r), std::fabs(y.g - x.g), std::fabs(y.b - x.b), x.a};
      });
      const QImage out = difference.process(a, b);
      EXPECT_LE(maxDifference(out, expected), 1) << size.width() << "x" << size.height();
      // The result stays a valid premultiplied picture (colour never above alpha).
      for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
          const std::uint8_t *p = out.constScanLine(y) + 4 * x;
          ASSERT_LE(std::max({p[0], p[1], p[2]}), p[3]);
        }
    }
  }
  // A picture blended with itself by difference is black with its own alpha.
  const QImage self = makePicture(13, 9, 2);
  const QImage zero = difference.process(self, self);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x) {
      const std::uint8_t *p = zero.constScanLine(y) + 4 * x;
      EXPECT_EQ(p[0] + p[1] + p[2], 0);
      EXPECT_EQ(p[3], self.constScanLine(y)[4 * x + 3]);
    }
}
