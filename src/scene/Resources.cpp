/*
 * Picks the first existing folder among the environment variable, two places beside the executable
 * and the compile-time build folder, and returns it absolute with a trailing slash; resourcePath
 * joins a bare file name to it and returns the path only when that file exists.
 */
#include "scene/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace scene {

static bool usableFolder(const QString &path) {
  return !path.isEmpty() && QFileInfo(path).isDir();
}

QString resourceFolder() {
  QStringList candidates;
  const QString env = qEnvironmentVariable("QUORREL_RESOURCES");
  if (!env.isEmpty()) candidates << env;
  // applicationDirPath needs an application object, so without one only the other two candidates
  // are tried.
  if (QCoreApplication::instance()) {
    const QString appDir = QCoreApplication::applicationDirPath();
    candidates << appDir + "/resources" << appDir + "/../share/quorrel/resources";
  }
  candidates << QStringLiteral(QUORREL_BUILD_RESOURCE_DIR);
  for (const QString &c : candidates) {
    if (usableFolder(c)) {
      QString path = QDir(c).absolutePath();
      if (!path.endsWith('/')) path += '/';
      return path;
    }
  }
  return {};
}

QString resourcePath(const QString &name) {
  if (name.isEmpty() || name.contains('/') || name.contains('\\') || name == "." || name == "..")
    return {};
  const QString folder = resourceFolder();
  if (folder.isEmpty()) return {};
  const QString path = folder + name;
  return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace scene
