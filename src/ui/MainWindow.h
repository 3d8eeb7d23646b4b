#pragma once
// Quorrel's window, a desktop workspace: the preview in the centre with the
// player bar and the time read-out under it, the timeline editor (when open)
// under those across the preview's width, the parameters panel in a dock at
// the right, the five destinations ("Theme", "Music", "Settings", "Project",
// "Export") in the tool bar, the menus, and a status bar with the song, the
// theme and passing messages. The window's size and the dock's place are
// remembered.
//
// It is the one place where the controller meets the widgets: it passes the
// widgets' requests to the controller and shows what the controller reports
// (frames, alerts, the export's progress and outcome).
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "app/Controller.h"

#include <QMessageBox>

#include "ui/WindowCommands.h"
#include "ui/screens/ExportDialog.h"
#include "ui/screens/MovieDialog.h"
#include "ui/screens/ProgressOverlay.h"

class MusicChooser;
class NavigatorView;
class ParametersPanel;
class ProjectActions;
class ProjectsDialog;
class PlayerBar;
class PreviewWidget;
class QAction;
class QDialog;
class QDockWidget;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class TimeReadout;

// The questions the window asks through file dialogs (tests stand in for
// them). Each returns a path, or an empty string when the user cancelled.
struct WindowFileDialogs {
  // A song to open.
  std::function<QString(QWidget *parent)> openSong;
  // Where to write the movie, proposing `suggestedPath`.
  std::function<QString(QWidget *parent, const QString &suggestedPath)> saveMovie;

  // QFileDialog: songs of every format the decoder reads, in the Music
  // folder; movies with the suggested name, asking before replacing a file.
  static WindowFileDialogs desktop();
};

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int kBarHeight = 50;
  // The parameters dock's first width, and the least room the preview and
  // the panel get.
  static constexpr int kDefaultPanelWidth = 380;
  static constexpr int kMinPreviewWidth = 320;
  static constexpr int kMinPanelWidth = 280;
  static constexpr int kMinPanelHeight = 240;
  static constexpr int kMinTimelineHeight = 200;

  explicit MainWindow(QWidget *parent = nullptr);
  ~MainWindow() override;

  // Starts the controller on `songPath` (empty: the usual start-up song).
  void start(const QString &songPath = QString());

  Controller *controller() const { return controller_.get(); }
  ProjectActions *projectActions() const { return projectActions_.get(); }
  PreviewWidget *preview() const { return preview_; }
  QWidget *panelArea() const;
  ParametersPanel *parametersPanel() const { return panel_; }
  QDockWidget *parametersDock() const { return dock_; }
  PlayerBar *playerBar() const { return playerBar_; }
  TimeReadout *timeReadout() const { return timeReadout_; }
  // Where the timeline editor opens, under the preview.
  QWidget *timelineArea() const { return timelineArea_; }
  NavigatorView *navigator() const { return navigator_; }
  QMenu *recentSongsMenu() const { return recentMenu_; }
  // The status bar's permanent fields: the song and the theme.
  QLabel *songStatus() const { return songStatus_; }
  QLabel *themeStatus() const { return themeStatus_; }
  // The alert or question on screen, if any (tests press its buttons).
  QMessageBox *openMessage() const { return message_; }
  // The export's progress overlay while it is up.
  ProgressOverlay *progressOverlay() const { return overlay_; }
  // The action of a command (null for Escape, which is a key only).
  QAction *action(Command command) const { return actions_[size_t(command)]; }
  // The overlay of a project being saved or opened, while it is up.
  ProgressOverlay *projectOverlay() const { return projectOverlay_; }

  // Imports a song file (dropped on the window, opened from the desktop or
  // sent by a second `quorrel SONG`) through the music chooser: converted to
  // "audio.wav", then played. Ignored during an export.
  void openSong(const QString &path);
  // The export dialog while it is open.
  ExportDialog *exportDialog() const { return exportDialog_; }
  // Undo and redo of parameter edits (Ctrl+Z, Ctrl+Shift+Z / Ctrl+Y).
  QAction *undoAction() const { return action(Command::Undo); }
  QAction *redoAction() const { return action(Command::Redo); }
  // Opens the screen behind navigator button `index` (0 themes, 1 music,
  // 2 settings, 3 projects, 4 export) after pausing playback; an unknown
  // index just pauses. Ignored while a movie is being written.
  void navigate(int index);
  // The preview alone on the whole screen (F11); Escape leaves.
  void setPreviewFullScreen(bool on);
  bool isPreviewFullScreen() const { return fullScreen_; }
  // The name the song goes by: the file it was imported from ("quo.aif"
  // for the demo song).
  QString songDisplayName() const;

  // The finished-movie dialog while it is open.
  MovieDialog *movieDialog() const { return movieDialog_; }
  // What the movie dialog uses to reach the desktop (tests stand in for it).
  void setMovieDialogServices(const MovieDialogServices &services) { movieServices_ = services; }
  void setFileDialogs(const WindowFileDialogs &dialogs) { fileDialogs_ = dialogs; }

 signals:
  // The preview has painted its first frame.
  void firstFramePainted();

 protected:
  void closeEvent(QCloseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void changeEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void buildWidgets();
  void buildActions();
  void buildMenus();
  void connectController();
  QAction *makeAction(Command command, const std::function<void()> &run);
  void fillRecentMenu();
  void openSongFile();
  void openRecentSong(const QString &path);
  void saveProject();
  void saveProjectAs();
  ProjectsDialog *openProjects();
  void showShortcuts();
  void showAbout();
  // Escape that no control took: leaves full screen, asks to cancel an
  // export, or closes the timeline editor.
  void escape();
  void askToCancelExport();
  // Where the movie goes: the export dialog, whose Export asks for the file
  // and starts it.
  void openExportDialog();
  void exportTo(const ExportChoice &choice);
  // The target and rate for the next export, and the preview's shape.
  void applyExportChoice(const ExportChoice &choice);
  MusicChooser *openMusicChooser();
  void showSongFailed(const QString &title, const QString &text);
  void exportStarted();
  // Takes the overlay down; true when the window closes now (it was asked to
  // while the export ran).
  bool exportEnded();
  // The movie dialog for a finished movie, or for a failure's reason.
  void showMovie(const QString &file, const QString &failure);
  QMessageBox *showMessage(int icon, const QString &title, const QString &text, int buttons,
                           QWidget *over = nullptr);
  // When the open project has unsaved changes, asks "Save changes to ‘Name’?"
  // over `over`: Save saves it and proceeds, Don't Save proceeds, Cancel
  // stops. Without unsaved changes it proceeds at once.
  void askToSaveChanges(QWidget *over, const std::function<void()> &proceed);
  // The window's title: the open project or the song, with the modified mark.
  void showOpenProject();
  void showSongAndTheme();
  void showUndoSteps();
  // Focus that ended up nowhere or on a control no longer shown goes to the
  // preview.
  void keepFocusVisible();
  // The window becomes active again when `dialog` closes.
  void returnHereWhenClosed(QDialog *dialog);
  void timelineOpened();
  void timelineClosed();
  void restoreLayout();
  void saveLayout();

  std::unique_ptr<Controller> controller_;
  std::unique_ptr<ProjectActions> projectActions_;
  QPointer<MusicChooser> musicChooser_;
  QWidget *workspace_ = nullptr;
  QSplitter *splitter_ = nullptr;
  QWidget *stage_ = nullptr;
  QWidget *transport_ = nullptr;
  PreviewWidget *preview_ = nullptr;
  PlayerBar *playerBar_ = nullptr;
  TimeReadout *timeReadout_ = nullptr;
  QWidget *timelineArea_ = nullptr;
  ParametersPanel *panel_ = nullptr;
  QDockWidget *dock_ = nullptr;
  QToolBar *toolBar_ = nullptr;
  NavigatorView *navigator_ = nullptr;
  QMenu *recentMenu_ = nullptr;
  QLabel *songStatus_ = nullptr;
  QLabel *themeStatus_ = nullptr;
  std::array<QAction *, size_t(Command::Count)> actions_{};
  QPointer<QMessageBox> message_;
  QPointer<ProgressOverlay> overlay_;
  // The overlay of a project being saved or opened.
  QPointer<ProgressOverlay> projectOverlay_;
  QPointer<MovieDialog> movieDialog_;
  QPointer<ExportDialog> exportDialog_;
  std::optional<MovieDialogServices> movieServices_;
  WindowFileDialogs fileDialogs_;
  // Closing waits for a cancelled export to end.
  bool closeAfterExport_ = false;
  // "Cancel it and quit?" while it is open.
  QPointer<QMessageBox> quitQuestion_;
  // "Cancel it?" (Escape during an export) while it is open.
  QPointer<QMessageBox> cancelQuestion_;
  // "Save changes to ...?" while it is open.
  QPointer<QMessageBox> saveQuestion_;
  // Closing goes ahead: the unsaved changes were answered for.
  bool closeConfirmed_ = false;
  // Full screen: what the window looked like before.
  bool fullScreen_ = false;
  bool wasMaximized_ = false;
  QByteArray stateBeforeFullScreen_;
  // The timeline area's height when it was last open.
  int timelineHeight_ = 260;
};
