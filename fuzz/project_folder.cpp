// Project folders as another program (or a damaged disk) may leave them:
// files, FIFOs, links and folders of any names and contents, read by
// `render --project` and loaded into the writable folder.
//
// Input: records of [kind][name length][name][content length (2 bytes)]
// [content]; kind % 4: 0 a file, 1 a FIFO, 2 a link to the content, 3 a
// folder. The names "state.dict" and "audio.wav" come out often enough, as
// the first bytes of a name pick them.
#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include "FuzzSupport.h"
#include "Invariants.h"
#include "persistence/ProjectStore.h"
#include "persistence/WritableFolder.h"
#include "themes/framework/ThemeManager.h"

namespace {

QString nameOf(const QByteArray &raw) {
  if (raw.startsWith('s')) return "state.dict";
  if (raw.startsWith('a')) return "audio.wav";
  QString name = QString::fromUtf8(raw);
  name.remove('/');
  name.remove(QChar(0));
  return name.isEmpty() || name == "." || name == ".." ? QString("x") : name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::startApplication();
  ProjectStore::setThemeCount(&ThemeManager::getNumThemes);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString home = WritableFolder::getWritablePath();
  // A clean writable folder for each input.
  for (const QString &name :
       QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    const QFileInfo info(home + name);
    if (info.isDir() && !info.isSymLink())
      QDir(home + name).removeRecursively();
    else
      QFile::remove(home + name);
  }
  const QString folder = home + "projects/F/";
  QDir().mkpath(folder);
  size_t at = 0;
  while (at + 4 <= size) {
    const int kind = data[at] % 4;
    const size_t nameLength = std::min<size_t>(data[at + 1] % 32, size - at - 2);
    const QString name =
        nameOf(QByteArray(reinterpret_cast<const char *>(data + at + 2), qsizetype(nameLength)));
    at += 2 + nameLength;
    if (at + 2 > size) break;
    const size_t length = std::min<size_t>(size_t(data[at]) << 8 | data[at + 1], size - at - 2);
    const QByteArray content(reinterpret_cast<const char *>(data + at + 2), qsizetype(length));
    at += 2 + length;
    const QByteArray path = QFile::encodeName(folder + name);
    // One entry per name (writing into a FIFO made before would block here).
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0) continue;
    if (kind == 0) {
      QFile f(folder + name);
      if (f.open(QIODevice::WriteOnly)) f.write(content);
    } else if (kind == 1) {
      ::mkfifo(path.constData(), 0600);
    } else if (kind == 2) {
      QFile::link(QString::fromUtf8(content), folder + name);
    } else {
      QDir().mkdir(folder + name);
    }
  }
  QString error;
  const bool readable = ProjectStore::readProject("F", &error).has_value();
  if (!readable) fuzz::require(!error.isEmpty());
  const auto loaded = ProjectStore::loadProject("F", &error);
  fuzz::require(loaded.has_value() == readable);
  // Whatever was loaded is plain files in the writable folder.
  if (loaded)
    for (const QFileInfo &info : QDir(home).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
      fuzz::require(info.isFile() && !info.isSymLink());
  return 0;
}
