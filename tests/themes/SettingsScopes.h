#pragma once
// Settings a test changes for its own duration and puts back afterwards.
#include "app/ThemeSettingsSnapshot.h"
#include "persistence/SettingsStore.h"

namespace themetest {

// Sets the transition factor and curve for one test and puts them back.
struct TransitionSettings {
  TransitionSettings(float factor, int curve) {
    SettingsStore::setDefaultTransitionFactor(factor);
    SettingsStore::setTransitionCurveType(curve);
  }
  ~TransitionSettings() {
    SettingsStore::setDefaultTransitionFactor(0.2f);
    SettingsStore::setTransitionCurveType(1);
  }
};

// Clears the foreground flag for one test and sets it again afterwards.
struct InBackground {
  InBackground() { setAppInForeground(false); }
  ~InBackground() { setAppInForeground(true); }
};

}  // namespace themetest
