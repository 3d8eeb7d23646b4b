// Picture filters at the export sizes, on all cores and on one core.
// Arguments: width, height, threads (0 = all cores).
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdint>
#include <memory>

#include "scene/filters/MirrorKaleidoscopeFilter.h"
#include "scene/filters/RowPool.h"
#include "scene/filters/StockFilters.h"
#include "scene/filters/WedgeKaleidoscopeFilter.h"

namespace {

// Fills a picture in the filter format with bytes from a linear congruential sequence; every
// fourth byte (x % 4 == 3) is 255, and a given seed always gives the same picture.
QImage noisePicture(int w, int h, std::uint32_t seed) {
  QImage img(w, h, scene::kFilterFormat);
  for (int y = 0; y < h; ++y) {
    std::uint8_t *row = img.scanLine(y);
    for (int x = 0; x < 4 * w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // Each byte takes the top 8 bits of the state.
      row[x] = (x % 4 == 3) ? 255 : static_cast<std::uint8_t>(seed >> 24);
    }
  }
  return img;
}

// pictureLimit: the largest input picture; the kaleidoscope themes shade
// their 1920x1080 pictures straight at the output size, 4K included.
template <class Setup>
void runFilter(benchmark::State &state, scene::Filter &filter, Setup setup, QSize pictureLimit = {}) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  // With a limit, the input is clamped per dimension: 3840×2160 with a 1920×1080 limit uses
  // 1920×1080 inputs, while the output size below stays 3840×2160.
  const QSize in = pictureLimit.isEmpty() ? QSize(w, h) : QSize(w, h).boundedTo(pictureLimit);
  // Two pictures from different seeds, for the filters that take two inputs.
  const QImage a = noisePicture(in.width(), in.height(), 1), b = noisePicture(in.width(), in.height(), 2);
  // Only with a limit is the output size set explicitly; otherwise it is left to the filter.
  if (!pictureLimit.isEmpty()) filter.setOutputSize(QSize(w, h));
  // The third argument is the thread count; 0 is passed through unchanged.
  filter.setThreadCount(static_cast<int>(state.range(2)));
  setup(filter);
  for (auto _ : state) {
    // Two-input filters get both pictures, the others only the first.
    QImage out = filter.inputCount() == 2 ? filter.process(a, b) : filter.process(a);
    benchmark::DoNotOptimize(out.constBits());
  }
  // Reports the thread count actually used: for 0, the shared RowPool's maximum.
  state.counters["threads"] =
      state.range(2) == 0 ? scene::RowPool::shared().maxThreads() : static_cast<double>(state.range(2));
  // kIsIterationInvariantRate multiplies by the iterations and divides by time, so the figure is
  // output pixels per second: 1920×1080 at 10 ms a frame gives about 2.07e8.
  state.counters["Mpix/s"] =
      benchmark::Counter(static_cast<double>(w) * h, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_AlphaBlend(benchmark::State &state) {
  scene::AlphaBlendFilter f;
  // Sets the mix by name through the generic Filter interface.
  runFilter(state, f, [](scene::Filter &x) { x.setFloat("mix", 0.7f); });
}

void BM_DifferenceBlend(benchmark::State &state) {
  scene::DifferenceBlendFilter f;
  runFilter(state, f, [](scene::Filter &) {});
}

// Both lenses of the Bulger theme at their default places, one filter run twice.
void BM_BulgeTwoLenses(benchmark::State &state) {
  // Not built on runFilter, since two passes with different settings are needed; input and output
  // are w×h.
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const QImage a = noisePicture(w, h, 1);
  scene::BulgeDistortionFilter f;
  f.setThreadCount(static_cast<int>(state.range(2)));
  for (auto _ : state) {
    // Settings are reapplied each iteration because the second pass overwrites them.
    f.setCenter(0.349835f, 0.417492f);
    f.setRadius(0.059406f);
    f.setScale(0.5f);
    const QImage pass1 = f.process(a);
    // The y coordinate works out to 1 − 0.39934 = 0.60066.
    f.setCenter(0.580858f, 1 - 0.39934f);
    f.setRadius(0.056106f);
    f.setScale(0.6f);
    // The second pass reads the first pass's output, so the two passes run in sequence.
    QImage pass2 = f.process(pass1);
    benchmark::DoNotOptimize(pass2.constBits());
  }
  state.counters["Mpix/s"] =
      benchmark::Counter(static_cast<double>(w) * h, benchmark::Counter::kIsIterationInvariantRate);
}

// A lens covering most of the picture: every pixel is shaded.
void BM_BulgeLarge(benchmark::State &state) {
  scene::BulgeDistortionFilter f;
  runFilter(state, f, [](scene::Filter &x) {
    // A radius of 0.8 around the centre reaches every pixel, so the filter shades the whole
    // picture.
    x.setVec2("center", 0.5f, 0.5f);
    x.setFloat("radius", 0.8f);
    x.setFloat("scale", 0.7f);
  });
}

void BM_WedgeKaleidoscopeFilter(benchmark::State &state) {
  scene::WedgeKaleidoscopeFilter f;
  runFilter(
      state, f,
      [](scene::Filter &x) {
        // The setup receives the base Filter; f is a WedgeKaleidoscopeFilter, so the static_cast
        // reaches its set() with WedgeSetting keys.
        auto &k = static_cast<scene::WedgeKaleidoscopeFilter &>(x);
        k.set(scene::WedgeSetting::kSides, 5);
        k.set(scene::WedgeSetting::kSkew, 1.712871);
        k.set(scene::WedgeSetting::kOutZoom, 0.685215);
        k.set(scene::WedgeSetting::kIntOffsX, -2.590759);
        k.set(scene::WedgeSetting::kIntOffsY, -0.462046);
        k.set(scene::WedgeSetting::kIntZoomX, 1.452145);
        k.set(scene::WedgeSetting::kIntZoomY, 2.475248);
        k.set(scene::WedgeSetting::kTime, 3.2);
      },
      QSize(1920, 1080));
}

void BM_MirrorKaleidoscopeFilter(benchmark::State &state) {
  scene::MirrorKaleidoscopeFilter f;
  runFilter(
      state, f,
      [](scene::Filter &x) {
        // Same pattern as the wedge setup: the cast reaches the MirrorSetting keys of the concrete
        // filter.
        auto &k = static_cast<scene::MirrorKaleidoscopeFilter &>(x);
        k.set(scene::MirrorSetting::kTime, 12.5);
        k.set(scene::MirrorSetting::kSplits, 6);
        k.set(scene::MirrorSetting::kSkew, 0.12);
        k.set(scene::MirrorSetting::kZoom, 1.6);
        k.set(scene::MirrorSetting::kGlobRotSpeed, -2.1);
        k.set(scene::MirrorSetting::kLocRotSpeed, 0.478548);
        // The vignette size works out to 2.5 − 1.381188 = 1.118812.
        k.set(scene::MirrorSetting::kVignetteSize, 2.5 - 1.381188);
        k.set(scene::MirrorSetting::kVignetteCurve, 0.874422);
      },
      QSize(1920, 1080));
}

// Registers six argument sets: three sizes, each on all cores (0) and on one thread.
void sizes(benchmark::internal::Benchmark *b) {
  for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}, {3840, 2160}})
    for (int threads : {0, 1}) b->Args({w, h, threads});
  // Wall time is reported because the work is spread over pool threads, which the calling thread's
  // CPU time would not include.
  b->ArgNames({"w", "h", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_AlphaBlend)->Apply(sizes);
BENCHMARK(BM_DifferenceBlend)->Apply(sizes);
BENCHMARK(BM_BulgeTwoLenses)->Apply(sizes);
BENCHMARK(BM_BulgeLarge)->Apply(sizes);
BENCHMARK(BM_WedgeKaleidoscopeFilter)->Apply(sizes);
BENCHMARK(BM_MirrorKaleidoscopeFilter)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
