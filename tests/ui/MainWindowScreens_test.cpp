// The window's Music, Settings and Project screens, songs dropped on it or
// sent by a second `quorrel SONG`, and projects loaded back into the preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <cmath>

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
  first.terminate();
  first.waitForFinished(kWaitMs);
}

}  // namespace
