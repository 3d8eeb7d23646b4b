/*
 * Builds and reads the dictionaries kept under the settings key "state" and in projects. Writes go
 * through SettingsStore::setStoredValue and reads through getStoredValue. The ...Of helpers read
 * entries out of a dictionary and fall back when an entry is missing or has the wrong type.
 */
#include "persistence/WorkingState.h"

#include <QtDebug>

#include "persistence/SettingsStore.h"

namespace {
const QString kStateKey = QStringLiteral("state");
const QString kParameters = QStringLiteral("parameters");
const QString kThemeId = QStringLiteral("themeId");
const QString kSettings = QStringLiteral("settings");
const QString kOtherThemes = QStringLiteral("otherThemes");
}  // namespace

bool WorkingState::saveState(int themeId, const QByteArray &parameters, const QVariantMap &otherThemes) {
  QVariantMap state;
  state.insert(kParameters, parameters);
  state.insert(kThemeId, themeId);
  // An empty map is left out, so the stored state then has only "parameters" and "themeId".
  if (!otherThemes.isEmpty()) state.insert(kOtherThemes, otherThemes);
  return setState(state);
}

std::optional<QVariantMap> WorkingState::getState() {
  const QVariant v = SettingsStore::getStoredValue(kStateKey);
  // A stored value that does not come back as a dictionary (for example plain text) counts as no
  // state.
  if (!v.isValid() || v.typeId() != QMetaType::QVariantMap) return std::nullopt;
  return v.toMap();
}

bool WorkingState::setState(const QVariantMap &state) {
  return SettingsStore::setStoredValue(kStateKey, state);
}

QVariantMap WorkingState::createState(int themeId, const std::optional<QByteArray> &parameters) {
  QVariantMap state;
  if (parameters) state.insert(kParameters, *parameters);
  state.insert(kThemeId, themeId);
  // Embeds the current settings dictionary, read fresh through the settings getters.
  state.insert(kSettings, SettingsStore::getSettings());
  return state;
}

int WorkingState::themeIdOf(const QVariantMap &state) {
  bool ok = false;
  // The conversion goes through QVariant, so a stored text "7" gives 7, and "abc" or a missing key
  // gives 0.
  const int id = state.value(kThemeId).toInt(&ok);
  return ok ? id : 0;
}

QVariantMap WorkingState::otherThemesOf(const QVariantMap &state) {
  const QVariant v = state.value(kOtherThemes);
  // The type must match exactly; any other value gives an empty map rather than a conversion.
  return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

std::optional<QByteArray> WorkingState::parametersOf(const QVariantMap &state) {
  const QVariant v = state.value(kParameters);
  // Text or any other non-byte-array value gives none rather than being converted.
  if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
  return v.toByteArray();
}
