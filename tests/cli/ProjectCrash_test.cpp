// A project command ended abruptly at each step of its work (as kill -9
// would): the next command finds every project, the name list and the
// working files and state either as they were before or as the command
// would have left them, and nothing left behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cmath>

#include "persistence/WritableFolder.h"
#include "persistence/ProjectStore.h"
#include "persistence/PropertyListFile.h"
#include "persistence/WorkingState.h"
#include "support/TempDir.h"
#include "support/Wav.h"

namespace {

constexpr int kCrashed = 86;

struct Outcome {
  int code = -1;
  QString err;
};

Outcome quorrel(const QStringList &args, const QByteArray &crashAt = {}) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!crashAt.isEmpty()) env.insert("QUORREL_CRASH_AT", QString::fromLatin1(crashAt));
  p.setProcessEnvironment(env);
  p.start(QUORREL_BINARY, args);
  p.waitForFinished(120000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromLocal8Bit(p.readAllStandardError())};
}

QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeSong(const QString &path, double hz) {
  return qtest::writeStereoWav(path, 4410,
                               [hz](int frame, int) { return 0.5 * std::sin(hz * frame / 44100.0); });
}

// What a project or the working files hold: the theme and the song.
struct Work {
  qlonglong themeId = -1;
  QByteArray song;
  bool operator==(const Work &) const = default;
};

Work projectWork(const QString &name) {
  const QString folder = ProjectStore::getProjectPath(name);
  if (!QFileInfo(folder).isDir()) return {};
  const auto state = plistfile::read(folder + "state.dict");
  return {state ? state->value("themeId").toLongLong() : -2, readFile(folder + "audio.wav")};
}

Work workingWork() {
  const auto state = WorkingState::getState();
  return {state ? qlonglong(WorkingState::themeIdOf(*state)) : -2,
          readFile(WritableFolder::getPathToFileInWritablePath("audio.wav"))};
}

// Hidden folders and files only an unfinished operation leaves.
QStringList leftovers(const QString &home) {
  QStringList found;
  for (const QString &folder : {home, home + "projects/"})
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
      if (name.startsWith(".")) found << folder + name;
  return found;
}

class ProjectCrash : public ::testing::Test {
 protected:
  qtest::TempHome home;
  Work older, newer;

  // Project "P" holds Cover 1 with song A; the working files hold Snow with
  // song B, and a movie.
  void SetUp() override {
    ASSERT_TRUE(writeSong(home.file("audio.wav"), 2000));
    ASSERT_TRUE(WorkingState::setState({{"themeId", 1}}));
    ASSERT_EQ(quorrel({"project", "save", "P"}).code, 0);
    older = projectWork("P");
    ASSERT_EQ(older.themeId, 1);
    ASSERT_TRUE(writeSong(home.file("audio.wav"), 5000));
    ASSERT_TRUE(WorkingState::setState({{"themeId", 3}}));
    QFile movie(home.file("output.mp4"));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    movie.write("a movie");
    movie.close();
    newer = workingWork();
    ASSERT_EQ(newer.themeId, 3);
  }
};

TEST_F(ProjectCrash, EveryStepLeavesTheOldOrTheNewVersion) {
  struct Case {
    const char *command;
    const char *step;
    bool completes;  // whether the next command finds the new version
  };
  const Case cases[] = {
      {"save", "save-built", false},       {"save", "save-journal", true},
      {"save", "save-exchanged", true},    {"save", "save-listed", true},
      {"load", "load-staged", false},      {"load", "load-journal", true},
      {"load", "load-installed", true},    {"load", "load-state", true},
      {"delete", "delete-journal", true},  {"delete", "delete-moved", true},
      {"delete", "delete-unlisted", true},
  };
  const QStringList names{"P"};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.command) + " ended at " + c.step);
    // Each case starts from the same store.
    QDir(home.file("projects")).removeRecursively();
    ProjectStore::setProjectNames({});
    ASSERT_TRUE(writeSong(home.file("audio.wav"), 2000));
    ASSERT_TRUE(WorkingState::setState({{"themeId", 1}}));
    ASSERT_EQ(quorrel({"project", "save", "P"}).code, 0);
    ASSERT_TRUE(writeSong(home.file("audio.wav"), 5000));
    ASSERT_TRUE(WorkingState::setState({{"themeId", 3}}));

    const Outcome crashed = quorrel({"project", c.command, "P"}, c.step);
    ASSERT_EQ(crashed.code, kCrashed) << crashed.err.toStdString();
    // The next command completes or undoes it.
    ASSERT_EQ(quorrel({"project", "list"}).code, 0);

    const QString command = c.command;
    if (command == "save") {
      EXPECT_EQ(projectWork("P"), c.completes ? newer : older);
      EXPECT_EQ(workingWork(), newer);
      EXPECT_EQ(ProjectStore::getProjectNames(), names);
    } else if (command == "load") {
      EXPECT_EQ(workingWork(), c.completes ? older : newer);
      EXPECT_EQ(projectWork("P"), older);
      EXPECT_EQ(ProjectStore::getProjectNames(), names);
    } else {
      EXPECT_EQ(projectWork("P"), Work{});
      EXPECT_EQ(ProjectStore::getProjectNames(), QStringList());
      EXPECT_EQ(workingWork(), newer);
    }
    EXPECT_EQ(readFile(home.file("output.mp4")), "a movie");
    EXPECT_EQ(leftovers(home.path()), QStringList());
  }
}

// Three saves at once: each waits for the others, no name is lost.
TEST_F(ProjectCrash, SavesAtOnceKeepEveryName) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<QProcess>> saves;
    QStringList expected;
    for (int i = 0; i < 3; ++i) {
      const QString name = QString("R%1-%2").arg(round).arg(i);
      expected << name;
      saves.push_back(std::make_unique<QProcess>());
      saves.back()->start(QUORREL_BINARY, {"project", "save", name});
    }
    for (auto &p : saves) {
      ASSERT_TRUE(p->waitForFinished(120000));
      EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    const QStringList names = ProjectStore::getProjectNames();
    for (const QString &name : expected) EXPECT_TRUE(names.contains(name)) << name.toStdString();
  }
}

}  // namespace
