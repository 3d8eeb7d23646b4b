#pragma once
// Runs the built `quorrel` executable to the end and keeps what it reported.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace clitest {

struct Outcome {
  int code = -1;  // the exit status; -1 when the process crashed or did not end
  QString out;
  QString err;
};

inline Outcome runQuorrel(const QStringList &args, int timeoutMs,
                          const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QUORREL_BINARY, args);
  p.waitForFinished(timeoutMs);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromLocal8Bit(p.readAllStandardOutput()),
          QString::fromLocal8Bit(p.readAllStandardError())};
}

}  // namespace clitest
