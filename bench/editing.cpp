// From a slider moved in the parameters panel to the repainted preview frame,
// for every theme at a 1280 x 720 preview, wired as the window wires it: the
// panel's edit goes to the controller, which applies it as an undo step and
// redraws the theme at the player's position (stopped); the frame it hands
// out is what the preview shows. At 30 frames a second a drag keeps up while
// this stays under 33 ms.
//
//   bench_editing [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "app/Controller.h"
#include "themes/framework/ThemeManager.h"
#include "ui/editors/NumberRow.h"
#include "ui/editors/ParametersPanel.h"
#include "ui/widgets/FloatSlider.h"

namespace {

// Runs the event loop until `done` or a minute has passed.
template <typename Done>
bool waitFor(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}

Controller *demoController() {
  static Controller *controller = [] {
    auto *c = new Controller;
    c->setPreviewSize(QSize(1280, 720));
    c->start();
    return waitFor([c] { return c->isInitialised() && c->theme(); }) ? c : nullptr;
  }();
  return controller;
}

void BM_SliderToFrame(benchmark::State &state) {
  const int index = static_cast<int>(state.range(0));
  Controller *c = demoController();
  if (!c) {
    state.SkipWithError("the demo song did not load");
    return;
  }
  c->changeTheme(index);
  if (!waitFor([c, index] { return c->currentThemeId() == index && c->theme(); })) {
    state.SkipWithError("theme not available");
    return;
  }
  c->seek(0.3f * c->totalTime());
  ParametersPanel panel;
  panel.resize(1200, 400);
  panel.setParameters(c->parameters());
  QObject::connect(&panel, &ParametersPanel::edited, c, &Controller::applyEdit);
  QObject::connect(&panel, &ParametersPanel::continuousEditBegan, c, &Controller::beginContinuousEdit);
  QObject::connect(&panel, &ParametersPanel::continuousEditEnded, c, &Controller::endContinuousEdit);
  QObject::connect(c, &Controller::parameterChanged, &panel, &ParametersPanel::parameterChanged);
  QImage frame;
  QObject::connect(c, &Controller::frameReady, &panel, [&](const QImage &f) { frame = f; });
  FloatSlider *slider = nullptr;
  for (ParameterRow *row : panel.rows())
    // Sliders that report only on release (picture blurs) are not dragged live.
    if (auto *number = dynamic_cast<NumberRow *>(row); number && !row->parameter()->hints.callbackOnRelease) {
      slider = number->slider();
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
