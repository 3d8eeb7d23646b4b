#include "persistence/OwnFiles.h"

#include "persistence/Globals.h"

namespace ownfiles {

output::Protection protection() {
  const QString writable = Globals::getWritablePath();
  output::Protection p;
  p.files << Globals::getSettingsFilePath() << writable + "audio.wav" << writable + "state.dict";
  p.folders << writable + "projects";
  return p;
}

}  // namespace ownfiles
