// Per-frame cost of the Horizon (0), Snow (3), Goniometer (4) and The Ring (5) themes:
// drawForTime plus the snapshot (getUIImage) at the two larger export sizes,
// on the demo song, with frames spread over the whole song.
//
//   bench_themes1 [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "audio/AudioEngine.h"
#include "scene/Resources.h"
#include "themes/framework/ThemeManager.h"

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

void BM_ThemeFrame(benchmark::State &state) {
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
  // Warm up the smoothing state and the picture views.
  for (int k = 0; k < 10; ++k) theme->drawForTime(k / 30.0f);
  int k = 0;
  for (auto _ : state) {
    // 97 frames per pass, spread over the song (not a multiple of anything
    // rhythmic in it).
    const float t = std::fmod(k++ * total / 97.0f, total);
    theme->drawForTime(t);
    QImage image = theme->getUIImage();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations());
}

void sizes(benchmark::internal::Benchmark *b) {
  for (int index : {0, 3, 4, 5}) {
    b->Args({index, 1280, 720});
    b->Args({index, 1920, 1080});
  }
}

BENCHMARK(BM_ThemeFrame)->Apply(sizes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Settings and blurred picture copies go to a throwaway folder.
  QTemporaryDir home;
  if (!std::getenv("QUORREL_HOME")) setenv("QUORREL_HOME", home.path().toLocal8Bit().constData(), 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
