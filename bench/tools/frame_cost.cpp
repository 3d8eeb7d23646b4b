// Draws a run of frames of one theme the way an export does (the ordered part,
// then the raster part of the snapshot into a reused canvas), for counting
// instructions per frame under callgrind:
//   valgrind --tool=callgrind --collect-atstart=no bench/frame_cost THEME [WxH] [FRAMES]
// Only the frames are counted (the theme's set-up, its blurred copies and the
// warm-up frames are not); without valgrind the frames just run.
#include <cstdio>
#include <cstdlib>

#include "ThemeBenchApp.h"
#include "audio/AudioEngine.h"
#include "scene/Resources.h"
#include "themes/framework/ThemeManager.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

int main(int argc, char **argv) {
  ThemeBenchApp app(argc, argv);
  const int index = argc > 1 ? std::atoi(argv[1]) : 0;
  int width = 1920, height = 1080;
  if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) return 2;
  const int frames = argc > 3 ? std::atoi(argv[3]) : 30;

  const QString path = scene::resourcePath("quo.aif");
  auto engine = std::make_shared<AudioEngine>(path, nullptr);
  if (path.isEmpty() || !engine->waitUntilLoaded(120000)) {
    std::fprintf(stderr, "frame_cost: the demo song quo.aif could not be loaded\n");
    return 1;
  }
  QCoreApplication::processEvents();
  ThemePtr theme = ThemeManager::createThemeByIndex(index, engine, Rect(0, 0, width, height), nullptr);
  if (!theme) return 1;
  QImage canvas;
  auto frame = [&](int k) {
    const float t = 10.0f + k / 30.0f;
    auto raster = theme->captureFrame(t, Size{double(width), double(height)});
    canvas = raster(std::move(canvas));
  };
  for (int k = 0; k < 10; ++k) frame(k);
  CALLGRIND_START_INSTRUMENTATION;
  for (int k = 10; k < 10 + frames; ++k) frame(k);
  CALLGRIND_STOP_INSTRUMENTATION;
  CALLGRIND_DUMP_STATS_AT("frames");
  std::printf("%d frames of theme %d at %dx%d\n", frames, index, width, height);
  return 0;
}
