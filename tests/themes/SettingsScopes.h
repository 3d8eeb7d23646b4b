#pragma once
// Settings a test changes for its own duration and puts back afterwards.
#include "persistence/Globals.h"

namespace themetest {

// Sets the transition factor and curve for one test and puts them back.
struct TransitionSettings {
  TransitionSettings(float factor, int curve) {
    Globals::setDefaultTransitionFactor(factor);
    Globals::setTransitionCurveType(curve);
  }
  ~TransitionSettings() {
    Globals::setDefaultTransitionFactor(0.2f);
    Globals::setTransitionCurveType(1);
  }
};

// Clears the foreground flag for one test and sets it again afterwards.
struct InBackground {
  InBackground() { Globals::setAppInForeground(false); }
  ~InBackground() { Globals::setAppInForeground(true); }
};

}  // namespace themetest
