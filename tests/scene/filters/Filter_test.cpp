// The filter machinery: texture sampling, GLSL mod, settings, threading and
// the chain.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FilterReference.h"
#include "scene/filters/FilterChain.h"
#include "scene/filters/MirrorKaleidoscopeFilter.h"
#include "scene/filters/StockFilters.h"
#include "scene/filters/WedgeKaleidoscopeFilter.h"

using namespace scene;
using filtertest::makePicture;
using filtertest::maxDifference;

namespace {

// A 3 x 2 picture with distinct red values per texel: red = 10 + 40 i + 120 j.
QImage smallPicture() {
  QImage img(3, 2, kFilterFormat);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) {
      std::uint8_t *p = img.scanLine(j) + 4 * i;
      p[0] = static_cast<std::uint8_t>(10 + 40 * i + 120 * j);
      p[1] = 0;
      p[2] = static_cast<std::uint8_t>(200 - 60 * i);
      p[3] = 255;
    }
  return img;
}

}  // namespace

TEST(FilterTexture, BilinearSamplingAtCentresBetweenCentresAndBeyondTheEdges) {
  const QImage img = smallPicture();
  const Texture tex(img);
  struct Case {
    float s, t;
    float red;  // expected red * 255
  };
  const Case cases[] = {
      {0.5f / 3, 0.25f, 10},                           // centre of texel (0, 0)
      {2.5f / 3, 0.75f, 10 + 80 + 120},                // centre of texel (2, 1)
      {1.0f / 3, 0.25f, 30},                           // halfway between (0, 0) and (1, 0)
      {1.5f / 3, 0.5f, 50 + 60},                       // halfway between the rows, centre column
      {1.0f / 3, 0.5f, (10 + 50 + 130 + 170) / 4.0f},  // between four texel centres
      {0.25f, 0.25f, 10 + 40 * 0.25f},                 // a quarter of the way from (0,0) to (1,0)
      {0.0f, 0.0f, 10},                                // corner: clamped to the edge texel
      {0.1f, 0.1f, 10},                                // inside the outer half texel
      {-3.0f, 0.25f, 10},                              // far left
      {7.5f, 0.75f, 210},                              // far right, bottom row
      {1.0f, 1.0f, 210},
      {0.5f, -0.4f, 50},  // above the top, centre column
      {0.5f, 1.6f, 170},  // below the bottom
  };
  for (const Case &c : cases) {
    const Rgba got = tex.sample(c.s, c.t);
    const auto ref = filtertest::refSample(img, c.s, c.t);
    EXPECT_NEAR(got.r * 255, c.red, 1e-3) << c.s << "," << c.t;
    EXPECT_NEAR(got.r, ref.r, 1e-5) << c.s << "," << c.t;
    EXPECT_NEAR(got.b, ref.b, 1e-5) << c.s << "," << c.t;
    EXPECT_FLOAT_EQ(got.a, 1.0f);
  }
  // Undefined coordinates give an edge texel instead of reading anywhere.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  EXPECT_NEAR(tex.sample(nan, nan).r * 255, 10, 1e-3);
  EXPECT_NEAR(tex.sample(inf, -inf).r * 255, 90, 1e-3);
}

TEST(FilterTexture, GlslModFollowsTheSignOfTheDivisor) {
  struct Case {
    float x, y, expected;
  };
  const Case cases[] = {{5.5f, 2, 1.5f},
                        {-0.5f, 2, 1.5f},
                        {-2, 2, 0},
                        {-7.25f, 1, 0.75f},
                        {3, -2, -1},
                        {-3, -2, -1},
                        {0.25f, 1, 0.25f},
                        {-6.5f, 6.2832f, -6.5f + 2 * 6.2832f},
                        {7.0f, 3.1416f, 7.0f - 2 * 3.1416f}};
  for (const Case &c : cases) EXPECT_NEAR(glslMod(c.x, c.y), c.expected, 1e-5) << c.x << " mod " << c.y;
}

TEST(FilterSettings, DefaultsTypedSettersAndRefusedNames) {
  WedgeKaleidoscopeFilter k;
  const std::pair<const char *, float> kDefaults[] = {{"sides", 3},    {"skew", 1},     {"outZoom", 0.5f},
                                                      {"intOffsX", 1}, {"intOffsY", 1}, {"intZoomX", 1},
                                                      {"intZoomY", 1}, {"time", 0}};
  for (auto [name, v] : kDefaults) EXPECT_EQ(k.floatValue(name), v) << name;
  EXPECT_EQ(k.value(WedgeSetting::kSides), 3.0);

  MirrorKaleidoscopeFilter r;
  const std::pair<const char *, float> rDefaults[] = {
      {"time", 0},         {"splits", 5},          {"skew", 0.001f},
      {"zoom", 1.4f},      {"globRotSpeed", 0.3f}, {"locRotSpeed", 0.6f},
      {"vignetteSize", 1}, {"vignetteCurve", 0.8f}};
  for (auto [name, v] : rDefaults) EXPECT_EQ(r.floatValue(name), v) << name;

  // Double properties are mirrored into the float uniforms.
  k.set(WedgeSetting::kSides, 2.5);
  r.set(MirrorSetting::kGlobRotSpeed, 1.0 / 3.0);
  EXPECT_EQ(k.floatValue("sides"), 2.5f);
  EXPECT_EQ(r.floatValue("globRotSpeed"), static_cast<float>(1.0 / 3.0));
  EXPECT_DOUBLE_EQ(r.value(MirrorSetting::kGlobRotSpeed), 1.0 / 3.0);

  BulgeDistortionFilter b;
  EXPECT_TRUE(b.setVec2("center", 0.2f, 0.7f));
  EXPECT_EQ(b.floatValue("center", 0), 0.2f);
  EXPECT_EQ(b.floatValue("center", 1), 0.7f);
  EXPECT_TRUE(b.setFloat("radius", 0.1f));
  EXPECT_EQ(b.floatValue("radius"), 0.1f);
  EXPECT_FALSE(b.setFloat("center", 1));       // wrong size
  EXPECT_FALSE(b.setVec2("radius", 1, 2));     // wrong size
  EXPECT_FALSE(b.setFloat("inputRadius", 3));  // unknown
  EXPECT_TRUE(std::isnan(b.floatValue("nothing")));
  EXPECT_EQ(b.floatValue("radius"), 0.1f);
}

TEST(FilterProcess, RefusesMissingInputsAndKeepsOutputSize) {
  BulgeDistortionFilter bulge;
  DifferenceBlendFilter diff;
  const QImage pic = makePicture(9, 4, 1);
  EXPECT_TRUE(bulge.process(QImage()).isNull());
  EXPECT_TRUE(bulge.process(pic, pic).isNull());  // one-input filter given two
  EXPECT_TRUE(diff.process(pic).isNull());
  EXPECT_TRUE(diff.process(pic, QImage()).isNull());

  const QImage out = bulge.process(pic);
  EXPECT_EQ(out.size(), pic.size());
  EXPECT_EQ(out.format(), kFilterFormat);
  bulge.setOutputSize(QSize(5, 11));
  EXPECT_EQ(bulge.process(pic).size(), QSize(5, 11));

  // Inputs in other formats are converted (premultiplied RGBA8888 here, whose
  // colour bytes run the other way round).
  bulge.setOutputSize(QSize());
  bulge.setFloat("scale", 0);
  EXPECT_EQ(maxDifference(bulge.process(pic.convertToFormat(QImage::Format_RGBA8888_Premultiplied)), pic), 0);
}

TEST(FilterProcess, SameResultOnOneThreadAndOnAll) {
  const QImage pic = makePicture(201, 113, 7, true);
  MirrorKaleidoscopeFilter scope;
  scope.set(MirrorSetting::kTime, 1.3);
  scope.set(MirrorSetting::kSplits, 4);
  scope.set(MirrorSetting::kSkew, 0.4);
  scope.setOutputSize(QSize(160, 90));
  const QImage all = scope.process(pic);
  scope.setThreadCount(1);
  const QImage one = scope.process(pic);
  EXPECT_EQ(maxDifference(all, one), 0);
  EXPECT_EQ(all.size(), QSize(160, 90));
}

TEST(FilterChainTest, RunsStepsInOrderWithSecondInputs) {
  const QImage source = makePicture(33, 17, 3);
  const QImage other = makePicture(20, 30, 4, true);

  FilterChain chain;
  EXPECT_TRUE(chain.render().isNull());  // no source yet
  chain.setSource(source.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
  EXPECT_EQ(maxDifference(chain.render(), source), 0);  // no filters: the source

  auto &lens = chain.addFilter<BulgeDistortionFilter>();
  auto &diff = chain.addFilter<DifferenceBlendFilter>();
  EXPECT_TRUE(chain.render().isNull());  // the blend has no second picture
  EXPECT_FALSE(chain.setSecondInput(lens, other));
  BulgeDistortionFilter stranger;
  EXPECT_FALSE(chain.setSecondInput(stranger, other));
  EXPECT_TRUE(chain.setSecondInput(diff, other));
  EXPECT_EQ(chain.filterCount(), 2);

  // Per-frame settings change between renders; the chain equals the filters
  // run by hand.
  for (float scale : {0.3f, 0.9f}) {
    lens.setVec2("center", 0.3f, 0.6f);
    lens.setFloat("radius", 0.4f);
    lens.setFloat("scale", scale);
    BulgeDistortionFilter lens2;
    lens2.setCenter(0.3f, 0.6f);
    lens2.setRadius(0.4f);
    lens2.setScale(scale);
    DifferenceBlendFilter diff2;
    const QImage expected = diff2.process(lens2.process(source), other);
    EXPECT_EQ(maxDifference(chain.render(), expected), 0) << scale;
  }
  chain.setThreadCount(1);
  EXPECT_EQ(lens.threadCount(), 1);
}
