// Per-frame cost of every theme: drawFrame plus the snapshot (getUIImage)
// at the two larger export sizes, on the demo song, measured in one run so the
// themes can be compared with each other.
//
// Frames come in runs of 30 consecutive video frames (one second at 30 fps)
// whose starts are spread over the whole song, so the themes that load a
// picture when the shown one changes (Slideshow, the picture lists) pay for
// it as often as a real export does, and the smoothing memories and the
// afterglow see ordinary frame-to-frame motion.
//
//   bench_themes [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "audio/AudioEngine.h"
#include "scene/Resources.h"
#include "themes/framework/ThemeManager.h"
#include "tools/ThemeBenchApp.h"

namespace {

std::shared_ptr<AudioEngine> demoSong() {
  static std::shared_ptr<AudioEngine> engine = [] {
    const QString path = scene::resourcePath("quo.aif");
    if (path.isEmpty()) return std::shared_ptr<AudioEngine>();
    auto e = std::make_shared<AudioEngine>(path, nullptr);
    if (!e->waitUntilLoaded(120000)) return std::shared_ptr<AudioEngine>();
    QCoreApplication::processEvents();
    return e;
  }();
  return engine;
}

// snapshot: 1 measures drawFrame + getUIImage (a whole frame), 0 only
// drawFrame: the ordered part of a frame, which an export runs on one thread
// (the themes leave their painting to Drawings, painted by getUIImage, so
// the difference is the raster part an export spreads over the cores). The
// themes read the saved settings, as in the command line.
void themeFrames(benchmark::State &state, bool snapshot) {
  const int index = static_cast<int>(state.range(0));
  const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
  auto engine = demoSong();
  if (!engine) {
    state.SkipWithError("demo song quo.aif not found or not loadable");
    return;
  }
  ThemePtr theme = ThemeManager::createThemeByIndex(index, engine, Rect(0, 0, width, height), nullptr);
  if (!theme) {
    state.SkipWithError("theme not available");
    return;
  }
  state.SetLabel(ThemeManager::getNameForTheme(index).value_or("?").toStdString() + " " +
                 std::to_string(width) + "x" + std::to_string(height));
  const float total = engine->getTotalTime();
  for (int k = 0; k < 10; ++k) theme->drawFrame(k / 30.0f);
  int k = 0;
  for (auto _ : state) {
    // 13 runs of 30 frames, each run starting at another part of the song.
    const int run = (k / 30) % 13, frame = k % 30;
    ++k;
    const float t = std::fmod(run * total / 13.0f + frame / 30.0f, total);
    theme->drawFrame(t);
    if (snapshot) {
      QImage image = theme->getUIImage();
      benchmark::DoNotOptimize(image.constBits());
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ThemeFrame(benchmark::State &state) {
  themeFrames(state, true);
}
void BM_ThemeDrawOnly(benchmark::State &state) {
  themeFrames(state, false);
}

void sizes(benchmark::internal::Benchmark *b) {
  for (int index = 0; index < ThemeManager::getNumThemes(); ++index) {
    b->Args({index, 1280, 720});
    b->Args({index, 1920, 1080});
  }
}

// Wall time: the filter themes and Qt spread a frame over several threads.
BENCHMARK(BM_ThemeFrame)->Apply(sizes)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ThemeDrawOnly)->Apply(sizes)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  // Settings and blurred picture copies go to a throwaway folder.
  ThemeBenchApp app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
