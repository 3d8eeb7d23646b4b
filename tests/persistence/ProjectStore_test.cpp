#include "persistence/ProjectStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <csignal>
#include <functional>

#include <sys/resource.h>

#include "persistence/PropertyListFile.h"
#include "persistence/SettingsStore.h"
#include "support/TempDir.h"

namespace {

// Keeps every log line while alive.
class LogLines {
 public:
  LogLines() { previous_ = qInstallMessageHandler(&LogLines::handle); }
  ~LogLines() {
    qInstallMessageHandler(previous_);
    lines().clear();
  }
  static bool contains(const QString &text) { return lines().contains(text); }

 private:
  static QStringList &lines() {
    static QStringList l;
    return l;
  }
  static void handle(QtMsgType, const QMessageLogContext &, const QString &text) { lines() << text; }
  QtMessageHandler previous_ = nullptr;
};

bool writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every plain file directly in a folder with its contents (the settings store
// left out, it changes with every setting).
QMap<QString, QByteArray> filesOf(const QString &folder) {
  QMap<QString, QByteArray> files;
  for (const QString &name :
       QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    if (!name.startsWith("settings.ini")) files.insert(name, readFile(folder + name));
  return files;
}

// Folders directly in a folder, hidden ones too.
QStringList foldersOf(const QString &folder) {
  return QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A working song, two pictures (one used by the theme) and a movie.
void writeWork(const qtest::TempHome &home, const QByteArray &tag) {
  ASSERT_TRUE(writeFile(home.file("audio.wav"), "song " + tag));
  ASSERT_TRUE(writeFile(home.file("image1.png"), "picture one " + tag));
  ASSERT_TRUE(writeFile(home.file("image2.png"), "picture two " + tag));
  ASSERT_TRUE(writeFile(home.file("output.mp4"), "movie " + tag));
}

ProjectWork work(int themeId, const QByteArray &parameters, const QStringList &pictures) {
  ProjectWork w;
  w.themeId = themeId;
  w.parameters = parameters;
  w.imageNames = pictures;
  return w;
}

// A full disk while alive: this process cannot write a file past `bytes`
// (writes fail with EFBIG instead of raising SIGXFSZ).
class DiskFullPast {
 public:
  explicit DiskFullPast(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~DiskFullPast() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

constexpr rlim_t kSmallFile = 4096;
const QByteArray kBigFile(3 * kSmallFile, 'x');

TEST(ProjectStore, SaveAndLoadBringBackTheSavedWork) {
  qtest::TempHome home;
  writeWork(home, "A");
  SettingsStore::setFadeTime(1.25f);
  SettingsStore::setFadeState(true);
  ASSERT_TRUE(ProjectStore::saveProjectAs("Song A", work(5, "params A", {"image1.png", "default.png"})));

  const QString folder = ProjectStore::getProjectPath("Song A");
  EXPECT_EQ(folder, home.file("projects/Song A/"));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
            (QStringList{"audio.wav", "image1.png", "state.dict"}));
  const auto state = plistfile::read(folder + "state.dict");
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->value("themeId").toInt(), 5);
  EXPECT_EQ(state->value("parameters").toByteArray(), QByteArray("params A"));
  EXPECT_EQ(state->value("settings").toMap().value("fadetime").toFloat(), 1.25f);
  EXPECT_EQ(foldersOf(home.path() + "projects"), QStringList{"Song A"});  // nothing left beside it

  // Other work, then the project back.
  writeWork(home, "B");
  ASSERT_TRUE(writeFile(home.file("image7.png"), "picture seven"));
  SettingsStore::setFadeTime(0.5f);
  SettingsStore::setFadeState(false);
  SettingsStore::setQuality(2);
  const auto loaded = ProjectStore::loadProject("Song A");
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->themeId, 5);
  EXPECT_EQ(loaded->parameters, QByteArray("params A"));
  EXPECT_EQ(loaded->songPath, home.file("audio.wav"));
  // The working files are the project's: the movie and unused pictures are
  // gone, "state.dict" is left behind.
  EXPECT_EQ(filesOf(home.path()).keys(), (QStringList{"audio.wav", "image1.png", "state.dict"}));
  EXPECT_EQ(readFile(home.file("audio.wav")), QByteArray("song A"));
  EXPECT_EQ(readFile(home.file("image1.png")), QByteArray("picture one A"));
  // The project's settings apply; the others (quality) and the settings
  // store itself stay.
  EXPECT_EQ(SettingsStore::getFadeTime(), 1.25f);
  EXPECT_TRUE(SettingsStore::getFadeState());
  EXPECT_EQ(SettingsStore::getQualityValue(), 2);
  EXPECT_EQ(foldersOf(home.path()), QStringList{"projects"});
  EXPECT_TRUE(QFileInfo(folder + "audio.wav").isFile());  // the project is still there

  // A settings store planted in a project folder never replaces the user's.
  ASSERT_TRUE(writeFile(folder + "settings.ini", "[General]\nfadeTime=9\n"));
  ASSERT_TRUE(ProjectStore::loadProject("Song A").has_value());
  EXPECT_EQ(SettingsStore::getFadeTime(), 1.25f);
  EXPECT_EQ(SettingsStore::getQualityValue(), 2);
}

TEST(ProjectStore, SavingTwiceReplacesTheFolderAndDropsUnusedPictures) {
  qtest::TempHome home;
  writeWork(home, "A");
  ASSERT_TRUE(ProjectStore::saveProjectAs("p", work(0, "one", {"image1.png", "image2.png"})));
  writeWork(home, "B");
  // A name listed twice is copied once.
  ASSERT_TRUE(ProjectStore::saveProjectAs("p", work(3, "two", {"image2.png", "image2.png"})));
  const QString folder = ProjectStore::getProjectPath("p");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
            (QStringList{"audio.wav", "image2.png", "state.dict"}));
  EXPECT_EQ(readFile(folder + "image2.png"), QByteArray("picture two B"));
  EXPECT_EQ(readFile(folder + "audio.wav"), QByteArray("song B"));
  EXPECT_EQ(ProjectStore::readProject("p")->themeId, 3);
  EXPECT_EQ(foldersOf(home.path() + "projects"), QStringList{"p"});
}

TEST(ProjectStore, DemoSongProjectHasNoSongAndLoadingItRemovesTheWorkingSong) {
  qtest::TempHome home;
  ASSERT_TRUE(writeFile(home.file("image1.png"), "picture"));
  ASSERT_TRUE(ProjectStore::saveProjectAs("demo", work(1, "d", {"image1.png"})));
  EXPECT_FALSE(QFileInfo::exists(ProjectStore::getProjectPath("demo") + "audio.wav"));
  EXPECT_TRUE(ProjectStore::readProject("demo")->songPath.isEmpty());

  ASSERT_TRUE(writeFile(home.file("audio.wav"), "imported song"));
  const auto loaded = ProjectStore::loadProject("demo");
  ASSERT_TRUE(loaded.has_value());
  EXPECT_TRUE(loaded->songPath.isEmpty());  // the caller keeps the demo song playing
  EXPECT_FALSE(QFileInfo::exists(home.file("audio.wav")));
}

TEST(ProjectStore, FailedLoadLeavesEveryWorkingFileInPlace) {
  struct Case {
    const char *what;
    std::function<void(const QString &folder)> damage;  // done to a saved project's folder
    const char *log;
  };
  const Case cases[] = {
      {"folder removed outside Quorrel", [](const QString &f) { QDir(f).removeRecursively(); },
       "Folder doesn't exist"},
      {"state.dict missing", [](const QString &f) { QFile::remove(f + "state.dict"); }, nullptr},
      {"state.dict not a property list",
       [](const QString &f) { writeFile(f + "state.dict", "this is not a property list"); }, nullptr},
      {"state.dict a list, not a dictionary",
       [](const QString &f) { writeFile(f + "state.dict", "<plist><array/></plist>"); }, nullptr},
      {"a picture that cannot be read",
       [](const QString &f) {
         QFile::remove(f + "image1.png");
         QFile::link(f + "gone.png", f + "image1.png");
       },
       "File load err"},
      {"a song too big for the disk", [](const QString &f) { writeFile(f + "audio.wav", kBigFile); },
       "File load err"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    qtest::TempHome home;
    writeWork(home, "saved");
    ASSERT_TRUE(ProjectStore::saveProjectAs("p", work(2, "x", {"image1.png"})));
    c.damage(ProjectStore::getProjectPath("p"));
    writeWork(home, "current");
    SettingsStore::setFadeTime(0.75f);
    const auto before = filesOf(home.path());
    LogLines log;
    QString error;
    {
      DiskFullPast full(kSmallFile);
      EXPECT_FALSE(ProjectStore::loadProject("p", &error).has_value());
    }
    EXPECT_FALSE(error.isEmpty());
    if (c.log) {
      EXPECT_TRUE(LogLines::contains(c.log));
    }
    EXPECT_EQ(filesOf(home.path()), before);
    EXPECT_EQ(SettingsStore::getFadeTime(), 0.75f);
    EXPECT_EQ(foldersOf(home.path()), QStringList{"projects"});
  }
}

TEST(ProjectStore, FailedSaveKeepsThePreviousVersion) {
  qtest::TempHome home;
  writeWork(home, "first");
  ASSERT_TRUE(ProjectStore::saveProjectAs("p", work(4, "first", {"image1.png"})));
  const QString folder = ProjectStore::getProjectPath("p");
  const auto saved = filesOf(folder);

  // The disk fills up while the new song is copied: the save fails and the
  // first version stays.
  ASSERT_TRUE(writeFile(home.file("audio.wav"), kBigFile));
  DiskFullPast full(kSmallFile);
  QString error;
  EXPECT_FALSE(ProjectStore::saveProjectAs("p", work(6, "second", {"image2.png"}), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(filesOf(folder), saved);
  EXPECT_EQ(foldersOf(home.path() + "projects"), QStringList{"p"});
  // The name list is not touched by a failed save either.
  EXPECT_FALSE(ProjectStore::saveNamed("q", work(6, "second", {})));
  EXPECT_TRUE(ProjectStore::getProjectNames().isEmpty());
  EXPECT_FALSE(ProjectStore::getCurrentProjectTitle().has_value());
}

TEST(ProjectStore, DeletingAMissingProjectChangesNothing) {
  qtest::TempHome home;
  writeWork(home, "A");
  EXPECT_FALSE(ProjectStore::deleteProject("nothing"));  // no "projects" folder yet
  ASSERT_TRUE(ProjectStore::saveProjectAs("kept", work(0, "k", {"image1.png"})));
  const auto kept = filesOf(ProjectStore::getProjectPath("kept"));
  EXPECT_FALSE(ProjectStore::deleteProject("nothing"));
  EXPECT_EQ(foldersOf(home.path() + "projects"), QStringList{"kept"});
  EXPECT_EQ(filesOf(ProjectStore::getProjectPath("kept")), kept);

  EXPECT_TRUE(ProjectStore::deleteProject("kept"));
  EXPECT_TRUE(foldersOf(home.path() + "projects").isEmpty());
  EXPECT_FALSE(ProjectStore::deleteProject("kept"));
}

TEST(ProjectStore, DeletingALinkedProjectRemovesOnlyTheLink) {
  qtest::TempHome home;
  ASSERT_TRUE(QDir().mkpath(home.file("elsewhere")));
  ASSERT_TRUE(writeFile(home.file("elsewhere/keep.txt"), "keep"));
  ASSERT_TRUE(QDir().mkpath(home.file("projects")));
  ASSERT_TRUE(QFile::link(home.file("elsewhere"), home.file("projects/linked")));
  EXPECT_TRUE(ProjectStore::deleteProject("linked"));
  EXPECT_FALSE(QFileInfo::exists(home.file("projects/linked")));
  EXPECT_EQ(readFile(home.file("elsewhere/keep.txt")), QByteArray("keep"));
}

TEST(ProjectStore, NamesThatCannotBeFolderNamesAreRefusedEverywhere) {
  struct Case {
    QString name;
    bool usable;
  };
  const Case cases[] = {
      {"", false},         {".", false},     {"..", false},     {"a/b", false},
      {"/tmp", false},     {"../up", false}, {"x/", false},     {QString("a") + QChar(0), false},
      {"Song A", true},    {"...", true},    {".hidden", true}, {"a, b", true},
      {"ünïcødé ♫", true}, {"a\\b", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    qtest::TempHome home;
    writeWork(home, "w");
    EXPECT_EQ(ProjectStore::isUsableName(c.name), c.usable);
    EXPECT_EQ(ProjectStore::saveNamed(c.name, work(0, "p", {"image1.png"})), c.usable);
    EXPECT_EQ(ProjectStore::getProjectNames(), c.usable ? QStringList{c.name} : QStringList{});
    EXPECT_EQ(ProjectStore::loadProject(c.name).has_value(), c.usable);
    EXPECT_EQ(ProjectStore::deleteProject(c.name), c.usable);
    if (!c.usable) {
      EXPECT_TRUE(ProjectStore::getProjectPath(c.name).isEmpty());
      EXPECT_FALSE(QFileInfo::exists(home.file("projects")));  // nothing written
      EXPECT_EQ(filesOf(home.path()).size(), 4);               // nothing read over the work
    }
  }
}

TEST(ProjectStore, NameListOrderAndCurrentTitle) {
  qtest::TempHome home;
  EXPECT_TRUE(ProjectStore::getProjectNames().isEmpty());
  EXPECT_FALSE(ProjectStore::getCurrentProjectTitle().has_value());
  const ProjectWork w = work(0, "p", {});
  struct Step {
    const char *what;
    std::function<bool()> run;
    QStringList names;
    QString current;
  };
  const Step steps[] = {
      {"save C", [&] { return ProjectStore::saveNamed("C", w); }, {"C"}, "C"},
      {"save B", [&] { return ProjectStore::saveNamed("B", w); }, {"B", "C"}, "B"},
      {"save Song A", [&] { return ProjectStore::saveNamed("Song A", w); }, {"Song A", "B", "C"}, "Song A"},
      {"overwrite C", [&] { return ProjectStore::saveNamed("C", w); }, {"C", "Song A", "B"}, "C"},
      {"open B", [&] { return ProjectStore::openNamed("B").has_value(); }, {"C", "Song A", "B"}, "B"},
      // Deleting the current project leaves the title as it is.
      {"delete B", [&] { return ProjectStore::deleteNamed("B"); }, {"C", "Song A"}, "B"},
      {"delete C", [&] { return ProjectStore::deleteNamed("C"); }, {"Song A"}, "B"},
      {"delete missing", [&] { return !ProjectStore::deleteNamed("C"); }, {"Song A"}, "B"},
      {"open deleted", [&] { return !ProjectStore::openNamed("C").has_value(); }, {"Song A"}, "B"},
      {"delete last", [&] { return ProjectStore::deleteNamed("Song A"); }, {}, "B"},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_TRUE(s.run());
    EXPECT_EQ(ProjectStore::getProjectNames(), s.names);
    EXPECT_EQ(ProjectStore::getCurrentProjectTitle().value_or("<none>"), s.current);
  }
}

}  // namespace
