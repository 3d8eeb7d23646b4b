#pragma once
// A theme readied as an export readies it.
#include <memory>

#include "themes/framework/ThemeManager.h"

namespace themetest {

// Theme `id` on the engine with the output frame, the first frame drawn
// once, then a clean start; nullptr for an unknown id.
inline ThemePtr preparedTheme(int id, const std::shared_ptr<AudioEngine> &engine, const Rect &frame) {
  ThemePtr theme = ThemeManager::createThemeByIndex(id, engine, frame, nullptr);
  if (!theme) return nullptr;
  theme->setFrame(frame);
  theme->drawFrame(0);
  theme->reset();
  return theme;
}

}  // namespace themetest
