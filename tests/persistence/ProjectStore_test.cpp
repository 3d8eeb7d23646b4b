/*
 * Tests project handling in ProjectStore. A save copies the working song (audio.wav) and the
 * listed pictures that exist from the writable folder into projects/<name>/, beside a state.dict
 * holding theme id, parameters and settings. A load copies them back, drops pictures the project
 * does not own, and makes the project's theme and values the working state. Failures are provoked
 * with DiskFullPast, which caps file size through RLIMIT_FSIZE, and by damaging a saved folder;
 * each failure must leave the working files and the older project as they were. Other tests cover
 * deletion, which names can be folder names, and the name list and current title kept by
 * saveNamed, openNamed and deleteNamed.
 */
#include "persistence/ProjectStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>

#include "persistence/PropertyListFile.h"
#include "persistence/SettingsStore.h"
#include "persistence/WorkingState.h"
#include "persistence/WritableFolder.h"
#include "support/TempDir.h"
#include "support/Wav.h"

namespace {

// Keeps every log line while alive.
class LogLines {
 public:
  // Installs the capturing handler and keeps the one it replaced; while this object is alive,
  // messages are not passed on to that handler.
  LogLines() { previous_ = qInstallMessageHandler(&LogLines::handle); }
  // Restoring the old handler and clearing the list means each instance sees only its own
  // messages; two alive at once would share one list.
  ~LogLines() {
    qInstallMessageHandler(previous_);
    lines().clear();
  }
  static bool contains(const QString &text) { return lines().contains(text); }

 private:
  // A function-local static, so the plain function pointer handle() can reach the list without an
  // instance.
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
  // A file that cannot be opened reads as "<missing>", so it never equals an empty file.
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

// A short song that decodes, different for each tag.
QByteArray songOf(const QByteArray &tag) {
  // Cached per tag, so every call returns the same bytes and comparisons with earlier copies hold.
  static QMap<QByteArray, QByteArray> made;
  if (!made.contains(tag)) {
    QTemporaryDir dir;
    const QString path = dir.filePath("song.wav");
    // "big" is larger than a full disk lets through (DiskFullPast below).
    const int frames = tag == "big" ? 3000 : 400 + int(qHash(tag) % 400);
    qtest::writeStereoWav(path, frames,
                          [](int frame, int channel) { return channel ? 0.1 : 0.2 * (frame % 7); });
    // Only the bytes are kept; the temporary folder goes when dir leaves scope.
    made.insert(tag, readFile(path));
  }
  return made.value(tag);
}

// A working song, two pictures (one used by the theme) and a movie.
void writeWork(const qtest::TempHome &home, const QByteArray &tag) {
  // An ASSERT here returns from this helper only; the calling test carries on with the failure
  // recorded.
  ASSERT_TRUE(writeFile(home.file("audio.wav"), songOf(tag)));
  ASSERT_TRUE(writeFile(home.file("image1.png"), "picture one " + tag));
  ASSERT_TRUE(writeFile(home.file("image2.png"), "picture two " + tag));
  ASSERT_TRUE(writeFile(home.file("output.mp4"), "movie " + tag));
}

// Theme id, parameter bytes and the picture names the theme uses.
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
    // Only the soft limit changes; the previous limit and signal handler are saved for the
    // destructor.
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~DiskFullPast() {
    // The limit is restored before the handler, so no write is still capped while the default
    // handler, which would end the process, is back.
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

constexpr rlim_t kSmallFile = 4096;
// Three times the cap, so it can never be written while DiskFullPast(kSmallFile) is alive.
const QByteArray kBigFile(3 * kSmallFile, 'x');

TEST(ProjectStore, SaveAndLoadBringBackTheSavedWork) {
  qtest::TempHome home;
  writeWork(home, "A");
  SettingsStore::setFadeTime(1.25f);
  SettingsStore::setFadeState(true);
  // default.png is listed but does not exist in the working folder, and image2.png is not listed,
  // so neither reaches the project.
  ASSERT_TRUE(ProjectStore::saveProjectAs("Song A", work(5, "params A", {"image1.png", "default.png"})));

  const QString folder = ProjectStore::getProjectPath("Song A");
  EXPECT_EQ(folder, home.file("projects/Song A/"));
  // Only the song, the listed picture that exists and state.dict are saved; output.mp4 is not.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
            (QStringList{"audio.wav", "image1.png", "state.dict"}));
  const auto state = plistfile::read(folder + "state.dict");
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->value("themeId").toInt(), 5);
  EXPECT_EQ(state->value("parameters").toByteArray(), QByteArray("params A"));
  // The settings map uses lower-case keys.
  EXPECT_EQ(state->value("settings").toMap().value("fadetime").toFloat(), 1.25f);
  EXPECT_EQ(foldersOf(home.path() + "projects"), QStringList{"Song A"});  // nothing left beside it

  // Other work, then the project back.
  writeWork(home, "B");
  // image7.png belongs to no project, so the load must remove it.
  ASSERT_TRUE(writeFile(home.file("image7.png"), "picture seven"));
  SettingsStore::setFadeTime(0.5f);
  SettingsStore::setFadeState(false);
  SettingsStore::setQuality(2);
  const auto loaded = ProjectStore::loadProject("Song A");
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->themeId, 5);
  EXPECT_EQ(loaded->parameters, QByteArray("params A"));
  // The song path points at the working copy, not at the project's.
  EXPECT_EQ(loaded->songPath, home.file("audio.wav"));
  // The working files are the project's: pictures it does not own are gone,
  // "state.dict" is left behind, and the movie stays.
  EXPECT_EQ(filesOf(home.path()).keys(),
            (QStringList{"audio.wav", "image1.png", "output.mp4", "state.dict"}));
  EXPECT_EQ(readFile(home.file("audio.wav")), songOf("A"));
  EXPECT_EQ(readFile(home.file("image1.png")), QByteArray("picture one A"));
  EXPECT_EQ(readFile(home.file("output.mp4")), QByteArray("movie B"));
  // The project's theme and values are the working state now.
  ASSERT_TRUE(WorkingState::getState().has_value());
  EXPECT_EQ(WorkingState::themeIdOf(*WorkingState::getState()), 5);
  EXPECT_EQ(WorkingState::parametersOf(*WorkingState::getState()), QByteArray("params A"));
  // The project's settings apply; the others (quality) and the settings
  // store itself stay.
  EXPECT_EQ(SettingsStore::getFadeTime(), 1.25f);
  EXPECT_TRUE(SettingsStore::getFadeState());
  EXPECT_EQ(SettingsStore::getQualityValue(), 2);
  // No temporary folder is left in the working folder.
  EXPECT_EQ(foldersOf(home.path()), QStringList{"projects"});
  EXPECT_TRUE(QFileInfo(folder + "audio.wav").isFile());  // the project is still there

  // A settings store planted in a project folder never replaces the user's.
  ASSERT_TRUE(writeFile(folder + "settings.ini", "[General]\nfadeTime=9\n"));
  ASSERT_TRUE(ProjectStore::loadProject("Song A").has_value());
  // The fade time stays 1.25 rather than becoming 9.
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
  // image1.png from the first save is gone: the folder is replaced, not merged.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
            (QStringList{"audio.wav", "image2.png", "state.dict"}));
  EXPECT_EQ(readFile(folder + "image2.png"), QByteArray("picture two B"));
  EXPECT_EQ(readFile(folder + "audio.wav"), songOf("B"));
  EXPECT_EQ(ProjectStore::readProject("p")->themeId, 3);
  // No older copy or staging folder remains beside p.
  EXPECT_EQ(foldersOf(home.path() + "projects"), QStringList{"p"});
}

TEST(ProjectStore, DemoSongProjectHasNoSongAndLoadingItRemovesTheWorkingSong) {
  qtest::TempHome home;
  ASSERT_TRUE(writeFile(home.file("image1.png"), "picture"));
  ASSERT_TRUE(ProjectStore::saveProjectAs("demo", work(1, "d", {"image1.png"})));
  // No working song at save time means no audio.wav in the project.
  EXPECT_FALSE(QFileInfo::exists(ProjectStore::getProjectPath("demo") + "audio.wav"));
  EXPECT_TRUE(ProjectStore::readProject("demo")->songPath.isEmpty());

  ASSERT_TRUE(writeFile(home.file("audio.wav"), "imported song"));
  const auto loaded = ProjectStore::loadProject("demo");
  ASSERT_TRUE(loaded.has_value());
  EXPECT_TRUE(loaded->songPath.isEmpty());  // the caller keeps the demo song playing
  // Loading a songless project removes the imported working song.
  EXPECT_FALSE(QFileInfo::exists(home.file("audio.wav")));
}

// Rewrites a project's "state.dict" with another "themeId".
void setThemeId(const QString &folder, const QVariant &id) {
  auto state = plistfile::read(folder + "state.dict");
  ASSERT_TRUE(state.has_value());
  state->insert("themeId", id);
  ASSERT_TRUE(plistfile::write(folder + "state.dict", *state));
}

TEST(ProjectStore, FailedLoadLeavesEveryWorkingFileInPlace) {
  struct Case {
    const char *what;
    std::function<void(const QString &folder)> damage;  // done to a saved project's folder
    const char *log;
  };
  // Each case damages a freshly saved project, and the load must then fail under a 4096-byte cap.
  // 2^32 + 1 would read as 1 if cut to 32 bits; 12 and −1 are refused, and so are "3" and 2.5,
  // which are not integers.
  const Case cases[] = {
      {"folder removed outside Quorrel", [](const QString &f) { QDir(f).removeRecursively(); },
       "Folder doesn't exist"},
      {"state.dict missing", [](const QString &f) { QFile::remove(f + "state.dict"); }, nullptr},
      {"state.dict not a property list",
       [](const QString &f) { writeFile(f + "state.dict", "this is not a property list"); }, nullptr},
      {"state.dict a list, not a dictionary",
       [](const QString &f) { writeFile(f + "state.dict", "<plist><array/></plist>"); }, nullptr},
      {"a picture that is a link",
       [](const QString &f) {
         QFile::remove(f + "image1.png");
         // image1.png becomes a dangling link to gone.png.
         QFile::link(f + "gone.png", f + "image1.png");
       },
       nullptr},
      {"a song too big for the disk", [](const QString &f) { writeFile(f + "audio.wav", songOf("big")); },
       "File load err"},
      {"a song that does not decode", [](const QString &f) { writeFile(f + "audio.wav", "not a song"); },
       nullptr},
      {"theme 2^32 + 1", [](const QString &f) { setThemeId(f, qlonglong(1) << 32 | 1); }, nullptr},
      {"theme -1", [](const QString &f) { setThemeId(f, -1); }, nullptr},
      {"theme 12", [](const QString &f) { setThemeId(f, 12); }, nullptr},
      {"theme \"3\"", [](const QString &f) { setThemeId(f, QString("3")); }, nullptr},
      {"theme 2.5", [](const QString &f) { setThemeId(f, 2.5); }, nullptr},
      {"a FIFO among the pictures",
       [](const QString &f) { ::mkfifo(QFile::encodeName(f + "image2.png").constData(), 0600); }, nullptr},
      {"a FIFO as state.dict",
       [](const QString &f) {
         QFile::remove(f + "state.dict");
         ::mkfifo(QFile::encodeName(f + "state.dict").constData(), 0600);
       },
       nullptr},
      {"a link to a file outside",
       [](const QString &f) {
         // f + "../.." is the writable folder, so image3.png links to the working movie.
         QFile::link(QDir(f + "../..").absoluteFilePath("output.mp4"), f + "image3.png");
       },
       nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    qtest::TempHome home;
    writeWork(home, "saved");
    // Saved with tag "saved", then the working files are overwritten with "current", so a partial
    // load would show in the comparison.
    ASSERT_TRUE(ProjectStore::saveProjectAs("p", work(2, "x", {"image1.png"})));
    c.damage(ProjectStore::getProjectPath("p"));
    writeWork(home, "current");
    SettingsStore::setFadeTime(0.75f);
    // The snapshot is taken after the damage and the new work, so only the load's effect is
    // compared.
    const auto before = filesOf(home.path());
    // Captures only the lines logged from here on.
    LogLines log;
    QString error;
    {
      // The cap lives in its own scope, so the checks after it are not capped.
      DiskFullPast full(kSmallFile);
      EXPECT_FALSE(ProjectStore::loadProject("p", &error).has_value());
    }
    EXPECT_FALSE(error.isEmpty());
    if (c.log) {
      EXPECT_TRUE(LogLines::contains(c.log));
    }
    // Any partly copied file, removed picture or stray temporary file would change this map.
    EXPECT_EQ(filesOf(home.path()), before);
    EXPECT_EQ(SettingsStore::getFadeTime(), 0.75f);
    EXPECT_EQ(foldersOf(home.path()), QStringList{"projects"});
    EXPECT_FALSE(WorkingState::getState().has_value());
    // Rendering the project reads it the same way (a full disk aside).
    if (c.log == nullptr) {
      EXPECT_FALSE(ProjectStore::readProject("p").has_value());
    }
  }
}

// A picture the theme uses that cannot be copied (the disk is full) fails
// the save, which keeps the older version.
TEST(ProjectStore, APictureThatCannotBeCopiedFailsTheSave) {
  qtest::TempHome home;
  writeWork(home, "first");
  // saveNamed saves the project and also records its name.
  ASSERT_TRUE(ProjectStore::saveNamed("p", work(4, "first", {"image1.png"})));
  const auto saved = filesOf(ProjectStore::getProjectPath("p"));
  // The small song fits under the cap, so only the big picture can fail the copy.
  ASSERT_TRUE(writeFile(home.file("audio.wav"), songOf("small")));
  ASSERT_TRUE(writeFile(home.file("image2.png"), kBigFile));
  QString error;
  {
    DiskFullPast full(kSmallFile);
    EXPECT_FALSE(ProjectStore::saveNamed("p", work(6, "second", {"image2.png"}), &error));
  }
  // The error names the picture that failed.
  EXPECT_TRUE(error.contains("image2.png")) << error.toStdString();
  EXPECT_EQ(filesOf(ProjectStore::getProjectPath("p")), saved);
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
  // The cap stays in force for the rest of the test.
  DiskFullPast full(kSmallFile);
  QString error;
  EXPECT_FALSE(ProjectStore::saveProjectAs("p", work(6, "second", {"image2.png"}), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(filesOf(folder), saved);
  EXPECT_EQ(foldersOf(home.path() + "projects"), QStringList{"p"});
  // The name list is not touched by a failed save either.
  EXPECT_FALSE(ProjectStore::saveNamed("q", work(6, "second", {})));
  // saveProjectAs records no name, so the list is still empty after the first save, and the failed
  // saveNamed adds none.
  EXPECT_TRUE(ProjectStore::getProjectNames().isEmpty());
  EXPECT_FALSE(ProjectStore::getCurrentProjectTitle().has_value());
}

TEST(ProjectStore, DeletingAMissingProjectChangesNothing) {
  qtest::TempHome home;
  writeWork(home, "A");
  // False when there is nothing to delete, even with no projects folder.
  EXPECT_FALSE(ProjectStore::deleteProject("nothing"));  // no "projects" folder yet
  ASSERT_TRUE(ProjectStore::saveProjectAs("kept", work(0, "k", {"image1.png"})));
  const auto kept = filesOf(ProjectStore::getProjectPath("kept"));
  EXPECT_FALSE(ProjectStore::deleteProject("nothing"));
  EXPECT_EQ(foldersOf(home.path() + "projects"), QStringList{"kept"});
  EXPECT_EQ(filesOf(ProjectStore::getProjectPath("kept")), kept);

  EXPECT_TRUE(ProjectStore::deleteProject("kept"));
  EXPECT_TRUE(foldersOf(home.path() + "projects").isEmpty());
  // A second delete finds nothing.
  EXPECT_FALSE(ProjectStore::deleteProject("kept"));
}

TEST(ProjectStore, DeletingALinkedProjectRemovesOnlyTheLink) {
  qtest::TempHome home;
  ASSERT_TRUE(QDir().mkpath(home.file("elsewhere")));
  ASSERT_TRUE(writeFile(home.file("elsewhere/keep.txt"), "keep"));
  ASSERT_TRUE(QDir().mkpath(home.file("projects")));
  // projects/linked is a symbolic link to a folder holding a file.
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
  // Refused: empty, ".", "..", anything containing "/" and an embedded NUL. Accepted: names that
  // only start with dots, commas, spaces, non-ASCII text and a backslash.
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
    // For a usable name the whole cycle works: save, list, load and delete.
    EXPECT_EQ(ProjectStore::saveNamed(c.name, work(0, "p", {"image1.png"})), c.usable);
    EXPECT_EQ(ProjectStore::getProjectNames(), c.usable ? QStringList{c.name} : QStringList{});
    EXPECT_EQ(ProjectStore::loadProject(c.name).has_value(), c.usable);
    EXPECT_EQ(ProjectStore::deleteProject(c.name), c.usable);
    if (!c.usable) {
      // An unusable name has no project path.
      EXPECT_TRUE(ProjectStore::getProjectPath(c.name).isEmpty());
      EXPECT_FALSE(QFileInfo::exists(home.file("projects")));  // nothing written
      // Still exactly the four files writeWork made.
      EXPECT_EQ(filesOf(home.path()).size(), 4);               // nothing read over the work
    }
  }
}

TEST(ProjectStore, NameListOrderAndCurrentTitle) {
  qtest::TempHome home;
  EXPECT_TRUE(ProjectStore::getProjectNames().isEmpty());
  EXPECT_FALSE(ProjectStore::getCurrentProjectTitle().has_value());
  // The same work is used for every save; only the names and the title change.
  const ProjectWork w = work(0, "p", {});
  struct Step {
    const char *what;
    std::function<bool()> run;
    QStringList names;
    QString current;
  };
  // Saving puts the name first, and overwriting moves it to the front; opening sets the title
  // without reordering the list.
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
