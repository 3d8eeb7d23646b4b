#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUndoStack>
#include <atomic>
#include <cmath>
#include <functional>

#include "app/Controller.h"
#include "app/ParameterEdit.h"
#include "app/SongBeats.h"
#include "app/ThemeSettingsSnapshot.h"
#include "audio/AudioEngine.h"
#include "cli/RunQuorrel.h"
#include "parameters/ParameterCodec.h"
#include "persistence/SettingsStore.h"
#include "persistence/WorkingState.h"
#include "persistence/WritableFolder.h"
#include "support/DrumSong.h"
#include "support/TempDir.h"
#include "support/Wav.h"
#include "themes/framework/ThemeManager.h"

namespace {

constexpr int kWaitMs = 60000;

// A song of `seconds` with a beat, so the themes move.
QString writeSong(const qtest::TempHome &home, const QString &name, double seconds) {
  const QString path = home.file(name);
  qtest::writeStereoWav(path, int(seconds * 44100), [](int frame, int channel) {
    const double t = frame / 44100.0;
    const double beat = std::fmod(t, 0.5) < 0.1 ? 0.8 : 0.2;
    return beat * std::sin(2 * M_PI * (channel ? 330 : 220) * t);
  });
  return path;
}

// Starts the controller (on `song`, or its own choice) and waits for the
// first frame.
bool startAndWait(Controller &c, const QString &song = QString()) {
  QSignalSpy loaded(&c, &Controller::songLoaded);
  QSignalSpy frames(&c, &Controller::frameReady);
  c.start(song);
  if (!loaded.wait(kWaitMs)) return false;
  return !frames.isEmpty() || frames.wait(kWaitMs);
}

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { setAppInForeground(true); }
  qtest::TempHome home;
};

TEST_F(ControllerTest, FirstLaunchShowsHorizonOnTheDemoSong) {
  Controller c;
  c.setPreviewSize(QSize(320, 180));
  ASSERT_TRUE(startAndWait(c));
  EXPECT_TRUE(c.isInitialised());
  EXPECT_EQ(c.currentAudioPath(), Controller::demoSongPath());
  EXPECT_EQ(c.currentThemeId(), 0);
  EXPECT_EQ(ThemeManager::getNameForTheme(c.currentThemeId()).value_or(""), "Horizon");
  EXPECT_EQ(c.currentFrame().size(), QSize(320, 180));
}

// The first theme (a stored state's, whose pictures may take seconds to
// prepare) is made on a worker thread: the event loop keeps running while it
// is made (here it must, to let the making go on), and songLoaded tells when
// it is on screen.
TEST_F(ControllerTest, TheFirstThemeIsMadeBesideTheEventLoop) {
  ThemePtr ring = ThemeManager::createThemeByIndex(5, nullptr, Rect(0, 0, 400, 225), nullptr);
  ASSERT_TRUE(ring);
  ASSERT_TRUE(WorkingState::setState({{"themeId", 5}, {"parameters", ring->serialize()}}));
  Controller c;
  c.setPreviewSize(QSize(320, 180));
  // A theme asks for the settings as it is made; off the window's thread
  // that waits until the event loop has turned.
  std::atomic<bool> askedOffThread{false};
  QSemaphore loopTurned;
  setThemeSettingsSource([&] {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
      askedOffThread = true;
      loopTurned.acquire();
      loopTurned.release();
    }
    return themeSettingsFromStore();
  });
  QTimer ticks;
  bool tickedWhileMade = false;
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    if (!askedOffThread || tickedWhileMade) return;
    tickedWhileMade = true;
    loopTurned.release();
  });
  ticks.start(0);
  QSignalSpy loaded(&c, &Controller::songLoaded);
  c.start();
  const bool arrived = loaded.wait(kWaitMs);
  ticks.stop();
  if (!tickedWhileMade) loopTurned.release();
  setThemeSettingsSource(&themeSettingsFromStore);
  ASSERT_TRUE(arrived);
  EXPECT_TRUE(askedOffThread);
  EXPECT_TRUE(tickedWhileMade);
  EXPECT_TRUE(c.isInitialised());
  EXPECT_EQ(c.currentThemeId(), 5);
  ASSERT_TRUE(c.theme());
  EXPECT_EQ(c.theme()->bounds().width, 320);
}

TEST_F(ControllerTest, ImportedSongIsPreferredAndAGivenSongWins) {
  writeSong(home, "audio.wav", 2);
  {
    Controller c;
    ASSERT_TRUE(startAndWait(c));
    EXPECT_EQ(c.currentAudioPath(), WritableFolder::getPathToFileInWritablePath("audio.wav"));
  }
  const QString other = writeSong(home, "other.wav", 1);
  Controller c;
  ASSERT_TRUE(startAndWait(c, other));
  EXPECT_EQ(c.currentAudioPath(), other);
  EXPECT_NEAR(c.totalTime(), 1.0f, 0.01f);
}

TEST_F(ControllerTest, WorkingStateOfTheRingIsRestoredWithItsValues) {
  // The Ring with a changed text and wave size, stored as the working state.
  ThemePtr ring = ThemeManager::createThemeByIndex(5, nullptr, Rect(0, 0, 400, 225), nullptr);
  ASSERT_TRUE(ring);
  ring->setParameterValue(Value::fromString("Kept text"), 11);
  ring->setParameterValue(Value::fromFloat(170), 6);
  ASSERT_TRUE(WorkingState::setState({{"themeId", 5}, {"parameters", ring->serialize()}}));
  ring.reset();

  Controller c;
  ASSERT_TRUE(startAndWait(c));
  EXPECT_EQ(c.currentThemeId(), 5);
  EXPECT_EQ(ThemeManager::getNameForTheme(5).value_or(""), "The Ring");
  const ParameterList p = c.parameters();
  EXPECT_EQ(p[11]->valueString.value_or(""), "Kept text");
  EXPECT_FLOAT_EQ(p[6]->valueNumber->toFloat(), 170.0f);
}

TEST_F(ControllerTest, BrokenSongRaisesTheImportAlertAndFallsBackToTheDemo) {
  const QString broken = home.file("broken.wav");
  {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF this is not a song at all");
  }
  Controller c;
  QSignalSpy failed(&c, &Controller::songFailed);
  QSignalSpy loaded(&c, &Controller::songLoaded);
  c.start(broken);
  ASSERT_TRUE(failed.wait(kWaitMs));
  EXPECT_EQ(failed.at(0).at(0).toString(), broken);
  EXPECT_EQ(failed.at(0).at(1).toString(), "Import audio error");
  // The true reason, and the song given by path is left where it is.
  const QString message = failed.at(0).at(2).toString();
  EXPECT_TRUE(message.startsWith(QString::fromUtf8("The song \u201cbroken.wav\u201d could not be read: ")))
      << message.toStdString();
  EXPECT_TRUE(message.endsWith("The demo song plays instead.")) << message.toStdString();
  EXPECT_TRUE(QFileInfo::exists(broken));
  EXPECT_FALSE(c.isInitialised());
  EXPECT_TRUE(loaded.isEmpty());

  c.fallBackToDemoSong();  // the alert's OK
  ASSERT_TRUE(loaded.wait(kWaitMs));
  EXPECT_TRUE(c.isInitialised());
  EXPECT_EQ(c.currentAudioPath(), Controller::demoSongPath());
  EXPECT_TRUE(c.theme());
}

// A saved song that cannot be read: the alert says why, the file stays in the
// writable folder under another name (nothing is lost), the demo song plays,
// and the next launch starts without the alert.
TEST_F(ControllerTest, ABrokenSavedSongIsToldTrulyKeptAsideAndReplacedByTheDemo) {
  const QByteArray junk("RIFF\x10\0\0\0WAVEjunk that is not a song");
  {
    QFile f(home.file("audio.wav"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(junk);
  }
  {
    Controller c;
    QSignalSpy failed(&c, &Controller::songFailed);
    QSignalSpy loaded(&c, &Controller::songLoaded);
    c.start();
    ASSERT_TRUE(failed.wait(kWaitMs));
    EXPECT_EQ(failed.at(0).at(1).toString(), "Import audio error");
    const QString message = failed.at(0).at(2).toString();
    EXPECT_FALSE(message.contains("too long")) << message.toStdString();
    EXPECT_TRUE(message.contains("could not be read")) << message.toStdString();

    EXPECT_FALSE(QFileInfo::exists(home.file("audio.wav")));
    const QStringList kept = QDir(home.path()).entryList({"audio*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(message.contains(kept[0])) << message.toStdString();
    QFile f(home.file(kept[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), junk);

    c.fallBackToDemoSong();  // the alert's OK
    ASSERT_TRUE(loaded.wait(kWaitMs));
    EXPECT_EQ(c.currentAudioPath(), Controller::demoSongPath());
  }
  Controller c;
  QSignalSpy failed(&c, &Controller::songFailed);
  ASSERT_TRUE(startAndWait(c));
  EXPECT_TRUE(failed.isEmpty());
  EXPECT_EQ(c.currentAudioPath(), Controller::demoSongPath());
}

TEST_F(ControllerTest, SongChangeReleasesTheOldEngineFirstAndGivesTheThemeTheNewOne) {
  const QString first = writeSong(home, "first.wav", 1);
  const QString second = writeSong(home, "second.wav", 2);
  Controller c;
  ASSERT_TRUE(startAndWait(c, first));
  std::weak_ptr<AudioEngine> old = c.audioEngine();
  ThemePtr theme = c.theme();

  QSignalSpy loaded(&c, &Controller::songLoaded);
  c.changeSong(second);
  EXPECT_TRUE(old.expired());
  ASSERT_TRUE(loaded.wait(kWaitMs));
  EXPECT_EQ(c.theme(), theme);  // the same theme goes on with the new song
  EXPECT_EQ(theme->engine(), c.audioEngine());
  EXPECT_NEAR(c.totalTime(), 2.0f, 0.01f);
  EXPECT_FLOAT_EQ(c.position(), 0.0f);
}

// A chord of three tones at one level, so a song is loud or quiet throughout.
QString writeLevelSong(const qtest::TempHome &home, const QString &name, double seconds, double level) {
  const QString path = home.file(name);
  qtest::writeStereoWav(path, int(seconds * 44100), [level](int frame, int) {
    const double t = frame / 44100.0;
    return level *
           (std::sin(2 * M_PI * 110 * t) + std::sin(2 * M_PI * 440 * t) + std::sin(2 * M_PI * 1760 * t)) / 3;
  });
  return path;
}

// After a song change the preview is the frame the new song's movie shows at
// the player's position: the waves the old song left in the theme's memory
// are gone.
TEST_F(ControllerTest, ANewSongShowsTheFrameTheCommandLineDrawsForIt) {
  const QString loud = writeLevelSong(home, "loud.wav", 3, 0.95);
  const QString quiet = writeLevelSong(home, "quiet.wav", 2, 0.02);
  Controller c;
  c.setPreviewSize(QSize(320, 180));
  ASSERT_TRUE(startAndWait(c, loud));
  // While stopped, every move of the playhead draws a frame of the loud song.
  for (int k = 15; k < 75; ++k) c.seek(k / 30.0f);
  QSignalSpy loaded(&c, &Controller::songLoaded);
  c.changeSong(quiet);
  ASSERT_TRUE(loaded.wait(kWaitMs));
  ASSERT_FLOAT_EQ(c.position(), 0.0f);

  const QString png = home.file("expected.png");
  const clitest::Outcome r = clitest::runQuorrel(
      {"frame", "--song", quiet, "--theme", "0", "--size", "320x180", "--at", "0", "-o", png}, kWaitMs);
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QImage expected = QImage(png).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(expected.isNull());
  EXPECT_TRUE(c.currentFrame().convertToFormat(QImage::Format_RGB32) == expected);
}

// The screen stays on while the preview plays (on screen) and while a movie
// is made; it may blank again when playback stops or pauses, or the window
// is minimised.
TEST_F(ControllerTest, TheScreenStaysOnWhileThePreviewPlaysOrAMovieIsMade) {
  SettingsStore::setQuality(0);
  Controller c;
  c.setPreviewSize(QSize(320, 180));
  ASSERT_TRUE(startAndWait(c, writeSong(home, "song.wav", 20)));
  EXPECT_FALSE(c.isScreenKeptOn());
  struct Step {
    const char *what;
    std::function<void()> act;
    bool kept;
  };
  const Step steps[] = {
      {"play", [&] { c.play(); }, true},
      {"pause", [&] { c.pause(); }, false},
      {"play again", [&] { c.play(); }, true},
      {"window inactive but shown", [&] { c.applicationDeactivated(true); }, true},
      {"minimised", [&] { c.applicationDeactivated(false); }, false},
      {"shown again", [&] { c.applicationActivated(); }, true},
      {"stop", [&] { c.stop(); }, false},
      {"export", [&] { c.startVideoExport(); }, true},
      {"minimised while exporting", [&] { c.applicationDeactivated(false); }, true},
  };
  for (const Step &step : steps) {
    step.act();
    EXPECT_EQ(c.isScreenKeptOn(), step.kept) << step.what;
  }
  c.cancelExport();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !c.isExporting(); }, kWaitMs));
  EXPECT_FALSE(c.isScreenKeptOn());
}

// What each theme was left with survives a restart: the working state keeps
// "themeId" and "parameters" for the theme on screen (as older readers
// expect) and adds the others' values; their pictures wait in a folder of
// their own.
TEST_F(ControllerTest, ThemesLeftKeepTheirValuesAndPicturesAcrossARestart) {
  QByteArray horizon, ring;
  {
    Controller c;
    c.setPreviewSize(QSize(320, 180));
    ASSERT_TRUE(startAndWait(c));
    QImage red(320, 180, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(c.applyEdit(ParameterEdit::ownValue(13, Value::fromString("Kept text"))));
    ASSERT_TRUE(c.applyEdit(ParameterEdit::storePicture(0, -1, red)));
    horizon = c.theme()->serialize();
    c.switchTheme(5);
    ASSERT_TRUE(c.applyEdit(ParameterEdit::ownValue(11, Value::fromString("Ring text"))));
    ring = c.theme()->serialize();
    EXPECT_FALSE(QFileInfo::exists(home.file("image0.png")));  // Horizon's, put aside
    ASSERT_TRUE(c.saveWorkingState());
  }
  const auto state = WorkingState::getState();
  ASSERT_TRUE(state);
  EXPECT_EQ(WorkingState::themeIdOf(*state), 5);
  EXPECT_EQ(WorkingState::parametersOf(*state), ring);
  EXPECT_EQ(WorkingState::otherThemesOf(*state).value("0").toByteArray(), horizon);

  Controller c;
  c.setPreviewSize(QSize(320, 180));
  ASSERT_TRUE(startAndWait(c));
  EXPECT_EQ(c.currentThemeId(), 5);
  EXPECT_EQ(c.theme()->serialize(), ring);
  c.switchTheme(0);
  EXPECT_EQ(c.theme()->serialize(), horizon);
  EXPECT_EQ(QColor(QImage(home.file("image0.png")).pixel(5, 5)), QColor(Qt::red));
}

// A working state as the earlier version wrote it (theme and values, no
// other themes) starts as it did, and switching away and back keeps it.
TEST_F(ControllerTest, AWorkingStateOfTheEarlierVersionStillLoads) {
  QFile::remove(home.file("settings.ini"));
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(QUORREL_SOURCE_DIR "/../tests/persistence/fixtures/home/settings.ini"),
                  home.file("settings.ini")));
  const auto stored = WorkingState::getState();
  ASSERT_TRUE(stored);
  ASSERT_TRUE(WorkingState::otherThemesOf(*stored).isEmpty());
  Controller c;
  c.setPreviewSize(QSize(320, 180));
  ASSERT_TRUE(startAndWait(c));
  EXPECT_EQ(c.currentThemeId(), WorkingState::themeIdOf(*stored));
  const QByteArray values = c.theme()->serialize();
  const std::optional<QByteArray> parameters = WorkingState::parametersOf(*stored);
  ASSERT_TRUE(parameters);
  ThemePtr expected = ThemeManager::createThemeByIndex(WorkingState::themeIdOf(*stored), nullptr,
                                                       Rect(0, 0, 400, 225), &*parameters);
  ASSERT_TRUE(expected);
  EXPECT_EQ(values, expected->serialize());
  c.switchTheme(0);
  c.switchTheme(WorkingState::themeIdOf(*stored));
  EXPECT_EQ(c.theme()->serialize(), values);
}

// Beats are found in the background once the song is there, kept with the
// song, and found anew only for another song.
TEST_F(ControllerTest, TheSongsBeatsAreFoundOncePerSong) {
  const QString a = home.file("a.wav"), copy = home.file("copy of a.wav"), b = home.file("b.wav");
  ASSERT_TRUE(qtest::writeDrumSong(a, qtest::makeDrumSong({{120, 4}})));
  ASSERT_TRUE(QFile::copy(a, copy));
  ASSERT_TRUE(qtest::writeDrumSong(b, qtest::makeDrumSong({{90, 4}})));
  Controller c;
  SongBeats *beats = c.songBeats();
  QSignalSpy ready(beats, &SongBeats::ready);
  ASSERT_TRUE(startAndWait(c, a));
  ASSERT_TRUE(beats->isReady() || ready.wait(kWaitMs));
  EXPECT_NEAR(beats->grid().tempo, 120, 2);
  EXPECT_EQ(beats->analysesRun(), 1);

  struct Step {
    QString song;
    double tempo;
    int runs;
  };
  for (const Step &step : {Step{b, 90, 2}, Step{copy, 120, 2}, Step{b, 90, 2}}) {
    ready.clear();
    QSignalSpy loaded(&c, &Controller::songLoaded);
    c.changeSong(step.song);
    EXPECT_FALSE(beats->isReady());  // the old song's beats are gone at once
    EXPECT_TRUE(beats->grid().empty());
    ASSERT_TRUE(loaded.wait(kWaitMs));
    ASSERT_TRUE(beats->isReady() || ready.wait(kWaitMs));
    EXPECT_NEAR(beats->grid().tempo, step.tempo, 2) << qPrintable(step.song);
    EXPECT_EQ(beats->analysesRun(), step.runs) << qPrintable(step.song);
  }
  const BeatGrid found = beats->grid();

  // Another session finds them kept in the writable folder.
  Controller later;
  QSignalSpy laterReady(later.songBeats(), &SongBeats::ready);
  ASSERT_TRUE(startAndWait(later, b));
  ASSERT_TRUE(later.songBeats()->isReady() || laterReady.wait(kWaitMs));
  EXPECT_EQ(later.songBeats()->analysesRun(), 0);
  ASSERT_EQ(later.songBeats()->grid().beats.size(), found.beats.size());
  for (size_t i = 0; i < found.beats.size(); ++i) {
    EXPECT_EQ(later.songBeats()->grid().beats[i].time, found.beats[i].time);
    EXPECT_EQ(later.songBeats()->grid().beats[i].downbeat, found.beats[i].downbeat);
  }
  EXPECT_EQ(later.songBeats()->grid().tempo, found.tempo);

  // A damaged store is no harm: the beats are found again.
  for (const QFileInfo &f : QDir(WritableFolder::getWritablePath() + "beats").entryInfoList(QDir::Files)) {
    QFile file(f.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"version\": 1, \"tempo\": 90, \"beats\": [[2, true], [1, false]]}");
  }
  Controller third;
  QSignalSpy thirdReady(third.songBeats(), &SongBeats::ready);
  ASSERT_TRUE(startAndWait(third, b));
  ASSERT_TRUE(third.songBeats()->isReady() || thirdReady.wait(kWaitMs));
  EXPECT_EQ(third.songBeats()->analysesRun(), 1);
  EXPECT_EQ(third.songBeats()->grid().beats.size(), found.beats.size());
}

TEST_F(ControllerTest, ThemeChangeDrawsTheNewThemeAtThePlayersPosition) {
  Controller c;
  c.setPreviewSize(QSize(256, 144));
  ASSERT_TRUE(startAndWait(c, writeSong(home, "s.wav", 3)));
  c.seek(1.5f);
  QSignalSpy changed(&c, &Controller::themeChanged);
  QSignalSpy frames(&c, &Controller::frameReady);
  c.changeTheme(3);
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed.at(0).at(0).toInt(), 3);
  EXPECT_EQ(c.currentThemeId(), 3);
  ASSERT_FALSE(frames.isEmpty());
  EXPECT_EQ(frames.last().at(0).value<QImage>().size(), QSize(256, 144));
  EXPECT_FLOAT_EQ(c.position(), 1.5f);

  c.changeTheme(ThemeManager::getNumThemes());  // no such theme: nothing changes
  c.changeTheme(-1);
  EXPECT_EQ(changed.size(), 1);
  EXPECT_EQ(c.currentThemeId(), 3);
}

TEST_F(ControllerTest, PreviewSizeReframesTheTheme) {
  Controller c;
  ASSERT_TRUE(startAndWait(c, writeSong(home, "s.wav", 1)));
  QSignalSpy frames(&c, &Controller::frameReady);
  c.setPreviewSize(QSize(640, 360));
  ASSERT_FALSE(frames.isEmpty());
  EXPECT_EQ(c.currentFrame().size(), QSize(640, 360));
  EXPECT_DOUBLE_EQ(c.theme()->bounds().width, 640);
}

TEST_F(ControllerTest, LeavingThePreviewStopsThePlayer) {
  Controller c;
  ASSERT_TRUE(startAndWait(c, writeSong(home, "s.wav", 3)));
  QSignalSpy playing(&c, &Controller::playingChanged);
  c.play();
  ASSERT_TRUE(c.isPlaying());
  EXPECT_TRUE(c.leavePreview());
  EXPECT_FALSE(c.isPlaying());
  EXPECT_FALSE(playing.last().at(0).toBool());
}

TEST_F(ControllerTest, KeyboardTransportHoldsThePositionToTheSong) {
  Controller c;
  ASSERT_TRUE(startAndWait(c, writeSong(home, "s.wav", 3)));
  c.stepSeconds(1);
  EXPECT_FLOAT_EQ(c.position(), 1.0f);
  c.stepSeconds(-5);
  EXPECT_FLOAT_EQ(c.position(), 0.0f);
  c.stepSeconds(10);
  EXPECT_FLOAT_EQ(c.position(), c.totalTime());
  c.seek(0);
  EXPECT_FLOAT_EQ(c.position(), 0.0f);
}

TEST_F(ControllerTest, AnEditIsSavedASecondLaterWithoutClosing) {
  Controller c;
  ASSERT_TRUE(startAndWait(c, writeSong(home, "s.wav", 1)));
  QSignalSpy saved(&c, &Controller::workingStateSaved);
  ASSERT_TRUE(c.applyEdit(ParameterEdit::ownValue(3, Value::fromFloat(0.25f))));
  EXPECT_TRUE(c.hasUnsavedEdits());
  ASSERT_TRUE(saved.wait(kWaitMs));
  EXPECT_FALSE(c.hasUnsavedEdits());
  auto state = WorkingState::getState();
  ASSERT_TRUE(state);
  EXPECT_EQ(WorkingState::themeIdOf(*state), 0);
  const auto stored = WorkingState::parametersOf(*state);
  ASSERT_TRUE(stored);
  ThemePtr restored = ThemeManager::createThemeByIndex(0, nullptr, Rect(0, 0, 400, 225), &*stored);
  EXPECT_EQ(serializeParameter(*restored->getParameterWithIndex(3)),
            serializeParameter(*c.theme()->getParameterWithIndex(3)));
}

TEST_F(ControllerTest, AnEditOrItsUndoIsOneStepOneFrameAndOneChange) {
  Controller c;
  ASSERT_TRUE(startAndWait(c, writeSong(home, "s.wav", 1)));
  const QByteArray before = serializeParameter(*c.theme()->getParameterWithIndex(3));
  QSignalSpy frames(&c, &Controller::frameReady);
  QSignalSpy changed(&c, &Controller::parameterChanged);
  struct Step {
    const char *what;
    std::function<void()> act;
  } steps[] = {
      {"edit", [&] { ASSERT_TRUE(c.applyEdit(ParameterEdit::ownValue(3, Value::fromFloat(0.9f)))); }},
      {"undo", [&] { c.undo(); }},
      {"redo", [&] { c.redo(); }},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.what);
    frames.clear();
    changed.clear();
    step.act();
    EXPECT_EQ(frames.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 3);
    EXPECT_TRUE(c.hasUnsavedEdits());
  }
  EXPECT_EQ(c.undoStack()->count(), 1);
  c.undo();
  EXPECT_EQ(serializeParameter(*c.theme()->getParameterWithIndex(3)), before);

  // An edit naming no parameter changes nothing and says so.
  QSignalSpy failed(&c, &Controller::editFailed);
  EXPECT_FALSE(c.applyEdit(ParameterEdit::ownValue(999, Value::fromFloat(1))));
  EXPECT_EQ(failed.count(), 1);
}

TEST_F(ControllerTest, APictureEditIsSavedAtOnceAndUndone) {
  Controller c;
  ASSERT_TRUE(startAndWait(c, writeSong(home, "s.wav", 1)));
  QImage picture(320, 240, QImage::Format_RGB32);
  picture.fill(Qt::green);
  // Horizon's pictures (parameter 0) gain an entry; the stored state names it
  // without waiting for the delayed save.
  ASSERT_TRUE(c.applyEdit(ParameterEdit::storePicture(0, 0, picture)));
  EXPECT_FALSE(c.hasUnsavedEdits());
  auto savedList = [] {
    const auto stored = WorkingState::parametersOf(*WorkingState::getState());
    ThemePtr restored = ThemeManager::createThemeByIndex(0, nullptr, Rect(0, 0, 400, 225), &*stored);
    return restored->getParameterWithIndex(0)->valueList->size();
  };
  EXPECT_EQ(savedList(), 1u);
  EXPECT_TRUE(QFileInfo::exists(WritableFolder::getPathToFileInWritablePath("image0_0.png")));
  c.undo();
  EXPECT_EQ(savedList(), 0u);
  EXPECT_FALSE(QFileInfo::exists(WritableFolder::getPathToFileInWritablePath("image0_0.png")));
}

TEST_F(ControllerTest, GoingInactiveSavesAtOnce) {
  Controller c;
  ASSERT_TRUE(startAndWait(c, writeSong(home, "s.wav", 1)));
  c.changeTheme(4);
  EXPECT_TRUE(c.hasUnsavedEdits());
  c.applicationDeactivated(true);
  EXPECT_FALSE(c.hasUnsavedEdits());
  EXPECT_EQ(WorkingState::themeIdOf(*WorkingState::getState()), 4);
  EXPECT_TRUE(isAppInForeground());  // still on screen
  c.applicationDeactivated(false);
  EXPECT_FALSE(isAppInForeground());
  c.applicationActivated();
  EXPECT_TRUE(isAppInForeground());
}

// --- export ----------------------------------------------------------------

class ExportTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    SettingsStore::setQuality(0);
    song = writeSong(home, "song.wav", 3);
    c.setPreviewSize(QSize(320, 180));
    ASSERT_TRUE(startAndWait(c, song));
    c.seek(1.0f);
  }
  QString song;
  Controller c;
};

TEST_F(ExportTest, FinishedExportWritesTheMovieAndRestoresThePreview) {
  QSignalSpy progress(&c, &Controller::exportProgress);
  QSignalSpy finished(&c, &Controller::exportFinished);
  QSignalSpy frames(&c, &Controller::frameReady);
  c.startVideoExport();
  ASSERT_TRUE(c.isExporting());
  EXPECT_DOUBLE_EQ(c.theme()->bounds().width, 848);
  // Editing is refused meanwhile.
  c.changeTheme(2);
  c.seek(2.0f);
  c.play();
  c.setPreviewSize(QSize(480, 270));
  EXPECT_EQ(c.currentThemeId(), 0);
  EXPECT_FALSE(c.isPlaying());
  EXPECT_TRUE(frames.isEmpty());

  ASSERT_TRUE(finished.wait(kWaitMs));
  EXPECT_FALSE(c.isExporting());
  ASSERT_EQ(progress.size(), 90);
  EXPECT_GT(progress.last().at(0).toFloat(), 0.95f);
  EXPECT_GT(progress.last().at(1).toDouble(), 0.0);         // frames per second
  EXPECT_DOUBLE_EQ(progress.last().at(2).toDouble(), 0.0);  // nothing left
  const QString movie = finished.at(0).at(0).toString();
  EXPECT_EQ(movie, WritableFolder::getOutputVideoFilePath());
  EXPECT_GT(QFileInfo(movie).size(), 1000);
  // Only the movie: no work file left beside it.
  EXPECT_EQ(QDir(home.path()).entryList({"*.part*"}, QDir::Files | QDir::Hidden).size(), 0);
  // The preview is back, at the size it was given meanwhile, at the player's position.
  ASSERT_FALSE(frames.isEmpty());
  EXPECT_EQ(c.currentFrame().size(), QSize(480, 270));
  EXPECT_FLOAT_EQ(c.position(), 1.0f);
}

TEST_F(ExportTest, CancelledExportLeavesNoMovieAndRestoresThePreview) {
  // A previous movie stays as it was.
  {
    QFile f(WritableFolder::getOutputVideoFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("previous movie");
  }
  QSignalSpy cancelled(&c, &Controller::exportCancelled);
  QSignalSpy finished(&c, &Controller::exportFinished);
  QSignalSpy frames(&c, &Controller::frameReady);
  c.startVideoExport();
  c.cancelExport();
  ASSERT_TRUE(cancelled.wait(kWaitMs));
  EXPECT_TRUE(finished.isEmpty());
  EXPECT_FALSE(c.isExporting());
  EXPECT_DOUBLE_EQ(c.theme()->bounds().width, 320);
  ASSERT_FALSE(frames.isEmpty());
  EXPECT_EQ(c.currentFrame().size(), QSize(320, 180));
  QFile f(WritableFolder::getOutputVideoFilePath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "previous movie");
  EXPECT_EQ(QDir(home.path()).entryList({"*.part*"}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(ExportTest, FailedExportReportsWhy) {
  // The movie's sound comes from the song file, which is gone.
  ASSERT_TRUE(QFile::remove(song));
  QSignalSpy failed(&c, &Controller::exportFailed);
  QSignalSpy finished(&c, &Controller::exportFinished);
  c.startVideoExport();
  ASSERT_TRUE(failed.wait(kWaitMs));
  EXPECT_TRUE(finished.isEmpty());
  // The renderer's own reason reaches the user, not only the log.
  const QString prefix = "The movie could not be written: ";
  const QString reason = failed.at(0).at(0).toString();
  EXPECT_TRUE(reason.startsWith(prefix)) << reason.toStdString();
  EXPECT_GT(reason.size(), prefix.size());
  EXPECT_FALSE(c.isExporting());
  EXPECT_FALSE(QFileInfo::exists(WritableFolder::getOutputVideoFilePath()));
  EXPECT_EQ(c.currentFrame().size(), QSize(320, 180));
}

TEST_F(ExportTest, AnEditDuringTheExportIsRefusedAndASaveWaitsForItsEnd) {
  QSignalSpy finished(&c, &Controller::exportFinished);
  QSignalSpy saved(&c, &Controller::workingStateSaved);
  const QByteArray before = serializeParameter(*c.theme()->getParameterWithIndex(3));
  ASSERT_TRUE(c.applyEdit(ParameterEdit::ownValue(3, Value::fromFloat(0.2f))));
  ASSERT_TRUE(saved.wait(kWaitMs));
  saved.clear();
  const QByteArray edited = serializeParameter(*c.theme()->getParameterWithIndex(3));
  c.startVideoExport();
  EXPECT_FALSE(c.applyEdit(ParameterEdit::ownValue(3, Value::fromFloat(0.9f))));
  c.undo();
  EXPECT_EQ(serializeParameter(*c.theme()->getParameterWithIndex(3)), edited);
  EXPECT_NE(edited, before);
  EXPECT_FALSE(c.saveWorkingState());
  EXPECT_TRUE(saved.isEmpty());
  ASSERT_TRUE(finished.wait(kWaitMs));
  EXPECT_EQ(saved.size(), 1);
}

}  // namespace
