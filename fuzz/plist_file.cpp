// Whole property-list files as the program reads them: a project's
// "state.dict" (XML or binary, any size and nesting) and a state file.
#include <QFile>

#include "FuzzSupport.h"
#include "Invariants.h"
#include "persistence/PropertyListFile.h"
#include "persistence/StateFile.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::startApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const QString path = fuzz::homeFile("state.dict");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return 0;
  file.close();
  QString error;
  if (!plistfile::read(path, &error)) fuzz::require(!error.isEmpty());
  StateFile state;
  error.clear();
  if (!readStateFile(path, &state, &error)) fuzz::require(!error.isEmpty());
  return 0;
}
