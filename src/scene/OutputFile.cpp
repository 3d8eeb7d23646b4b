/*
 * Writes files by filling a temporary file beside the target and renaming it over the target only
 * after every byte is written and flushed, so the target holds either the old file or the complete
 * new one. refusal() rejects folders, devices, FIFOs, sockets, protected files and anything under
 * a protected folder, comparing device and inode; PendingFile runs it at open() and again at
 * commit() because the place can change in between. PendingFile owns the descriptor and the
 * temporary path, and an uncommitted temporary is unlinked by discard() or the destructor.
 * writeFile and copyFile call open, write and commit in that order, and cleanStaleParts relies on
 * the lock taken at open to tell a live writer's file from a leftover.
 */
#include "scene/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace output {

namespace {

QString systemError() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

bool sameInode(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the folder (or a folder above it) is the protected one.
bool inside(const QString &folder, const struct stat &protectedFolder) {
  // Walks from the folder up through each parent, stat-ing each level; "/a/b" checks "/a/b", "/a"
  // and "/", and stops once path() returns the same string. Levels that cannot be stat-ed are
  // skipped, not treated as a match.
  QString at = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  while (true) {
    struct stat st {};
    if (::stat(QFile::encodeName(at).constData(), &st) == 0 && sameInode(st, protectedFolder)) return true;
    const QString up = QFileInfo(at).path();
    if (up == at || at.isEmpty()) return false;
    at = up;
  }
}

// For "/out/movie.mp4" this gives "/out/.movie.mp4.part-XXXXXX". It lies in the same folder, so
// the later rename stays on one filesystem.
QString partPattern(const QString &path) {
  const QFileInfo info(path);
  return info.absolutePath() + "/." + info.fileName() + ".part-XXXXXX";
}

}  // namespace

QString refusal(const QString &path, const Protection &protection) {
  if (path.isEmpty()) return "no file was named";
  const QFileInfo info(path);
  const QByteArray encoded = QFile::encodeName(info.absoluteFilePath());
  struct stat target {};
  // A missing target is allowed. The protected-file loop below then matches nothing, because there
  // is no existing file to replace.
  const bool exists = ::stat(encoded.constData(), &target) == 0;
  if (exists && S_ISDIR(target.st_mode)) return "'" + path + "' is a folder";
  if (exists && !S_ISREG(target.st_mode))
    return "'" + path + "' is not a plain file (a device, FIFO or socket)";
  struct stat folder {};
  if (::stat(QFile::encodeName(info.absolutePath()).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode))
    return "the folder of '" + path + "' does not exist";
  // The match is by device and inode, so a hard link or another spelling of a protected file is
  // refused too.
  for (const QString &file : protection.files) {
    struct stat st {};
    if (exists && !file.isEmpty() && ::stat(QFile::encodeName(file).constData(), &st) == 0 &&
        sameInode(st, target))
      return "'" + path + "' is " + QFileInfo(file).fileName() + ", which Quorrel does not write over";
  }
  for (const QString &protectedFolder : protection.folders) {
    struct stat st {};
    if (protectedFolder.isEmpty() || ::stat(QFile::encodeName(protectedFolder).constData(), &st) != 0)
      continue;
    if (inside(info.absolutePath(), st))
      return "'" + path + "' lies in " + QDir::cleanPath(protectedFolder) +
             ", which Quorrel keeps for itself";
  }
  return {};
}

PendingFile::~PendingFile() {
  discard();
}

bool PendingFile::open(const QString &path, const Protection &protection, QString *error) {
  // Reopening first drops any earlier uncommitted temporary file.
  discard();
  if (const QString why = refusal(path, protection); !why.isEmpty()) {
    if (error) *error = why;
    return false;
  }
  // mkostemp fills in the X's in place, so `pattern` holds the real temporary name afterwards.
  QByteArray pattern = QFile::encodeName(partPattern(path));
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = QString("cannot write %1: %2").arg(path, systemError());
    return false;
  }
  // Held while the file is written: a lock that is free marks a leftover.
  ::flock(fd, LOCK_EX | LOCK_NB);
  // The umask can only be read by setting it, so it is restored at once. With umask 022 the file
  // gets 0644 instead of mkostemp's owner-only mode.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  fd_ = fd;
  temp_ = QFile::decodeName(pattern);
  path_ = path;
  protection_ = protection;
  return true;
}

bool PendingFile::write(const char *data, qint64 size, QString *error) {
  while (size > 0) {
    // Each call writes at most 1 GiB, and partial writes advance `data`. EINTR is retried, and a
    // return of zero is reported as no room.
    const ssize_t n = ::write(fd_, data, size_t(std::min<qint64>(size, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error) *error = QString("cannot write %1: %2").arg(path_, n < 0 ? systemError() : "no room");
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

bool PendingFile::commit(QString *error) {
  if (fd_ < 0) {
    if (error) *error = "nothing is being written";
    return false;
  }
  // Flushing before the rename keeps the data from reaching disk after the new name does.
  if (::fsync(fd_) != 0) {
    if (error) *error = QString("cannot write %1: %2").arg(path_, systemError());
    return false;
  }
  // The place may have changed while the file was written.
  if (const QString why = refusal(path_, protection_); !why.isEmpty()) {
    if (error) *error = why;
    return false;
  }
  // On failure the temporary file and descriptor stay open until discard() or the destructor
  // removes them.
  if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(path_).constData()) != 0) {
    if (error) *error = QString("cannot put the file at %1: %2").arg(path_, systemError());
    return false;
  }
  ::close(fd_);
  fd_ = -1;
  temp_.clear();
  return true;
}

void PendingFile::discard() {
  // After a commit temp_ is empty, so the committed file is never unlinked here.
  if (!temp_.isEmpty()) ::unlink(QFile::encodeName(temp_).constData());
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  temp_.clear();
}

bool writeFile(const QString &path, const QByteArray &bytes, const Protection &protection, QString *error) {
  PendingFile file;
  return file.open(path, protection, error) && file.write(bytes.constData(), bytes.size(), error) &&
         file.commit(error);
}

bool copyFile(const QString &from, const QString &path, const Protection &protection, QString *error,
              const std::function<void(qint64)> &copied) {
  // O_NOFOLLOW refuses a link as the last path component, and O_NONBLOCK keeps opening a FIFO from
  // waiting for a writer.
  const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  struct stat st {};
  if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (in >= 0) ::close(in);
    if (error) *error = "'" + from + "' is not a plain file";
    return false;
  }
  PendingFile file;
  // If open fails, the loop never runs and its error is returned.
  bool ok = file.open(path, protection, error);
  std::vector<char> buffer(1 << 20);
  qint64 total = 0;
  while (ok) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error) *error = QString("cannot read %1: %2").arg(from, systemError());
      ok = false;
      break;
    }
    if (n == 0) break;
    ok = file.write(buffer.data(), n, error);
    total += n;
    // The callback hears the running total after each successfully written piece, up to 1 MiB
    // each.
    if (ok && copied) copied(total);
  }
  ::close(in);
  return ok && file.commit(error);
}

bool readFile(const QString &path, qint64 maxBytes, QByteArray *out, QString *error) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (error) *error = QString("cannot read '%1': %2").arg(path, systemError());
    if (fd >= 0) ::close(fd);
    return false;
  }
  // The size limit uses the size fstat reports, before anything is read.
  if (!S_ISREG(st.st_mode) || st.st_size > maxBytes) {
    ::close(fd);
    if (error)
      *error = S_ISREG(st.st_mode) ? QString("'%1' is larger than %2 bytes").arg(path).arg(maxBytes)
                                   : "'" + path + "' is not a plain file";
    return false;
  }
  out->resize(qsizetype(st.st_size));
  qint64 got = 0;
  // If the file shrinks while being read, the loop stops early and `out` is cut to the bytes read.
  // The call still returns true.
  while (got < st.st_size) {
    const ssize_t n = ::read(fd, out->data() + got, size_t(st.st_size - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
  }
  ::close(fd);
  out->resize(qsizetype(got));
  return true;
}

int cleanStaleParts(const QString &folder) {
  int removed = 0;
  const QString base = folder.endsWith('/') ? folder : folder + "/";
  for (const QString &name :
       QDir(folder).entryList({".*.part-*"}, QDir::Files | QDir::Hidden | QDir::System)) {
    const QByteArray path = QFile::encodeName(base + name);
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat st {};
    // The lock is free only when no writer still holds it, so only parts left by dead writers are
    // removed. Links and non-regular entries are skipped.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::unlink(path.constData()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

}  // namespace output
