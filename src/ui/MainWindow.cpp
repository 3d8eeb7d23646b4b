#include "ui/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QUndoStack>
#include <QUrl>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cmath>

#include "app/ExportChoice.h"
#include "app/ProjectActions.h"
#include "app/SongBeats.h"
#include "audio/SongConverter.h"
#include "persistence/WritableFolder.h"
#include "themes/framework/ThemeManager.h"
#include "ui/editors/EditorStyle.h"
#include "ui/editors/ParametersPanel.h"
#include "ui/player/PlayerBar.h"
#include "ui/player/PreviewWidget.h"
#include "ui/screens/ExportDialog.h"
#include "ui/screens/MusicChooser.h"
#include "ui/screens/NavigatorView.h"
#include "ui/screens/ProgressOverlay.h"
#include "ui/screens/ProjectsDialog.h"
#include "ui/screens/SettingsDialog.h"
#include "ui/screens/ThemeChooser.h"

namespace {

// The window's first size: wide enough for the two-column panel, the
// preview at 16:9 over its whole width.
constexpr int kDefaultWidth = 1024;
constexpr int kDefaultPanelHeight = 200;
// The progress overlay's job number for a project operation (the export's is 0).
constexpr int kProjectJob = 1;

}  // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), controller_(std::make_unique<Controller>()) {
  setWindowTitle("Quorrel");
  setAcceptDrops(true);
  projectActions_ = std::make_unique<ProjectActions>(controller_.get());
  buildWidgets();
  connectController();
  connect(projectActions_.get(), &ProjectActions::openProjectChanged, this, &MainWindow::showOpenProject);
  showOpenProject();
  // A project saved or opened on the worker thread: the progress overlay
  // covers the window (the controller refuses changes meanwhile) until the
  // operation has ended.
  connect(projectActions_.get(), &ProjectActions::projectWorkStarted, this, [this](const QString &what) {
    projectOverlay_ = new ProgressOverlay(body_, what, kProjectJob, false);
    projectOverlay_->present();
  });
  connect(projectActions_.get(), &ProjectActions::projectProgress, this, [this](double fraction) {
    if (projectOverlay_) projectOverlay_->setProgress(float(fraction));
  });
  connect(projectActions_.get(), &ProjectActions::projectWorkEnded, this, [this] {
    if (projectOverlay_) projectOverlay_->disappear();
  });

  const int h = int(std::lround(kDefaultWidth * 0.5625)) + 2 * kBarHeight + kDefaultPanelHeight;
  QSize size(kDefaultWidth, h);
  if (QScreen *screen = QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableSize() * 0.95);
  resize(size);
}

MainWindow::~MainWindow() {
  // The widgets go before the controller whose signals they hear.
  delete takeCentralWidget();
}

void MainWindow::buildWidgets() {
  body_ = new QWidget(this);
  body_->setAutoFillBackground(true);
  QPalette pal = body_->palette();
  pal.setColor(QPalette::Window, Qt::black);
  body_->setPalette(pal);
  body_->installEventFilter(this);
  setCentralWidget(body_);

  preview_ = new PreviewWidget(body_);

  playerBar_ = new PlayerBar(body_);
  panel_ = new ParametersPanel(body_);
  navigator_ = new NavigatorView(body_);

  auto *exportKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
  connect(exportKey, &QShortcut::activated, this, [this] { navigate(NavigatorView::Export); });

  // Undo and redo act on the whole window; the controller refuses them while
  // a movie is exported.
  undoAction_ = new QAction(QStringLiteral("Undo"), this);
  undoAction_->setShortcut(QKeySequence::Undo);
  redoAction_ = new QAction(QStringLiteral("Redo"), this);
  redoAction_->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  for (QAction *action : {undoAction_, redoAction_}) {
    action->setShortcutContext(Qt::WindowShortcut);
    action->setEnabled(false);
    addAction(action);
  }
  auto *quitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  connect(quitKey, &QShortcut::activated, this, &QWidget::close);

  setMinimumSize(480, 360);
  preview_->setFocus();
}

void MainWindow::connectController() {
  Controller *c = controller_.get();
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
  connect(c->songBeats(), &SongBeats::ready, panel_, &ParametersPanel::songBeatsChanged);
  connect(c, &Controller::editFailed, this, [this](const QString &title, const QString &message) {
    editors::showWarning(this, title, message);
  });
  connect(undoAction_, &QAction::triggered, c, &Controller::undo);
  connect(redoAction_, &QAction::triggered, c, &Controller::redo);
  connect(c->undoStack(), &QUndoStack::canUndoChanged, undoAction_, &QAction::setEnabled);
  connect(c->undoStack(), &QUndoStack::canRedoChanged, redoAction_, &QAction::setEnabled);
  connect(navigator_, &NavigatorView::navigateTo, this, &MainWindow::navigate);

  // The player bar reads the song through the controller and asks it to move.
  playerBar_->setPeakSource([c](float factor) { return c->peakAt(factor); });
  playerBar_->setPositionSource([c] { return c->position(); });
  playerBar_->setHalted(true);
  connect(c, &Controller::songLoading, playerBar_, [this] { playerBar_->setHalted(true); });
  connect(c, &Controller::songLoaded, playerBar_, [this, c] {
    playerBar_->setTotalTime(c->totalTime());
    playerBar_->setHalted(false);
  });
  connect(c, &Controller::playingChanged, playerBar_, &PlayerBar::setPlayingVisual);
  connect(playerBar_, &PlayerBar::playPauseClicked, c, &Controller::togglePlay);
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
  connect(c, &Controller::exportFinished, this, [this](const QString &file) {
    if (!exportEnded()) showMovie(file, QString());
  });
  connect(c, &Controller::exportCancelled, this, [this] { exportEnded(); });
  connect(c, &Controller::exportFailed, this, [this](const QString &reason) {
    if (!exportEnded()) showMovie(QString(), reason);
  });

  // Inactive or minimised: the working state is saved; hidden, the themes
  // may also skip work nobody sees.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive)
      controller_->applicationActivated();
    else
      controller_->applicationDeactivated(state == Qt::ApplicationInactive && !isMinimized());
  });
}

void MainWindow::applyExportChoice(const ExportChoice &choice) {
  controller_->setExportTarget(choice.exportTarget(), choice.overrides());
  const MovieSpec spec = controller_->exportSpec();
  preview_->setShape(QSize(spec.width, spec.height));
}

void MainWindow::openExportDialog() {
  if (controller_->isExporting() || exportDialog_) return;
  auto *dialog = new ExportDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  connect(dialog, &ExportDialog::choiceChanged, this, &MainWindow::applyExportChoice);
  connect(dialog, &ExportDialog::exportRequested, this, [this](const ExportChoice &choice) {
    applyExportChoice(choice);
    controller_->startVideoExport();
  });
  exportDialog_ = dialog;
  dialog->open();
}

void MainWindow::start(const QString &songPath) {
  // The preview takes the shape of the movie the user last chose.
  applyExportChoice(ExportChoice::load());
  controller_->setPreviewSize(preview_->pixelSize());
  controller_->start(songPath);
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

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
  if (watched == body_ && event->type() == QEvent::Resize) layoutBody();
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::layoutBody() {
  // The preview is as wide as the window and 16:9 tall when there is room;
  // the player bar and the navigator always keep their 50 px, and the panel
  // takes what is left.
  const int w = body_->width(), h = body_->height();
  const int previewHeight = std::clamp(int(std::lround(w * 0.5625)), 0, std::max(0, h - 2 * kBarHeight));
  preview_->setGeometry(0, 0, w, previewHeight);
  playerBar_->setGeometry(0, previewHeight, w, kBarHeight);
  const int panelTop = previewHeight + kBarHeight;
  panel_->setGeometry(0, panelTop, w, std::max(0, h - panelTop - kBarHeight));
  navigator_->setGeometry(0, std::max(panelTop, h - kBarHeight), w, kBarHeight);
}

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
  const QString open = projectActions_->openProject();
  setWindowTitle(open.isEmpty() ? QStringLiteral("Quorrel") : open + QStringLiteral("[*] \u2014 Quorrel"));
  setWindowModified(projectActions_->hasUnsavedChanges());
}

void MainWindow::askToSaveChanges(QWidget *over, const std::function<void()> &proceed) {
  if (!projectActions_->hasUnsavedChanges()) {
    proceed();
    return;
  }
  if (saveQuestion_ && saveQuestion_->isVisible()) return;  // already asked
  const QString name = projectActions_->openProject();
  QMessageBox *box = showMessage(QMessageBox::Question, "Quorrel",
                                 QStringLiteral("Save changes to \u2018%1\u2019?").arg(name),
                                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, over);
  box->button(QMessageBox::Discard)->setText("Don't Save");
  box->setDefaultButton(QMessageBox::Save);
  saveQuestion_ = box;
  connect(box, &QMessageBox::finished, this,
          [this, name, over = QPointer<QWidget>(over), proceed](int result) {
            if (result == QMessageBox::Discard) proceed();
            if (result != QMessageBox::Save) return;
            // Saved off the window's thread; what was asked for goes on once
            // the project is on disk.
            projectActions_->startSaveOpenProject([this, name, over, proceed](bool saved) {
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

void MainWindow::navigate(int index) {
  if (!controller_->leavePreview()) return;
  switch (index) {
    case NavigatorView::Theme: {
      ThemeChooser *chooser =
          ThemeChooser::open(navigator_->button(NavigatorView::Theme), controller_->currentThemeId());
      connect(chooser, &ThemeChooser::themeChanged, controller_.get(),
              [this](int theme) { controller_->switchTheme(theme); });
      break;
    }
    case NavigatorView::Music:
      openMusicChooser();
      break;
    case NavigatorView::Settings: {
      auto *settings = new SettingsDialog(this);
      settings->setAttribute(Qt::WA_DeleteOnClose);
      connect(settings, &SettingsDialog::settingsChanged, controller_.get(), &Controller::settingsChanged);
      settings->showNear(navigator_->button(NavigatorView::Settings));
      break;
    }
    case NavigatorView::Project: {
      auto *projects = new ProjectsDialog(projectActions_.get(), this);
      projects->setAttribute(Qt::WA_DeleteOnClose);
      projects->setBeforeOpening(
          [this, projects](const std::function<void()> &proceed) { askToSaveChanges(projects, proceed); });
      projects->setWindowModality(Qt::WindowModal);
      projects->open();
      break;
    }
    case NavigatorView::Export:
      // Where the movie goes first; the dialog's Export starts it.
      openExportDialog();
      break;
    default:
      break;
  }
}

MusicChooser *MainWindow::openMusicChooser() {
  if (!musicChooser_) {
    musicChooser_ = new MusicChooser(this);
    musicChooser_->setAttribute(Qt::WA_DeleteOnClose);
    connect(musicChooser_, &MusicChooser::musicChanged, controller_.get(), &Controller::changeSong);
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
  if (MusicChooser::fileOpenedExternally(path)) return;
  openMusicChooser()->exportURL(path);
}

namespace {

// The first local song file among dropped or pasted URLs.
QString droppedSong(const QMimeData *data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl &url : data->urls())
    if (url.isLocalFile() && SongConverter::looksLikeSong(url.toLocalFile())) return url.toLocalFile();
  return {};
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent *event) {
  if (!controller_->isExporting() && !droppedSong(event->mimeData()).isEmpty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void MainWindow::dropEvent(QDropEvent *event) {
  const QString song = droppedSong(event->mimeData());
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
  overlay_ = new ProgressOverlay(body_);
  overlay_->setTotalFrames(controller_->exportFrameCount());
  connect(overlay_, &ProgressOverlay::cancelRequested, controller_.get(), &Controller::cancelExport);
  overlay_->present();
}

bool MainWindow::exportEnded() {
  // The quit question was about the export: it goes with it (closing it is
  // no answer).
  if (quitQuestion_) quitQuestion_->close();
  if (overlay_) overlay_->disappear();
  playerBar_->setHalted(false);
  if (!closeAfterExport_) return false;
  closeAfterExport_ = false;
  close();
  return true;
}

void MainWindow::showMovie(const QString &file, const QString &failure) {
  auto *dialog =
      new MovieDialog(file, failure, this, movieServices_.value_or(MovieDialogServices::desktop()));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The preview is back on the theme's frame: the movie's look.
  if (failure.isEmpty()) dialog->setPoster(controller_->currentFrame());
  movieDialog_ = dialog;
  dialog->open();
}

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
      closeAfterExport_ = true;
      controller_->cancelExport();
    });
    return;
  }
  if (projectActions_->isBusy()) {
    // A project being saved or opened is never cut short: the window closes
    // once its outcome has been taken.
    event->ignore();
    connect(projectActions_.get(), &ProjectActions::projectWorkEnded, this, &MainWindow::close,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    return;
  }
  if (projectActions_->hasUnsavedChanges() && !closeConfirmed_) {
    event->ignore();
    askToSaveChanges(this, [this] {
      closeConfirmed_ = true;
      close();
    });
    return;
  }
  closeConfirmed_ = false;
  controller_->stop();
  controller_->saveWorkingState();
  event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent *event) {
  // Keys no focused control took for itself.
  if (event->modifiers() & ~Qt::KeypadModifier) return QMainWindow::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Space:
      controller_->togglePlay();
      break;
    case Qt::Key_Home:
      controller_->seek(0);
      break;
    case Qt::Key_Left:
      controller_->stepSeconds(-1);
      break;
    case Qt::Key_Right:
      controller_->stepSeconds(1);
      break;
    default:
      return QMainWindow::keyPressEvent(event);
  }
  event->accept();
}

void MainWindow::changeEvent(QEvent *event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  if (isMinimized())
    controller_->applicationDeactivated(false);
  else if (static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized)
    controller_->applicationActivated();
}
