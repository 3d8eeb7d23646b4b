// The table-driven, vectorised filters against their exact per-pixel code
// (kept in FilterReference.h) on frames of the export sizes: at least 99.9 %
// of the pixels within one step on every channel, and tables that follow a
// change of output size.
#include <gtest/gtest.h>

#include "FilterReference.h"
#include "scene/filters/MirrorKaleidoscopeFilter.h"
#include "scene/filters/StockFilters.h"
#include "scene/filters/WedgeKaleidoscopeFilter.h"

using namespace scene;
namespace exact = filtertest::exact;

namespace {

// Frame sizes in the order a session might meet them: a preview size, the
// odd-height export, 720p, and back to the first (tables rebuilt each time).
const QSize kFrames[] = {{320, 181}, {848, 477}, {1280, 720}, {320, 181}};

constexpr double kMinShare = 0.999;

}  // namespace

TEST(FilterExactPath, MirrorKaleidoscopeFollowsTheExactPath) {
  const exact::Mirror frames[] = {
      {0, 5, 0.001f, 1.4f, 0.3f, 0.6f, 1, 0.8f},                        // the filter's defaults
      {12.5f, 6, 0.12f, 1.6f, -2.1f, 0.478548f, 1.118812f, 0.874422f},  // the theme, loud
      {95.2f, 3, 1.7f, 0.6f, 41.3f, -1.2f, 2.5f, 0.2f},                 // late in a song, strong bend
      {3, 1, 0, 2.5f, -7, 2, 0.3f, 0},                                  // skew and curve 0
  };
  MirrorKaleidoscopeFilter filter;
  const QImage picture = filtertest::makePicture(512, 384, 3);
  for (const QSize size : kFrames) {
    for (const exact::Mirror &u : frames) {
      exact::setAll(filter, u);
      filter.setOutputSize(size);
      EXPECT_GE(exact::shareWithin(filter.process(picture), exact::mirror(picture, size, u)), kMinShare)
          << size.width() << "x" << size.height() << " time " << u.time;
    }
  }
}

TEST(FilterExactPath, WedgeKaleidoscopeFollowsTheExactPath) {
  const exact::Wedge frames[] = {
      {3, 1, 0.5f, 1, 1, 1, 1, 0},  // the filter's defaults
      {5, 1.712871f, 0.685215f, -2.590759f, -0.462046f, 1.452145f, 2.475248f, 3.2f},
      {4.6f, -0.8f, 1.5f, 3.1f, 0.2f, -1.3f, 0.7f, -40.5f},  // fractional sides, negative skew
      {1, 0, 2.5f, 0.3f, 4, -6, -1.5f, 100},                 // one wedge, skew 0
  };
  WedgeKaleidoscopeFilter filter;
  const QImage picture = filtertest::makePicture(640, 360, 4, true);
  for (const QSize size : kFrames) {
    for (const exact::Wedge &u : frames) {
      exact::setAll(filter, u);
      filter.setOutputSize(size);
      EXPECT_GE(exact::shareWithin(filter.process(picture), exact::wedge(picture, size, u)), kMinShare)
          << size.width() << "x" << size.height() << " time " << u.time;
    }
  }
}

TEST(FilterExactPath, BulgeFollowsTheExactPath) {
  // Two passes like the theme's, on a picture of the frame's size (rows
  // copied around the lens) and stretched from another size.
  const exact::Bulge lenses[] = {
      {0.349835f, 0.417492f, 0.059406f, 0.61f},
      {0.580858f, 0.60066f, 0.056106f, 0.15f},
      {0.5f, 0.5f, 0.45f, 1.0f},
      {0.0f, 1.0f, 0.6f, -0.6f},
  };
  BulgeDistortionFilter filter;
  for (const QSize size : kFrames) {
    for (const QImage &picture :
         {filtertest::makePicture(size.width(), size.height(), 5), filtertest::makePicture(300, 200, 6)}) {
      for (const exact::Bulge &l : lenses) {
        filter.setCenter(l.cx, l.cy);
        filter.setRadius(l.radius);
        filter.setScale(l.scale);
        filter.setOutputSize(size);
        const QImage out = filter.process(picture);
        EXPECT_GE(exact::shareWithin(out, exact::bulge(picture, size, l)), kMinShare)
            << size.width() << "x" << size.height() << " from " << picture.width() << " lens " << l.cx;
        EXPECT_LE(filtertest::maxDifference(out, exact::bulge(picture, size, l)), 1);
      }
    }
  }
}

TEST(FilterExactPath, MirrorCopiesShareOnlyTablesBuiltForTheirOwnFrame) {
  // Copies of the filter take each other's tables when size, units and
  // vignette agree. Interleaved runs of copies at different sizes, vignettes
  // and units (one follows the output's shape: other units at the same size)
  // must each still follow the exact path of their own frame.
  struct Run {
    int copy;
    QSize size;
    float vignetteSize;
    bool followShape;
  };
  const Run runs[] = {
      {0, {320, 181}, 1.0f, false}, {1, {320, 181}, 1.0f, false},  // shared
      {2, {320, 181}, 1.0f, true},                                 // same size, other units
      {1, {848, 477}, 2.0f, false}, {0, {320, 181}, 1.0f, false},  // each keeps its own
      {0, {848, 477}, 1.3f, false},                                // shape shared, vignette not
      {1, {848, 477}, 1.3f, false}, {2, {320, 181}, 1.0f, true},  {1, {320, 181}, 1.0f, false},
  };
  MirrorKaleidoscopeFilter copies[3];
  const QImage picture = filtertest::makePicture(400, 300, 8);
  for (const Run &run : runs) {
    const exact::Mirror u{12.5f, 6, 0.12f, 1.6f, -2.1f, 0.478548f, run.vignetteSize, 0.874422f};
    MirrorKaleidoscopeFilter &filter = copies[run.copy];
    exact::setAll(filter, u);
    filter.setFollowShape(run.followShape);
    filter.setOutputSize(run.size);
    const QImage out = filter.process(picture);
    if (run.followShape) {
      // Other units: differs from the fixed-unit picture, which a table of
      // the wrong units would give.
      EXPECT_LT(exact::shareWithin(out, exact::mirror(picture, run.size, u)), 0.9) << "copy " << run.copy;
    } else {
      EXPECT_GE(exact::shareWithin(out, exact::mirror(picture, run.size, u)), kMinShare)
          << "copy " << run.copy << " at " << run.size.width() << "x" << run.size.height();
    }
  }
}
