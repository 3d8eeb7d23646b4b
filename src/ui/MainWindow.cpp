/*
 * Builds the application's main window around a Controller it owns: a tool bar navigator, a stage
 * with the preview, player bar and time readout, a splitter slot for the timeline editor, and a
 * dockable parameters panel. The constructor builds widgets, then actions, then menus, then wires
 * the controller's signals to the widgets. Exports, project saves and song imports run through the
 * controller and ProjectActions under progress overlays and window-modal message boxes. Members
 * holding the open questions, together with the closeAfterExport_ and closeConfirmed_ flags, order
 * the window's closing around running work. An application-wide event filter lets focused controls
 * keep keys that are also window shortcuts.
 */
#include "ui/MainWindow.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cmath>

#include "app/ExportChoice.h"
#include "app/ProjectActions.h"
#include "app/SongBeats.h"
#include "audio/SongConverter.h"
#include "persistence/SettingsStore.h"
#include "persistence/WritableFolder.h"
#include "themes/framework/ThemeManager.h"
#include "ui/ExportDestination.h"
#include "ui/RecentSongs.h"
#include "ui/editors/EditorStyle.h"
#include "ui/editors/ParametersPanel.h"
#include "ui/editors/TimelineMarker.h"
#include "ui/player/PlayerBar.h"
#include "ui/player/PreviewWidget.h"
#include "ui/player/TimeReadout.h"
#include "ui/screens/ExportDialog.h"
#include "ui/screens/HelpDialogs.h"
#include "ui/screens/MusicChooser.h"
#include "ui/screens/NavigatorView.h"
#include "ui/screens/ProgressOverlay.h"
#include "ui/screens/ProjectsDialog.h"
#include "ui/screens/SettingsDialog.h"
#include "ui/screens/ThemeChooser.h"

namespace {

// The window's first size (before one is remembered), kept on the screen.
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 800;
// Each of the navigator's five buttons in the tool bar.
constexpr int kToolButtonWidth = 76;

// Settings store keys of what the window remembers.
const QString kGeometryKey = QStringLiteral("windowGeometry");
const QString kStateKey = QStringLiteral("windowState");
const QString kTimelineHeightKey = QStringLiteral("timelineHeight");
// The name of the file the imported "audio.wav" was converted from.
const QString kSongNameKey = QStringLiteral("songName");

// True only for controls that take typed text: writable line, text and plain text edits, any spin
// box, and editable combo boxes. A read-only field or a non-editable combo box leaves plain keys
// to the window.
bool isTextInput(const QWidget *w) {
  if (auto *line = qobject_cast<const QLineEdit *>(w)) return !line->isReadOnly();
  if (auto *text = qobject_cast<const QTextEdit *>(w)) return !text->isReadOnly();
  if (auto *plain = qobject_cast<const QPlainTextEdit *>(w)) return !plain->isReadOnly();
  if (qobject_cast<const QAbstractSpinBox *>(w)) return true;
  if (auto *combo = qobject_cast<const QComboBox *>(w)) return combo->isEditable();
  return false;
}

// Navigation keys that sliders, markers and lists use to move. Home, End and the Page keys count
// too, so window shortcuts on them do not fire while such a control has focus.
bool isArrowKey(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return true;
    default:
      return false;
  }
}

// Whether the focused control keeps a key that is also a window shortcut:
// text fields keep every plain key (typing a blank, moving the cursor);
// sliders, markers and lists keep their arrow keys. Space and keys with Ctrl,
// Alt or Meta are the window's everywhere else.
bool controlKeepsKey(const QWidget *w, const QKeyEvent *event) {
  // Any Ctrl, Alt or Meta combination belongs to the window, even inside a text field. Shift is
  // not in this mask, so a shifted key in a text field still stays with the field.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const int key = event->key();
  // Function keys always go to the window, even from a text field; Qt numbers F1 to F35
  // consecutively, so one range test covers them all.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return false;
  if (isTextInput(w)) return true;
  if (!isArrowKey(key)) return false;
  // Item views are matched by class name through inherits, which covers every list, table and tree
  // view without casting to each one.
  return qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const TimelineMarker *>(w) ||
         qobject_cast<const QComboBox *>(w) || w->inherits("QAbstractItemView");
}
// The progress overlay's job number for a project operation (the export's is 0).
constexpr int kProjectJob = 1;

}  // namespace

// Real file dialogs, held as two callables. The window checks each one before calling it, so an
// unset callable behaves like a cancelled dialog.
WindowFileDialogs WindowFileDialogs::desktop() {
  WindowFileDialogs d;
  d.openSong = [](QWidget *parent) {
    QFileDialog *dialog = MusicChooser::createSongDialog(parent);
    QString path;
    // An accepted dialog with no selection still returns an empty path, which callers treat as
    // cancelled.
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
      path = dialog->selectedFiles().constFirst();
    // The dialog comes from MusicChooser::createSongDialog and is deleted here once exec has
    // returned.
    delete dialog;
    return path;
  };
  d.saveMovie = [](QWidget *parent, const QString &suggested) {
    // The filter and any appended suffix both come from the suggested name. For example, "Song –
    // Theme.mp4" gives the filter "Movies (*.mp4)".
    const QString suffix = QFileInfo(suggested).suffix();
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Export Movie"), suggested,
                                                QStringLiteral("Movies (*.%1)").arg(suffix));
    // A name typed without an extension gets the suggested one, so "clip" becomes "clip.mp4". A
    // name with any suffix of its own is kept as typed.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += '.' + suffix;
    return path;
  };
  return d;
}

// The order of the build calls matters. buildActions takes dock_'s toggle action from
// buildWidgets, buildMenus looks up the actions by command, and connectController needs panel_,
// preview_ and the undo and redo actions to exist already.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent),
      controller_(std::make_unique<Controller>()),
      fileDialogs_(WindowFileDialogs::desktop()) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle("Quorrel");
  setAcceptDrops(true);
  // ProjectActions works on the controller made in the initialiser list; the window owns both
  // through unique_ptr.
  projectActions_ = std::make_unique<ProjectActions>(controller_.get());
  buildWidgets();
  buildActions();
  buildMenus();
  connectController();
  connect(projectActions_.get(), &ProjectActions::openProjectChanged, this, &MainWindow::showOpenProject);
  // Only a successful save is announced here. A failed save is reported by the callback passed to
  // startSaveOpenProject.
  connect(projectActions_.get(), &ProjectActions::projectSaved, this,
          [this](const QString &name, bool saved) {
            if (saved)
              statusBar()->showMessage(QStringLiteral("Saved project \u2018%1\u2019").arg(name), 8000);
          });
  // Sets the title before any project or song has been loaded.
  showOpenProject();
  // A project saved or opened on the worker thread: the progress overlay
  // covers the window (the controller refuses changes meanwhile) until the
  // operation has ended.
  connect(projectActions_.get(), &ProjectActions::projectWorkStarted, this, [this](const QString &what) {
    // A new overlay is made each time work starts, covering the workspace. The progress and end
    // handlers check projectOverlay_ before using it.
    projectOverlay_ = new ProgressOverlay(workspace_, what, kProjectJob, false);
    projectOverlay_->setSubtitle(QStringLiteral("Keep Quorrel open until the project is done."));
    projectOverlay_->present();
  });
  connect(projectActions_.get(), &ProjectActions::projectProgress, this, [this](double fraction) {
    // Progress arrives as a double and is narrowed to the overlay's float.
    if (projectOverlay_) projectOverlay_->setProgress(float(fraction));
  });
  connect(projectActions_.get(), &ProjectActions::projectWorkEnded, this, [this] {
    if (projectOverlay_) projectOverlay_->disappear();
  });

  showSongAndTheme();
  // This runs after buildWidgets because restoreState matches the saved state to the tool bar and
  // dock by their object names.
  restoreLayout();
  // Keys meant for the focused control are let through before the window's
  // shortcuts see them.
  qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
  // Removed first: the filter was installed on the whole application and would otherwise still
  // route every event to this object.
  qApp->removeEventFilter(this);
  // The widgets go before the controller whose signals they hear.
  if (dock_) delete dock_;
  // takeCentralWidget hands back the workspace, so it is deleted here together with the stage, the
  // splitter and the timeline area.
  delete takeCentralWidget();
}

// Builds the widgets top to bottom, so the focus chain follows the screen. Below the tool bar, a
// vertical splitter holds the stage and the hidden timeline area; the parameters dock sits on the
// right and two labels sit in the status bar.
void MainWindow::buildWidgets() {
  // The tool bar first: the focus chain follows the screen from the top.
  navigator_ = new NavigatorView;
  // Five buttons at kToolButtonWidth each give 5 × 76 = 380 pixels.
  navigator_->setFixedWidth(NavigatorView::kButtonCount * kToolButtonWidth);
  toolBar_ = new QToolBar(QStringLiteral("Destinations"), this);
  // Named so that saveState and restoreState can find the bar.
  toolBar_->setObjectName(QStringLiteral("destinations"));
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  // With its toggle action hidden, the bar cannot be switched off from the main window's context
  // menu.
  toolBar_->toggleViewAction()->setVisible(false);
  toolBar_->addWidget(navigator_);
  addToolBar(Qt::TopToolBarArea, toolBar_);

  workspace_ = new QWidget(this);
  workspace_->setObjectName(QStringLiteral("workspace"));
  auto *workspaceLayout = new QVBoxLayout(workspace_);
  workspaceLayout->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Vertical, workspace_);
  splitter_->setObjectName(QStringLiteral("workspaceSplitter"));
  // No child can collapse, so dragging the splitter never shrinks the stage or the timeline below
  // its minimum height.
  splitter_->setChildrenCollapsible(false);
  workspaceLayout->addWidget(splitter_);
  setCentralWidget(workspace_);

  // The stage: the preview, and under it the player bar and the time.
  stage_ = new QWidget;
  stage_->setObjectName(QStringLiteral("stage"));
  stage_->setAutoFillBackground(true);
  QPalette pal = stage_->palette();
  pal.setColor(QPalette::Window, Qt::black);
  stage_->setPalette(pal);
  auto *stageLayout = new QVBoxLayout(stage_);
  stageLayout->setContentsMargins(0, 0, 0, 0);
  stageLayout->setSpacing(0);
  preview_ = new PreviewWidget(stage_);
  preview_->setMinimumSize(kMinPreviewWidth, 180);
  stageLayout->addWidget(preview_, 1);
  transport_ = new QWidget(stage_);
  auto *transportLayout = new QHBoxLayout(transport_);
  transportLayout->setContentsMargins(0, 0, 0, 0);
  transportLayout->setSpacing(0);
  playerBar_ = new PlayerBar(transport_);
  playerBar_->setFixedHeight(kBarHeight);
  playerBar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  timeReadout_ = new TimeReadout(transport_);
  timeReadout_->setFixedHeight(kBarHeight);
  transportLayout->addWidget(playerBar_, 1);
  transportLayout->addWidget(timeReadout_);
  stageLayout->addWidget(transport_);
  splitter_->addWidget(stage_);

  // The timeline editor's place, shown while one is open.
  timelineArea_ = new QWidget;
  timelineArea_->setObjectName(QStringLiteral("timelineArea"));
  timelineArea_->setAccessibleName(QStringLiteral("Timeline"));
  timelineArea_->setMinimumHeight(kMinTimelineHeight);
  auto *areaLayout = new QVBoxLayout(timelineArea_);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  splitter_->addWidget(timelineArea_);
  // Stretch factors 1 and 0: when the window grows, only the stage grows and the timeline keeps
  // its height.
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 0);
  // Stays hidden until an editor opens; timelineOpened then divides the splitter.
  timelineArea_->hide();

  panel_ = new ParametersPanel;
  panel_->setMinimumSize(kMinPanelWidth, kMinPanelHeight);
  dock_ = new QDockWidget(QStringLiteral("Parameters"), this);
  dock_->setObjectName(QStringLiteral("parametersDock"));
  dock_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  dock_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  dock_->setWidget(panel_);
  addDockWidget(Qt::RightDockWidgetArea, dock_);
  // This default panel width applies until restoreLayout brings back a stored state.
  resizeDocks({dock_}, {kDefaultPanelWidth}, Qt::Horizontal);
  // The panel places any timeline editor it opens inside this area.
  panel_->setTimelineArea(timelineArea_);
  connect(panel_, &ParametersPanel::timelineEditorOpened, this, &MainWindow::timelineOpened);
  connect(panel_, &ParametersPanel::timelineEditorClosed, this, &MainWindow::timelineClosed);

  songStatus_ = new QLabel;
  songStatus_->setObjectName(QStringLiteral("songStatus"));
  themeStatus_ = new QLabel;
  themeStatus_->setObjectName(QStringLiteral("themeStatus"));
  statusBar()->addPermanentWidget(songStatus_);
  statusBar()->addPermanentWidget(themeStatus_);

  // The workspace's chrome in the dark of the stage and the panel.
  setStyleSheet(
      QStringLiteral("QMainWindow { background: #111111; }"
                     "QMainWindow::separator { background: #2a2a2a; width: 4px; height: 4px; }"
                     "QMainWindow::separator:hover { background: #f5c400; }"
                     "QMenuBar { background: #111111; color: #dddddd; }"
                     "QMenuBar::item:selected { background: #333333; }"
                     "QMenu { background: #1e1e1e; color: #e0e0e0; border: 1px solid #3a3a3a; }"
                     "QMenu::item { padding: 4px 24px 4px 20px; }"
                     "QMenu::item:selected { background: #3a3a3a; }"
                     "QMenu::item:disabled { color: #777777; }"
                     "QMenu::separator { height: 1px; background: #3a3a3a; margin: 4px 8px; }"
                     "QToolBar { background: black; border: none; spacing: 0; }"
                     "QStatusBar { background: #111111; color: #cfcfcf; }"
                     "QStatusBar QLabel { color: #cfcfcf; padding: 0 8px; }"
                     "QDockWidget { color: #dddddd; }"
                     "QDockWidget::title { background: #1a1a1a; padding: 5px 8px; }"
                     "QSplitter::handle { background: #2a2a2a; }"));
  // On first run, restoreLayout expands the default size to at least this minimum.
  setMinimumSize(640, 480);
  preview_->setFocus();
}

// Each command's title, keys and description come from its table entry. The action is added to the
// window, so its shortcut works with no menu open, and it is stored in actions_ at the command's
// index.
QAction *MainWindow::makeAction(Command command, const std::function<void()> &run) {
  const CommandInfo &info = commandInfo(command);
  auto *a = new QAction(QString::fromUtf8(info.title), this);
  // The object name is the command's title.
  a->setObjectName(QString::fromUtf8(info.title));
  a->setShortcuts(commandKeys(command));
  // On the window: they work wherever the focus is in it.
  a->setShortcutContext(Qt::WindowShortcut);
  // An empty description gives no status tip. info.description is dereferenced, so it must point
  // to a string.
  if (*info.description) a->setStatusTip(QString::fromUtf8(info.description));
  connect(a, &QAction::triggered, this, run);
  addAction(a);
  actions_[size_t(command)] = a;
  return a;
}

void MainWindow::buildActions() {
  Controller *c = controller_.get();
  makeAction(Command::OpenSong, [this] { openSongFile(); });
  // Pasting clicks the music chooser's own paste button, so the chooser's paste handling applies.
  QAction *paste = makeAction(Command::PasteAudio, [this] {
    if (MusicChooser *chooser = openMusicChooser()) chooser->pasteButton()->click();
  });
  // Enabled only while the clipboard holds something MusicChooser can paste. This is checked once
  // now and again on every clipboard change.
  auto updatePaste = [paste] {
    const QClipboard *clipboard = QGuiApplication::clipboard();
    paste->setEnabled(clipboard && MusicChooser::canPaste(clipboard->mimeData()));
  };
  if (QClipboard *clipboard = QGuiApplication::clipboard())
    connect(clipboard, &QClipboard::dataChanged, paste, updatePaste);
  updatePaste();
  makeAction(Command::SaveProject, [this] { saveProject(); });
  makeAction(Command::SaveProjectAs, [this] { saveProjectAs(); });
  makeAction(Command::Projects, [this] { navigate(NavigatorView::Project); });
  makeAction(Command::ExportMovie, [this] { navigate(NavigatorView::Export); });
  makeAction(Command::Quit, [this] { close(); });
  // Undo and redo act on the whole window; the controller refuses them while
  // a movie is exported.
  for (Command command : {Command::Undo, Command::Redo}) {
    // One lambda serves both commands and picks by the captured command. Afterwards
    // keepFocusVisible moves focus to the preview if the focused widget is no longer visible.
    QAction *a = makeAction(command, [this, c, command] {
      command == Command::Undo ? c->undo() : c->redo();
      keepFocusVisible();
    });
    // Both start disabled; the undo stack's canUndoChanged and canRedoChanged signals, connected
    // in connectController, switch them on.
    a->setEnabled(false);
  }
  makeAction(Command::Preferences, [this] { navigate(NavigatorView::Settings); });
  makeAction(Command::Themes, [this] { navigate(NavigatorView::Theme); });
  // The dock's own show/hide action, under the table's title.
  QAction *panel = dock_->toggleViewAction();
  panel->setText(QString::fromUtf8(commandInfo(Command::ParametersPanel).title));
  addAction(panel);
  actions_[size_t(Command::ParametersPanel)] = panel;
  // The action flips the current mode; setPreviewFullScreen keeps the check mark in step.
  QAction *full = makeAction(Command::FullScreen, [this] { setPreviewFullScreen(!fullScreen_); });
  full->setCheckable(true);
  makeAction(Command::PlayPause, [c] { c->togglePlay(); });
  makeAction(Command::ToStart, [c] { c->seek(0); });
  makeAction(Command::ToEnd, [c] { c->seek(c->totalTime()); });
  makeAction(Command::BackOne, [c] { c->stepSeconds(-1); });
  makeAction(Command::ForwardOne, [c] { c->stepSeconds(1); });
  makeAction(Command::BackTen, [c] { c->stepSeconds(-10); });
  makeAction(Command::ForwardTen, [c] { c->stepSeconds(10); });
  makeAction(Command::Shortcuts, [this] { showShortcuts(); });
  makeAction(Command::About, [this] { showAbout(); });
}

// Walks windowCommands in table order and opens a new menu whenever the menu name changes, so the
// commands of one menu must be adjacent in the table. Entries with an empty menu name are skipped.
void MainWindow::buildMenus() {
  QMenuBar *bar = menuBar();
  QMenu *menu = nullptr;
  QString current;
  for (const CommandInfo &info : windowCommands()) {
    const QString name = QString::fromUtf8(info.menu);
    if (name.isEmpty()) continue;
    if (name != current) {
      menu = bar->addMenu('&' + name);
      menu->setObjectName(name + QStringLiteral("Menu"));
      current = name;
    }
    if (info.command == Command::PasteAudio) {
      // Open Recent sits between Open Song… and Paste Audio.
      recentMenu_ = menu->addMenu(QStringLiteral("Open Recent"));
      recentMenu_->setObjectName(QStringLiteral("recentMenu"));
      connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
      // The menu is filled once now and again on every aboutToShow, so changes to the recent list
      // appear without rebuilding the menus.
      fillRecentMenu();
    }
    // Groups within the menus.
    for (Command before : {Command::SaveProject, Command::ExportMovie, Command::Quit, Command::Preferences,
                           Command::FullScreen, Command::BackOne, Command::About})
      if (info.command == before) menu->addSeparator();
    // A separator is added before each command listed above; for example, Quit gets a separator
    // above it.
    menu->addAction(action(info.command));
  }
}

// Rebuilt from scratch each time: clear deletes the old actions the menu owns. Each entry shows
// the file name, keeps the full path in its data and tips, and opens through openRecentSong.
void MainWindow::fillRecentMenu() {
  recentMenu_->clear();
  const QStringList songs = RecentSongs::list();
  for (const QString &path : songs) {
    QAction *a = recentMenu_->addAction(QFileInfo(path).fileName());
    a->setToolTip(QDir::toNativeSeparators(path));
    a->setStatusTip(QDir::toNativeSeparators(path));
    a->setData(path);
    connect(a, &QAction::triggered, this, [this, path] { openRecentSong(path); });
  }
  // An empty list shows a disabled placeholder, and Clear is then disabled too.
  if (songs.isEmpty()) recentMenu_->addAction(QStringLiteral("No recent songs"))->setEnabled(false);
  recentMenu_->addSeparator();
  QAction *clear = recentMenu_->addAction(QStringLiteral("Clear"));
  clear->setEnabled(!songs.isEmpty());
  connect(clear, &QAction::triggered, this, [this] {
    RecentSongs::clear();
    fillRecentMenu();
  });
}

// Refused during an export and when no open-song dialog is set. An empty path means the user
// cancelled.
void MainWindow::openSongFile() {
  if (controller_->isExporting() || !fileDialogs_.openSong) return;
  const QString path = fileDialogs_.openSong(this);
  if (!path.isEmpty()) openSong(path);
}

void MainWindow::openRecentSong(const QString &path) {
  // A missing file is dropped from the recent list before the warning, so it no longer appears the
  // next time the menu fills.
  if (!QFileInfo(path).isFile()) {
    RecentSongs::remove(path);
    showMessage(
        QMessageBox::Warning, "Quorrel",
        QStringLiteral("The song \u201c%1\u201d is no longer there.").arg(QDir::toNativeSeparators(path)),
        QMessageBox::Ok);
    return;
  }
  openSong(path);
}

// Returns null when the controller refuses to leave the preview. Otherwise it returns a
// window-modal dialog that deletes itself on close, so the pointer is valid only until then.
ProjectsDialog *MainWindow::openProjects() {
  if (!controller_->leavePreview()) return nullptr;
  auto *projects = new ProjectsDialog(projectActions_.get(), this);
  returnHereWhenClosed(projects);
  projects->setAttribute(Qt::WA_DeleteOnClose);
  // Before a project opens, any unsaved changes are offered for saving; the opening continues only
  // through proceed.
  projects->setBeforeOpening(
      [this, projects](const std::function<void()> &proceed) { askToSaveChanges(projects, proceed); });
  connect(projects, &ProjectsDialog::projectOpened, this, [this](const QString &name) {
    // The project's song came with the project, not from a file of its own.
    SettingsStore::removeStoredValue(kSongNameKey);
    showSongAndTheme();
    showOpenProject();
    statusBar()->showMessage(QStringLiteral("Opened project \u2018%1\u2019").arg(name), 8000);
  });
  projects->setWindowModality(Qt::WindowModal);
  projects->open();
  return projects;
}

// Without an open project this falls through to Save As, which asks for a name.
void MainWindow::saveProject() {
  if (controller_->isExporting()) return;
  if (projectActions_->openProject().isEmpty()) return saveProjectAs();
  // Saved off the window's thread, under the progress overlay.
  const QString name = projectActions_->openProject();
  // The result arrives later through the callback. Only failure is handled here, because success
  // is announced through projectSaved.
  projectActions_->startSaveOpenProject([this, name](bool saved) {
    if (!saved)
      showMessage(QMessageBox::Warning, "Quorrel",
                  QStringLiteral("The project \u201c%1\u201d could not be saved.").arg(name),
                  QMessageBox::Ok);
  });
}

void MainWindow::saveProjectAs() {
  // The projects screen with its name prompt: it asks before replacing a
  // project of the same name.
  if (ProjectsDialog *projects = openProjects()) projects->save();
}

// At most one shortcuts dialog: an existing child is raised instead of making a second one. It
// stays modeless, unlike About.
void MainWindow::showShortcuts() {
  if (auto *open = findChild<ShortcutsDialog *>()) {
    open->raise();
    open->activateWindow();
    return;
  }
  auto *dialog = new ShortcutsDialog(this);
  returnHereWhenClosed(dialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
}

// Window-modal and deletes itself on close; a new one is made on each call.
void MainWindow::showAbout() {
  auto *dialog = new AboutDialog(this);
  returnHereWhenClosed(dialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
}

// Returns early when already in the requested mode, so a repeated call never overwrites
// stateBeforeFullScreen_ or wasMaximized_. Entering full screen hides all chrome except the
// preview.
void MainWindow::setPreviewFullScreen(bool on) {
  if (on == fullScreen_) return;
  fullScreen_ = on;
  if (on) {
    // Saved before anything is hidden, so the stored state has the tool bar and dock as they were.
    stateBeforeFullScreen_ = saveState();
    wasMaximized_ = isMaximized();
    for (QWidget *w :
         {static_cast<QWidget *>(menuBar()), static_cast<QWidget *>(toolBar_), static_cast<QWidget *>(dock_),
          static_cast<QWidget *>(statusBar()), transport_, timelineArea_})
      w->hide();
    showFullScreen();
    preview_->setFocus();
  } else {
    // The menu bar, status bar and transport are shown directly; the tool bar and dock come back
    // through restoreState.
    menuBar()->show();
    statusBar()->show();
    transport_->show();
    restoreState(stateBeforeFullScreen_);
    // The timeline area comes back only if the panel still has an editor open.
    timelineArea_->setVisible(panel_->timelineEditor() != nullptr);
    if (wasMaximized_)
      showMaximized();
    else
      showNormal();
  }
  // Keeps the checkable action in step even when full screen ends through Escape rather than the
  // action.
  action(Command::FullScreen)->setChecked(on);
}

void MainWindow::keyPressEvent(QKeyEvent *event) {
  // Keys no focused control took for itself.
  if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
    escape();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// Escape does one thing, by priority: leave full screen, else offer to cancel a running export,
// else close the open timeline editor.
void MainWindow::escape() {
  if (fullScreen_) {
    setPreviewFullScreen(false);
  } else if (controller_->isExporting()) {
    askToCancelExport();
  } else {
    panel_->closeOpenTimelineEditor();
  }
}

void MainWindow::askToCancelExport() {
  // Only one cancel question can be open at a time.
  if (cancelQuestion_ && cancelQuestion_->isVisible()) return;
  QMessageBox *box = showMessage(QMessageBox::Question, "Quorrel", "A movie is being rendered. Cancel it?",
                                 QMessageBox::Yes | QMessageBox::No);
  box->setDefaultButton(QMessageBox::No);
  cancelQuestion_ = box;
  connect(box, &QMessageBox::finished, this, [this](int result) {
    // The export may have ended while the box was up, so cancelExport is called only if it is
    // still running.
    if (result == QMessageBox::Yes && controller_->isExporting()) controller_->cancelExport();
  });
}

void MainWindow::returnHereWhenClosed(QDialog *dialog) {
  // Back to the window once the dialog is done, so its keys work again.
  connect(dialog, &QDialog::finished, this, [this] {
    activateWindow();
    keepFocusVisible();
  });
}

// Leaves focus alone when it is in another window, such as a dialog. Otherwise it moves focus to
// the preview when nothing has focus or the focused widget is hidden, so the window's keys keep a
// target.
void MainWindow::keepFocusVisible() {
  QWidget *focus = QApplication::focusWidget();
  if (focus && focus->window() != this) return;
  if (!focus || !focus->isVisible()) preview_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::timelineOpened() {
  // The editor's room under the preview: as tall as last time, leaving the
  // stage its least height.
  const int total = splitter_->height() - splitter_->handleWidth();
  const int stageMin = stage_->minimumSizeHint().height();
  // The upper bound is raised to at least kMinTimelineHeight so that clamp's low bound never
  // exceeds its high bound. For example, a 700-pixel splitter with a 4-pixel handle and a
  // 300-pixel stage minimum caps h at 396, so a remembered height of 500 becomes 396.
  const int h =
      std::clamp(timelineHeight_, kMinTimelineHeight, std::max(kMinTimelineHeight, total - stageMin));
  // max(0, …) keeps the stage's share from going negative when h is larger than total.
  splitter_->setSizes({std::max(0, total - h), h});
}

void MainWindow::timelineClosed() {
  // Only a height of at least the minimum is remembered, so an area that has not been laid out
  // does not overwrite it.
  if (timelineArea_->height() >= kMinTimelineHeight) timelineHeight_ = timelineArea_->height();
  keepFocusVisible();
}

void MainWindow::restoreLayout() {
  const QByteArray geometry = SettingsStore::getStoredValue(kGeometryKey).toByteArray();
  // Falls back to the default size when nothing is stored or restoreGeometry rejects the stored
  // bytes.
  if (geometry.isEmpty() || !restoreGeometry(geometry)) {
    // First run: most of the screen, as an editor wants the room.
    QSize size(kDefaultWidth, kDefaultHeight);
    if (QScreen *screen = QGuiApplication::primaryScreen())
      size = (screen->availableSize() * 0.9).expandedTo(minimumSize());
    resize(size);
  }
  const QByteArray state = SettingsStore::getStoredValue(kStateKey).toByteArray();
  if (!state.isEmpty()) restoreState(state);
  // Uses the stored height, or 260 pixels, but never less than kMinTimelineHeight.
  timelineHeight_ =
      std::max(kMinTimelineHeight, SettingsStore::getStoredValue(kTimelineHeightKey, 260).toInt());
}

void MainWindow::saveLayout() {
  // The height is read only from a visible area; otherwise the height remembered last is written.
  if (timelineArea_->isVisible() && timelineArea_->height() >= kMinTimelineHeight)
    timelineHeight_ = timelineArea_->height();
  SettingsStore::setStoredValue(kGeometryKey, saveGeometry());
  SettingsStore::setStoredValue(kStateKey, saveState());
  SettingsStore::setStoredValue(kTimelineHeightKey, timelineHeight_);
}

void MainWindow::connectController() {
  Controller *c = controller_.get();
  // The preview reports its size in pixels to the controller, and the controller's frames go back
  // to the preview.
  connect(preview_, &PreviewWidget::pixelSizeChanged, c, &Controller::setPreviewSize);
  connect(c, &Controller::frameReady, preview_, &PreviewWidget::setFrame);
  connect(preview_, &PreviewWidget::firstFramePainted, this, &MainWindow::firstFramePainted);
  connect(
      c, &Controller::songFailed, this,
      [this](const QString &, const QString &title, const QString &text) { showSongFailed(title, text); });

  // The panel's edits go to the controller, which applies them, redraws the
  // preview and saves; the rows then show what changed. A new theme gets new
  // rows.
  connect(c, &Controller::themeChanged, panel_, [this, c] { panel_->setParameters(c->parameters()); });
  connect(c, &Controller::themeChanged, this, &MainWindow::showSongAndTheme);
  connect(panel_, &ParametersPanel::edited, c, &Controller::applyEdit);
  connect(panel_, &ParametersPanel::continuousEditBegan, c, &Controller::beginContinuousEdit);
  connect(panel_, &ParametersPanel::continuousEditEnded, c, &Controller::endContinuousEdit);
  connect(c, &Controller::parameterChanged, panel_, &ParametersPanel::parameterChanged);
  // Edits made together (lyrics into two lists) are one undo step.
  connect(panel_, &ParametersPanel::editGroupBegan, c,
          [c](const QString &name) { c->undoStack()->beginMacro(name); });
  connect(panel_, &ParametersPanel::editGroupEnded, c, [c] { c->undoStack()->endMacro(); });
  // The timeline and the lyrics work in the song's seconds and beats.
  panel_->setSongSource([c] { return double(c->totalTime()); }, [c] { return c->songBeats()->grid(); },
                        [c] { return double(c->position()); });
  panel_->setPeakSource([c](float factor) { return c->peakAt(factor); });
  connect(c->songBeats(), &SongBeats::ready, panel_, &ParametersPanel::songBeatsChanged);
  connect(c, &Controller::editFailed, this, [this](const QString &title, const QString &message) {
    editors::showWarning(this, title, message);
  });
  QUndoStack *undo = c->undoStack();
  // The actions' enabled state follows the undo stack directly; the text changes rename them
  // through showUndoSteps.
  connect(undo, &QUndoStack::canUndoChanged, undoAction(), &QAction::setEnabled);
  connect(undo, &QUndoStack::canRedoChanged, redoAction(), &QAction::setEnabled);
  connect(undo, &QUndoStack::undoTextChanged, this, &MainWindow::showUndoSteps);
  connect(undo, &QUndoStack::redoTextChanged, this, &MainWindow::showUndoSteps);
  connect(navigator_, &NavigatorView::navigateTo, this, &MainWindow::navigate);

  // The player bar reads the song through the controller and asks it to move.
  playerBar_->setPeakSource([c](float factor) { return c->peakAt(factor); });
  playerBar_->setPositionSource([c] { return c->position(); });
  // Halted until songLoaded, and halted again on each songLoading.
  playerBar_->setHalted(true);
  timeReadout_->setSources([c] { return c->position(); }, [c] { return c->totalTime(); });
  connect(c, &Controller::songLoading, playerBar_, [this] { playerBar_->setHalted(true); });
  connect(c, &Controller::songLoaded, playerBar_, [this, c] {
    playerBar_->setTotalTime(c->totalTime());
    playerBar_->setHalted(false);
    timeReadout_->refresh();
    showSongAndTheme();
    showOpenProject();
  });
  connect(c, &Controller::playingChanged, playerBar_, &PlayerBar::setPlayingVisual);
  connect(playerBar_, &PlayerBar::playPauseClicked, c, &Controller::togglePlay);
  // Starting a scrub pauses playback and jumps to the point grabbed; releasing seeks to the
  // release point and plays.
  connect(playerBar_, &PlayerBar::scrubStarted, c, [c](float seconds) {
    c->pause();
    c->seek(seconds);
  });
  connect(playerBar_, &PlayerBar::scrubMoved, c, &Controller::seek);
  connect(playerBar_, &PlayerBar::scrubFinished, c, [c](float seconds) {
    c->seek(seconds);
    c->play();
  });
  connect(playerBar_, &PlayerBar::seekRequested, c, &Controller::seek);
  connect(c, &Controller::exportStarted, this, &MainWindow::exportStarted);
  connect(c, &Controller::exportProgress, this, [this](float progress) {
    if (overlay_) overlay_->setProgress(progress);
  });
  // exportEnded returns true when it has closed the window for a pending quit; the result dialog
  // is shown only otherwise.
  connect(c, &Controller::exportFinished, this, [this](const QString &file) {
    statusBar()->showMessage(QStringLiteral("Movie written to %1").arg(QDir::toNativeSeparators(file)),
                             15000);
    if (!exportEnded()) showMovie(file, QString());
  });
  connect(c, &Controller::exportCancelled, this, [this] {
    statusBar()->showMessage(QStringLiteral("Export cancelled"), 8000);
    exportEnded();
  });
  connect(c, &Controller::exportFailed, this, [this](const QString &reason) {
    // A failure shows the same dialog with an empty file and the reason, unless the window closed
    // for a pending quit.
    if (!exportEnded()) showMovie(QString(), reason);
  });

  // Inactive or minimised: the working state is saved; hidden, the themes
  // may also skip work nobody sees.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    // Deactivation passes true only when the application is inactive but the window is not
    // minimised; hidden or suspended states pass false.
    if (state == Qt::ApplicationActive)
      controller_->applicationActivated();
    else
      controller_->applicationDeactivated(state == Qt::ApplicationInactive && !isMinimized());
  });
}

void MainWindow::showUndoSteps() {
  // "Undo Text 1 Colour": the step's name, without the generic "Edit".
  auto label = [](const QString &verb, QString step) {
    // Only the prefix "Edit " with its space is dropped: a step named just "Edit" gives "Undo
    // Edit", and an empty text gives plain "Undo".
    if (step.startsWith(QStringLiteral("Edit "))) step = step.mid(5);
    return step.isEmpty() ? verb : verb + ' ' + step;
  };
  QUndoStack *undo = controller_->undoStack();
  undoAction()->setText(label(QStringLiteral("Undo"), undo->undoText()));
  redoAction()->setText(label(QStringLiteral("Redo"), undo->redoText()));
}

// The imported copy in the writable folder shows the name it came from under kSongNameKey, or
// "Imported song" when none is stored. Any other path shows its own file name, and no audio gives
// an empty name.
QString MainWindow::songDisplayName() const {
  const QString path = controller_->currentAudioPath();
  if (path.isEmpty()) return QString();
  if (path == WritableFolder::getPathToFileInWritablePath(QStringLiteral("audio.wav"))) {
    const QString name = SettingsStore::getStoredValue(kSongNameKey).toString();
    return name.isEmpty() ? QStringLiteral("Imported song") : name;
  }
  return QFileInfo(path).fileName();
}

void MainWindow::showSongAndTheme() {
  const QString song = songDisplayName();
  const float total = controller_->totalTime();
  // The length is appended only once the controller is initialised; an empty song name clears the
  // label.
  songStatus_->setText(song.isEmpty() ? QString()
                       : controller_->isInitialised()
                           ? QStringLiteral("\u266a %1 \u00b7 %2").arg(song, TimeReadout::formatTime(total))
                           : QStringLiteral("\u266a %1").arg(song));
  const QString theme = ThemeManager::getNameForTheme(controller_->currentThemeId()).value_or(QString());
  // The label is empty while the controller has no theme object; an unknown theme id shows an
  // empty name.
  themeStatus_->setText(controller_->theme() ? QStringLiteral("Theme: %1").arg(theme) : QString());
}

// Sets the export target, then gives the preview the spec's width and height, so the preview takes
// the movie's shape.
void MainWindow::applyExportChoice(const ExportChoice &choice) {
  controller_->setExportTarget(choice.exportTarget(), choice.overrides());
  const MovieSpec spec = controller_->exportSpec();
  preview_->setShape(QSize(spec.width, spec.height));
}

void MainWindow::openExportDialog() {
  // At most one export dialog, and none while exporting.
  if (controller_->isExporting() || exportDialog_) return;
  auto *dialog = new ExportDialog(this);
  returnHereWhenClosed(dialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  connect(dialog, &ExportDialog::choiceChanged, this, &MainWindow::applyExportChoice);
  connect(dialog, &ExportDialog::exportRequested, this, &MainWindow::exportTo);
  exportDialog_ = dialog;
  dialog->open();
}

void MainWindow::exportTo(const ExportChoice &choice) {
  applyExportChoice(choice);
  // Where the movie goes: proposed as "Song – Theme.mp4" in the folder of
  // the last movie, or the Videos folder.
  const MovieSpec spec = controller_->exportSpec();
  const QString theme = ThemeManager::getNameForTheme(controller_->currentThemeId()).value_or(QString());
  const QString suggested =
      ExportDestination::suggestedPath(songDisplayName(), theme, movieFormatKey(spec.format),
                                       QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
  const QString path = fileDialogs_.saveMovie ? fileDialogs_.saveMovie(this, suggested) : QString();
  if (path.isEmpty()) return;  // cancelled: nothing is written
  // Remembered before the export starts, so the folder is kept even if the export later fails or
  // is cancelled.
  ExportDestination::remember(path);
  controller_->setOutputPath(path);
  controller_->startVideoExport();
}

void MainWindow::start(const QString &songPath) {
  // The preview takes the shape of the movie the user last chose.
  applyExportChoice(ExportChoice::load());
  // The preview's current size is passed before the controller starts.
  controller_->setPreviewSize(preview_->pixelSize());
  controller_->start(songPath);
  showSongAndTheme();
  showOpenProject();
  // Editing still works without the folder (derived pictures stay in
  // memory), but nothing can be kept: say so once, at the start.
  if (!WritableFolder::isWritablePathUsable())
    showMessage(QMessageBox::Warning, "Quorrel",
                "The folder " + QDir::toNativeSeparators(WritableFolder::getWritablePath()) +
                    " cannot be used: settings and work cannot be saved.",
                QMessageBox::Ok);
}

QWidget *MainWindow::panelArea() const {
  return panel_;
}

// Installed on the whole application, so it sees events for objects in other windows too; each
// branch checks that the widget belongs to this window.
bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto *w = qobject_cast<QWidget *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    // Accepting ShortcutOverride stops Qt from running a shortcut for the key.
    if (w && w->window() == this && controlKeepsKey(w, key)) {
      // Accepted here, the key goes to the control as a key press.
      key->accept();
      return true;
    }
  } else if (event->type() == QEvent::KeyPress) {
    // Space belongs to Play/Pause; Return presses the focused button.
    auto *button = qobject_cast<QAbstractButton *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    // Return or Enter with no modifier except the keypad flag, on an enabled button of this
    // window, is consumed here.
    if (button && button->window() == this && !(key->modifiers() & ~Qt::KeypadModifier) &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && button->isEnabled()) {
      // animateClick shows the press and emits clicked, as a mouse click would.
      button->animateClick();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Every box is window-modal over `over`, or over this window when `over` is null. It deletes
// itself on close and is returned so callers can change buttons and hear finished; message_ keeps
// the latest one.
QMessageBox *MainWindow::showMessage(int icon, const QString &title, const QString &text, int buttons,
                                     QWidget *over) {
  auto *box = new QMessageBox(QMessageBox::Icon(icon), title, text, QMessageBox::StandardButtons(buttons),
                              over ? over : this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  message_ = box;
  box->open();
  return box;
}

void MainWindow::showOpenProject() {
  // "Name[*] — Quorrel": the open project, else the song.
  const QString open = projectActions_->openProject();
  const QString name = open.isEmpty() ? songDisplayName() : open;
  // Qt replaces "[*]" with the modified mark while setWindowModified is true, so "Demo[*] —
  // Quorrel" reads "Demo* — Quorrel" with unsaved changes. With no name, the title is just
  // "Quorrel".
  setWindowTitle(name.isEmpty() ? QStringLiteral("Quorrel") : name + QStringLiteral("[*] \u2014 Quorrel"));
  setWindowModified(projectActions_->hasUnsavedChanges());
}

// With nothing unsaved, proceed runs at once. Otherwise the user chooses: Don't Save proceeds at
// once, Cancel or dismissing does nothing, and Save starts a background save and proceeds only if
// it succeeds.
void MainWindow::askToSaveChanges(QWidget *over, const std::function<void()> &proceed) {
  if (!projectActions_->hasUnsavedChanges()) {
    proceed();
    return;
  }
  // A second request while the question is visible is dropped, together with its proceed.
  if (saveQuestion_ && saveQuestion_->isVisible()) return;  // already asked
  const QString name = projectActions_->openProject();
  QMessageBox *box = showMessage(QMessageBox::Question, "Quorrel",
                                 QStringLiteral("Save changes to \u2018%1\u2019?").arg(name),
                                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, over);
  box->button(QMessageBox::Discard)->setText("Don't Save");
  box->setDefaultButton(QMessageBox::Save);
  saveQuestion_ = box;
  // over is held as a QPointer because its dialog may close before the save finishes; a null
  // pointer then makes showMessage fall back to this window.
  connect(box, &QMessageBox::finished, this,
          [this, name, over = QPointer<QWidget>(over), proceed](int result) {
            if (result == QMessageBox::Discard) proceed();
            if (result != QMessageBox::Save) return;
            // Saved off the window's thread; what was asked for goes on once
            // the project is on disk.
            projectActions_->startSaveOpenProject([this, name, over, proceed](bool saved) {
              // Success continues what was asked for; on failure only the warning is shown and
              // proceed never runs.
              if (saved) return proceed();
              showMessage(
                  QMessageBox::Warning, "Quorrel",
                  QStringLiteral("The project \u201c%1\u201d could not be saved. Nothing else was changed.")
                      .arg(name),
                  QMessageBox::Ok, over);
            });
          });
}

void MainWindow::showSongFailed(const QString &title, const QString &text) {
  QMessageBox *box = showMessage(QMessageBox::Warning, title, text, QMessageBox::Ok);
  // Whichever way the alert goes away, the demo song comes back.
  connect(box, &QMessageBox::finished, this, [this] { controller_->fallBackToDemoSong(); });
}

// Every destination first needs the controller to leave the preview; a refusal drops the request.
void MainWindow::navigate(int index) {
  if (!controller_->leavePreview()) return;
  switch (index) {
    case NavigatorView::Theme: {
      // Each time the chooser opens, its themeChanged is connected to switchTheme.
      ThemeChooser *chooser =
          ThemeChooser::open(navigator_->button(NavigatorView::Theme), controller_->currentThemeId());
      connect(chooser, &ThemeChooser::themeChanged, controller_.get(),
              [this](int theme) { controller_->switchTheme(theme); });
      returnHereWhenClosed(chooser);
      break;
    }
    case NavigatorView::Music:
      openMusicChooser();
      break;
    case NavigatorView::Settings: {
      auto *settings = new SettingsDialog(this);
      returnHereWhenClosed(settings);
      settings->setAttribute(Qt::WA_DeleteOnClose);
      connect(settings, &SettingsDialog::settingsChanged, controller_.get(), &Controller::settingsChanged);
      settings->showNear(navigator_->button(NavigatorView::Settings));
      break;
    }
    case NavigatorView::Project:
      openProjects();
      break;
    case NavigatorView::Export:
      // Where the movie goes first; the dialog's Export starts it.
      openExportDialog();
      break;
    default:
      break;
  }
}

// Created when musicChooser_ is null and reused otherwise; the signal connections are made only on
// creation, so they are not doubled.
MusicChooser *MainWindow::openMusicChooser() {
  if (!musicChooser_) {
    musicChooser_ = new MusicChooser(this);
    musicChooser_->setAttribute(Qt::WA_DeleteOnClose);
    // The file a song came from names it and joins the recent songs.
    connect(musicChooser_, &MusicChooser::songImported, this, [](const QString &source) {
      // An empty source means audio from the clipboard: it is named "Pasted audio" and is not
      // added to the recent songs.
      if (source.isEmpty()) {
        SettingsStore::setStoredValue(kSongNameKey, QStringLiteral("Pasted audio"));
        return;
      }
      SettingsStore::setStoredValue(kSongNameKey, QFileInfo(source).fileName());
      RecentSongs::add(source);
    });
    connect(musicChooser_, &MusicChooser::musicChanged, controller_.get(), &Controller::changeSong);
    // The chooser pointer is captured so the save question appears over the chooser.
    musicChooser_->setBeforeImport([this, chooser = musicChooser_](const std::function<void()> &proceed) {
      askToSaveChanges(chooser, proceed);
    });
  }
  musicChooser_->showNear(navigator_->button(NavigatorView::Music));
  return musicChooser_;
}

void MainWindow::openSong(const QString &path) {
  if (controller_->isExporting()) return;
  raise();
  activateWindow();
  // When MusicChooser::fileOpenedExternally returns true, nothing more happens here; otherwise the
  // chooser is opened and given the path.
  if (MusicChooser::fileOpenedExternally(path)) return;
  openMusicChooser()->exportURL(path);
}

namespace {

// The first local song file among dropped or pasted URLs.
QString droppedSong(const QMimeData *data) {
  // Only local files that SongConverter accepts count; the first one wins and the rest are
  // ignored.
  if (!data || !data->hasUrls()) return {};
  for (const QUrl &url : data->urls())
    if (url.isLocalFile() && SongConverter::looksLikeSong(url.toLocalFile())) return url.toLocalFile();
  return {};
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent *event) {
  // A drag is refused during an export, so the cursor shows that no drop is possible.
  if (!controller_->isExporting() && !droppedSong(event->mimeData()).isEmpty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void MainWindow::dropEvent(QDropEvent *event) {
  const QString song = droppedSong(event->mimeData());
  // Checked again on drop, because an export may have started since the drag entered.
  if (song.isEmpty() || controller_->isExporting()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  openSong(song);
}

void MainWindow::exportStarted() {
  // Covers the whole window until the export ends; the render runs on other
  // threads, so the overlay keeps moving and Cancel answers at once.
  // The covered player bar stops redrawing: the render gets the time.
  playerBar_->setHalted(true);
  // The panel waits too: the theme belongs to the render meanwhile.
  panel_->setEnabled(false);
  // A new overlay for each export, told the frame count up front.
  overlay_ = new ProgressOverlay(workspace_);
  overlay_->setTotalFrames(controller_->exportFrameCount());
  // The overlay's Cancel goes straight to the controller.
  connect(overlay_, &ProgressOverlay::cancelRequested, controller_.get(), &Controller::cancelExport);
  overlay_->present();
}

// Undoes exportStarted and closes the questions tied to the export. It returns true only when a
// quit was pending; the window is then closed and callers skip the result dialog.
bool MainWindow::exportEnded() {
  // The quit question was about the export: it goes with it (closing it is
  // no answer).
  if (quitQuestion_) quitQuestion_->close();
  if (cancelQuestion_) cancelQuestion_->close();
  if (overlay_) overlay_->disappear();
  playerBar_->setHalted(false);
  panel_->setEnabled(true);
  if (!closeAfterExport_) return false;
  // Cleared before close, so a later export starts without a pending quit.
  closeAfterExport_ = false;
  close();
  return true;
}

// An empty failure means success: the dialog gets the file and the current frame as its poster.
// movieServices_, when set, replaces the desktop services.
void MainWindow::showMovie(const QString &file, const QString &failure) {
  auto *dialog =
      new MovieDialog(file, failure, this, movieServices_.value_or(MovieDialogServices::desktop()));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The preview is back on the theme's frame: the movie's look.
  if (failure.isEmpty()) dialog->setPoster(controller_->currentFrame());
  movieDialog_ = dialog;
  dialog->open();
}

// A close passes three guards in order. A running export asks to cancel and quit, busy project
// work defers the close to the end of that work, and unsaved changes ask to save. Only then are
// the layout and working state saved.
void MainWindow::closeEvent(QCloseEvent *event) {
  if (controller_->isExporting()) {
    event->ignore();
    if (closeAfterExport_) return;                            // already cancelling
    if (quitQuestion_ && quitQuestion_->isVisible()) return;  // already asked
    QMessageBox *box =
        showMessage(QMessageBox::Question, "Quorrel", "A movie is being rendered. Cancel it and quit?",
                    QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::No);
    quitQuestion_ = box;
    connect(box, &QMessageBox::finished, this, [this](int result) {
      if (result != QMessageBox::Yes) return;
      if (!controller_->isExporting()) {
        // The export ended while the answer was on its way: quit as asked.
        close();
        return;
      }
      // exportEnded sees this flag and closes the window once the cancellation arrives.
      closeAfterExport_ = true;
      controller_->cancelExport();
    });
    return;
  }
  if (projectActions_->isBusy()) {
    // A project being saved or opened is never cut short: the window closes
    // once its outcome has been taken.
    event->ignore();
    // Queued and single-shot: close runs once, after the end signal's handlers, and the connection
    // then removes itself.
    connect(projectActions_.get(), &ProjectActions::projectWorkEnded, this, &MainWindow::close,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    return;
  }
  if (projectActions_->hasUnsavedChanges() && !closeConfirmed_) {
    event->ignore();
    askToSaveChanges(this, [this] {
      // closeConfirmed_ lets the next closeEvent pass the unsaved-changes check; it is cleared
      // when a close goes through.
      closeConfirmed_ = true;
      close();
    });
    return;
  }
  closeConfirmed_ = false;
  // Leaves full screen first, so the stored geometry and state are the normal window's.
  setPreviewFullScreen(false);
  saveLayout();
  controller_->stop();
  controller_->saveWorkingState();
  event->accept();
}

void MainWindow::changeEvent(QEvent *event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // Minimising deactivates with false, and leaving the minimised state reactivates; other window
  // state changes do nothing.
  if (isMinimized())
    controller_->applicationDeactivated(false);
  else if (static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized)
    controller_->applicationActivated();
}
