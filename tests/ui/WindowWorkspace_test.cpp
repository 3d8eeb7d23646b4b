// The window as a desktop workspace: room for the preview and the panel at
// every size and scale, the menus' actions reaching the controller, the
// export asking where the movie goes, the keys, the focus after undo, and
// the shortcut list shared by the F1 dialog and the README.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>
#include <cmath>

#include "MovieServicesStub.h"
#include "app/ParameterEdit.h"
#include "app/ProjectActions.h"
#include "app/ThemeSettingsSnapshot.h"
#include "editors/EditorTestSupport.h"
#include "persistence/ProjectStore.h"
#include "persistence/SettingsStore.h"
#include "persistence/WritableFolder.h"
#include "support/TempDir.h"
#include "support/Wav.h"
#include "themes/framework/ThemeManager.h"
#include "ui/ExportDestination.h"
#include "ui/MainWindow.h"
#include "ui/RecentSongs.h"
#include "ui/WindowCommands.h"
#include "ui/editors/NumberRow.h"
#include "ui/editors/ParametersPanel.h"
#include "ui/player/PlayerBar.h"
#include "ui/player/PreviewWidget.h"
#include "ui/player/TimeReadout.h"
#include "ui/screens/HelpDialogs.h"
#include "ui/screens/MusicChooser.h"
#include "ui/screens/NavigatorView.h"
#include "ui/screens/ProjectsDialog.h"
#include "ui/screens/ThemeChooser.h"

namespace {

constexpr int kWaitMs = 60000;

QString writeSong(const QString &path, double seconds) {
  qtest::writeStereoWav(path, int(seconds * 44100), [](int frame, int channel) {
    const double t = frame / 44100.0;
    return (std::fmod(t, 0.5) < 0.1 ? 0.8 : 0.2) * std::sin(2 * M_PI * (channel ? 330 : 220) * t);
  });
  return path;
}

QRect inWindow(const QWidget *w) {
  return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Whether a shown widget stacked above `w` (a later sibling of it or of one
// of its ancestors) lies over w's centre.
bool isCovered(const QWidget *w) {
  for (const QWidget *child = w; child->parentWidget() && !child->isWindow(); child = child->parentWidget()) {
    const QWidget *parent = child->parentWidget();
    const QPoint centre = w->mapTo(parent, w->rect().center());
    const QObjectList &siblings = parent->children();
    for (qsizetype j = siblings.indexOf(const_cast<QWidget *>(child)) + 1; j < siblings.size(); ++j) {
      auto *above = qobject_cast<QWidget *>(siblings[j]);
      if (above && !above->isWindow() && above->isVisible() && above->geometry().contains(centre))
        return true;
    }
  }
  return false;
}

// --- room for the preview and the panel ------------------------------------

// Checked in a process of its own per scale factor (QT_SCALE_FACTOR is read
// when the application starts): the outer test runs this one with
// QUORREL_LAYOUT_SCALE set.
TEST(WorkspaceLayoutAtScale, PreviewAndPanelKeepTheirRoom) {
  const QByteArray scale = qgetenv("QUORREL_LAYOUT_SCALE");
  if (scale.isEmpty()) GTEST_SKIP() << "run by WorkspaceLayout.PreviewAndPanelKeepTheirRoomAtEveryScale";
  ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), scale.toDouble());
  qtest::TempHome home;
  edtest::NoAnimations still;
  MainWindow window;
  // Laid out as shown, without a backing store as large as 4K at scale 2.
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  // Horizon's rows in the panel, and a list parameter for the timeline.
  ThemePtr theme = ThemeManager::createThemeByIndex(0, nullptr, Rect(0, 0, 400, 225), nullptr);
  ParametersPanel *panel = window.parametersPanel();
  panel->setParameters(theme->parameters);
  ASSERT_FALSE(panel->rows().empty());
  const QSize sizes[] = {{800, 600},  {1024, 768},  {1280, 720},  {1366, 768},
                         {1800, 700}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
  for (const bool timelineOpen : {false, true}) {
    if (timelineOpen) {
      panel->showTimelineEditor(panel->parameterAt(6));
      ASSERT_NE(panel->timelineEditor(), nullptr);
    }
    for (const QSize &size : sizes) {
      SCOPED_TRACE(QStringLiteral("%1x%2 at %3, timeline %4")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(QString::fromLatin1(scale))
                       .arg(timelineOpen ? "open" : "closed")
                       .toStdString());
      window.resize(size);
      QApplication::processEvents();
      ASSERT_EQ(window.size(), size);
      PreviewWidget *preview = window.preview();
      const QRect shown = inWindow(preview), bar = inWindow(window.playerBar()), rows = inWindow(panel);
      // The 16:9 picture at least 320 wide, drawn pixel for pixel.
      EXPECT_GE(preview->pictureRect().width(), MainWindow::kMinPreviewWidth - 0.5);
      EXPECT_EQ(preview->pixelSize().width(), std::lround(preview->pictureRect().width() * scale.toDouble()));
      // The panel at least 280 x 240 beside it; nothing overlaps.
      EXPECT_GE(rows.width(), MainWindow::kMinPanelWidth);
      EXPECT_GE(rows.height(), MainWindow::kMinPanelHeight);
      EXPECT_GE(rows.left(), shown.right());
      EXPECT_EQ(bar.top(), shown.bottom() + 1);
      EXPECT_LE(rows.bottom(), window.height() - 1);
      if (timelineOpen) {
        const QRect timeline = inWindow(window.timelineArea());
        EXPECT_GE(timeline.top(), bar.bottom());
        EXPECT_EQ(timeline.width(), shown.width());
        EXPECT_GE(timeline.height(), MainWindow::kMinTimelineHeight);
      }
      // One column when narrow, two when the dock is widened far enough.
      EXPECT_EQ(panel->twoColumns(), rows.width() >= 640);
    }
  }
}

TEST(WorkspaceLayout, PreviewAndPanelKeepTheirRoomAtEveryScale) {
  for (const char *scale : {"1", "1.5", "2"}) {
    SCOPED_TRACE(scale);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", scale);
    env.insert("QUORREL_LAYOUT_SCALE", scale);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {"--gtest_filter=WorkspaceLayoutAtScale.PreviewAndPanelKeepTheirRoom"});
    ASSERT_TRUE(p.waitForFinished(300000));
    const QString out = QString::fromLocal8Bit(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
  }
}

// --- the window with a song ------------------------------------------------

class Workspace : public ::testing::Test {
 protected:
  void SetUp() override {
    setAppInForeground(true);
    song = writeSong(home.file("Night Drive.wav"), 3);
    window = std::make_unique<MainWindow>();
    window->resize(1100, 760);
    dialogs.openSong = [this](QWidget *) { return songToOpen; };
    dialogs.saveMovie = [this](QWidget *, const QString &suggested) {
      suggestions << suggested;
      return movieToWrite;
    };
    window->setFileDialogs(dialogs);
    QSignalSpy painted(window.get(), &MainWindow::firstFramePainted);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    window->start(song);
    ASSERT_TRUE(painted.wait(kWaitMs));
  }
  Controller *controller() { return window->controller(); }
  void trigger(Command command) {
    QAction *a = window->action(command);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled());
    a->trigger();
  }

  qtest::TempHome home;
  edtest::NoAnimations still;
  QString song;
  QString songToOpen;
  QString movieToWrite;
  QStringList suggestions;
  WindowFileDialogs dialogs;
  std::unique_ptr<MainWindow> window;
};

TEST_F(Workspace, TitleStatusAndTimeReadOutNameTheSongAndTheTheme) {
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Night Drive.wav[*] \u2014 Quorrel"));
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_EQ(window->songStatus()->text(), QString::fromUtf8("\u266a Night Drive.wav \u00b7 0:03.0"));
  EXPECT_EQ(window->themeStatus()->text(), "Theme: Horizon");
  controller()->seek(1.25f);
  window->timeReadout()->refresh();
  EXPECT_EQ(window->timeReadout()->text(), "0:01.2 / 0:03.0");
  controller()->changeTheme(5);
  EXPECT_EQ(window->themeStatus()->text(), "Theme: The Ring");
}

TEST(TimeReadout, MinutesSecondsAndTenths) {
  struct Case {
    double seconds;
    const char *text;
  };
  const Case cases[] = {{0, "0:00.0"},     {83.45, "1:23.4"}, {225, "3:45.0"},         {59.99, "0:59.9"},
                        {3600, "60:00.0"}, {-2, "0:00.0"},    {std::nan(""), "0:00.0"}};
  for (const Case &c : cases) EXPECT_EQ(TimeReadout::formatTime(c.seconds), c.text) << c.seconds;
  EXPECT_EQ(TimeReadout::readout(83.45, 225), "1:23.4 / 3:45.0");
}

// Open Song… asks for a file through the dialog and imports it; the song
// joins Open Recent (newest first, ten at most, "Clear" empties it) and
// names the window.
TEST_F(Workspace, OpenSongImportsTheChosenFileAndRemembersIt) {
  songToOpen = writeSong(home.file("Second.wav"), 0.5);
  trigger(Command::OpenSong);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return controller()->currentAudioPath() == home.file("audio.wav") &&
               !window->playerBar()->isHalted() && std::abs(controller()->totalTime() - 0.5f) < 0.01f;
      },
      kWaitMs));
  if (MusicChooser *chooser = MusicChooser::onScreen()) chooser->close();
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Second.wav[*] \u2014 Quorrel"));
  EXPECT_EQ(RecentSongs::list(), QStringList{QFileInfo(songToOpen).absoluteFilePath()});

  // A cancelled dialog changes nothing.
  songToOpen.clear();
  trigger(Command::OpenSong);
  EXPECT_EQ(MusicChooser::onScreen(), nullptr);

  // The list: newest first, no repeats, ten at most.
  for (int i = 0; i < 12; ++i) RecentSongs::add(home.file(QStringLiteral("s%1.wav").arg(i)));
  RecentSongs::add(home.file("s5.wav"));
  const QStringList recent = RecentSongs::list();
  ASSERT_EQ(recent.size(), RecentSongs::kMax);
  EXPECT_EQ(recent[0], home.file("s5.wav"));
  EXPECT_EQ(recent[1], home.file("s11.wav"));
  EXPECT_EQ(recent.count(home.file("s5.wav")), 1);

  QMenu *menu = window->recentSongsMenu();
  emit menu->aboutToShow();
  QStringList titles;
  for (QAction *a : menu->actions())
    if (!a->isSeparator()) titles << a->text();
  EXPECT_EQ(titles.size(), RecentSongs::kMax + 1);
  EXPECT_EQ(titles.first(), "s5.wav");
  ASSERT_EQ(titles.last(), "Clear");
  menu->actions().last()->trigger();
  EXPECT_TRUE(RecentSongs::list().isEmpty());
  emit menu->aboutToShow();
  EXPECT_FALSE(menu->actions().last()->isEnabled());
}

// Save Project without an open project asks a name (the projects screen's
// prompt); with one it saves into it at once and says so.
TEST_F(Workspace, SaveProjectAsksANameOnceThenSavesInPlace) {
  trigger(Command::SaveProject);
  auto *projects = window->findChild<ProjectsDialog *>();
  ASSERT_NE(projects, nullptr);
  ASSERT_NE(projects->namePrompt(), nullptr);
  projects->nameField()->setText("Demo");
  projects->promptSaveButton()->click();
  const QString saved = QString::fromUtf8("Saved project \u2018Demo\u2019");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->statusBar()->currentMessage() == saved; }, kWaitMs));
  EXPECT_EQ(window->projectActions()->openProject(), "Demo");
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Demo[*] \u2014 Quorrel"));
  projects->close();

  ASSERT_TRUE(controller()->applyEdit(ParameterEdit::ownValue(13, Value::fromString("Changed"))));
  EXPECT_TRUE(window->isWindowModified());
  window->statusBar()->clearMessage();
  QApplication::setActiveWindow(window.get());
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->statusBar()->currentMessage() == saved; }, kWaitMs));
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_EQ(ProjectStore::readProject("Demo")->parameters, controller()->theme()->serialize());
  for (ProjectsDialog *open : window->findChildren<ProjectsDialog *>()) EXPECT_FALSE(open->isVisible());
}

// Export Movie… proposes "Song – Theme.ext" in the Videos folder, writes the
// movie where the user chose, names it in the status bar and the movie
// dialog, and proposes that folder next time. A cancelled question writes
// nothing.
TEST_F(Workspace, ExportMovieAsksWhereTheMovieGoes) {
  SettingsStore::setQuality(0);
  window->setMovieDialogServices(uitest::quietMovieServices(home.path()));
  auto exportNow = [&] {
    trigger(Command::ExportMovie);
    ASSERT_NE(window->exportDialog(), nullptr);
    QTest::mouseClick(window->exportDialog()->exportButton(), Qt::LeftButton);
  };
  // Cancelled: nothing is written.
  exportNow();
  const QString extension = movieFormatKey(controller()->exportSpec().format);
  ASSERT_EQ(suggestions.size(), 1);
  EXPECT_FALSE(controller()->isExporting());
  const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  EXPECT_EQ(QFileInfo(suggestions[0]).absolutePath(), QFileInfo(videos + "/x").absolutePath());
  EXPECT_EQ(QFileInfo(suggestions[0]).fileName(),
            QString::fromUtf8("Night Drive \u2013 Horizon.") + extension);

  // Chosen: written there.
  QDir().mkpath(home.file("movies"));
  movieToWrite = home.file("movies/Mine.") + extension;
  QSignalSpy finished(controller(), &Controller::exportFinished);
  exportNow();
  ASSERT_TRUE(controller()->isExporting());
  // Escape during the export asks first; No lets it go on.
  QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
  QTest::keyClick(focus, Qt::Key_Escape);
  QMessageBox *question = window->openMessage();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->text(), "A movie is being rendered. Cancel it?");
  QTest::mouseClick(question->button(QMessageBox::No), Qt::LeftButton);
  EXPECT_TRUE(controller()->isExporting());
  ASSERT_TRUE(finished.wait(kWaitMs));
  EXPECT_GT(QFileInfo(movieToWrite).size(), 1000);
  EXPECT_FALSE(QFileInfo::exists(WritableFolder::getOutputVideoFilePath()));
  ASSERT_NE(window->movieDialog(), nullptr);
  EXPECT_EQ(window->movieDialog()->moviePath(), movieToWrite);
  EXPECT_TRUE(window->statusBar()->currentMessage().startsWith("Movie written to "));
  EXPECT_TRUE(window->statusBar()->currentMessage().endsWith("Mine." + extension));
  window->movieDialog()->close();

  // The next proposal is in the folder chosen last.
  movieToWrite.clear();
  exportNow();
  ASSERT_EQ(suggestions.size(), 3);
  EXPECT_EQ(QFileInfo(suggestions[2]).absolutePath(), QFileInfo(home.file("movies/x")).absolutePath());
}

TEST(ExportDestination, SuggestedNames) {
  struct Case {
    const char *song, *theme, *extension, *name;
  };
  const Case cases[] = {
      {"Night Drive.mp3", "Horizon", "mp4", "Night Drive \u2013 Horizon.mp4"},
      {"quo.aif", "The Ring", "mov", "quo \u2013 The Ring.mov"},
      {"a.b.flac", "Snow", "mp4", "a.b \u2013 Snow.mp4"},
      {"", "Snow", "mp4", "Movie \u2013 Snow.mp4"},
      {"tab\there.wav", "", "mp4", "tab_here.mp4"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ExportDestination::suggestedName(QString::fromUtf8(c.song), c.theme, c.extension),
              QString::fromUtf8(c.name))
        << c.song;
}

// Undo and Redo say which step they take; the menus' keys work wherever the
// focus is, except plain keys typed into a text field.
TEST_F(Workspace, UndoShowsItsStepAndKeysWorkFromAnyControl) {
  EXPECT_EQ(window->undoAction()->text(), "Undo");
  const QString name = controller()->parameters()[13]->parameterName;
  ASSERT_TRUE(controller()->applyEdit(ParameterEdit::ownValue(13, Value::fromString("Hello"))));
  EXPECT_EQ(window->undoAction()->text(), "Undo " + name);
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window->undoAction()->text(), "Undo");
  EXPECT_EQ(window->redoAction()->text(), "Redo " + name);

  // A navigator button focused: Space plays instead of pressing it, Right
  // moves the playhead, Shift+Left 10 s back.
  QWidget *button = window->navigator()->button(NavigatorView::Settings);
  button->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), button);
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_TRUE(controller()->isPlaying());
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_FALSE(controller()->isPlaying());
  for (QDialog *open : window->findChildren<QDialog *>()) EXPECT_FALSE(open->isVisible());
  QTest::keyClick(button, Qt::Key_Home);
  QTest::keyClick(button, Qt::Key_Right);
  EXPECT_FLOAT_EQ(controller()->position(), 1.0f);
  QTest::keyClick(button, Qt::Key_End);
  EXPECT_FLOAT_EQ(controller()->position(), controller()->totalTime());
  QTest::keyClick(button, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_FLOAT_EQ(controller()->position(), 0.0f);

  // In a text field the keys are the field's.
  auto *field = new QLineEdit(window->parametersPanel()->content());
  field->show();
  field->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), field);
  QTest::keyClicks(field, "a b");
  QTest::keyClick(field, Qt::Key_Home);
  EXPECT_EQ(field->text(), "a b");
  EXPECT_EQ(field->cursorPosition(), 0);
  EXPECT_FALSE(controller()->isPlaying());
  EXPECT_FLOAT_EQ(controller()->position(), 0.0f);
  // Keys with Ctrl that the field has no use for still reach the window.
  QTest::keyClick(field, Qt::Key_T, Qt::ControlModifier);
  auto *gallery = window->findChild<ThemeChooser *>();
  ASSERT_NE(gallery, nullptr);
  gallery->close();
}

// The case a user hit: a marker focused in the timeline editor, Ctrl+Z takes
// its value away. The focus stays on a control that is shown; Escape then
// closes the editor, and Space plays.
TEST_F(Workspace, AfterUndoTheFocusIsOnAControlThatIsShown) {
  ParametersPanel *panel = window->parametersPanel();
  auto *alpha = dynamic_cast<NumberRow *>(panel->rows()[6]);
  ASSERT_NE(alpha, nullptr);
  alpha->addButton()->click();
  alpha->addButton()->click();
  alpha->timelineButton()->click();
  TimelineEditor *editor = panel->timelineEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(window->timelineArea()->isVisible());
  ASSERT_GE(editor->markers().size(), 2u);
  editor->markers().back()->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), editor->markers().back());
  const size_t before = editor->markers().size();

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(editor->markers().size(), before - 1);
  QWidget *focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(focus->isVisible());
  EXPECT_EQ(focus, editor->markers().back());
  EXPECT_FALSE(isCovered(focus));

  QTest::keyClick(focus, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->timelineEditor() == nullptr; }));
  EXPECT_FALSE(window->timelineArea()->isVisible());
  focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(focus->isVisible());
  QTest::keyClick(focus, Qt::Key_Space);
  EXPECT_TRUE(controller()->isPlaying());
  EXPECT_EQ(MusicChooser::onScreen(), nullptr);
  controller()->stop();
}

// The window's size, the dock's width and place come back in the next
// window; a dock closed stays closed.
TEST_F(Workspace, TheLayoutIsRememberedAcrossWindows) {
  window->resize(1200, 780);
  window->resizeDocks({window->parametersDock()}, {520}, Qt::Horizontal);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->parametersDock()->width() == 520; }));
  ASSERT_TRUE(window->close());
  MainWindow again;
  again.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
  EXPECT_EQ(again.size(), QSize(1200, 780));
  EXPECT_TRUE(QTest::qWaitFor([&] { return again.parametersDock()->width() == 520; }))
      << again.parametersDock()->width();
  EXPECT_EQ(again.dockWidgetArea(again.parametersDock()), Qt::RightDockWidgetArea);

  again.action(Command::ParametersPanel)->trigger();
  EXPECT_FALSE(again.parametersDock()->isVisible());
  ASSERT_TRUE(again.close());
  MainWindow third;
  third.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&third));
  EXPECT_FALSE(third.parametersDock()->isVisible());
  EXPECT_FALSE(third.action(Command::ParametersPanel)->isChecked());
}

// Tab follows the screen: the tool bar, the preview, the player, then the
// panel's rows.
TEST_F(Workspace, TabFollowsTheScreen) {
  QWidget *first = window->navigator()->button(NavigatorView::Theme);
  first->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), first);
  QList<QWidget *> order;
  for (int i = 0; i < 9; ++i) {
    order << QApplication::focusWidget();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  const QList<QWidget *> expected{window->navigator()->button(0),
                                  window->navigator()->button(1),
                                  window->navigator()->button(2),
                                  window->navigator()->button(3),
                                  window->navigator()->button(4),
                                  window->preview(),
                                  window->playerBar(),
                                  window->playerBar()->playPauseButton()};
  EXPECT_EQ(order.mid(0, expected.size()), expected);
  EXPECT_TRUE(window->parametersPanel()->isAncestorOf(order.last()))
      << order.last()->metaObject()->className();
  for (QWidget *w : order) EXPECT_TRUE(w->isVisible());
}

// F11 shows the preview alone; Escape brings the workspace back as it was.
TEST_F(Workspace, FullScreenPreviewAndBack) {
  QTest::keyClick(window.get(), Qt::Key_F11);
  EXPECT_TRUE(window->isPreviewFullScreen());
  EXPECT_TRUE(window->action(Command::FullScreen)->isChecked());
  EXPECT_FALSE(window->parametersDock()->isVisible());
  EXPECT_FALSE(window->playerBar()->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->preview()->width() == window->width(); }));
  QTest::keyClick(window->preview(), Qt::Key_Escape);
  EXPECT_FALSE(window->isPreviewFullScreen());
  EXPECT_TRUE(window->parametersDock()->isVisible());
  EXPECT_TRUE(window->playerBar()->isVisible());
  EXPECT_FALSE(window->action(Command::FullScreen)->isChecked());
}

// The theme gallery is an ordinary window: assistive technology finds it
// among the application's windows.
TEST_F(Workspace, TheThemeGalleryIsAmongTheApplicationsWindows) {
  auto windows = [] {
    QList<QObject *> objects;
    QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; app && i < app->childCount(); ++i)
      if (QAccessibleInterface *child = app->child(i)) objects << child->object();
    return objects;
  };
  trigger(Command::Themes);
  auto *gallery = window->findChild<ThemeChooser *>();
  ASSERT_NE(gallery, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery));
  EXPECT_TRUE(windows().contains(gallery));
  QTest::keyClick(gallery, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<ThemeChooser *>() == nullptr; }));
}

// The window's keys, the F1 list and the README's table are one table.
TEST_F(Workspace, ShortcutsDialogReadmeAndActionsAgree) {
  // Every command's action has the table's keys, and no key does two things.
  QMap<QString, QString> owner;
  for (const CommandInfo &info : windowCommands()) {
    QAction *a = window->action(info.command);
    if (info.command == Command::Escape) {
      EXPECT_EQ(a, nullptr);
      continue;
    }
    ASSERT_NE(a, nullptr) << info.title;
    if (info.command != Command::ParametersPanel) {
      EXPECT_EQ(a->shortcuts(), commandKeys(info.command)) << info.title;
    }
    for (const QKeySequence &k : commandKeys(info.command)) {
      EXPECT_FALSE(owner.contains(k.toString())) << k.toString().toStdString();
      owner[k.toString()] = info.title;
    }
  }
  EXPECT_EQ(owner.value("Ctrl+O"), QString::fromUtf8("Open Song…"));
  EXPECT_EQ(owner.value("F11"), "Full Screen");

  QTest::keyClick(window.get(), Qt::Key_F1);
  auto *dialog = window->findChild<ShortcutsDialog *>();
  ASSERT_NE(dialog, nullptr);
  const std::vector<ShortcutRow> rows = shortcutRows();
  ASSERT_EQ(dialog->table()->rowCount(), int(rows.size()));
  for (int i = 0; i < dialog->table()->rowCount(); ++i) {
    EXPECT_EQ(dialog->table()->item(i, 0)->text(), rows[size_t(i)].keys);
    EXPECT_EQ(dialog->table()->item(i, 1)->text(), rows[size_t(i)].what);
  }
  dialog->close();

  QFile readme(QStringLiteral(QUORREL_SOURCE_DIR "/../README.md"));
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(readme.readAll());
  EXPECT_TRUE(text.contains(shortcutTableMarkdown())) << "README.md lacks the table:\n"
                                                      << shortcutTableMarkdown().toStdString();
}

TEST_F(Workspace, AboutNamesTheVersionAndTheLibrariesWithTheirLicences) {
  trigger(Command::About);
  auto *about = window->findChild<AboutDialog *>();
  ASSERT_NE(about, nullptr);
  for (const char *part : {"Quorrel ", "Qt ", "FFmpeg ", "x264 ", "LGPL", "GPL"})
    EXPECT_TRUE(about->text().contains(part)) << part << " in " << about->text().toStdString();
  about->close();
}

}  // namespace
