// The bars' vector blend against the one-pixel loop it replaced, byte for
// byte, on every instruction set this processor runs: rows that end inside
// and outside whole vectors, covers at and around 0, 1 and the rounding
// halves, and colours from opaque to nearly clear.
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <QColor>
#include <QRgb>
#include <algorithm>
#include <random>
#include <vector>

#include "scene/BarsKernels.h"

namespace {

// The loop as fillRects ran it before, pixel by pixel.
void referenceRow(QRgb *px, const float *cover, int n, const QColor &colour) {
  const float a = colour.alphaF();
  const float sr = colour.redF() * a * 255, sg = colour.greenF() * a * 255, sb = colour.blueF() * a * 255,
              sa = a * 255;
  for (int x = 0; x < n; ++x) {
    const float c = std::min(cover[x], 1.0f);
    if (c <= 0) continue;
    const QRgb d = px[x];
    const float keep = 1 - c * a;
    const auto mix = [&](float s, int dv) {
      return static_cast<int>(std::clamp(s * c + dv * keep, 0.0f, 255.0f) + 0.5f);
    };
    px[x] = qRgba(mix(sr, qRed(d)), mix(sg, qGreen(d)), mix(sb, qBlue(d)), mix(sa, qAlpha(d)));
  }
}

}  // namespace

TEST(BarsKernels, TheVectorBlendRoundsAsThePixelLoopOnEveryInstructionSet) {
  const QColor colours[] = {Qt::white, QColor(200, 30, 90), QColor(10, 250, 128, 128), QColor(255, 0, 0, 1),
                            QColor(33, 66, 99, 254)};
  const int lengths[] = {0, 1, 3, 4, 7, 8, 9, 16, 17, 31, 33, 200};
  // Covers where the rounding or the cut-offs turn.
  const float special[] = {0.0f,        -0.0f, -0.5f,       1e-7f,       0.5f, 0.49999997f,
                           0.50000006f, 1.0f,  0.99999994f, 1.00000012f, 2.0f, 37.5f};
  std::mt19937 random(7);
  std::uniform_real_distribution<float> share(-0.2f, 1.3f);
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    for (const QColor &colour : colours) {
      const float a = colour.alphaF();
      const float channels[4] = {colour.blueF() * a * 255, colour.greenF() * a * 255, colour.redF() * a * 255,
                                 a * 255};
      for (const int n : lengths) {
        std::vector<float> cover(static_cast<size_t>(n));
        std::vector<QRgb> pixels(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
          cover[size_t(i)] = i % 3 == 0 ? special[size_t(i / 3) % std::size(special)] : share(random);
          const int alpha = int(random() % 256);
          pixels[size_t(i)] = qRgba(int(random() % (alpha + 1)), int(random() % (alpha + 1)),
                                    int(random() % (alpha + 1)), alpha);
        }
        std::vector<QRgb> expected = pixels;
        referenceRow(expected.data(), cover.data(), n, colour);
        scene::simd::blendCoverRow(pixels.data(), cover.data(), n, channels, a);
        for (int i = 0; i < n; ++i)
          ASSERT_EQ(pixels[size_t(i)], expected[size_t(i)])
              << hwy::TargetName(target) << ", colour " << colour.name(QColor::HexArgb).toStdString() << ", "
              << n << " pixels, pixel " << i << " at cover " << cover[size_t(i)];
      }
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}
