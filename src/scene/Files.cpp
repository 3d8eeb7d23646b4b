/*
 * Joins a name onto a folder, refusing names that would climb out of it, and tells whether two
 * paths reach one file by comparing stat's device and inode.
 */
#include "scene/Files.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

QString fileInFolder(const QString &folder, const QString &name) {
  if (folder.isEmpty()) return QString();
  const QString cleaned = QDir::cleanPath(name);
  const bool escapes = name.contains(QChar(0)) || QDir::isAbsolutePath(name) || name.startsWith('/') ||
                       cleaned == ".." || cleaned.startsWith("../");
  if (escapes) {
    qWarning("Refused a file name outside the writable folder: %s", qPrintable(name));
    return QString();
  }
  // No separator is added, so `folder` must already end in "/".
  return folder + name;
}

bool sameFile(const QString &a, const QString &b) {
  struct stat sa {
  }, sb{};
  // A path that stat cannot resolve, such as a missing file, makes the result false.
  return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
         ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}
