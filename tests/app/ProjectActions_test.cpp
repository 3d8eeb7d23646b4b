// Projects as the window saves and loads them: what a load replaces and what
// a project keeps of the pictures.
#include "app/ProjectActions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTimer>
#include <cmath>

#include "app/Controller.h"
#include "app/ParameterEdit.h"
#include "app/ThemeSettingsSnapshot.h"
#include "persistence/ProjectStore.h"
#include "support/TempDir.h"
#include "support/Wav.h"

using qtest::readFile;
using qtest::writeFile;

namespace {

constexpr int kWaitMs = 60000;

// A plain picture of one colour.
QImage picture(QColor colour) {
  QImage image(320, 180, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

class ProjectActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setAppInForeground(true);
    const QString song = home.file("song.wav");
    ASSERT_TRUE(qtest::writeStereoWav(
        song, 44100, [](int frame, int) { return 0.4 * std::sin(2 * M_PI * 330 * frame / 44100.0); }));
    c.setPreviewSize(QSize(320, 180));
    QSignalSpy loaded(&c, &Controller::songLoaded);
    c.start(song);
    ASSERT_TRUE(loaded.wait(kWaitMs));
  }
  qtest::TempHome home;
  Controller c;
  ProjectActions actions{&c};
};

}  // namespace

// A load brings back the project's files; the movies and any other file of
// the writable folder that is not part of the work stay as they were.
TEST_F(ProjectActionsTest, ALoadKeepsMoviesAndFilesOutsideTheWork) {
  ASSERT_TRUE(actions.saveProjectAs("P"));
  const QMap<QString, QByteArray> others = {{"output.mp4", "the last movie"},
                                            {"Holiday cut.mp4", "another movie"},
                                            {"notes.txt", "the user's notes"}};
  for (auto it = others.begin(); it != others.end(); ++it)
    ASSERT_TRUE(writeFile(home.file(it.key()), it.value()));
  ASSERT_TRUE(actions.loadProject("P"));
  for (auto it = others.begin(); it != others.end(); ++it)
    EXPECT_EQ(readFile(home.file(it.key())), it.value()) << it.key().toStdString();
}

// Cover 1 shows the square companion of its picture in the centre: a project
// keeps it, and a load brings it back.
TEST_F(ProjectActionsTest, CoverPicturesComeBackWithTheirSquareCompanion) {
  c.changeTheme(1);
  ASSERT_EQ(c.currentThemeId(), 1);
  ASSERT_TRUE(c.applyEdit(ParameterEdit::storePicture(0, -1, picture(Qt::red))));
  const QByteArray square = readFile(home.file("image0.png.quad"));
  ASSERT_FALSE(square.isEmpty());
  ASSERT_TRUE(actions.saveProjectAs("Cover"));

  // Other work puts another picture in its place.
  ASSERT_TRUE(c.applyEdit(ParameterEdit::storePicture(0, -1, picture(Qt::blue))));
  ASSERT_NE(readFile(home.file("image0.png.quad")), square);
  c.changeTheme(0);

  ASSERT_TRUE(actions.loadProject("Cover"));
  EXPECT_EQ(c.currentThemeId(), 1);
  EXPECT_EQ(readFile(home.file("image0.png.quad")), square);
  const QImage shown = c.theme()->getImageWithFilename(QString("image0.png.quad"));
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(QColor(shown.pixel(45, 45)), QColor(Qt::red));
}

namespace {

struct BackgroundCase {
  const char *what;
  bool load;  // else a save
};

}  // namespace

// A save and a load run on a worker thread: the event loop goes on (a timer
// fires while the operation waits for the store, whose lock the test holds),
// the outcome arrives by signal with the progress before it, and until then
// every change of the work is refused and a second operation too.
TEST_F(ProjectActionsTest, SavesAndLoadsRunBesideTheEventLoop) {
  ASSERT_TRUE(qtest::writeStereoWav(home.file("audio.wav"), 44100 * 3,
                                    [](int frame, int) { return 0.3 * std::sin(frame * 0.05); }));
  const std::vector<BackgroundCase> cases = {{"save", false}, {"load", true}};
  for (const BackgroundCase &bc : cases) {
    SCOPED_TRACE(bc.what);
    c.changeTheme(3);
    if (bc.load) {
      ASSERT_TRUE(actions.saveProjectAs("Back"));
      c.changeTheme(5);
    }
    const int themeBefore = c.currentThemeId();
    QSignalSpy started(&actions, &ProjectActions::projectWorkStarted);
    QSignalSpy progress(&actions, &ProjectActions::projectProgress);
    QSignalSpy ended(&actions, bc.load ? &ProjectActions::projectLoaded : &ProjectActions::projectSaved);

    auto lock = std::make_unique<ProjectStore::Lock>();
    ASSERT_TRUE(bc.load ? actions.startLoad("Back") : actions.startSave("Back2"));
    EXPECT_TRUE(actions.isBusy());
    EXPECT_TRUE(c.isProjectBusy());
    EXPECT_EQ(started.count(), 1);
    // Refused while it runs.
    EXPECT_FALSE(actions.startSave("Other"));
    EXPECT_FALSE(actions.startLoad("Back"));
    EXPECT_FALSE(actions.deleteProject("Back"));
    EXPECT_FALSE(c.applyEdit(ParameterEdit::storePicture(0, -1, picture(Qt::green))));
    c.changeTheme(7);
    c.switchTheme(8);
    EXPECT_EQ(c.currentThemeId(), themeBefore);
    EXPECT_FALSE(c.leavePreview());
    EXPECT_FALSE(c.saveWorkingState());

    // The lock goes on a later turn of the event loop: only a loop that keeps
    // running lets the operation end.
    bool timerFired = false;
    QTimer::singleShot(0, &c, [&] {
      timerFired = true;
      lock.reset();
    });
    ASSERT_TRUE(ended.wait(kWaitMs));
    EXPECT_TRUE(timerFired);
    EXPECT_TRUE(ended.at(0).at(1).toBool());
    EXPECT_FALSE(actions.isBusy());
    EXPECT_FALSE(c.isProjectBusy());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last().at(0).toDouble(), 1.0);
    for (int i = 1; i < progress.count(); ++i)
      EXPECT_GE(progress.at(i).at(0).toDouble(), progress.at(i - 1).at(0).toDouble());
    if (bc.load) {
      EXPECT_EQ(c.currentThemeId(), 3);
      EXPECT_EQ(actions.openProject(), "Back");
    } else {
      EXPECT_TRUE(ProjectStore::readProject("Back2").has_value());
      EXPECT_EQ(actions.openProject(), "Back2");
    }
    // Changes are taken again.
    c.changeTheme(2);
    EXPECT_EQ(c.currentThemeId(), 2);
  }
}
