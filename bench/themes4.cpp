// One Breaking News frame (drawForTime + getUIImage) on the demo song, at the
// 1280 x 720 and 1920 x 1080 export sizes, with the theme's default settings.
// Arguments: width, height.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "audio/AudioEngine.h"
#include "scene/Resources.h"
#include "themes/MOJOTheme.h"

namespace {

std::shared_ptr<AudioEngine> &demoSong() {
  static std::shared_ptr<AudioEngine> e = [] {
    auto en = std::make_shared<AudioEngine>(scene::resourcePath("quo.aif"), nullptr);
    if (!en->waitUntilLoaded()) en.reset();
    return en;
  }();
  return e;
}

void BM_BreakingNewsFrame(benchmark::State &state) {
  auto engine = demoSong();
  if (!engine || !engine->isLoaded()) {
    state.SkipWithError("the demo song quo.aif could not be loaded");
    return;
  }
  const Rect frame(0, 0, static_cast<double>(state.range(0)), static_cast<double>(state.range(1)));
  auto theme = ThemeBase::create<MOJOTheme>(engine, frame, nullptr);
  theme->drawForTime(0);
  theme->reset();
  const float total = engine->getTotalTime();
  int64_t k = 0;
  for (auto _ : state) {
    // Walk through the song at 30 frames a second, as an export does.
    float t = static_cast<float>(k++) / 30.0f;
    if (total > 0) t = std::fmod(t, total);
    QImage image = theme->frameForTime(t, Size{frame.width, frame.height});
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BreakingNewsFrame)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The theme writes its blurred picture copies into the writable folder: keep
  // them out of the user's own.
  QTemporaryDir home;
  qputenv("QUORREL_HOME", home.path().toLocal8Bit());
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  demoSong().reset();
  benchmark::Shutdown();
  return 0;
}
