/*
 * Lists the settings file, the working song, the loaded state and the projects folder as protected
 * from being overwritten by output.
 */
#include "persistence/OwnFiles.h"

#include "persistence/SettingsStore.h"
#include "persistence/WritableFolder.h"

namespace ownfiles {

output::Protection protection() {
  const QString writable = WritableFolder::getWritablePath();
  output::Protection p;
  p.files << SettingsStore::getSettingsFilePath() << writable + "audio.wav" << writable + "state.dict";
  p.folders << writable + "projects";
  return p;
}

}  // namespace ownfiles
