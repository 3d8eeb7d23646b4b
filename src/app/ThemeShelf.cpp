/*
 * Keeps each set-aside theme's values in memory and its picture files on disk. put() stores the
 * values, empties the theme's folder and moves the named pictures and their ".quad" companions
 * into it. take() moves every file in that folder back into the writable folder and hands back the
 * values, if any. toStored() and fromStored() carry only the values map, so the pictures stay
 * wherever put() or take() last left them.
 */
#include "app/ThemeShelf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "persistence/WritableFolder.h"

namespace {

const QString kSquare = QStringLiteral(".quad");

// A picture name that stays inside the writable folder.
bool isPlainName(const QString &name) {
  // A name containing '/' (such as "../x"), and "." and ".." themselves, are refused, so writable
  // + name and folder + name stay one level deep.
  return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

// Moves a file, replacing what the target held.
bool moveReplacing(const QString &from, const QString &to) {
  // QFile::rename does not overwrite an existing target, so the target is removed first; the
  // isSymLink test also catches a dangling link, for which exists() reports false.
  if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) QFile::remove(to);
  return QFile::rename(from, to);
}

}  // namespace

QString ThemeShelf::folderOf(int index) {
  return WritableFolder::getWritablePath() + QStringLiteral("themes/%1/").arg(index);
}

void ThemeShelf::put(int index, const QByteArray &values, const QStringList &pictures) {
  values_[index] = values;
  const QString folder = folderOf(index);
  // What the folder held is older than the values now kept.
  QDir(folder).removeRecursively();
  const QString writable = WritableFolder::getWritablePath();
  for (const QString &name : pictures) {
    if (!isPlainName(name)) continue;
    // Each picture is tried under its own name and with kSquare appended, e.g. "image0.png" and
    // "image0.png.quad".
    for (const QString &file : {name, name + kSquare}) {
      if (!QFileInfo(writable + file).isFile()) continue;  // a picture of the resources
      // Without its folder the picture stays where it is.
      if (QDir().mkpath(folder)) moveReplacing(writable + file, folder + file);
    }
  }
}

std::optional<QByteArray> ThemeShelf::take(int index) {
  const QString folder = folderOf(index);
  const QString writable = WritableFolder::getWritablePath();
  // Hidden files are included; a moved file replaces a same-named picture already in the writable
  // folder.
  for (const QString &file : QDir(folder).entryList(QDir::Files | QDir::Hidden))
    moveReplacing(folder + file, writable + file);
  QDir(folder).removeRecursively();
  const auto it = values_.find(index);
  // The folder has already been emptied back, so pictures return even for a theme whose values
  // were never kept.
  if (it == values_.end()) return std::nullopt;
  const QByteArray values = it->second;
  values_.erase(it);
  return values;
}

void ThemeShelf::forget(int index) {
  values_.erase(index);
  QDir(folderOf(index)).removeRecursively();
}

QVariantMap ThemeShelf::toStored() const {
  QVariantMap stored;
  // Keys become decimal strings, e.g. index 3 is stored as "3".
  for (const auto &[index, values] : values_) stored.insert(QString::number(index), values);
  return stored;
}

void ThemeShelf::fromStored(const QVariantMap &stored) {
  values_.clear();
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    bool ok = false;
    const int index = it.key().toInt(&ok);
    // Keys such as "x" or "-1" and values that are not byte arrays are skipped; the map is
    // replaced, and no folder is touched.
    if (ok && index >= 0 && it.value().typeId() == QMetaType::QByteArray)
      values_[index] = it.value().toByteArray();
  }
}
