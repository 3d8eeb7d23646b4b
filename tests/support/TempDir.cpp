/*
 * Gives each test its own temporary folder, made under QUORREL_TEST_TMP or else the system temp
 * path, and points QUORREL_HOME at it until the TempHome goes, then restores the earlier value or
 * unsets it.
 */
#include "support/TempDir.h"

#include <QDir>
#include <cstdlib>

namespace qtest {

static QString tempRoot() {
  const char *root = std::getenv("QUORREL_TEST_TMP");
  QString r = root ? QString::fromLocal8Bit(root) : QDir::tempPath();
  // The root may not exist yet, and QTemporaryDir cannot create its folder inside a missing one.
  QDir().mkpath(r);
  return r;
}

TempHome::TempHome() : dir_(std::make_unique<QTemporaryDir>(tempRoot() + "/quorrel-XXXXXX")) {
  const char *prev = std::getenv("QUORREL_HOME");
  hadPrevious_ = prev != nullptr;
  if (prev) previousHome_ = prev;
  setenv("QUORREL_HOME", dir_->path().toLocal8Bit().constData(), 1);
}

TempHome::~TempHome() {
  if (hadPrevious_)
    setenv("QUORREL_HOME", previousHome_.constData(), 1);
  else
    unsetenv("QUORREL_HOME");
}

QString TempHome::path() const { return dir_->path() + "/"; }
QString TempHome::file(const QString &name) const { return path() + name; }

}  // namespace qtest
