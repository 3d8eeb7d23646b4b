// The window's Music, Settings and Project screens, songs dropped on it or
// sent by a second `quorrel SONG`, and projects loaded back into the preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <cmath>
#include <functional>

#include "app/ParameterEdit.h"
#include "app/ProjectActions.h"
#include "app/ThemeSettingsSnapshot.h"
#include "persistence/ProjectStore.h"
#include "persistence/SettingsStore.h"
#include "support/TempDir.h"
#include "support/Wav.h"
#include "ui/MainWindow.h"
#include "ui/SingleInstance.h"
#include "ui/player/PlayerBar.h"
#include "ui/screens/MusicChooser.h"
#include "ui/screens/NavigatorView.h"
#include "ui/screens/ProgressOverlay.h"
#include "ui/screens/ProjectsDialog.h"
#include "ui/screens/SettingsDialog.h"

namespace {

constexpr int kWaitMs = 60000;

QString writeSong(const QString &path, double seconds, double hz) {
  qtest::writeStereoWav(path, int(seconds * 44100), [hz](int frame, int channel) {
    return (channel ? 0.3 : 0.6) * std::sin(2 * M_PI * hz * frame / 44100.0);
  });
  return path;
}

QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class WindowScreens : public ::testing::Test {
 protected:
  void SetUp() override { setAppInForeground(true); }

  bool open() {
    window = std::make_unique<MainWindow>();
    window->resize(800, 700);
    QSignalSpy painted(window.get(), &MainWindow::firstFramePainted);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return false;
    window->start();
    return painted.wait(kWaitMs);
  }
  Controller *controller() { return window->controller(); }
  void click(int index) { QTest::mouseClick(window->navigator()->button(index), Qt::LeftButton); }
  // Waits until the controller plays `path`.
  bool playing(const QString &path) {
    return QTest::qWaitFor(
        [&] {
          return controller()->currentAudioPath() == path && controller()->isInitialised() &&
                 !window->playerBar()->isHalted();
        },
        kWaitMs);
  }

  qtest::TempHome home;
  std::unique_ptr<MainWindow> window;
};

TEST_F(WindowScreens, NavigatorOpensMusicSettingsAndProjects) {
  ASSERT_TRUE(open());
  click(NavigatorView::Music);
  ASSERT_TRUE(QTest::qWaitFor([] { return MusicChooser::onScreen() != nullptr; }, kWaitMs));
  MusicChooser::onScreen()->close();

  click(NavigatorView::Settings);
  auto *settings = window->findChild<SettingsDialog *>();
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->isVisible());
  // A change the preview shows redraws it while stopped.
  QSignalSpy frames(controller(), &Controller::frameReady);
  settings->fadeSwitch()->setChecked(!settings->fadeSwitch()->isChecked());
  EXPECT_GE(frames.count(), 1);
  settings->close();

  click(NavigatorView::Project);
  auto *projects = window->findChild<ProjectsDialog *>();
  ASSERT_NE(projects, nullptr);
  EXPECT_TRUE(projects->isVisible());
  projects->close();

  // Indices outside the five only stop the player.
  for (int index : {5, -1}) {
    controller()->play();
    ASSERT_TRUE(controller()->isPlaying());
    window->navigate(index);
    EXPECT_FALSE(controller()->isPlaying());
  }
  EXPECT_FALSE(controller()->isExporting());
}

TEST_F(WindowScreens, SongDroppedOnTheWindowBecomesTheSong) {
  ASSERT_TRUE(open());
  const QString song = writeSong(home.file("dropped.wav"), 0.5, 440);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(song)});
  const QPoint at = window->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  ASSERT_TRUE(playing(home.file("audio.wav")));
  EXPECT_NEAR(controller()->totalTime(), 0.5, 0.01);

  // Not a song: refused at the door.
  QMimeData picture;
  picture.setUrls({QUrl::fromLocalFile(home.file("cover.png"))});
  QDragEnterEvent refused(at, Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &refused);
  EXPECT_FALSE(refused.isAccepted());
}

TEST_F(WindowScreens, LoadingAProjectBringsBackItsThemeValuesSettingsAndSong) {
  ASSERT_TRUE(open());
  // The project: The Ring with one value changed, an imported song, a fade.
  window->openSong(writeSong(home.file("first.wav"), 0.6, 330));
  ASSERT_TRUE(playing(home.file("audio.wav")));
  controller()->changeTheme(5);
  controller()->theme()->setParameterValue(Value::fromFloat(0.75f), 1);
  const QByteArray values = controller()->theme()->serialize();
  SettingsStore::setFadeTime(1.25f);
  ProjectActions actions(controller());
  ASSERT_TRUE(actions.saveProjectAs("P"));

  // Other work.
  window->openSong(writeSong(home.file("second.wav"), 0.3, 550));
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(controller()->totalTime() - 0.3f) < 0.01f; }, kWaitMs));
  controller()->changeTheme(2);
  SettingsStore::setFadeTime(0.25f);

  ASSERT_TRUE(actions.loadProject("P"));
  EXPECT_EQ(controller()->currentThemeId(), 5);
  EXPECT_EQ(controller()->theme()->serialize(), values);
  EXPECT_EQ(SettingsStore::getFadeTime(), 1.25f);
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(controller()->totalTime() - 0.6f) < 0.01f; }, kWaitMs));

  // A project saved with the demo song brings the demo song back.
  controller()->changeSong(Controller::demoSongPath());
  ASSERT_TRUE(playing(Controller::demoSongPath()));
  QFile::remove(home.file("audio.wav"));
  ASSERT_TRUE(actions.saveProjectAs("Demo"));
  ASSERT_TRUE(actions.loadProject("P"));
  ASSERT_TRUE(playing(home.file("audio.wav")));
  ASSERT_TRUE(actions.loadProject("Demo"));
  ASSERT_TRUE(playing(Controller::demoSongPath()));

  // A project removed outside Quorrel: nothing changes.
  QDir(ProjectStore::getProjectPath("P")).removeRecursively();
  EXPECT_FALSE(actions.loadProject("P"));
  EXPECT_EQ(controller()->currentAudioPath(), Controller::demoSongPath());
}

// With a project open and changed since it was saved (the title's modified
// mark), opening another project, opening a song and quitting each ask
// "Save changes to ‘A’?": Cancel keeps everything as it is, Don't Save goes
// on and leaves the project as it was saved, Save saves it and goes on.
TEST_F(WindowScreens, UnsavedProjectChangesAreAskedAboutBeforeTheyCouldBeLost) {
  ASSERT_TRUE(open());
  ProjectActions *actions = window->projectActions();
  controller()->changeTheme(5);
  ASSERT_TRUE(ProjectStore::saveNamed("B", {5, controller()->theme()->serialize(), {}}));
  ASSERT_TRUE(actions->saveProjectAs("A"));
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("A[*] \u2014 Quorrel"));
  EXPECT_FALSE(window->isWindowModified());
  // The Ring's text.
  auto edit = [&](const char *text) {
    EXPECT_TRUE(controller()->applyEdit(ParameterEdit::ownValue(11, Value::fromString(text))));
    return controller()->theme()->serialize();
  };
  const QByteArray edited = edit("first edit");
  EXPECT_TRUE(window->isWindowModified());

  auto openProjectB = [&] {
    click(3);
    auto *projects = window->findChild<ProjectsDialog *>();
    ASSERT_NE(projects, nullptr);
    projects->projectItemSelected("B");
  };
  const QString song = writeSong(home.file("new.wav"), 0.4, 440);
  auto openSong = [&] { window->openSong(song); };
  auto quit = [&] { window->close(); };
  // Answers the question on screen, which must be the one about `project`.
  auto answer = [&](const QString &project, QMessageBox::StandardButton button) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->openMessage() && window->openMessage()->isVisible(); },
                                kWaitMs));
    QMessageBox *question = window->openMessage();
    EXPECT_EQ(question->text(), QString::fromUtf8("Save changes to \u2018%1\u2019?").arg(project));
    ASSERT_NE(question->button(QMessageBox::Save), nullptr);
    ASSERT_NE(question->button(QMessageBox::Discard), nullptr);
    ASSERT_NE(question->button(QMessageBox::Cancel), nullptr);
    EXPECT_EQ(question->button(QMessageBox::Discard)->text(), "Don't Save");
    QTest::mouseClick(question->button(button), Qt::LeftButton);
  };

  // Cancel: nothing happens.
  for (const auto &trigger :
       {std::function<void()>(openProjectB), std::function<void()>(openSong), std::function<void()>(quit)}) {
    trigger();
    answer("A", QMessageBox::Cancel);
    QTest::qWait(50);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(controller()->theme()->serialize(), edited);
    EXPECT_FALSE(QFileInfo::exists(home.file("audio.wav")));
    EXPECT_TRUE(window->isWindowModified());
    if (auto *projects = window->findChild<ProjectsDialog *>()) projects->close();
    if (MusicChooser *chooser = MusicChooser::onScreen()) chooser->close();
  }

  // Save, then the song comes in: the project holds the edit.
  openSong();
  answer("A", QMessageBox::Save);
  ASSERT_TRUE(playing(home.file("audio.wav")));
  EXPECT_EQ(ProjectStore::readProject("A")->parameters, edited);
  if (MusicChooser *chooser = MusicChooser::onScreen()) chooser->close();

  // Don't Save, then B opens: A stays as it was saved.
  edit("second edit");
  openProjectB();
  answer("A", QMessageBox::Discard);
  ASSERT_TRUE(QTest::qWaitFor([&] { return actions->openProject() == "B"; }, kWaitMs));
  EXPECT_EQ(ProjectStore::readProject("A")->parameters, edited);
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("B[*] \u2014 Quorrel"));
  EXPECT_FALSE(window->isWindowModified());

  // Save on quitting: B holds the last edit and the window closes.
  const QByteArray last = edit("last edit");
  quit();
  answer("B", QMessageBox::Save);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, kWaitMs));
  EXPECT_EQ(ProjectStore::readProject("B")->parameters, last);
}

// A project saved or opened runs beside the window's event loop: the
// progress overlay covers the window (no Cancel: a save is never cut short)
// and other screens stay shut until it has ended, with the progress full.
TEST_F(WindowScreens, AProjectBeingSavedOrOpenedShowsItsProgressUntilItHasEnded) {
  ASSERT_TRUE(open());
  ProjectActions *actions = window->projectActions();
  for (const bool load : {false, true}) {
    SCOPED_TRACE(load ? "open" : "save");
    // The store's lock keeps the operation waiting until the test lets go.
    auto lock = std::make_unique<ProjectStore::Lock>();
    QSignalSpy ended(actions, load ? &ProjectActions::projectLoaded : &ProjectActions::projectSaved);
    ASSERT_TRUE(load ? actions->startLoad("P") : actions->startSave("P"));
    QPointer<ProgressOverlay> overlay = window->projectOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->cancelButton(), nullptr);
    EXPECT_FALSE(overlay->subtitle().contains("movie")) << overlay->subtitle().toStdString();
    click(NavigatorView::Project);
    EXPECT_EQ(window->findChild<ProjectsDialog *>(), nullptr);
    QSignalSpy gone(overlay.data(), &ProgressOverlay::disappeared);
    lock.reset();
    ASSERT_TRUE(ended.wait(kWaitMs));
    EXPECT_TRUE(ended.at(0).at(1).toBool());
    ASSERT_TRUE(overlay);
    EXPECT_FLOAT_EQ(overlay->progress(), 1.0f);
    ASSERT_TRUE(gone.wait(kWaitMs));
  }
}

TEST(SecondQuorrel, SendsItsSongToTheOpenWindow) {
  qtest::TempHome home;
  const QString song = writeSong(home.file("other.wav"), 0.4, 660);
  QProcess first;
  first.start(QUORREL_BINARY, QStringList{});
  ASSERT_TRUE(first.waitForStarted());
  // The window listens once it is up.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return SingleInstance::sendToRunning(QString(), 200) || first.state() != QProcess::Running; },
      kWaitMs));
  ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();

  QProcess second;
  second.start(QUORREL_BINARY, {song});
  ASSERT_TRUE(second.waitForFinished(kWaitMs));
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_TRUE(second.readAllStandardOutput().contains("open window"));
  // The open window imports it.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return readFile(home.file("audio.wav")).size() == 44 + int(0.4 * 44100) * 4; }, kWaitMs));
  EXPECT_EQ(first.state(), QProcess::Running);
  // Ended by SIGTERM, the window closes as usual and takes its socket along.
  first.terminate();
  ASSERT_TRUE(first.waitForFinished(kWaitMs));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_FALSE(QFile::exists(SingleInstance::serverName()));
}

}  // namespace
