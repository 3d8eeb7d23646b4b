// One frame of the Bulger, Manic Cake Slicer and Kaleidoscope themes
// (drawForTime + getUIImage) at the export sizes, on the demo song. Frames
// advance by 1/30 s from 20 s into the song, as in an export.
// Arguments: width, height.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "audio/AudioEngine.h"
#include "scene/Resources.h"
#include "themes/BulgeTheme.h"
#include "themes/KaleidoscopeTheme.h"
#include "themes/RealScopeTheme.h"

namespace {

std::shared_ptr<AudioEngine> demoSong() {
  static std::shared_ptr<AudioEngine> engine = [] {
    auto e = std::make_shared<AudioEngine>(scene::resourcePath("quo.aif"), nullptr);
    if (!e->waitUntilLoaded(60000)) std::fprintf(stderr, "bench_themes3: the demo song did not load\n");
    return e;
  }();
  return engine;
}

template <class Theme>
void BM_ThemeFrame(benchmark::State &state) {
  const double w = static_cast<double>(state.range(0)), h = static_cast<double>(state.range(1));
  auto engine = demoSong();
  if (!engine->isLoaded()) {
    state.SkipWithError("demo song not loaded");
    return;
  }
  auto theme = ThemeBase::create<Theme>(engine, Rect(0, 0, w, h), nullptr);
  const float start = 20.0f, length = engine->getTotalTime();
  int k = 0;
  for (auto _ : state) {
    float t = start + static_cast<float>(k++) / 30.0f;
    if (t >= length) t = std::fmod(t, length), k = 0;
    theme->drawForTime(t);
    QImage frame = theme->getUIImage();
    benchmark::DoNotOptimize(frame.constBits());
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void sizes(benchmark::internal::Benchmark *b) {
  b->Args({1280, 720})
      ->Args({1920, 1080})
      ->ArgNames({"w", "h"})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

BENCHMARK_TEMPLATE(BM_ThemeFrame, BulgeTheme)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_ThemeFrame, KaleidoscopeTheme)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_ThemeFrame, RealScopeTheme)->Apply(sizes);

}  // namespace

int main(int argc, char **argv) {
  // Headless, with settings in a folder of their own.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("QUORREL_HOME", home.path().toLocal8Bit());
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
