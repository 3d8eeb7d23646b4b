/*
 * Keeps the recent-songs list under one settings key. list() cleans what is stored, dropping empty
 * and repeated paths and cutting it to kMax, and add and remove rewrite the whole list through it.
 */
#include "ui/RecentSongs.h"

#include <QFileInfo>

#include "persistence/SettingsStore.h"

namespace {
const QString kKey = QStringLiteral("recentSongs");

void store(const QStringList &paths) {
  SettingsStore::setStoredValue(kKey, paths);
}
}  // namespace

namespace RecentSongs {

QStringList list() {
  QStringList paths = SettingsStore::getStoredValue(kKey).toStringList();
  paths.removeAll(QString());
  paths.removeDuplicates();
  return paths.mid(0, kMax);
}

void add(const QString &path) {
  if (path.isEmpty()) return;
  // Absolute paths make "song.wav" and "./song.wav" one entry.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList paths = list();
  paths.removeAll(absolute);
  paths.prepend(absolute);
  store(paths.mid(0, kMax));
}

void remove(const QString &path) {
  QStringList paths = list();
  paths.removeAll(QFileInfo(path).absoluteFilePath());
  store(paths);
}

void clear() {
  store({});
}

}  // namespace RecentSongs
