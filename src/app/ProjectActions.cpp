#include "app/ProjectActions.h"

#include <QFileInfo>
#include <QtDebug>

#include "app/Controller.h"
#include "persistence/ProjectStore.h"
#include "persistence/SettingsStore.h"

namespace {

// The title of the project whose changes are not saved (absent when none).
const QString kUnsavedKey = QStringLiteral("unsavedProjectTitle");

}  // namespace

ProjectActions::ProjectActions(Controller *controller, QObject *parent)
    : QObject(parent), controller_(controller) {
  // The project of the last launch is still open when it is still there.
  const QString title = ProjectStore::getCurrentProjectTitle().value_or(QString());
  if (!title.isEmpty() && QFileInfo(ProjectStore::getProjectPath(title)).isDir()) {
    open_ = title;
    modified_ = SettingsStore::getStoredValue(kUnsavedKey).toString() == title;
  }
  connect(controller_, &Controller::workChanged, this, &ProjectActions::workChanged);
}

void ProjectActions::setOpen(const QString &name, bool modified) {
  if (name == open_ && modified == modified_) return;
  open_ = name;
  modified_ = modified;
  if (!name.isEmpty() && modified)
    SettingsStore::setStoredValue(kUnsavedKey, name);
  else
    SettingsStore::removeStoredValue(kUnsavedKey);
  emit openProjectChanged();
}

void ProjectActions::workChanged() {
  if (applying_ || open_.isEmpty()) return;
  setOpen(open_, true);
}

bool ProjectActions::saveProjectAs(const QString &name) {
  ThemePtr theme = controller_->theme();
  if (!theme || controller_->isExporting()) return false;
  ProjectWork work;
  work.themeId = controller_->currentThemeId();
  work.parameters = theme->serialize();
  work.imageNames = theme->getImageList();
  QString error;
  if (!ProjectStore::saveProjectAs(name, work, &error)) {
    qWarning("The project %s was not saved: %s", qUtf8Printable(name), qUtf8Printable(error));
    return false;
  }
  setOpen(name, false);
  emit projectSaved(name);
  return true;
}

bool ProjectActions::saveOpenProject() {
  const QString name = open_;
  if (name.isEmpty() || !saveProjectAs(name)) return false;
  ProjectStore::putNameFirst(name);
  ProjectStore::setCurrentProjectTitle(name);
  return true;
}

bool ProjectActions::loadProject(const QString &name) {
  if (!controller_->isInitialised() || controller_->isExporting()) return false;
  // The theme on screen keeps its values and pictures aside, as after a
  // switch, before the project's files take their names.
  controller_->setThemeAside();
  QString error;
  const std::optional<ProjectContents> project = ProjectStore::loadProject(name, &error);
  if (!project) {
    controller_->bringThemeBack();
    qWarning("The project %s was not loaded: %s", qUtf8Printable(name), qUtf8Printable(error));
    return false;
  }
  applying_ = true;
  controller_->changeTheme(project->themeId, project->parameters ? &*project->parameters : nullptr);
  controller_->settingsChanged();
  // The project's song, else the demo song it was saved with; a song that
  // already plays keeps playing.
  const QString song = project->songPath.isEmpty() ? Controller::demoSongPath() : project->songPath;
  if (!project->songPath.isEmpty() || controller_->currentAudioPath() != song) controller_->changeSong(song);
  applying_ = false;
  setOpen(name, false);
  return true;
}

bool ProjectActions::deleteProject(const QString &name) {
  const bool removed = ProjectStore::deleteProject(name);
  // Nothing is left to save the work into.
  if (removed && name == open_) setOpen(QString(), false);
  return removed;
}
