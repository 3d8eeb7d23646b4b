/*
 * Proposes where an exported movie is saved and remembers the folder the user chose. suggestedName
 * builds a file name from the song and theme, folder prefers the remembered folder while it is
 * still a directory, and suggestedPath joins the two. remember writes under the same settings key
 * that folder reads.
 */
#include "ui/ExportDestination.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "persistence/SettingsStore.h"

namespace {
const QString kKey = QStringLiteral("exportFolder");
}  // namespace

namespace ExportDestination {

QString suggestedName(const QString &songName, const QString &themeName, const QString &extension) {
  // completeBaseName drops only the last suffix, so "live.set.mp3" gives "live.set"; a name that
  // is only ".mp3" gives an empty base and falls back to "Movie".
  QString song = QFileInfo(songName).completeBaseName();
  if (song.isEmpty()) song = QStringLiteral("Movie");
  QString name = themeName.isEmpty() ? song : song + QStringLiteral(" \u2013 ") + themeName;
  // Slashes and control characters cannot stand in a file name.
  static const QRegularExpression bad(QStringLiteral("[/\\\\\\x00-\\x1f]"));
  name.replace(bad, QStringLiteral("_"));
  return name + '.' + extension;
}

QString folder(const QString &fallback) {
  const QString last = SettingsStore::getStoredValue(kKey).toString();
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  if (!fallback.isEmpty()) return fallback;
  return QDir::homePath();
}

QString suggestedPath(const QString &songName, const QString &themeName, const QString &extension,
                      const QString &fallbackFolder) {
  return QDir(folder(fallbackFolder)).filePath(suggestedName(songName, themeName, extension));
}

void remember(const QString &moviePath) {
  if (moviePath.isEmpty()) return;
  SettingsStore::setStoredValue(kKey, QFileInfo(moviePath).absolutePath());
}

}  // namespace ExportDestination
