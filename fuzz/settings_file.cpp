// "settings.ini" as any process finds it: every setting, the project list and
// the working state are read from it, and a setting is written into it.
#include <QFile>

#include "FuzzSupport.h"
#include "Invariants.h"
#include "app/ThemeSettingsSnapshot.h"
#include "persistence/SettingsStore.h"
#include "persistence/ProjectStore.h"
#include "persistence/SettingsGuard.h"
#include "persistence/WorkingState.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::startApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const QString path = SettingsStore::getSettingsFilePath();
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return 0;
  file.close();
  const ThemeSettings settings = themeSettingsFromStore();
  fuzz::require(settings.transitionFactor >= 0 && settings.transitionFactor <= 1);
  fuzz::require(settings.fadeTime >= 0);
  ProjectStore::getProjectNames();
  ProjectStore::getCurrentProjectTitle();
  WorkingState::getState();
  SettingsStore::getSettings();
  SettingsStore::setStoredValue("zoomFlag", false);
  fuzz::require(!SettingsStore::getDefaultZoomFlag());
  // What is left after the check passes it again unchanged.
  QStringList dropped;
  fuzz::require(settingsguard::makeSafe(path, &dropped) && dropped.isEmpty());
  return 0;
}
