// The preview's frame time per theme: what one tick of the playing preview
// costs at a 1280x720 preview, through the application's controller (the
// theme drawn for the song time, its view tree composited into the frame)
// plus painting that frame into a window-sized backing store, as the preview
// widget does. Frames follow each other at 1/30 s of song time, from runs
// spread over the demo song. Every theme has 33 ms per frame; the summary at
// the end names the slowest theme and its share of that budget.
//
//   bench_preview [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "app/Controller.h"
#include "themes/framework/ThemeManager.h"

namespace {

constexpr double kBudgetMs = 1000.0 / 30.0;
constexpr int kWidth = 1280, kHeight = 720;

Controller *controller() {
  static Controller *c = [] {
    auto *ctl = new Controller;
    ctl->setPreviewSize(QSize(kWidth, kHeight));
    QEventLoop loop;
    QObject::connect(ctl, &Controller::songLoaded, &loop, &QEventLoop::quit);
    QObject::connect(ctl, &Controller::songFailed, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    ctl->start(Controller::demoSongPath());
    loop.exec();
    return ctl;
  }();
  return c;
}

void BM_PreviewFrame(benchmark::State &state) {
  const int index = static_cast<int>(state.range(0));
  Controller *c = controller();
  if (!c->isInitialised()) {
    state.SkipWithError("the demo song could not be loaded");
    return;
  }
  c->changeTheme(index);
  if (c->currentThemeId() != index) {
    state.SkipWithError("theme not available");
    return;
  }
  state.SetLabel(ThemeManager::getNameForTheme(index).value_or("?").toStdString());
  QImage backingStore(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  const float total = c->totalTime();
  for (int k = 0; k < 10; ++k) c->seek(k / 30.0f);
  int k = 0;
  for (auto _ : state) {
    const int run = (k / 30) % 13, frame = k % 30;
    ++k;
    // Seeking while stopped draws and composites the frame, as a tick does.
    c->seek(std::fmod(run * total / 13.0f + frame / 30.0f, total));
    QPainter p(&backingStore);
    p.drawImage(QRectF(0, 0, kWidth, kHeight), c->currentFrame(), QRectF(c->currentFrame().rect()));
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_PreviewFrame)->DenseRange(0, 11)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The console report, plus the worst theme against the frame budget.
class WorstReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      const double ms = run.GetAdjustedRealTime();  // in the run's unit: ms
      if (ms > worstMs) {
        worstMs = ms;
        worst = run.report_label;
      }
    }
  }
  double worstMs = -1;
  std::string worst;
};

}  // namespace

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  QTemporaryDir home;
  if (!std::getenv("QUORREL_HOME")) setenv("QUORREL_HOME", home.path().toLocal8Bit().constData(), 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  WorstReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (reporter.worstMs >= 0)
    std::printf("worst preview frame at %dx%d: %s, %.2f ms = %.0f %% of the %.1f ms budget\n", kWidth,
                kHeight, reporter.worst.c_str(), reporter.worstMs, 100.0 * reporter.worstMs / kBudgetMs,
                kBudgetMs);
  delete controller();
  return 0;
}
