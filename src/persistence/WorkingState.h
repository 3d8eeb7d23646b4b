#pragma once
// The working state: the current theme's index and its parameter values, kept
// in the settings store under the key "state" so that the application comes
// back to them after a restart, and the larger state dictionary that a saved
// project holds.
//
// These are the working-state operations of the settings class (Globals);
// they live in their own class so that the settings store does not depend on
// the theme registry.
//
// Dictionaries:
//   saved working state:  "parameters" -> QByteArray (parameter array data),
//                         "themeId"    -> int
//   project state:        the same plus "settings" -> QVariantMap
//                         (Globals::getSettings()).
#include <QByteArray>
#include <QVariantMap>
#include <optional>

class WorkingState {
 public:
  WorkingState() = delete;

  // Stores {"parameters": current theme's serialize(), "themeId": the
  // registry's current index} under "state", written through at once. Does
  // nothing and returns false when the registry holds no theme (the last
  // good state is kept) or the store could not be written.
  static bool saveState();
  // The stored "state", or none (never saved, or not a dictionary).
  static std::optional<QVariantMap> getState();
  // Stores the dictionary under "state" as it is.
  static bool setState(const QVariantMap &state);
  // {"parameters", "themeId", "settings"} of the current theme and settings;
  // "parameters" is absent when the registry holds no theme.
  static QVariantMap createState();

  // Reading a state dictionary: the theme index ("themeId" as an integer; a
  // missing or non-numeric entry counts as 0) and the parameter data (none when
  // absent or not data).
  static int themeIdOf(const QVariantMap &state);
  static std::optional<QByteArray> parametersOf(const QVariantMap &state);
};
