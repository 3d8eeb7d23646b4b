#pragma once
// Quorrel's window: from top to bottom the preview, the player bar, the area
// of the parameters panel and the navigator. It is the one place where the
// controller meets the widgets: it passes the widgets' requests to the
// controller and shows what the controller reports (frames, alerts, the
// export's progress and outcome).
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "app/Controller.h"

#include <QMessageBox>

#include "ui/screens/ExportDialog.h"
#include "ui/screens/MovieDialog.h"
#include "ui/screens/ProgressOverlay.h"

class MusicChooser;
class NavigatorView;
class ParametersPanel;
class ProjectActions;
class PlayerBar;
class PreviewWidget;
class QAction;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int kBarHeight = 50;

  explicit MainWindow(QWidget *parent = nullptr);
  ~MainWindow() override;

  // Starts the controller on `songPath` (empty: the usual start-up song).
  void start(const QString &songPath = QString());

  Controller *controller() const { return controller_.get(); }
  ProjectActions *projectActions() const { return projectActions_.get(); }
  PreviewWidget *preview() const { return preview_; }
  QWidget *panelArea() const;
  ParametersPanel *parametersPanel() const { return panel_; }
  PlayerBar *playerBar() const { return playerBar_; }
  NavigatorView *navigator() const { return navigator_; }
  // The alert or question on screen, if any (tests press its buttons).
  QMessageBox *openMessage() const { return message_; }
  // The export's progress overlay while it is up.
  ProgressOverlay *progressOverlay() const { return overlay_; }
  // The overlay of a project being saved or opened, while it is up.
  ProgressOverlay *projectOverlay() const { return projectOverlay_; }

  // Imports a song file (dropped on the window, opened from the desktop or
  // sent by a second `quorrel SONG`) through the music chooser: converted to
  // "audio.wav", then played. Ignored during an export.
  void openSong(const QString &path);
  // The export dialog while it is open.
  ExportDialog *exportDialog() const { return exportDialog_; }
  // Undo and redo of parameter edits (Ctrl+Z, Ctrl+Shift+Z / Ctrl+Y).
  QAction *undoAction() const { return undoAction_; }
  QAction *redoAction() const { return redoAction_; }
  // Opens the screen behind navigator button `index` (0 themes, 1 music,
  // 2 settings, 3 projects, 4 export) after pausing playback; an unknown
  // index just pauses. Ignored while a movie is being written.
  void navigate(int index);

  // The finished-movie dialog while it is open.
  MovieDialog *movieDialog() const { return movieDialog_; }
  // What the movie dialog uses to reach the desktop (tests stand in for it).
  void setMovieDialogServices(const MovieDialogServices &services) { movieServices_ = services; }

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
  void connectController();
  void layoutBody();
  // Where the movie goes: the export dialog, whose Export starts it.
  void openExportDialog();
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
  // The window's title: the open project, with the modified mark.
  void showOpenProject();

  std::unique_ptr<Controller> controller_;
  std::unique_ptr<ProjectActions> projectActions_;
  QPointer<MusicChooser> musicChooser_;
  QWidget *body_ = nullptr;
  PreviewWidget *preview_ = nullptr;
  PlayerBar *playerBar_ = nullptr;
  ParametersPanel *panel_ = nullptr;
  QAction *undoAction_ = nullptr;
  QAction *redoAction_ = nullptr;
  NavigatorView *navigator_ = nullptr;
  QPointer<QMessageBox> message_;
  QPointer<ProgressOverlay> overlay_;
  // The overlay of a project being saved or opened.
  QPointer<ProgressOverlay> projectOverlay_;
  QPointer<MovieDialog> movieDialog_;
  QPointer<ExportDialog> exportDialog_;
  std::optional<MovieDialogServices> movieServices_;
  // Closing waits for a cancelled export to end.
  bool closeAfterExport_ = false;
  // "Cancel it and quit?" while it is open.
  QPointer<QMessageBox> quitQuestion_;
  // "Save changes to ...?" while it is open.
  QPointer<QMessageBox> saveQuestion_;
  // Closing goes ahead: the unsaved changes were answered for.
  bool closeConfirmed_ = false;
};
