/*
 * Runs every generator registered in resgen into one output folder, creating it if needed, and
 * exits with 1 if any fails. The registry is a function-local static, so the Register objects in
 * the art files can fill it before main runs.
 */
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>

#include "resgen.h"

namespace resgen {
std::vector<Entry> &registry() {
  static std::vector<Entry> entries;
  return entries;
}

bool savePng(const QImage &image, const QString &path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (!image.save(&file, "PNG")) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
}  // namespace resgen

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: quorrel-resgen OUTPUT_FOLDER\n");
    return 2;
  }
  QString folder = QString::fromLocal8Bit(argv[1]);
  // Generators append file names directly, so the trailing slash is required.
  if (!folder.endsWith('/')) folder += '/';
  QDir().mkpath(folder);
  int failures = 0;
  // A failure is reported and counted but does not stop the remaining generators.
  for (const auto &entry : resgen::registry()) {
    if (!entry.generate(folder)) {
      std::fprintf(stderr, "quorrel-resgen: failed to make %s\n", entry.name);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
