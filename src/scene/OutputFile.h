#pragma once
// The one way Quorrel writes a file it produces (movies, frames, copies of
// songs and pictures, stored files): never over something it must not touch,
// and never half.
//
//  - The file is written under a temporary name beside its place
//    (".NAME.part-XXXXXX") and renamed over the place only once it is
//    complete, so the place holds the old file or the complete new one; a
//    failed write (a full disk, a read-only folder) leaves the old file and
//    says why.
//  - The place must be a plain file or nothing: a folder, a FIFO, a device or
//    a socket is refused (a rename would replace it with a file).
//  - The place may not be one of the protected files or lie inside a
//    protected folder (compared by device and inode, so links and other
//    spellings count): the song being read, the program's own settings,
//    working song and project folders (see ownFiles in persistence/OwnFiles.h).
//
// Temporary files hold a lock while they are written; cleanStaleParts()
// removes the ones whose writer has died.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace output {

// What a write must never replace.
struct Protection {
  QStringList files;    // files that may not be written over
  QStringList folders;  // folders nothing inside may be written
  Protection &operator+=(const Protection &other) {
    files += other.files;
    folders += other.folders;
    return *this;
  }
};

// Why `path` may not be written; empty when it may.
QString refusal(const QString &path, const Protection &protection = {});

// A file being written under a temporary name beside its place; commit()
// puts it there. Destroyed without a commit, it removes the temporary file.
class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile();
  Q_DISABLE_COPY(PendingFile)

  // Checks the place and creates the temporary file (with the permissions a
  // new file would get). False with *error when refused or impossible.
  bool open(const QString &path, const Protection &protection, QString *error);
  // The temporary file, open for writing (-1 before open).
  int descriptor() const { return fd_; }
  QString temporaryPath() const { return temp_; }
  // Writes all of the bytes; false with *error on a short write.
  bool write(const char *data, qint64 size, QString *error);
  // Flushes the file to the disk, checks the place again and renames the
  // temporary file over it.
  bool commit(QString *error);
  // Removes the temporary file.
  void discard();

 private:
  QString path_, temp_;
  Protection protection_;
  int fd_ = -1;
};

// Writes the bytes to path as a whole (see above).
bool writeFile(const QString &path, const QByteArray &bytes, const Protection &protection, QString *error);

// Copies a plain file (never a FIFO, a device or a link's target outside) to
// path as a whole. `from` must be a plain file. `copied`, when given, hears
// the bytes copied so far after each piece.
bool copyFile(const QString &from, const QString &path, const Protection &protection, QString *error,
              const std::function<void(qint64)> &copied = {});

// Reads a plain file of at most maxBytes (a FIFO or a device is refused
// rather than waited on).
bool readFile(const QString &path, qint64 maxBytes, QByteArray *out, QString *error);

// Removes the temporary files in `folder` whose writer is gone (their lock
// is free); returns how many.
int cleanStaleParts(const QString &folder);

}  // namespace output
