#include "persistence/WorkingState.h"

#include <QtDebug>

#include "persistence/Globals.h"
#include "themes/framework/ThemeManager.h"

namespace {
const QString kStateKey = QStringLiteral("state");
const QString kParameters = QStringLiteral("parameters");
const QString kThemeId = QStringLiteral("themeId");
const QString kSettings = QStringLiteral("settings");
}  // namespace

bool WorkingState::saveState() {
  ThemePtr theme = ThemeManager::getCurrentTheme();
  if (!theme) {
    qWarning("No current theme: the working state was not saved");
    return false;
  }
  QVariantMap state;
  state.insert(kParameters, theme->serialize());
  state.insert(kThemeId, ThemeManager::getCurrentThemeId());
  return setState(state);
}

std::optional<QVariantMap> WorkingState::getState() {
  const QVariant v = Globals::getStoredValue(kStateKey);
  if (!v.isValid() || v.typeId() != QMetaType::QVariantMap) return std::nullopt;
  return v.toMap();
}

bool WorkingState::setState(const QVariantMap &state) {
  return Globals::setStoredValue(kStateKey, state);
}

QVariantMap WorkingState::createState() {
  QVariantMap state;
  if (ThemePtr theme = ThemeManager::getCurrentTheme()) state.insert(kParameters, theme->serialize());
  state.insert(kThemeId, ThemeManager::getCurrentThemeId());
  state.insert(kSettings, Globals::getSettings());
  return state;
}

int WorkingState::themeIdOf(const QVariantMap &state) {
  bool ok = false;
  const int id = state.value(kThemeId).toInt(&ok);
  return ok ? id : 0;
}

std::optional<QByteArray> WorkingState::parametersOf(const QVariantMap &state) {
  const QVariant v = state.value(kParameters);
  if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
  return v.toByteArray();
}
