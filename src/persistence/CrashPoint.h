#pragma once
// Named steps of the store's operations where the crash-safety tests end the
// process abruptly (as kill -9 would): when $QUORREL_CRASH_AT names the step,
// the process exits at once with status 86, running nothing further.
#include <unistd.h>
#include <QByteArray>
#include <QtGlobal>

inline void crashPoint(const char *step) {
  static const QByteArray at = qgetenv("QUORREL_CRASH_AT");
  if (!at.isEmpty() && at == step) ::_exit(86);
}
