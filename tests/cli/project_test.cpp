// `quorrel project` and `quorrel render --project` on generated work.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <cmath>

#include "cli/RunQuorrel.h"
#include "persistence/ProjectStore.h"
#include "persistence/SettingsStore.h"
#include "persistence/WorkingState.h"
#include "support/TempDir.h"
#include "support/Wav.h"
#include "themes/framework/ThemeManager.h"

namespace {

using clitest::Outcome;

Outcome project(const QStringList &args) {
  // Puts the project subcommand in front of the arguments, with a 120000 timeout.
  return clitest::runQuorrel(QStringList{"project"} + args, 120000);
}

bool writeSong(const QString &path, double seconds, double hz) {
  // Writes seconds × 44100 frames, cut to a whole number. The first channel's amplitude is 0.6 and
  // the second's 0.3, so the channels differ.
  return qtest::writeStereoWav(path, int(seconds * 44100), [hz](int frame, int channel) {
    return (channel ? 0.3 : 0.6) * std::sin(2 * M_PI * hz * frame / 44100.0);
  });
}

QByteArray readFile(const QString &path) {
  QFile f(path);
  // A file that cannot be opened reads as "<missing>". That way a missing file never compares
  // equal to an empty one.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file of the writable folder (projects left out) with its contents.
QMap<QString, QByteArray> workingFiles(const QString &folder) {
  QMap<QString, QByteArray> files;
  // QDir::Files lists only files, which keeps the projects folder out, and QDir::Hidden lets
  // hidden files count too.
  for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
    files.insert(name, readFile(folder + name));
  return files;
}

// Cover 1 showing the picture "image1.png" of the writable folder, saved as
// the working state.
void saveCoverWithPicture(const qtest::TempHome &home, Qt::GlobalColor colour) {
  // Fills a 64 by 64 picture with one colour and saves it as image1.png. Theme 1's first parameter
  // is set to that file name, and theme id 1 with the serialized values becomes the working state.
  QImage picture(64, 64, QImage::Format_RGB32);
  picture.fill(colour);
  ASSERT_TRUE(picture.save(home.file("image1.png")));
  ThemePtr cover = ThemeManager::createThemeByIndex(1, nullptr, Rect(0, 0, 400, 225), nullptr);
  ASSERT_TRUE(cover);
  cover->parameters[0]->valueString = "image1.png";
  ASSERT_TRUE(WorkingState::setState({{"themeId", 1}, {"parameters", cover->serialize()}}));
}

// Every video frame of a movie as raw RGB bytes.
QByteArray decodedFrames(const QString &movie) {
  const QString raw = movie + ".rgb";
  QProcess p;
  // Decodes every frame to raw rgb24 in movie + ".rgb". This compares pictures byte for byte,
  // apart from the container and sound. If ffmpeg writes nothing, the result is "<missing>".
  p.start("ffmpeg",
          {"-nostdin", "-v", "error", "-y", "-i", movie, "-f", "rawvideo", "-pix_fmt", "rgb24", raw});
  p.waitForFinished(120000);
  return readFile(raw);
}

TEST(ProjectCommand, SaveListLoadDelete) {
  qtest::TempHome home;
  ASSERT_TRUE(writeSong(home.file("audio.wav"), 0.5, 440));
  saveCoverWithPicture(home, Qt::red);
  SettingsStore::setFadeTime(1.5f);

  Outcome r = project({"save", "First"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("saved project 'First' (theme 1 \"Cover 1\", imported song)"))
      << r.out.toStdString();
  const QString first = ProjectStore::getProjectPath("First");
  // Saving copies the song and the picture into the project folder beside its state.dict.
  EXPECT_EQ(QDir(first).entryList(QDir::Files, QDir::Name),
            (QStringList{"audio.wav", "image1.png", "state.dict"}));
  // A copy of the first work, so the load further down can be checked against it.
  const QMap<QString, QByteArray> firstWork = workingFiles(home.path());

  // Other work: the demo song, Horizon, another fade time.
  QFile::remove(home.file("audio.wav"));
  QFile::remove(home.file("image1.png"));
  ASSERT_TRUE(WorkingState::setState({{"themeId", 0}}));
  SettingsStore::setFadeTime(0.25f);
  r = project({"save", "Second"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("(theme 0 \"Horizon\", demo song)")) << r.out.toStdString();
  // The list in these tests comes out in reverse order of saving.
  EXPECT_EQ(project({"list"}).out, "Second\nFirst\n");

  r = project({"load", "First"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // Loading First puts back its song, picture, fade time, theme and current project title.
  EXPECT_EQ(readFile(home.file("audio.wav")), firstWork.value("audio.wav"));
  EXPECT_EQ(readFile(home.file("image1.png")), firstWork.value("image1.png"));
  EXPECT_EQ(SettingsStore::getFadeTime(), 1.5f);
  const auto state = WorkingState::getState();
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(WorkingState::themeIdOf(*state), 1);
  EXPECT_EQ(ProjectStore::getCurrentProjectTitle().value_or(""), "First");

  // Refusals change nothing.
  const QMap<QString, QByteArray> before = workingFiles(home.path());
  struct Refusal {
    QStringList args;
    int code;
  };
  // Names that are not usable, such as "..", "a/b" or an empty name, a missing name and an unknown
  // subcommand give code 2. A usable name with no project behind it gives 1.
  const Refusal refusals[] = {
      {{"save", ".."}, 2},        {{"save", "a/b"}, 2}, {{"load", ""}, 2}, {{"load", "Missing"}, 1},
      {{"delete", "Missing"}, 1}, {{"rename", "x"}, 2}, {{"save"}, 2}};
  for (const Refusal &refusal : refusals) {
    SCOPED_TRACE(refusal.args.join(' ').toStdString());
    r = project(refusal.args);
    EXPECT_EQ(r.code, refusal.code) << r.err.toStdString();
    EXPECT_FALSE(r.err.isEmpty());
    // A refusal must leave the working files and the project list as they were.
    EXPECT_EQ(workingFiles(home.path()), before);
    EXPECT_EQ(project({"list"}).out, "Second\nFirst\n");
  }

  r = project({"delete", "Second"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(project({"list"}).out, "First\n");
  EXPECT_FALSE(QFileInfo::exists(ProjectStore::getProjectPath("Second")));
  // Deleting a project that no longer exists fails with 1.
  EXPECT_EQ(project({"delete", "Second"}).code, 1);
}

TEST(ProjectCommand, RenderProjectDrawsTheProjectAsLoadingItWouldAndTouchesNothing) {
  qtest::TempHome home;
  // The project: Cover 1 with a red picture, its own song and a fade.
  ASSERT_TRUE(writeSong(home.file("audio.wav"), 0.2, 330));
  saveCoverWithPicture(home, Qt::red);
  SettingsStore::setFadeState(true);
  SettingsStore::setFadeTime(0.05f);
  SettingsStore::setFadeColour(Colour{0, 0, 1, 1});
  SettingsStore::setQuality(0);
  ASSERT_EQ(project({"save", "P"}).code, 0);

  // The working files now differ in every respect.
  ASSERT_TRUE(writeSong(home.file("audio.wav"), 0.3, 880));
  saveCoverWithPicture(home, Qt::green);
  ASSERT_TRUE(WorkingState::setState({{"themeId", 3}}));
  SettingsStore::setFadeState(false);
  ASSERT_TRUE(QDir().mkpath(home.file("out")));
  const QMap<QString, QByteArray> before = workingFiles(home.path());

  Outcome r = clitest::runQuorrel({"render", "--project", "P", "-o", home.file("out/project.mp4")}, 300000);
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // Rendering with --project must not change any working file, settings.ini included, since it is
  // a file in that folder.
  EXPECT_EQ(workingFiles(home.path()), before);  // settings included
  // This movie shows the changed working state, as a counterexample to the two that must match.
  r = clitest::runQuorrel({"render", "--song", home.file("audio.wav"), "-o", home.file("out/working.mp4")},
                          300000);
  ASSERT_EQ(r.code, 0) << r.err.toStdString();

  // Loaded as the window loads it and exported with its song: the same
  // movie pictures.
  ASSERT_EQ(project({"load", "P"}).code, 0);
  r = clitest::runQuorrel({"render", "--song", home.file("audio.wav"), "-o", home.file("out/loaded.mp4")},
                          300000);
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QByteArray viaProject = decodedFrames(home.file("out/project.mp4"));
  const QByteArray viaLoad = decodedFrames(home.file("out/loaded.mp4"));
  ASSERT_FALSE(viaProject.isEmpty());
  EXPECT_TRUE(viaProject == viaLoad);
  EXPECT_FALSE(viaProject == decodedFrames(home.file("out/working.mp4")));

  // --project brings its own song, theme and values.
  EXPECT_EQ(clitest::runQuorrel({"render", "--project", "P", "--theme", "2"}, 60000).code, 2);
  EXPECT_EQ(clitest::runQuorrel({"render", "--project", "Missing"}, 60000).code, 1);
}

}  // namespace

namespace {

// Each listed line is one name, whatever the name holds.
TEST(ProjectCommand, ListPrintsOneLinePerName) {
  qtest::TempHome home;
  // The names hold a newline and a backslash to show how the list escapes them.
  for (const QString &name : {QString("two\nlines"), QString("back\\slash"), QString("plain")})
    ASSERT_EQ(project({"save", name}).code, 0) << name.toStdString();
  const Outcome r = project({"list"});
  ASSERT_EQ(r.code, 0);
  // A backslash is doubled and a newline is written as \n, so each name stays on one line. The
  // order is the reverse of saving.
  EXPECT_EQ(r.out, "plain\nback\\\\slash\ntwo\\nlines\n");
}

}  // namespace
