#include "cli/ProjectSandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "persistence/ProjectStore.h"
#include "persistence/SettingsStore.h"
#include "persistence/WritableFolder.h"
#include "scene/OutputFile.h"

namespace cli {

int openProject(SongThemeOptions *options, QString *error) {
  if (options->projectName.isEmpty()) return 0;
  if (!options->statePath.isEmpty() || options->themeArg) {
    *error = "--project brings its own theme and values: it cannot be combined with --state or --theme";
    return 2;
  }
  const auto project = ProjectStore::readProject(options->projectName, error);
  if (!project) return 1;

  // Kept until the process ends: the themes read pictures and settings from
  // the writable folder while they draw.
  static std::unique_ptr<QTemporaryDir> sandbox;
  sandbox = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/quorrel-project-XXXXXX");
  if (!sandbox->isValid()) {
    *error = "cannot create a temporary folder: " + sandbox->errorString();
    return 1;
  }
  const QString home = sandbox->path() + "/";
  // Locked while this process lives: a folder whose lock is free was left by
  // a killed process and is removed by the next one (ProjectStore::recover).
  static const int inUse =
      ::open(QFile::encodeName(home + ".in-use").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (inUse >= 0) ::flock(inUse, LOCK_EX | LOCK_NB);
  if (options->outPath.isEmpty()) options->outPath = WritableFolder::getOutputVideoFilePath();
  // The user's other settings (quality, song length) carry over.
  QString copyError;
  output::copyFile(SettingsStore::getSettingsFilePath(), home + "settings.ini", {}, &copyError);

  // The pictures are copied (themes write their derived pictures beside
  // them); the song is only read and is played from the project itself.
  for (const QString &name : QDir(project->folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
    if (name == "audio.wav") continue;
    if (!output::copyFile(project->folder + name, home + name, {}, &copyError)) {
      *error = "cannot copy '" + name + "' out of the project '" + options->projectName + "': " + copyError;
      return 1;
    }
  }
  qputenv("QUORREL_HOME", QFile::encodeName(sandbox->path()));
  if (project->settings) SettingsStore::setSettings(*project->settings);
  options->statePath = home + "state.dict";
  // A song given beside the project replaces the project's own (one look for
  // a whole catalogue of songs).
  if (options->songPath.isEmpty()) options->songPath = project->songPath;
  return 0;
}

}  // namespace cli
