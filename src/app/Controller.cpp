#include "app/Controller.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QUndoCommand>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/ScreenSaverInhibitor.h"
#include "app/SongBeats.h"
#include "app/ThemeEditing.h"
#include "app/ThemeSettingsSnapshot.h"
#include "audio/AudioEngine.h"
#include "export/ExportPreparation.h"
#include "export/ExportQuality.h"
#include "export/VideoRenderer.h"
#include "persistence/OwnFiles.h"
#include "persistence/ProjectStore.h"
#include "persistence/SettingsStore.h"
#include "persistence/WorkingState.h"
#include "persistence/WritableFolder.h"
#include "scene/Resources.h"
#include "themes/framework/ThemeManager.h"
#include "themes/framework/ThemeSettings.h"

namespace {

const char *kImportErrorTitle = "Import audio error";

// Moves an imported song that cannot be read out of the way, beside it under
// a free name ("audio (unreadable).wav", "audio (unreadable 2).wav", ...), so
// the next start does not stumble on it again and nothing is deleted. The
// new file name, or empty when it could not be moved.
QString setUnreadableSongAside(const QString &path) {
  const QString folder = QFileInfo(path).absolutePath() + "/";
  for (int n = 1; n < 1000; ++n) {
    const QString name = n == 1 ? QStringLiteral("audio (unreadable).wav")
                                : QStringLiteral("audio (unreadable %1).wav").arg(n);
    if (QFileInfo::exists(folder + name) || QFileInfo(folder + name).isSymLink()) continue;
    return QFile::rename(path, folder + name) ? name : QString();
  }
  return QString();
}

// Runs fn on the controller's thread on a later turn of the event loop, unless
// the controller is gone by then.
template <class F>
void later(Controller *controller, F &&fn) {
  QMetaObject::invokeMethod(
      controller,
      [c = QPointer<Controller>(controller), fn = std::forward<F>(fn)]() mutable {
        if (c) fn();
      },
      Qt::QueuedConnection);
}

}  // namespace

// The renderer's delegate: a plain object the render job may outlive the
// controller with; every callback is passed on through the event loop.
class Controller::RendererDelegate : public VideoRendererDelegate {
 public:
  RendererDelegate(Controller *c, Size size) : controller_(c), size_(size) {}
  void videoRendererProgress(float progress) override {
    if (Controller *c = controller_) later(c, [c, progress] { c->onRendererProgress(progress); });
  }
  void videoRendererFinished(std::optional<QString> file) override {
    if (Controller *c = controller_) later(c, [c, file] { c->onRendererFinished(file); });
  }
  void videoRendererFailedBecause(const QString &why) override {
    if (Controller *c = controller_) later(c, [c, why] { c->renderFailure_ = why; });
  }
  void videoRendererCancelled() override {
    if (Controller *c = controller_) later(c, [c] { c->onRendererCancelled(); });
  }
  Size videoRendererGetOutputSize() override { return size_; }

 private:
  QPointer<Controller> controller_;
  Size size_;
};

Controller::Controller(QObject *parent)
    : QObject(parent),
      editing_(new ThemeEditing(this)),
      inhibitor_(std::make_unique<ScreenSaverInhibitor>()) {
  beats_ = std::make_unique<SongBeats>();
  // Themes draw with the user's saved settings and find the user's pictures
  // in the writable folder.
  setThemeSettingsSource(&themeSettingsFromStore);
  // Projects name one of the registered themes.
  ProjectStore::setThemeCount(&ThemeManager::getNumThemes);
  saveTimer_.setSingleShot(true);
  saveTimer_.setInterval(kSaveDelayMs);
  connect(&saveTimer_, &QTimer::timeout, this, [this] { saveWorkingState(); });
  connect(editing_, &ThemeEditing::parameterChanged, this, &Controller::onParameterChanged);
  connect(editing_, &ThemeEditing::undoFailed, this,
          [this](const QString &message) { emit editFailed(QStringLiteral("Undo not possible"), message); });
}

Controller::~Controller() {
  // A first theme still being made is waited for (and dropped).
  if (startThemeMaker_) {
    startThemeMaker_->wait();
    delete startThemeMaker_;
  }
  // A render still running is cancelled and waited for by the renderer; its
  // delegate's messages then find no controller.
  renderer_.reset();
  player_.reset();
  editing_->setParameters(nullptr);
  theme_.reset();
  beats_->release();
  audioEngine_.reset();
}

QString Controller::demoSongPath() {
  return scene::resourcePath("quo.aif");
}

ParameterList Controller::parameters() const {
  ParameterList list;
  if (theme_)
    for (int i = 0; i < theme_->getNumParameters(); ++i) list.push_back(theme_->getParameterWithIndex(i));
  return list;
}

QString Controller::outputPath() const {
  return outputPath_.isEmpty() ? WritableFolder::getOutputVideoFilePath() : outputPath_;
}

// --- start-up and songs ----------------------------------------------------

void Controller::start(const QString &songPath) {
  inited_ = false;
  AudioEngine::setMaxSongSeconds(SettingsStore::getMaxSongSeconds());
  QString path = demoSongPath();
  const QString imported = WritableFolder::getPathToFileInWritablePath("audio.wav");
  if (!imported.isEmpty() && WritableFolder::fileExistAtPath(imported)) path = imported;
  if (!songPath.isEmpty()) path = songPath;
  currentAudioPath_ = path;
  ++songGeneration_;
  beats_->release();
  audioEngine_ = std::make_shared<AudioEngine>(path, this);
  emit songLoading(path);
}

void Controller::audioEngineLoadingFinished(AudioEngine *engine, bool success) {
  // A song replaced before it finished loading says nothing.
  if (engine != audioEngine_.get()) return;
  const int generation = songGeneration_;
  later(this, [this, generation, success] {
    if (generation != songGeneration_) return;
    if (!success) {
      songFailedToLoad();
      return;
    }
    if (!inited_) {
      // songLoaded follows once the first theme is on screen.
      if (!startThemeMaker_) initViews();
      return;
    }
    if (theme_) {
      theme_->audioEngine = audioEngine_;
      // The new song starts the theme's motion afresh, as its movie does (the
      // first frame, then a clean memory); the player then listens to the
      // new engine and shows the frame at its position.
      theme_->drawFrame(0);
      theme_->reset();
      player_->setTheme(theme_);
    }
    beats_->analyze(audioEngine_);
    emit songLoaded(currentAudioPath_);
  });
}

void Controller::songFailedToLoad() {
  const QString path = currentAudioPath_;
  const QString reason = audioEngine_ ? audioEngine_->getLoadError() : QString();
  qWarning().noquote() << "Could not load the song" << path << ":" << reason;
  QString message =
      QStringLiteral("The song \u201c%1\u201d could not be read: %2.")
          .arg(QFileInfo(path).fileName(), reason.isEmpty() ? QStringLiteral("unknown error") : reason);
  // Our own imported song is kept under another name, so it is neither lost
  // nor tried again at every start.
  const QString imported = WritableFolder::getPathToFileInWritablePath("audio.wav");
  if (!imported.isEmpty() && QFileInfo(path) == QFileInfo(imported)) {
    const QString kept = setUnreadableSongAside(path);
    if (!kept.isEmpty())
      message +=
          QStringLiteral(" It is kept as \u201c%1\u201d in %2.").arg(kept, QFileInfo(path).absolutePath());
  }
  if (path != demoSongPath()) message += QStringLiteral(" The demo song plays instead.");
  emit songFailed(path, kImportErrorTitle, message);
}

void Controller::initViews() {
  int index = 0;
  std::optional<QByteArray> parameters;
  if (auto state = WorkingState::getState()) {
    index = WorkingState::themeIdOf(*state);
    parameters = WorkingState::parametersOf(*state);
    shelf_.fromStored(WorkingState::otherThemesOf(*state));
  }
  // The theme reads and prepares its pictures (scaled and blurred copies),
  // which takes seconds for large ones: off the window's thread.
  struct Made {
    ThemePtr theme;
    QString error;
  };
  auto made = std::make_shared<Made>();
  startThemeMaker_ = QThread::create([make = themeMaker(), index, parameters, made] {
    made->theme = make(index, parameters ? &*parameters : nullptr, &made->error);
  });
  connect(startThemeMaker_, &QThread::finished, this, [this, index, made] {
    startThemeMaker_->deleteLater();
    startThemeMaker_ = nullptr;
    startFinished(index, std::move(made->theme), made->error);
  });
  startThemeMaker_->start();
}

void Controller::startFinished(int index, ThemePtr made, const QString &error) {
  theme_ = std::move(made);
  if (!theme_) {
    // A stored theme this build does not know: start on the first one.
    qWarning().noquote() << "Stored theme" << index << "not available:" << error;
    index = 0;
    theme_ = ThemeManager::createThemeByIndex(0, audioEngine_, previewFrame(), nullptr);
  }
  // The song or the preview may have changed while it was made.
  theme_->audioEngine = audioEngine_;
  if (!(theme_->frame() == previewFrame())) theme_->setFrame(previewFrame());
  themeId_ = index;
  editing_->setParameters(theme_);
  player_ = std::make_unique<RealtimePlayer>();
  player_->setDelegate(this);
  player_->setFrameDrawnCallback([this] { frameDrawn(); });
  player_->setTheme(theme_);
  inited_ = true;
  emit themeChanged(themeId_);
  beats_->analyze(audioEngine_);
  emit songLoaded(currentAudioPath_);
}

void Controller::changeSong(const QString &path) {
  // (While the first theme is made, its song stays.)
  if (exporting_ || projectBusy_ || startThemeMaker_) return;
  stop();
  currentAudioPath_ = path;
  // The old engine is gone before the new one is made: only one song is ever
  // held in memory.
  if (theme_) theme_->audioEngine.reset();
  beats_->release();
  audioEngine_.reset();
  ++songGeneration_;
  audioEngine_ = std::make_shared<AudioEngine>(path, this);
  audioEngine_->setPosition(0);
  if (player_) player_->setPosition(0);
  emit songLoading(path);
  emit workChanged();
}

void Controller::fallBackToDemoSong() {
  changeSong(demoSongPath());
}

// --- themes ----------------------------------------------------------------

Rect Controller::previewFrame() const {
  return Rect(0, 0, std::max(1, previewSize_.width()), std::max(1, previewSize_.height()));
}

// A theme switch in the undo history: undo goes back to the theme before,
// redo to the one after, each with its values and pictures as it was left.
class Controller::ThemeSwitchStep : public QUndoCommand {
 public:
  ThemeSwitchStep(Controller *c, int from, int to) : c_(c), from_(from), to_(to) {
    setText(QStringLiteral("Switch to %1").arg(ThemeManager::getNameForTheme(to).value_or(QString())));
  }
  void undo() override { c_->moveToTheme(from_); }
  void redo() override {
    // The first redo comes from the push itself: the switch is already made.
    if (pushed_) c_->moveToTheme(to_);
    pushed_ = true;
  }

 private:
  Controller *c_;
  int from_, to_;
  bool pushed_ = false;
};

Controller::ThemeMaker Controller::themeMaker() const {
  return [engine = audioEngine_, frame = previewFrame()](int index, const QByteArray *state, QString *error) {
    return ThemeManager::createThemeByIndex(index, engine, frame, state, error);
  };
}

bool Controller::replaceTheme(int index, const QByteArray *state, bool keepHistory) {
  // The old theme goes first (a theme holds large bitmaps).
  player_->setTheme(nullptr);
  editing_->followParameters(nullptr);
  theme_.reset();
  QString error;
  ThemePtr made = ThemeManager::createThemeByIndex(index, audioEngine_, previewFrame(), state, &error);
  return installTheme(index, std::move(made), keepHistory, error);
}

bool Controller::installTheme(int index, ThemePtr made, bool keepHistory, const QString &error) {
  player_->setTheme(nullptr);
  editing_->followParameters(nullptr);
  theme_ = std::move(made);
  if (theme_) {
    // Made elsewhere: the song and the preview size of now.
    theme_->audioEngine = audioEngine_;
    if (!(theme_->frame() == previewFrame())) theme_->setFrame(previewFrame());
  }
  if (!theme_) {
    qWarning().noquote() << "No theme" << index << error;
    editing_->setParameters(nullptr);
    return false;
  }
  themeId_ = index;
  if (keepHistory)
    editing_->followParameters(theme_);
  else
    editing_->setParameters(theme_);
  player_->setTheme(theme_);
  emit themeChanged(index);
  scheduleSave();
  return true;
}

void Controller::changeTheme(int index, const QByteArray *state) {
  if (exporting_ || projectBusy_ || !inited_ || !ThemeManager::isTheme(index)) return;
  shelf_.forget(index);
  replaceTheme(index, state, false);
}

void Controller::changeTheme(int index, ThemePtr made) {
  if (exporting_ || projectBusy_ || !inited_ || !ThemeManager::isTheme(index)) return;
  shelf_.forget(index);
  installTheme(index, std::move(made), false, QStringLiteral("the theme could not be made"));
}

bool Controller::moveToTheme(int index) {
  if (exporting_ || projectBusy_ || !theme_ || index == themeId_ || !ThemeManager::isTheme(index)) return false;
  const int from = themeId_;
  // The pictures change places before the new theme loads its own.
  shelf_.put(from, theme_->serialize(), theme_->getImageList());
  const std::optional<QByteArray> kept = shelf_.take(index);
  if (replaceTheme(index, kept ? &*kept : nullptr, true)) return true;
  const std::optional<QByteArray> back = shelf_.take(from);
  replaceTheme(from, back ? &*back : nullptr, false);
  return false;
}

void Controller::switchTheme(int index) {
  if (!inited_) return;
  const int from = themeId_;
  if (moveToTheme(index)) editing_->undoStack()->push(new ThemeSwitchStep(this, from, index));
}

void Controller::setThemeAside() {
  if (theme_ && !exporting_) shelf_.put(themeId_, theme_->serialize(), theme_->getImageList());
}

void Controller::bringThemeBack() {
  // The theme on screen still has its values; only its pictures come back.
  if (theme_ && !exporting_) shelf_.take(themeId_);
}

void Controller::setPreviewSize(QSize pixels) {
  pixels = pixels.expandedTo(QSize(1, 1));
  if (pixels == previewSize_) return;
  previewSize_ = pixels;
  if (drawingHeld() || !theme_) return;
  theme_->setFrame(previewFrame());
  redrawAtPlayerPosition();
}

void Controller::frameDrawn() {
  if (!theme_ || drawingHeld()) return;
  frame_ = theme_->getUIImage();
  emit frameReady(frame_);
}

void Controller::redrawAtPlayerPosition() {
  if (!theme_ || !player_ || drawingHeld()) return;
  // While playing the next tick draws the change.
  if (player_->isTicking()) return;
  theme_->drawFrame(player_->getPosition());
  frameDrawn();
}

void Controller::settingsChanged() {
  redrawAtPlayerPosition();
  emit workChanged();
}

// --- editing ---------------------------------------------------------------

bool Controller::applyEdit(const ParameterEdit &edit) {
  if (exporting_ || projectBusy_ || !theme_) return false;
  QString error;
  showAt_ = edit.showAt;
  const bool done = editing_->apply(edit, &error);
  showAt_.reset();
  if (!done) {
    const bool picture =
        edit.kind == ParameterEdit::Kind::Picture || edit.kind == ParameterEdit::Kind::RemovePicture;
    qWarning().noquote() << "Edit refused:" << error;
    emit editFailed(picture ? QStringLiteral("Picture not used") : QStringLiteral("Edit not possible"),
                    error);
  }
  return done;
}

void Controller::beginContinuousEdit(int index) {
  editing_->beginContinuousEdit(index);
}

void Controller::endContinuousEdit(int index) {
  editing_->endContinuousEdit(index);
}

void Controller::undo() {
  if (!exporting_ && !projectBusy_) editing_->undoStack()->undo();
}

void Controller::redo() {
  if (!exporting_ && !projectBusy_) editing_->undoStack()->redo();
}

QUndoStack *Controller::undoStack() const {
  return editing_->undoStack();
}

QString Controller::lastEditError() const {
  return editing_->lastError();
}

void Controller::onParameterChanged(int index, bool filesChanged) {
  // One redraw per edit, undo or redo.
  if (showAt_)
    showMoment(*showAt_);
  else
    redrawAtPlayerPosition();
  // Stored picture names changed on disk: the saved state follows at once.
  if (filesChanged)
    saveWorkingState();
  else
    scheduleSave();
  emit workChanged();
  emit parameterChanged(index);
}

void Controller::showMoment(float factor) {
  if (!theme_ || drawingHeld() || isPlaying() || !std::isfinite(factor)) return;
  theme_->drawFrame(theme_->getTotalTime() * std::clamp(factor, 0.0f, 1.0f));
  frameDrawn();
}

// --- transport -------------------------------------------------------------

bool Controller::isScreenKeptOn() const {
  return inhibitor_->isHeld();
}

bool Controller::isPlaying() const {
  return player_ && player_->isPlaying();
}

void Controller::play() {
  if (!player_ || drawingHeld() || player_->isPlaying()) return;
  player_->play();
  updateScreenKeptOn();
  emit playingChanged(player_->isPlaying());
}

void Controller::stop() {
  if (!player_) return;
  if (!player_->isPlaying()) return;
  player_->stop();
  updateScreenKeptOn();
  emit playingChanged(false);
}

void Controller::pause() {
  if (!player_ || drawingHeld()) return;
  player_->pause();
  updateScreenKeptOn();
}

float Controller::peakAt(float factor) const {
  return player_ ? player_->getPeakForFactor(factor) : 0.0f;
}

void Controller::togglePlay() {
  if (isPlaying())
    stop();
  else
    play();
}

float Controller::position() const {
  return player_ ? player_->getPosition() : 0.0f;
}

float Controller::totalTime() const {
  return player_ ? player_->getTotalTime() : 0.0f;
}

void Controller::seek(float seconds) {
  if (!player_ || drawingHeld()) return;
  if (!std::isfinite(seconds)) return;
  player_->setPosition(std::clamp(seconds, 0.0f, player_->getTotalTime()));
}

void Controller::stepSeconds(float delta) {
  seek(position() + delta);
}

void Controller::playerReachedEnd() {
  later(this, [this] {
    updateScreenKeptOn();
    emit playingChanged(false);
  });
}

// --- navigation and export -------------------------------------------------

bool Controller::leavePreview() {
  // The export's (or the project's) overlay covers everything until it ends.
  if (exporting_ || projectBusy_) return false;
  if (player_) player_->stop();
  updateScreenKeptOn();
  emit playingChanged(false);
  return true;
}

void Controller::setExportTarget(const ExportTarget &target, const TargetOverrides &overrides) {
  exportTarget_ = target;
  exportOverrides_ = overrides;
}

MovieSpec Controller::exportSpec() const {
  return movieSpecFor(exportTarget_, SettingsStore::getQualityValue(), exportOverrides_);
}

void Controller::startVideoExport() {
  if (exporting_ || projectBusy_ || !inited_ || !theme_) return;
  const MovieSpec spec = exportSpec();
  stop();
  exporting_ = true;
  renderFailure_.clear();
  saveTimer_.stop();
  updateScreenKeptOn();

  // The writer puts the movie at its path only when it is complete, so a
  // cancelled or failed export leaves the previous movie and no partial file.
  const QString finalPath = outputPath();

  // The theme leaves the preview: it is drawn at the movie's size, from a
  // clean start, by the renderer's thread.
  exportFrames_ =
      prepareForExport(*theme_, Size{double(spec.width), double(spec.height)}, spec.framesPerSecond);
  exportDrawn_ = 0;
  exportClock_.start();

  rendererDelegate_ = std::make_shared<RendererDelegate>(this, Size{double(spec.width), double(spec.height)});
  renderer_ = std::make_unique<VideoRenderer>();
  renderer_->setOutputPath(finalPath);
  // Never over Quorrel's own files (or a folder, FIFO or device).
  renderer_->setOutputProtection(ownfiles::protection());
  renderer_->setBitrate(spec.bitrate);
  renderer_->setFramesPerSecond(spec.framesPerSecond);
  renderer_->setFormat(spec.format);
  renderer_->setEncoderEffort(spec.effort);
  emit exportStarted();
  renderer_->renderWithProvider(theme_, rendererDelegate_);
}

void Controller::cancelExport() {
  if (exporting_ && renderer_) renderer_->cancelRendering();
}

void Controller::onRendererProgress(float progress) {
  if (!exporting_) return;
  ++exportDrawn_;
  const double seconds = exportClock_.elapsed() / 1000.0;
  const double fps = seconds > 0 ? exportDrawn_ / seconds : 0.0;
  const double left = fps > 0 ? std::max(0, exportFrames_ - exportDrawn_) / fps : -1.0;
  emit exportProgress(progress, fps, left);
}

void Controller::endExport() {
  // The render has delivered its outcome, so its threads are done with the
  // theme; releasing the renderer joins them.
  renderer_.reset();
  rendererDelegate_.reset();
  exporting_ = false;
  updateScreenKeptOn();
  if (theme_) {
    // The preview draws at 30 frames per second.
    theme_->setFramesPerSecond(ThemeBase::kTunedFramesPerSecond);
    theme_->setFrame(previewFrame());
    theme_->reset();
    theme_->drawFrame(player_ ? player_->getPosition() : 0.0f);
    frameDrawn();
  }
  if (savePending_) {
    savePending_ = false;
    saveWorkingState();
  }
}

void Controller::onRendererFinished(std::optional<QString> file) {
  if (!exporting_) return;
  const QString finalPath = outputPath();
  QString failure;
  if (!file)
    failure = renderFailure_.isEmpty() ? QString("The movie could not be written.")
                                       : "The movie could not be written: " + renderFailure_;
  endExport();
  if (failure.isEmpty())
    emit exportFinished(finalPath);
  else
    emit exportFailed(failure);
}

void Controller::onRendererCancelled() {
  if (!exporting_) return;
  endExport();
  emit exportCancelled();
}

// --- working state ---------------------------------------------------------

void Controller::setProjectBusy(bool busy) {
  if (busy == projectBusy_) return;
  projectBusy_ = busy;
  if (busy) {
    // The preview stops: a loaded project's theme is made on the worker
    // thread, and no two themes are drawn at once.
    stop();
    if (saveTimer_.isActive()) savePending_ = true;
    saveTimer_.stop();
    return;
  }
  // A preview resized meanwhile takes its size now.
  if (theme_ && !exporting_ && !(theme_->frame() == previewFrame())) {
    theme_->setFrame(previewFrame());
    redrawAtPlayerPosition();
  }
  // The save put off is made a little later, after the operation's outcome
  // (a loaded project's theme) has been applied.
  if (savePending_ && !exporting_) {
    savePending_ = false;
    saveTimer_.start();
  }
}

void Controller::scheduleSave() {
  saveTimer_.start();
  emit workChanged();
}

bool Controller::saveWorkingState() {
  saveTimer_.stop();
  if (!theme_) return false;
  if (exporting_ || projectBusy_) {
    // The renderer's thread owns the theme now, or a project operation is
    // writing the working state.
    savePending_ = true;
    return false;
  }
  const bool ok = WorkingState::saveState(themeId_, theme_->serialize(), shelf_.toStored());
  if (ok) emit workingStateSaved();
  return ok;
}

void Controller::applicationDeactivated(bool visible) {
  saveWorkingState();
  if (!visible) setAppInForeground(false);
  onScreen_ = visible;
  updateScreenKeptOn();
}

void Controller::applicationActivated() {
  setAppInForeground(true);
  onScreen_ = true;
  updateScreenKeptOn();
}

void Controller::updateScreenKeptOn() {
  // A movie is made whether or not anyone watches; a preview nobody sees
  // needs no screen.
  const bool wanted = exporting_ || (isPlaying() && onScreen_);
  if (wanted == inhibitor_->isHeld()) return;
  if (wanted)
    inhibitor_->inhibit(exporting_ ? QStringLiteral("Rendering movie")
                                   : QStringLiteral("Playing the preview"));
  else
    inhibitor_->release();
}
