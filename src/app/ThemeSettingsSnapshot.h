#pragma once
// What themes draw a frame with, built from the settings store. The front
// ends (the application's controller, the command line, the tests) install
// it once: setThemeSettingsSource(&themeSettingsFromStore).
//
// Header-only, so the command line uses it also when it is built without the
// application's library.
#include <atomic>

#include "persistence/SettingsStore.h"
#include "persistence/WritableFolder.h"
#include "themes/framework/ThemeSettings.h"

// Whether the application's window is in the foreground: set false when it
// goes to the background and true when it comes back (not persisted,
// initially true). Themes skip on-screen-only work while it is false.
inline std::atomic<bool> &appInForegroundFlag() {
  static std::atomic<bool> flag{true};
  return flag;
}
inline void setAppInForeground(bool inForeground) {
  appInForegroundFlag().store(inForeground);
}
inline bool isAppInForeground() {
  return appInForegroundFlag().load();
}

// The fade, transition, zoom, the foreground flag and the writable folder
// from one look at the settings file.
inline ThemeSettings themeSettingsFromStore() {
  const SettingsStore::OneLook look;
  ThemeSettings s;
  s.fade = SettingsStore::getFadeState();
  s.fadeTime = SettingsStore::getFadeTime();
  s.fadeColour = SettingsStore::getFadeColour();
  s.transitionFactor = SettingsStore::getDefaultTransitionFactor();
  s.transitionCurve = SettingsStore::getTransitionCurveType();
  s.zoom = SettingsStore::getDefaultZoomFlag();
  s.appInForeground = isAppInForeground();
  s.writableFolder = WritableFolder::getWritablePath();
  return s;
}
