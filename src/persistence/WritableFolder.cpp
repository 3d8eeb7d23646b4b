/*
 * Finds the folder where settings and work are saved. It uses QUORREL_HOME when that is set,
 * otherwise "Quorrel" under the generic data location. Each lookup checks that the folder can be
 * created and used, and caches the result under a mutex per distinct folder text. The other
 * functions build paths inside that folder, test for files, and delete entries in it.
 */
#include "persistence/WritableFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>

#include <unistd.h>

#include "scene/Files.h"

QString WritableFolder::getWritablePath() {
  QString folder = qEnvironmentVariable("QUORREL_HOME");
  if (folder.isEmpty())
    folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quorrel");
  checkWritableFolder(folder);
  // The trailing slash lets callers append a file name directly, as in "settings.ini".
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}

namespace {
std::mutex g_folderMutex;
QString g_checkedFolder;
bool g_folderUsable = false;
}  // namespace

bool WritableFolder::checkWritableFolder(const QString &folder) {
  // Created on first use; the check is skipped while the folder stays the
  // same (this runs for every settings read).
  std::lock_guard lock(g_folderMutex);
  // The cache is keyed on the folder text only, so a folder that stops being usable later is not
  // checked again.
  if (folder == g_checkedFolder) return g_folderUsable;
  g_checkedFolder = folder;
  // Write permission lets files be created, and search permission lets them be reached.
  g_folderUsable = QDir().mkpath(folder) && QFileInfo(folder).isDir() &&
                   ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
  // Said once per folder: everything that would be saved there is lost.
  if (!g_folderUsable)
    qWarning("The writable folder %s cannot be used: settings and work cannot be saved", qPrintable(folder));
  return g_folderUsable;
}

bool WritableFolder::isWritablePathUsable() {
  // Runs the check for the current folder, so the flag read below belongs to it.
  getWritablePath();
  std::lock_guard lock(g_folderMutex);
  return g_folderUsable;
}

QString WritableFolder::getPathToFileInWritablePath(const QString &name) {
  return fileInFolder(getWritablePath(), name);
}

QString WritableFolder::getOutputVideoFilePath() {
  return getPathToFileInWritablePath(QStringLiteral("output.mp4"));
}

bool WritableFolder::deleteFileInWritablePathIfExist(const QString &name) {
  // Never the writable folder itself ("", ".", "a/..").
  const QString cleaned = QDir::cleanPath(name);
  // QDir::cleanPath turns "a/.." into ".", so that name is refused too.
  if (cleaned.isEmpty() || cleaned == ".") return false;
  const QString path = getPathToFileInWritablePath(name);
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  // A broken symbolic link reports as not existing yet is still a link, so it is removed as well.
  if (!info.exists() && !info.isSymLink()) return false;
  // A link to a directory is removed as a link; the directory it points to is left alone.
  if (info.isDir() && !info.isSymLink())
    QDir(path).removeRecursively();
  else
    QFile::remove(path);
  // Returns true once a removal was tried, whatever its result.
  return true;
}

bool WritableFolder::fileExistAtPath(const QString &path) {
  return !path.isEmpty() && QFileInfo::exists(path);
}
