#pragma once
// A fresh, empty folder for one test, removed afterwards. Also points
// QUORREL_HOME at it while alive so the settings store and the writable
// folder are isolated per test.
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

}  // namespace qtest
