#pragma once
// The user's settings a theme draws with, as one plain value.
//
// Themes never read the settings store themselves: whoever runs them (the
// command line, the application) installs a source once with
// setThemeSettingsSource, and a theme asks it for one snapshot at the start of
// every frame (ThemeBase::drawFrame). Tests install a source that returns
// fixed settings. Without a source themes see the defaults below and have no
// writable folder.
#include <QString>
#include <cstdint>
#include <functional>

#include "parameters/Colour.h"

struct ThemeSettings {
  // The fade from and into fadeColour at the song's start and end.
  bool fade = false;
  float fadeTime = 0.5f;
  Colour fadeColour{0, 0, 0, 1};
  // Share of the gap between markers spent blending into a new value, and
  // the easing of that blend (the curve numbers of getTimelineFloatValue).
  float transitionFactor = 0.2f;
  int32_t transitionCurve = 1;
  // Whether background pictures slowly zoom in and out.
  bool zoom = true;
  // False while the application window is in the background: themes then
  // skip work that only matters on screen.
  bool appInForeground = true;
  // The folder (ending in "/") holding picked pictures and their blurred
  // copies; empty when there is none.
  QString writableFolder;

  bool operator==(const ThemeSettings &) const = default;
};

using ThemeSettingsSource = std::function<ThemeSettings()>;

// Installs the process-wide source (an empty function: the defaults). Call
// it on the main thread before themes draw; the source itself must be safe to
// call from the export's drawing thread.
void setThemeSettingsSource(ThemeSettingsSource source);
// Asks the installed source for the current settings.
ThemeSettings currentThemeSettings();
