#include "app/ProjectActions.h"

#include <QtDebug>

#include "app/Controller.h"
#include "persistence/ProjectStore.h"

bool ProjectActions::saveProjectAs(const QString &name) {
  ThemePtr theme = controller_->theme();
  if (!theme || controller_->isExporting()) return false;
  ProjectWork work;
  work.themeId = controller_->currentThemeId();
  work.parameters = theme->serialize();
  work.imageNames = theme->getImageList();
  QString error;
  if (ProjectStore::saveProjectAs(name, work, &error)) return true;
  qWarning("The project %s was not saved: %s", qUtf8Printable(name), qUtf8Printable(error));
  return false;
}

bool ProjectActions::loadProject(const QString &name) {
  if (!controller_->isInitialised() || controller_->isExporting()) return false;
  QString error;
  const std::optional<ProjectContents> project = ProjectStore::loadProject(name, &error);
  if (!project) {
    qWarning("The project %s was not loaded: %s", qUtf8Printable(name), qUtf8Printable(error));
    return false;
  }
  controller_->changeTheme(project->themeId, project->parameters ? &*project->parameters : nullptr);
  controller_->settingsChanged();
  // The project's song, else the demo song it was saved with; a song that
  // already plays keeps playing.
  const QString song = project->songPath.isEmpty() ? Controller::demoSongPath() : project->songPath;
  if (!project->songPath.isEmpty() || controller_->currentAudioPath() != song) controller_->changeSong(song);
  return true;
}

bool ProjectActions::deleteProject(const QString &name) {
  return ProjectStore::deleteProject(name);
}
