// One frame of a theme drawn from stored values: byte 0 picks the theme, byte
// 1 the song time, the rest is the theme's parameter array data.
#include "FuzzSupport.h"
#include "Invariants.h"
#include "audio/AudioEngine.h"
#include "themes/framework/ThemeManager.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::startApplication();
  fuzz::song();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < fuzz::kThemeHeader) return 0;
  const int id = data[0] % ThemeManager::getNumThemes();
  const float t = fuzz::song()->getTotalTime() * float(data[1]) / 255.0f;
  const QByteArray state(reinterpret_cast<const char *>(data + fuzz::kThemeHeader),
                         qsizetype(size - fuzz::kThemeHeader));
  // Small frames: the drawing's cost grows with the frame, its paths do not.
  const Rect frame(0, 0, 64, 36);
  ThemePtr theme = ThemeManager::createThemeByIndex(id, fuzz::song(), frame, &state);
  fuzz::require(theme != nullptr);
  for (const ThemeParameterPtr &p : theme->parameters) fuzz::checkThemeRecord(*p);
  theme->drawForTime(0);
  theme->reset();
  fuzz::require(!theme->frameForTime(t, frame.size()).isNull());
  return 0;
}
