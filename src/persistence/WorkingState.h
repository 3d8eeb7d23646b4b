#pragma once
// The working state: the current theme's index and its parameter values, kept
// in the settings store under the key "state" so the application comes back
// to them after a restart, and the larger dictionary a saved project holds.
// Callers hand in the theme index and parameter data (the theme's
// serialize()); this class never looks at themes itself.
//
// Dictionaries:
//   saved working state:  "parameters" -> QByteArray (parameter array data),
//                         "themeId"    -> int,
//                         "otherThemes" -> QVariantMap, the last values of
//                                          the themes not shown: theme index
//                                          (as text) -> parameter array data;
//                                          absent when there are none, and
//                                          ignored by readers that predate it
//   project state:        the same plus "settings" -> QVariantMap
//                         (SettingsStore::getSettings()).
#include <QByteArray>
#include <QVariantMap>
#include <optional>

class WorkingState {
 public:
  WorkingState() = delete;

  // Stores {"parameters": parameters, "themeId": themeId} under "state",
  // written through at once; false when the store could not be written.
  static bool saveState(int themeId, const QByteArray &parameters, const QVariantMap &otherThemes = {});
  // The stored "state", or none (never saved, or not a dictionary).
  static std::optional<QVariantMap> getState();
  // Stores the dictionary under "state" as it is.
  static bool setState(const QVariantMap &state);
  // {"parameters", "themeId", "settings"} with the current settings;
  // "parameters" is absent when there are none (no theme was made).
  static QVariantMap createState(int themeId, const std::optional<QByteArray> &parameters);

  // Reading a state dictionary: the theme index ("themeId" as an integer; a
  // missing or non-numeric entry counts as 0) and the parameter data (none when
  // absent or not data).
  static int themeIdOf(const QVariantMap &state);
  static std::optional<QByteArray> parametersOf(const QVariantMap &state);
  // The other themes' values ("otherThemes"; empty when absent).
  static QVariantMap otherThemesOf(const QVariantMap &state);
};
