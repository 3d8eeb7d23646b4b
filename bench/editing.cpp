// From a slider moved in the parameters panel to the repainted preview frame,
// for every theme at a 1280 x 720 preview: the value goes through the panel
// to the theme, the theme redraws at the player's position (stopped), and the
// frame is composited as the preview shows it. At 30 frames a second a drag
// keeps up while this stays under 33 ms.
//
//   bench_editing [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "audio/AudioEngine.h"
#include "scene/Resources.h"
#include "themes/framework/ThemeManager.h"
#include "ui/editors/ParameterViewFloat.h"
#include "ui/editors/ParametersView.h"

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

void BM_SliderToFrame(benchmark::State &state) {
  const int index = static_cast<int>(state.range(0));
  auto engine = demoSong();
  if (!engine) {
    state.SkipWithError("demo song quo.aif not found or not loadable");
    return;
  }
  ThemePtr theme = ThemeManager::createThemeByIndex(index, engine, Rect(0, 0, 1280, 720), nullptr);
  if (!theme) {
    state.SkipWithError("theme not available");
    return;
  }
  ParametersView panel;
  panel.resize(1200, 400);
  panel.setPlayerPositionSource([] { return 0.3f; });
  QImage frame;
  QObject::connect(&panel, &ParametersView::previewChanged, [&] { frame = theme->getUIImage(); });
  panel.setParameterProvider(theme);
  FloatSlider *slider = nullptr;
  for (ParameterViewBase *row : panel.rows())
    // Sliders that report only on release (picture blurs) are not dragged live.
    if (auto *number = dynamic_cast<ParameterViewFloat *>(row);
        number && !row->parameter()->hints.callbackOnRelease) {
      slider = number->slider;
      break;
    }
  if (!slider) {
    state.SkipWithError("theme has no live number parameter");
    return;
  }
  state.SetLabel(ThemeManager::getNameForTheme(index).value_or("?").toStdString() + " " +
                 slider->accessibleName().toStdString());
  slider->setSliderDown(true);  // one long drag
  int k = 0;
  // Pictures are loaded and caches filled on the first frames.
  for (int warm = 0; warm < 5; ++warm) slider->setSliderPosition((k++ * 37) % FloatSlider::kSteps);
  for (auto _ : state) {
    slider->setSliderPosition((k++ * 37) % FloatSlider::kSteps);
    benchmark::DoNotOptimize(frame.constBits());
  }
  slider->setSliderDown(false);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_SliderToFrame)->DenseRange(0, 11)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir home;
  if (!std::getenv("QUORREL_HOME")) setenv("QUORREL_HOME", home.path().toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
