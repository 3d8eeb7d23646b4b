#pragma once
// A fresh, empty folder for one test, removed afterwards. Also points
// QUORREL_HOME at it while alive so the settings store and the writable
// folder are isolated per test.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace qtest {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome &) = delete;
  TempHome &operator=(const TempHome &) = delete;

  // The folder, ending in "/".
  QString path() const;
  // path() + name.
  QString file(const QString &name) const;

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QByteArray previousHome_;
  bool hadPrevious_ = false;
};

// Writes `data` as the whole file; false when it could not.
inline bool writeFile(const QString &path, const QByteArray &data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The whole file (empty when it cannot be read).
inline QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace qtest
