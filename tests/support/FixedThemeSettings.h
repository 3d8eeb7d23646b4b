#pragma once
// Themes draw with fixed settings while one of these lives, and with the
// settings store (what test_main installs) again afterwards. Counts how often
// the themes asked for their settings.
#include "app/ThemeSettingsSnapshot.h"
#include "themes/framework/ThemeSettings.h"

namespace qtest {

class FixedThemeSettings {
 public:
  explicit FixedThemeSettings(const ThemeSettings &settings) : settings_(settings) {
    setThemeSettingsSource([this] {
      ++asked;
      return settings_;
    });
  }
  ~FixedThemeSettings() { setThemeSettingsSource(&themeSettingsFromStore); }
  FixedThemeSettings(const FixedThemeSettings &) = delete;
  FixedThemeSettings &operator=(const FixedThemeSettings &) = delete;

  // Changes what the next request gets.
  void set(const ThemeSettings &settings) { settings_ = settings; }

  int asked = 0;

 private:
  ThemeSettings settings_;
};

}  // namespace qtest
