#include "persistence/ProjectStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtDebug>
#include <cstdio>

#include "persistence/PropertyListFile.h"
#include "persistence/SettingsStore.h"
#include "persistence/WorkingState.h"
#include "persistence/WritableFolder.h"

namespace {

const QString kProjects = QStringLiteral("projects");
const QString kStateFile = QStringLiteral("state.dict");
const QString kSong = QStringLiteral("audio.wav");
const QString kNamesKey = QStringLiteral("projects");
const QString kCurrentTitleKey = QStringLiteral("currentProjectTitle");

void setError(QString *error, const QString &text) {
  if (error) *error = text;
}

// Renames within the writable folder (one file system); folders included.
bool moveEntry(const QString &from, const QString &to) {
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The plain files directly in a folder (hidden ones too), sorted by name.
QStringList filesIn(const QString &folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The working files a load replaces: every file directly in the writable
// folder except the settings store, which also holds the project list.
QStringList workingFiles(const QString &writable) {
  const QString settings = QFileInfo(SettingsStore::getSettingsFilePath()).fileName();
  QStringList names;
  for (const QString &name : filesIn(writable))
    if (!name.startsWith(settings)) names << name;
  return names;
}

// Moves the named files from one folder to another; on a failure moves the
// ones already moved back and returns false.
bool moveAll(const QStringList &names, const QString &from, const QString &to) {
  for (qsizetype i = 0; i < names.size(); ++i) {
    if (moveEntry(from + names[i], to + names[i])) continue;
    for (qsizetype j = i - 1; j >= 0; --j) moveEntry(to + names[j], from + names[j]);
    return false;
  }
  return true;
}

}  // namespace

bool ProjectStore::isUsableName(const QString &name) {
  return !name.isEmpty() && !name.contains('/') && !name.contains(QChar(0)) && name != "." && name != "..";
}

QString ProjectStore::getProjectsPath() {
  return WritableFolder::getWritablePath() + kProjects + "/";
}

QString ProjectStore::getProjectPath(const QString &name) {
  if (!isUsableName(name)) return QString();
  return getProjectsPath() + name + "/";
}

bool ProjectStore::saveProjectAs(const QString &name, const ProjectWork &work, QString *error) {
  if (!isUsableName(name)) {
    setError(error, "'" + name + "' cannot be a project name");
    return false;
  }
  const QString writable = WritableFolder::getWritablePath();
  const QString projects = getProjectsPath();
  if (!QFileInfo(projects).isDir() && !QDir().mkdir(projects)) {
    setError(error, "cannot create the folder '" + projects + "'");
    return false;
  }

  // The new version is built beside the projects and swapped in at the end.
  QTemporaryDir building(projects + ".saving-XXXXXX");
  if (!building.isValid()) {
    setError(error, "cannot create a folder in '" + projects + "': " + building.errorString());
    return false;
  }
  const QString next = building.path() + "/";

  if (QFileInfo(writable + kSong).isFile() && !QFile::copy(writable + kSong, next + kSong)) {
    setError(error, "cannot copy the song into the project");
    return false;
  }
  // Pictures the theme shows from its resources are not in the writable
  // folder and are not copied; a name listed twice is copied once.
  for (const QString &picture : work.imageNames) {
    if (picture.contains('/') || !isUsableName(picture) || picture == kStateFile || picture == kSong)
      continue;
    if (QFileInfo(writable + picture).isFile() && !QFileInfo::exists(next + picture))
      QFile::copy(writable + picture, next + picture);
  }

  QVariantMap state;
  state.insert("parameters", work.parameters);
  state.insert("themeId", work.themeId);
  state.insert("settings", SettingsStore::getSettings());
  QString writeError;
  if (!plistfile::write(next + kStateFile, state, &writeError)) {
    setError(error, writeError);
    return false;
  }

  // Swap: the older version steps aside, the new one takes its name, and
  // the older one is removed only once that has worked.
  const QString target = projects + name;
  QTemporaryDir replaced(projects + ".replaced-XXXXXX");
  const bool hadOld = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
  if (hadOld) {
    if (!replaced.isValid() || !moveEntry(target, replaced.path() + "/old")) {
      setError(error, "cannot replace the project folder '" + target + "'");
      return false;
    }
  }
  if (!moveEntry(building.path(), target)) {
    if (hadOld) moveEntry(replaced.path() + "/old", target);
    setError(error, "cannot move the new project into '" + target + "'");
    return false;
  }
  building.setAutoRemove(false);
  return true;
}

std::optional<ProjectContents> ProjectStore::readProject(const QString &name, QString *error) {
  if (!isUsableName(name)) {
    setError(error, "'" + name + "' cannot be a project name");
    return std::nullopt;
  }
  const QString folder = getProjectPath(name);
  if (!QFileInfo(getProjectsPath()).isDir() || !QFileInfo(folder).isDir()) {
    setError(error, "there is no project '" + name + "'");
    return std::nullopt;
  }
  QString readError;
  const std::optional<QVariantMap> state = plistfile::read(folder + kStateFile, &readError);
  if (!state) {
    setError(error, "the project '" + name + "' cannot be read: " + readError);
    return std::nullopt;
  }
  ProjectContents contents;
  contents.folder = folder;
  contents.themeId = WorkingState::themeIdOf(*state);
  contents.parameters = WorkingState::parametersOf(*state);
  const QVariant settings = state->value("settings");
  if (settings.typeId() == QMetaType::QVariantMap) contents.settings = settings.toMap();
  if (QFileInfo(folder + kSong).isFile()) contents.songPath = folder + kSong;
  return contents;
}

std::optional<ProjectContents> ProjectStore::loadProject(const QString &name, QString *error) {
  if (!isUsableName(name)) {
    setError(error, "'" + name + "' cannot be a project name");
    return std::nullopt;
  }
  const QString folder = getProjectPath(name);
  if (QFileInfo(getProjectsPath()).isDir() && !QFileInfo(folder).isDir()) qWarning("Folder doesn't exist");
  std::optional<ProjectContents> contents = readProject(name, error);
  if (!contents) return std::nullopt;

  // Everything is copied out of the project before a working file is touched.
  const QString writable = WritableFolder::getWritablePath();
  QTemporaryDir staging(writable + ".loading-XXXXXX");
  QTemporaryDir previous(writable + ".previous-XXXXXX");
  if (!staging.isValid() || !previous.isValid()) {
    qWarning("File load err");
    setError(error, "cannot create a folder in '" + writable + "'");
    return std::nullopt;
  }
  const QString staged = staging.path() + "/", aside = previous.path() + "/";
  // A project never brings a settings store of its own (its settings are in
  // "state.dict"); a file of that name is left out rather than replacing the
  // user's.
  QStringList projectFiles = filesIn(folder);
  const QString settings = QFileInfo(SettingsStore::getSettingsFilePath()).fileName();
  projectFiles.removeIf([&settings](const QString &name) { return name.startsWith(settings); });
  for (const QString &file : projectFiles) {
    if (!QFile::copy(folder + file, staged + file)) {
      qWarning("File load err");
      setError(error, "cannot copy '" + file + "' out of the project '" + name + "'");
      return std::nullopt;
    }
  }

  // The exchange: the working files step aside, the project's move in; a
  // failure on the way puts everything back.
  const QStringList current = workingFiles(writable);
  if (!moveAll(current, writable, aside)) {
    qWarning("File load err");
    setError(error, "cannot move the working files aside");
    return std::nullopt;
  }
  if (!moveAll(projectFiles, staged, writable)) {
    moveAll(current, aside, writable);
    qWarning("File load err");
    setError(error, "cannot move the project's files into '" + writable + "'");
    return std::nullopt;
  }

  if (contents->settings) SettingsStore::setSettings(*contents->settings);
  contents->folder = writable;
  contents->songPath = QFileInfo(writable + kSong).isFile() ? writable + kSong : QString();
  return contents;
}

bool ProjectStore::deleteProject(const QString &name) {
  if (!isUsableName(name)) return false;
  const QString folder = getProjectsPath() + name;
  const QFileInfo info(folder);
  if (!QFileInfo(getProjectsPath()).isDir() || !info.isDir()) return false;
  // A linked folder: only the link goes, never what it points to.
  if (info.isSymLink()) return QFile::remove(folder);
  return QDir(folder).removeRecursively();
}

// --- the name list

QStringList ProjectStore::getProjectNames() {
  const QVariant v = SettingsStore::getStoredValue(kNamesKey);
  // QSettings reads a one-entry list back as a plain string.
  if (v.typeId() == QMetaType::QString) return {v.toString()};
  return v.toStringList();
}

bool ProjectStore::setProjectNames(const QStringList &names) {
  return SettingsStore::setStoredValue(kNamesKey, names);
}

std::optional<QString> ProjectStore::getCurrentProjectTitle() {
  const QVariant v = SettingsStore::getStoredValue(kCurrentTitleKey);
  if (!v.isValid()) return std::nullopt;
  return v.toString();
}

bool ProjectStore::setCurrentProjectTitle(const QString &name) {
  return SettingsStore::setStoredValue(kCurrentTitleKey, name);
}

void ProjectStore::putNameFirst(const QString &name) {
  QStringList names = getProjectNames();
  names.removeAll(name);
  names.prepend(name);
  setProjectNames(names);
}

bool ProjectStore::removeName(const QString &name) {
  QStringList names = getProjectNames();
  const qsizetype at = names.indexOf(name);
  if (at < 0) return false;
  names.removeAt(at);
  setProjectNames(names);
  return true;
}

bool ProjectStore::saveNamed(const QString &name, const ProjectWork &work, QString *error) {
  if (!saveProjectAs(name, work, error)) return false;
  putNameFirst(name);
  setCurrentProjectTitle(name);
  return true;
}

std::optional<ProjectContents> ProjectStore::openNamed(const QString &name, QString *error) {
  std::optional<ProjectContents> contents = loadProject(name, error);
  if (contents) setCurrentProjectTitle(name);
  return contents;
}

bool ProjectStore::deleteNamed(const QString &name) {
  removeName(name);
  return deleteProject(name);
}
