// Lower layers never include higher ones. Every file under src/ belongs to the
// folder of the table below that holds it (the longest match), and each of its
// quoted includes must name a file of a folder that row allows.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include "support/TempDir.h"

namespace {

struct Row {
  const char *folder;
  QStringList mayInclude;
};

// From the bottom up; a row may include its own folder and those listed.
// The settings store sits below the themes and the exporter, yet neither
// reads it: themes draw from the settings snapshot their front end hands
// them, and the exporter is given its path and bit rate.
const QStringList kBase = {"parameters", "audio", "scene"};
const QStringList kCore = kBase + QStringList{"persistence", "export", "themes/framework", "themes"};
const Row kTable[] = {
    {"parameters", {"parameters"}},
    {"audio", {"parameters", "audio"}},
    {"scene", {"parameters", "audio", "scene"}},
    {"persistence", kBase + QStringList{"persistence"}},
    {"export", kBase + QStringList{"export"}},
    {"themes/framework", kBase + QStringList{"export", "themes/framework"}},
    {"themes", kBase + QStringList{"export", "themes/framework", "themes"}},
    // The controller: everything below it, no widgets.
    {"app", kCore + QStringList{"app"}},
    // Screens and widgets, on top of the controller.
    {"ui", kCore + QStringList{"app", "ui"}},
    // The command line, beside the desktop application.
    {"cli", kCore + QStringList{"app", "cli"}},
};

// The row whose folder holds `path` (relative to src/, "/"-separated), or null.
const Row *rowOf(const QString &path) {
  const Row *best = nullptr;
  for (const Row &row : kTable) {
    const QString folder = QString::fromLatin1(row.folder);
    if (path.startsWith(folder + '/') && (!best || folder.size() > qsizetype(qstrlen(best->folder))))
      best = &row;
  }
  return best;
}

// Every include that crosses the table, as "file: include" lines.
QStringList layeringViolations(const QString &srcDir) {
  const QDir src(srcDir);
  static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
  QStringList problems;
  QDirIterator it(srcDir, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString path = src.relativeFilePath(file);
    const Row *row = rowOf(path);
    if (!row) {
      problems << path + ": in a folder the layering table does not know";
      continue;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
      problems << path + ": unreadable";
      continue;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    for (const QString &line : lines) {
      const QRegularExpressionMatch m = include.match(line);
      if (!m.hasMatch()) continue;
      QString target = m.captured(1);
      // A name next to the including file means that file.
      const QString sibling = QFileInfo(file).dir().filePath(target);
      if (QFileInfo::exists(sibling)) target = src.relativeFilePath(QFileInfo(sibling).canonicalFilePath());
      const Row *to = rowOf(target);
      if (!to)
        problems << path + ": includes \"" + m.captured(1) + "\" from no known folder";
      else if (to != row && !row->mayInclude.contains(QString::fromLatin1(to->folder)))
        problems << path + ": includes \"" + m.captured(1) + "\" from " +
                        (to > row ? "a higher layer" : "a layer it must not use");
    }
  }
  return problems;
}

TEST(Layering, NoSourceIncludesFromAHigherLayer) {
  const QString src = QStringLiteral(QUORREL_SOURCE_DIR);
  ASSERT_TRUE(QFileInfo(src + "/themes/framework/ThemeBase.h").isFile()) << src.toStdString();
  const QStringList problems = layeringViolations(QFileInfo(src).canonicalFilePath());
  EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// The check itself: a small tree with one include of each kind.
TEST(Layering, ReportsUpwardIncludesAndUnknownFolders) {
  qtest::TempHome home;
  const auto write = [&](const QString &name, const QByteArray &text) {
    QDir().mkpath(QFileInfo(home.file(name)).path());
    QFile f(home.file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  write("audio/Player.h", "#include <vector>\n#include \"parameters/Colour.h\"\n#include \"Clock.h\"\n");
  write("audio/Clock.h", "#pragma once\n");
  write("parameters/Colour.h", "#pragma once\n");
  write("scene/View.h", "#include \"themes/framework/ThemeBase.h\"\n");
  write("themes/framework/ThemeBase.h", "#include \"themes/HorizonTheme.h\"\n#include \"scene/View.h\"\n");
  write("themes/HorizonTheme.h",
        "#include \"themes/framework/ThemeBase.h\"\n#include \"persistence/SettingsStore.h\"\n");
  write("persistence/SettingsStore.h", "#include \"scene/View.h\"\n");
  write("export/VideoRenderer.h", "#include \"themes/framework/ThemeBase.h\"\n");
  write("ui/Main.cpp", "#include \"app/Controller.h\"\n#include \"nowhere/X.h\"\n");
  write("app/Controller.h", "#include \"ui/Main.h\"\n");
  write("tools/Extra.cpp", "\n");

  QStringList problems = layeringViolations(QFileInfo(home.path()).canonicalFilePath());
  problems.sort();
  EXPECT_EQ(
      problems,
      (QStringList{
          "app/Controller.h: includes \"ui/Main.h\" from a higher layer",
          "export/VideoRenderer.h: includes \"themes/framework/ThemeBase.h\" from a higher layer",
          "scene/View.h: includes \"themes/framework/ThemeBase.h\" from a higher layer",
          "themes/HorizonTheme.h: includes \"persistence/SettingsStore.h\" from a layer it must not use",
          "themes/framework/ThemeBase.h: includes \"themes/HorizonTheme.h\" from a higher layer",
          "tools/Extra.cpp: in a folder the layering table does not know",
          "ui/Main.cpp: includes \"nowhere/X.h\" from no known folder",
      }))
      << problems.join('\n').toStdString();
}

}  // namespace
