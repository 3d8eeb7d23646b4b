#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "MovieServicesStub.h"
#include "app/ExportChoice.h"
#include "app/ParameterEdit.h"
#include "app/ThemeSettingsSnapshot.h"
#include "persistence/SettingsStore.h"
#include "persistence/WorkingState.h"
#include "persistence/WritableFolder.h"
#include "support/TempDir.h"
#include "support/Wav.h"
#include "themes/framework/ThemeManager.h"
#include "ui/editors/ParametersPanel.h"
#include "ui/player/PlayerBar.h"
#include "ui/player/PreviewWidget.h"
#include "ui/screens/ExportDialog.h"
#include "ui/screens/NavigatorView.h"
#include "ui/screens/ProgressOverlay.h"
#include "ui/screens/ThemeChooser.h"

namespace {

constexpr int kWaitMs = 60000;

QString writeSong(const qtest::TempHome &home, const QString &name, double seconds) {
  const QString path = home.file(name);
  qtest::writeStereoWav(path, int(seconds * 44100), [](int frame, int channel) {
    const double t = frame / 44100.0;
    return (std::fmod(t, 0.5) < 0.1 ? 0.8 : 0.2) * std::sin(2 * M_PI * (channel ? 330 : 220) * t);
  });
  return path;
}

// Waits until `condition` holds, pumping events (false after kWaitMs).
template <class F>
bool waitFor(F condition) {
  return QTest::qWaitFor(condition, kWaitMs);
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override { setAppInForeground(true); }

  // Shows the window and starts it on `song`; waits for the first frame.
  bool open(const QString &song = QString()) {
    window = std::make_unique<MainWindow>();
    window->resize(800, 700);
    QSignalSpy painted(window.get(), &MainWindow::firstFramePainted);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return false;
    window->start(song);
    return painted.wait(kWaitMs);
  }
  Controller *controller() { return window->controller(); }

  qtest::TempHome home;
  std::unique_ptr<MainWindow> window;
};

TEST_F(Window, FirstLaunchShowsHorizonOnTheDemoSong) {
  ASSERT_TRUE(open());
  EXPECT_EQ(controller()->currentThemeId(), 0);
  EXPECT_EQ(controller()->currentAudioPath(), Controller::demoSongPath());
  // The preview as wide as the workspace beside the panel, the player bar
  // (50 px) right under it, the panel at the right, the navigator's buttons
  // in the tool bar above.
  PreviewWidget *preview = window->preview();
  EXPECT_EQ(preview->width(), window->centralWidget()->width());
  const QRect bar(window->playerBar()->mapTo(window.get(), QPoint(0, 0)), window->playerBar()->size());
  const QRect shown(preview->mapTo(window.get(), QPoint(0, 0)), preview->size());
  EXPECT_EQ(bar.top(), shown.bottom() + 1);
  EXPECT_EQ(bar.left(), shown.left());
  EXPECT_EQ(window->playerBar()->height(), 50);
  EXPECT_EQ(window->navigator()->height(), 50);
  const QRect panel(window->parametersPanel()->mapTo(window.get(), QPoint(0, 0)),
                    window->parametersPanel()->size());
  EXPECT_GE(panel.left(), shown.right());
  EXPECT_LE(window->navigator()->mapTo(window.get(), QPoint(0, 0)).y(), shown.top());
  EXPECT_EQ(preview->frame().size(), preview->pixelSize());
  EXPECT_FALSE(window->playerBar()->isHalted());
  EXPECT_NEAR(window->playerBar()->totalTime(), controller()->totalTime(), 1e-6);
}

TEST_F(Window, WorkingStateOfTheRingIsRestored) {
  ThemePtr ring = ThemeManager::createThemeByIndex(5, nullptr, Rect(0, 0, 400, 225), nullptr);
  ring->setParameterValue(Value::fromString("Restored"), 11);
  ASSERT_TRUE(WorkingState::setState({{"themeId", 5}, {"parameters", ring->serialize()}}));
  ASSERT_TRUE(open());
  EXPECT_EQ(controller()->currentThemeId(), 5);
  EXPECT_EQ(controller()->parameters()[11]->valueString.value_or(""), "Restored");
}

TEST_F(Window, BrokenSongShowsTheAlertAndOkFallsBackToTheDemo) {
  const QString broken = home.file("broken.mp3");
  {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(5000, 'x'));
  }
  window = std::make_unique<MainWindow>();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QSignalSpy loaded(controller(), &Controller::songLoaded);
  window->start(broken);
  ASSERT_TRUE(waitFor([&] { return window->openMessage() != nullptr; }));
  QMessageBox *alert = window->openMessage();
  EXPECT_EQ(alert->windowTitle(), "Import audio error");
  EXPECT_TRUE(
      alert->text().startsWith(QString::fromUtf8("The song \u201cbroken.mp3\u201d could not be read: ")))
      << alert->text().toStdString();
  ASSERT_EQ(alert->buttons().size(), 1);
  EXPECT_EQ(alert->buttons()[0]->text().remove('&'), "OK");
  // The window stays empty meanwhile.
  EXPECT_TRUE(window->preview()->frame().isNull());
  QTest::mouseClick(alert->buttons()[0], Qt::LeftButton);
  ASSERT_TRUE(loaded.wait(kWaitMs));
  EXPECT_EQ(controller()->currentAudioPath(), Controller::demoSongPath());
  ASSERT_TRUE(waitFor([&] { return !window->preview()->frame().isNull(); }));
}

// A writable folder that can't be used (here a plain file): the window says
// once that nothing can be saved and still shows the demo song's frames.
TEST_F(Window, AnUnusableWritableFolderIsToldAndTheFramesStillShow) {
  const QString file = home.file("not-a-folder");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  qputenv("QUORREL_HOME", QFile::encodeName(file));
  ASSERT_TRUE(open());
  ASSERT_NE(window->openMessage(), nullptr);
  EXPECT_TRUE(window->openMessage()->text().endsWith("cannot be used: settings and work cannot be saved."))
      << window->openMessage()->text().toStdString();
  EXPECT_FALSE(window->preview()->frame().isNull());
}

TEST_F(Window, KeysMoveThePlayheadAndTogglePlayback) {
  ASSERT_TRUE(open(writeSong(home, "s.wav", 4)));
  QWidget *focus = window->preview();
  focus->setFocus();
  QTest::keyClick(focus, Qt::Key_Right);
  QTest::keyClick(focus, Qt::Key_Right);
  EXPECT_FLOAT_EQ(controller()->position(), 2.0f);
  QTest::keyClick(focus, Qt::Key_Left);
  EXPECT_FLOAT_EQ(controller()->position(), 1.0f);
  QTest::keyClick(focus, Qt::Key_Home);
  EXPECT_FLOAT_EQ(controller()->position(), 0.0f);
  QTest::keyClick(focus, Qt::Key_Space);
  EXPECT_TRUE(controller()->isPlaying());
  EXPECT_TRUE(window->playerBar()->playingVisual());
  QTest::keyClick(focus, Qt::Key_Space);
  EXPECT_FALSE(controller()->isPlaying());
  EXPECT_FALSE(window->playerBar()->playingVisual());
}

TEST_F(Window, ScrubbingPausesAndReleasePlays) {
  ASSERT_TRUE(open(writeSong(home, "s.wav", 4)));
  PlayerBar *bar = window->playerBar();
  const int y = bar->height() / 2;
  const int mid = 50 + (bar->width() - 50) / 2;
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(mid, y));
  EXPECT_FALSE(controller()->isPlaying());
  EXPECT_NEAR(controller()->position(), 2.0f, 0.05f);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(mid, y));
  EXPECT_TRUE(controller()->isPlaying());
  controller()->stop();
}

TEST_F(Window, ClosingSavesTheWorkingState) {
  ASSERT_TRUE(open(writeSong(home, "s.wav", 1)));
  controller()->changeTheme(8);
  EXPECT_TRUE(window->close());
  auto state = WorkingState::getState();
  ASSERT_TRUE(state);
  EXPECT_EQ(WorkingState::themeIdOf(*state), 8);
}

TEST_F(Window, PreviewFollowsTheWindowSize) {
  ASSERT_TRUE(open(writeSong(home, "s.wav", 1)));
  window->resize(1200, 900);
  ASSERT_TRUE(waitFor([&] { return window->preview()->frame().size() == window->preview()->pixelSize(); }));
  EXPECT_EQ(window->preview()->pixelSize().width(), window->centralWidget()->width());
  // A wide, short window keeps the player bar under the preview and
  // pillarboxes the picture.
  window->resize(1800, 560);
  ASSERT_TRUE(waitFor([&] { return window->preview()->frame().size() == window->preview()->pixelSize(); }));
  EXPECT_EQ(window->preview()->height(), window->centralWidget()->height() - 50);
  EXPECT_LT(window->preview()->pictureRect().width(), window->preview()->width());
}

TEST_F(Window, ThemeButtonOpensTheChooserAndATileSwitchesTheTheme) {
  ASSERT_TRUE(open(writeSong(home, "s.wav", 1)));
  QTest::mouseClick(window->navigator()->button(NavigatorView::Theme), Qt::LeftButton);
  ThemeChooser *chooser = window->findChild<ThemeChooser *>();
  ASSERT_NE(chooser, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
  ASSERT_EQ(chooser->tiles().size(), size_t(ThemeManager::getNumThemes()));
  EXPECT_TRUE(chooser->tiles()[0]->isCurrent());
  QSignalSpy frames(controller(), &Controller::frameReady);
  QTest::mouseClick(chooser->tiles()[7], Qt::LeftButton);
  EXPECT_EQ(controller()->currentThemeId(), 7);
  EXPECT_FALSE(frames.isEmpty());
  ASSERT_TRUE(waitFor([&] { return window->findChild<ThemeChooser *>() == nullptr; }));
}

// Switching themes keeps the work: each theme comes back with the values and
// pictures it had when it was left, Ctrl+Z goes back to the theme before with
// its values, and choosing the theme on screen (a click, or Enter on the tile
// the chooser starts on) only closes the chooser.
TEST_F(Window, ThemeSwitchesKeepEveryThemesWorkAndCanBeUndone) {
  ASSERT_TRUE(open(writeSong(home, "s.wav", 1)));
  // Picks a tile in the chooser the Theme button opens.
  auto choose = [&](int index, bool byEnter = false) {
    QTest::mouseClick(window->navigator()->button(NavigatorView::Theme), Qt::LeftButton);
    ThemeChooser *chooser = window->findChild<ThemeChooser *>();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
    if (byEnter) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
      QTest::mouseClick(chooser->tiles()[size_t(index)], Qt::LeftButton);
    }
    ASSERT_TRUE(waitFor([&] { return window->findChild<ThemeChooser *>() == nullptr; }));
  };
  // A picture of one colour picked as the parameter's own value.
  auto pick = [&](QColor colour) {
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(controller()->applyEdit(ParameterEdit::storePicture(0, -1, picture)));
  };
  auto pictureColour = [&](const QString &name) {
    const QImage picture(home.file(name));
    return picture.isNull() ? QColor() : QColor(picture.pixel(5, 5));
  };
  auto values = [&] { return controller()->theme()->serialize(); };

  // Horizon with a text, a size and a picture of its own.
  ASSERT_TRUE(controller()->applyEdit(ParameterEdit::ownValue(13, Value::fromString("Kept text"))));
  ASSERT_TRUE(controller()->applyEdit(ParameterEdit::ownValue(14, Value::fromFloat(0.9f))));
  pick(Qt::red);
  const QByteArray horizon = values();
  // Cover 1 starts with its defaults and gets another picture under the
  // same name.
  choose(1);
  ASSERT_EQ(controller()->currentThemeId(), 1);
  const QByteArray coverDefaults = values();
  EXPECT_NE(coverDefaults, horizon);
  pick(Qt::blue);
  const QByteArray cover = values();

  choose(0);
  EXPECT_EQ(controller()->currentThemeId(), 0);
  EXPECT_EQ(values(), horizon);
  EXPECT_EQ(pictureColour("image0.png"), QColor(Qt::red));
  EXPECT_EQ(pictureColour("image0.png.quad"), QColor(Qt::red));

  // The theme on screen, chosen again: nothing is rebuilt.
  const ThemePtr shown = controller()->theme();
  choose(0);
  choose(0, true);
  EXPECT_EQ(controller()->theme(), shown);

  // Ctrl+Z goes back step by step: to Cover 1 with its picture, to Cover 1
  // before the picture, to Horizon with its values and picture; Ctrl+Shift+Z
  // goes forward again.
  struct Step {
    QKeyCombination keys;
    int theme;
    QByteArray values;
    QColor picture;  // invalid: no picture file
  };
  const Step steps[] = {{Qt::CTRL | Qt::Key_Z, 1, cover, Qt::blue},
                        {Qt::CTRL | Qt::Key_Z, 1, coverDefaults, QColor()},
                        {Qt::CTRL | Qt::Key_Z, 0, horizon, Qt::red},
                        {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, 1, coverDefaults, QColor()},
                        {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, 1, cover, Qt::blue}};
  for (const Step &step : steps) {
    SCOPED_TRACE(&step - steps);
    QTest::keyClick(window.get(), step.keys.key(), step.keys.keyboardModifiers());
    EXPECT_EQ(controller()->currentThemeId(), step.theme);
    EXPECT_EQ(values(), step.values);
    EXPECT_EQ(pictureColour("image0.png"), step.picture);
    EXPECT_EQ(pictureColour("image0.png.quad"), step.picture);
  }
}

// Every object of the window's accessibility tree as "role:name".
void collectAccessible(QAccessibleInterface *node, QStringList *out) {
  if (!node) return;
  if (!node->state().invisible)
    out->append(QString("%1:%2").arg(int(node->role())).arg(node->text(QAccessible::Name)));
  for (int i = 0; i < node->childCount(); ++i) collectAccessible(node->child(i), out);
}

TEST_F(Window, AssistiveTechnologyFindsTheControlsByName) {
  ASSERT_TRUE(open(writeSong(home, "s.wav", 1)));
  QStringList nodes;
  collectAccessible(QAccessible::queryAccessibleInterface(window.get()), &nodes);
  const auto button = [](const char *name) {
    return QString("%1:%2").arg(int(QAccessible::Button)).arg(name);
  };
  for (const char *name : {"Theme", "Music", "Settings", "Project", "Export", "Play"})
    EXPECT_TRUE(nodes.contains(button(name))) << name << " in " << nodes.join(", ").toStdString();
  EXPECT_TRUE(nodes.contains(QString("%1:Song position").arg(int(QAccessible::Slider))));

  // The theme tiles, once the chooser is open.
  QTest::mouseClick(window->navigator()->button(NavigatorView::Theme), Qt::LeftButton);
  ThemeChooser *chooser = window->findChild<ThemeChooser *>();
  ASSERT_NE(chooser, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
  QStringList tiles;
  collectAccessible(QAccessible::queryAccessibleInterface(chooser), &tiles);
  for (int i = 0; i < ThemeManager::getNumThemes(); ++i) {
    const QString name = ThemeManager::getNameForTheme(i).value_or("");
    EXPECT_TRUE(std::any_of(tiles.begin(), tiles.end(), [&](const QString &n) {
      return n.endsWith(":" + name);
    })) << name.toStdString();
  }
  chooser->close();
}

// --- export from the window ------------------------------------------------

class WindowExport : public Window {
 protected:
  void SetUp() override {
    Window::SetUp();
    SettingsStore::setQuality(0);
    song = writeSong(home, "song.wav", 3);
    ASSERT_TRUE(open(song));
    // The movie dialog reaches no real desktop.
    window->setMovieDialogServices(uitest::quietMovieServices(home.path()));
    // Export Movie… asks where the movie goes: here where it always went.
    WindowFileDialogs dialogs;
    dialogs.saveMovie = [](QWidget *, const QString &) { return WritableFolder::getOutputVideoFilePath(); };
    window->setFileDialogs(dialogs);
  }
  // The texts the movie dialog shows.
  static QStringList labels(QWidget *w) {
    QStringList texts;
    for (QLabel *l : w->findChildren<QLabel *>()) texts << l->text();
    return texts;
  }
  QString song;
  // The Export button, then Export in the dialog it opens.
  void clickExport() {
    QTest::mouseClick(window->navigator()->button(NavigatorView::Export), Qt::LeftButton);
    ASSERT_NE(window->exportDialog(), nullptr);
    QTest::mouseClick(window->exportDialog()->exportButton(), Qt::LeftButton);
  }
};

TEST_F(WindowExport, TheDialogOffersTheTargetsRemembersTheChoiceAndShapesThePreview) {
  QTest::mouseClick(window->navigator()->button(NavigatorView::Export), Qt::LeftButton);
  QPointer<ExportDialog> dialog = window->exportDialog();
  ASSERT_TRUE(dialog);
  // Every target, starting on the master this user exported before.
  ASSERT_EQ(dialog->targetChooser()->buttons().size(), int(exportTargets().size()));
  EXPECT_EQ(dialog->choice().target, "master");
  EXPECT_EQ(window->preview()->shape(), QSize(848, 478));

  // Vertical at 60 fps: the preview turns upright at once, pillarboxed.
  const int reels = 4;
  ASSERT_EQ(exportTargets()[reels].name(), "reels");
  dialog->targetChooser()->button(reels)->click();
  dialog->sixtyFrames()->click();
  EXPECT_EQ(window->preview()->shape(), QSize(1080, 1920));
  const QRectF picture = window->preview()->pictureRect();
  EXPECT_NEAR(picture.width() / picture.height(), 1080.0 / 1920.0, 0.01);
  EXPECT_LT(picture.width(), window->preview()->width());
  ASSERT_TRUE(waitFor([&] { return window->preview()->frame().size() == window->preview()->pixelSize(); }));
  const MovieSpec spec = controller()->exportSpec();
  EXPECT_EQ(QSize(spec.width, spec.height), QSize(1080, 1920));
  EXPECT_EQ(spec.framesPerSecond, 60);
  EXPECT_EQ(spec.format, MovieFormat::Mp4);
  dialog->reject();
  ASSERT_TRUE(waitFor([&] { return dialog.isNull(); }));
  EXPECT_FALSE(controller()->isExporting());

  // A new dialog (and a new window) opens on the last choice.
  const ExportChoice stored = ExportChoice::load();
  EXPECT_EQ(stored.target, "reels");
  EXPECT_EQ(stored.framesPerSecond, 60);
  ExportDialog again;
  EXPECT_TRUE(again.targetChooser()->button(reels)->isChecked());
  EXPECT_TRUE(again.sixtyFrames()->isChecked());
}

TEST_F(WindowExport, ExportButtonRendersTheMovieAndRestoresThePreview) {
  QSignalSpy finished(controller(), &Controller::exportFinished);
  clickExport();
  EXPECT_TRUE(controller()->isExporting());
  QPointer<ProgressOverlay> overlay = window->progressOverlay();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->geometry(), window->centralWidget()->rect());
  EXPECT_TRUE(window->playerBar()->isHalted());
  ASSERT_TRUE(finished.wait(kWaitMs));
  EXPECT_FALSE(window->playerBar()->isHalted());
  // The progress reached the overlay, which now fades out and goes.
  ASSERT_TRUE(overlay);
  EXPECT_GT(overlay->progress(), 0.95f);
  ASSERT_TRUE(waitFor([&] { return overlay.isNull(); }));
  EXPECT_TRUE(QFileInfo(WritableFolder::getOutputVideoFilePath()).size() > 1000);
  EXPECT_EQ(window->preview()->frame().size(), window->preview()->pixelSize());
  // The movie dialog offers the movie.
  MovieDialog *dialog = window->movieDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->isFailure());
  EXPECT_EQ(dialog->moviePath(), WritableFolder::getOutputVideoFilePath());
  EXPECT_TRUE(labels(dialog).contains("Video created with Quorrel."));
  EXPECT_NE(dialog->actionButton(MovieDialog::Play), nullptr);
  dialog->close();
}

TEST_F(WindowExport, AFailingExportShowsTheCaptionAlone) {
  ASSERT_TRUE(QFile::remove(song));  // the movie's sound cannot be read
  QSignalSpy failed(controller(), &Controller::exportFailed);
  clickExport();
  ASSERT_TRUE(failed.wait(kWaitMs));
  MovieDialog *dialog = window->movieDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isFailure());
  EXPECT_TRUE(labels(dialog).contains("Video created with Quorrel."));
  for (int a = 0; a < MovieDialog::ActionCount; ++a)
    EXPECT_EQ(dialog->actionButton(MovieDialog::Action(a)), nullptr);
  EXPECT_EQ(window->preview()->frame().size(), window->preview()->pixelSize());
  dialog->close();
}

TEST_F(WindowExport, ClosingDuringTheExportAsksAndYesCancelsIt) {
  QSignalSpy cancelled(controller(), &Controller::exportCancelled);
  clickExport();
  ASSERT_TRUE(controller()->isExporting());
  EXPECT_FALSE(window->close());
  QMessageBox *question = window->openMessage();
  ASSERT_NE(question, nullptr);
  // No: the export goes on.
  QTest::mouseClick(question->button(QMessageBox::No), Qt::LeftButton);
  EXPECT_TRUE(controller()->isExporting());
  EXPECT_TRUE(window->isVisible());
  // Yes: cancelled, then the window closes.
  EXPECT_FALSE(window->close());
  question = window->openMessage();
  ASSERT_NE(question, nullptr);
  QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
  ASSERT_TRUE(cancelled.wait(kWaitMs));
  ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
  EXPECT_FALSE(QFileInfo::exists(WritableFolder::getOutputVideoFilePath()));
  EXPECT_TRUE(QDir(home.path()).entryList({"*.part*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// The question is about the running export: when the export ends first, the
// question goes by itself, the movie is offered, and quitting then needs no
// question.
TEST_F(WindowExport, TheQuitQuestionGoesWhenTheExportEnds) {
  QSignalSpy finished(controller(), &Controller::exportFinished);
  clickExport();
  EXPECT_FALSE(window->close());
  QPointer<QMessageBox> question = window->openMessage();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->text(), "A movie is being rendered. Cancel it and quit?");
  ASSERT_TRUE(finished.wait(kWaitMs));
  ASSERT_TRUE(waitFor([&] { return question.isNull() || !question->isVisible(); }));
  EXPECT_TRUE(window->isVisible());
  ASSERT_NE(window->movieDialog(), nullptr);
  EXPECT_TRUE(QFileInfo(WritableFolder::getOutputVideoFilePath()).size() > 1000);
  window->movieDialog()->close();
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowExport, OverlayCancelRestoresThePreview) {
  QSignalSpy cancelled(controller(), &Controller::exportCancelled);
  QSignalSpy finished(controller(), &Controller::exportFinished);
  clickExport();
  QPointer<ProgressOverlay> overlay = window->progressOverlay();
  ASSERT_TRUE(overlay);
  QTest::mouseClick(overlay->cancelButton(), Qt::LeftButton);
  ASSERT_TRUE(cancelled.wait(kWaitMs));
  EXPECT_TRUE(finished.isEmpty());
  ASSERT_TRUE(waitFor([&] { return overlay.isNull(); }));
  EXPECT_FALSE(controller()->isExporting());
  EXPECT_EQ(window->preview()->frame().size(), window->preview()->pixelSize());
  EXPECT_FALSE(QFileInfo::exists(WritableFolder::getOutputVideoFilePath()));
  EXPECT_EQ(window->movieDialog(), nullptr);
}

// --- quorrel --screenshot --------------------------------------------------

TEST(Screenshot, PictureOfTheWholeWindowOnceTheFirstFrameIsShown) {
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  if (xvfb.isEmpty())
    GTEST_SKIP() << "xvfb-run is not installed (apt install xvfb): no X server to open the window on";
  qtest::TempHome home;
  const QString shot = home.file("shot.png");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");  // the real X11 window under Xvfb
  env.insert("QUORREL_HOME", home.path());
  // The sanitizers' leak report would fail the run for X11 libraries' leaks.
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  p.setProcessEnvironment(env);
  p.start(xvfb, {"-a", "-s", "-screen 0 1280x1024x24", QUORREL_BINARY, "--screenshot", shot});
  ASSERT_TRUE(p.waitForFinished(180000));
  const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
  ASSERT_EQ(p.exitCode(), 0) << out.toStdString() << p.readAllStandardError().toStdString();
  // "FILE: WxH window"
  const QRegularExpressionMatch m = QRegularExpression(R"((\d+)x(\d+) window)").match(out);
  ASSERT_TRUE(m.hasMatch()) << out.toStdString();
  const QImage picture(shot);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(m.captured(1).toInt(), m.captured(2).toInt()));
  EXPECT_GE(picture.width(), 480);
  // Not blank: the preview at the top shows the theme, in many colours.
  QSet<QRgb> colours;
  for (int y = 0; y < picture.height() / 2; y += 7)
    for (int x = 0; x < picture.width(); x += 7) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 100);
}

}  // namespace
