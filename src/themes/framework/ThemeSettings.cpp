#include "themes/framework/ThemeSettings.h"

#include <QDir>
#include <mutex>

namespace {
std::mutex g_sourceMutex;
ThemeSettingsSource g_source;
}  // namespace

void setThemeSettingsSource(ThemeSettingsSource source) {
  std::lock_guard lock(g_sourceMutex);
  g_source = std::move(source);
}

ThemeSettings currentThemeSettings() {
  ThemeSettingsSource source;
  {
    std::lock_guard lock(g_sourceMutex);
    source = g_source;
  }
  return source ? source() : ThemeSettings{};
}

QString fileInFolder(const QString &folder, const QString &name) {
  if (folder.isEmpty()) return QString();
  const QString cleaned = QDir::cleanPath(name);
  const bool escapes = name.contains(QChar(0)) || QDir::isAbsolutePath(name) || name.startsWith('/') ||
                       cleaned == ".." || cleaned.startsWith("../");
  if (escapes) {
    qWarning("Refused a file name outside the writable folder: %s", qPrintable(name));
    return QString();
  }
  return folder + name;
}
