/*
 * Keeps the process-wide source behind a mutex. Reading copies the function under the lock and
 * calls it outside the lock. With no source installed, reading returns the defaults.
 */
#include "themes/framework/ThemeSettings.h"

#include <mutex>

namespace {
std::mutex g_sourceMutex;
ThemeSettingsSource g_source;
}  // namespace

void setThemeSettingsSource(ThemeSettingsSource source) {
  std::lock_guard lock(g_sourceMutex);
  g_source = std::move(source);
}

ThemeSettings currentThemeSettings() {
  ThemeSettingsSource source;
  {
    std::lock_guard lock(g_sourceMutex);
    source = g_source;
  }
  return source ? source() : ThemeSettings{};
}
