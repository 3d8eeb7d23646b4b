#include "app/PictureFiles.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>

#include "scene/Files.h"
#include "scene/OutputFile.h"
#include "themes/framework/ImageStore.h"
#include "themes/framework/ThemeSettings.h"

namespace {

// The parameter's files in the folder now: every stored-picture name of the
// parameter (any slot, square copies, blurred copies) and the files the record
// names, with their square and blurred companions.
QStringList filesOf(int parameterIndex, const QString &folder, const ThemeParameter *record) {
  QStringList names;
  for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
    if (isStoredPictureOf(name, parameterIndex)) names << name;
  if (record) {
    QStringList values;
    if (record->valueString) values << *record->valueString;
    if (record->valueList)
      for (const Value &v : *record->valueList) values << v.toString();
    for (const QString &value : values) {
      if (value.isEmpty()) continue;
      for (const QString &name : {value, squareCopyName(value), cachedFilename(value)}) {
        const QString path = fileInFolder(folder, name);
        // Only plain names of files directly in the folder.
        if (!path.isEmpty() && !name.contains('/') && QFileInfo(path).isFile() && !names.contains(name))
          names << name;
      }
    }
  }
  return names;
}

// A second name for the file's contents: a hard link, else a copy.
bool keep(const QString &from, const QString &to) {
  if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
  QString ignored;
  return output::copyFile(from, to, {}, &ignored);
}

// Kept files of a program that ended without cleaning up (a crash) are
// removed; the folders carry the process id of their program.
void removeLeftovers(const QString &undoFolder) {
  static QString done;
  if (done == undoFolder) return;
  done = undoFolder;
  const QRegularExpression pattern(QStringLiteral("^pictures-(\\d+)-"));
  for (const QString &name : QDir(undoFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch()) continue;
    const qint64 pid = m.captured(1).toLongLong();
    if (pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    QDir(undoFolder + '/' + name).removeRecursively();
  }
}

}  // namespace

std::shared_ptr<PictureFiles> PictureFiles::take(const ThemeParameter &record, QString *error) {
  std::shared_ptr<PictureFiles> files(new PictureFiles);
  files->parameterIndex_ = record.index;
  files->writable_ = currentThemeSettings().writableFolder;
  if (files->writable_.isEmpty()) {
    if (error) *error = QStringLiteral("There is no folder to keep pictures in");
    return nullptr;
  }
  const QString undoFolder = files->writable_ + QStringLiteral(".undo");
  if (!QDir().mkpath(undoFolder)) {
    if (error) *error = QStringLiteral("Could not create %1").arg(undoFolder);
    return nullptr;
  }
  removeLeftovers(undoFolder);
  files->kept_ =
      std::make_unique<QTemporaryDir>(undoFolder + QStringLiteral("/pictures-%1-XXXXXX").arg(::getpid()));
  if (!files->kept_->isValid()) {
    if (error) *error = files->kept_->errorString();
    return nullptr;
  }
  files->names_ = filesOf(record.index, files->writable_, &record);
  for (const QString &name : files->names_) {
    if (!keep(files->writable_ + name, files->kept_->filePath(name))) {
      if (error) *error = QStringLiteral("Could not keep a copy of %1").arg(name);
      return nullptr;
    }
  }
  return files;
}

bool PictureFiles::restore(const PictureFiles &others, QString *error, bool *touched) const {
  if (touched) *touched = false;
  auto fail = [&](const QString &why) {
    if (error) *error = why;
    return false;
  };
  if (!QFileInfo(writable_).isDir()) return fail(QStringLiteral("The folder %1 is gone").arg(writable_));
  QStringList tracked = names_;
  for (const QStringList &more : {others.names_, filesOf(parameterIndex_, writable_, nullptr)})
    for (const QString &name : more)
      if (!tracked.contains(name)) tracked << name;

  // Copy every file to be written back next to its place first.
  QStringList staged, removed;
  auto unstage = [&] {
    for (const QString &name : staged) QFile::remove(writable_ + QStringLiteral(".restoring-") + name);
  };
  for (const QString &name : tracked) {
    const QString live = writable_ + name;
    if (!names_.contains(name)) {
      if (QFileInfo::exists(live)) removed << name;
      continue;
    }
    const QString kept = kept_->filePath(name);
    if (!QFileInfo(kept).isFile()) {
      unstage();
      return fail(QStringLiteral("The kept copy of %1 is gone").arg(name));
    }
    if (sameFile(live, kept)) continue;
    // Never over a folder, FIFO or device that took the picture's name.
    if (const QString why = output::refusal(live); !why.isEmpty()) {
      unstage();
      return fail(QStringLiteral("Could not put back %1: %2").arg(name, why));
    }
    const QString temp = writable_ + QStringLiteral(".restoring-") + name;
    QFile::remove(temp);
    // A copy rather than a link: the kept file must stay as it is whatever
    // later happens to the restored one.
    QString why;
    if (!output::copyFile(kept, temp, {}, &why)) {
      unstage();
      return fail(QStringLiteral("Could not write %1: %2").arg(temp, why));
    }
    staged << name;
  }
  // Then move them in and delete what was not there.
  if (touched) *touched = !staged.isEmpty() || !removed.isEmpty();
  QStringList failures;
  for (const QString &name : staged) {
    const QByteArray from = QFile::encodeName(writable_ + QStringLiteral(".restoring-") + name);
    if (std::rename(from.constData(), QFile::encodeName(writable_ + name).constData()) != 0) failures << name;
  }
  for (const QString &name : removed)
    if (!QFile::remove(writable_ + name)) failures << name;
  if (!failures.isEmpty()) {
    unstage();
    return fail(QStringLiteral("Could not put back %1").arg(failures.join(QStringLiteral(", "))));
  }
  return true;
}
