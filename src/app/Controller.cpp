#include "app/Controller.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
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
#include "persistence/SettingsStore.h"
#include "persistence/WorkingState.h"
#include "persistence/WritableFolder.h"
#include "scene/Resources.h"
#include "themes/framework/ThemeManager.h"
#include "themes/framework/ThemeSettings.h"

namespace {

const char *kImportErrorTitle = "Import audio error";
const char *kImportErrorMessage = "Song is probably too long. Try a shorter one.";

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

// The movie's size: the saved export quality's.
Size movieSize() {
  return exportQuality(SettingsStore::getQualityValue()).size;
}

}  // namespace

// The renderer's delegate: a plain object the render job may outlive the
// controller with; every callback is passed on through the event loop.
class Controller::RendererDelegate : public VideoRendererDelegate {
 public:
  explicit RendererDelegate(Controller *c) : controller_(c) {}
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
  Size videoRendererGetOutputSize() override { return movieSize(); }

 private:
  QPointer<Controller> controller_;
};

Controller::Controller(QObject *parent)
    : QObject(parent),
      editing_(new ThemeEditing(this)),
      inhibitor_(std::make_unique<ScreenSaverInhibitor>()) {
  beats_ = std::make_unique<SongBeats>();
  // Themes draw with the user's saved settings and find the user's pictures
  // in the writable folder.
  setThemeSettingsSource(&themeSettingsFromStore);
  saveTimer_.setSingleShot(true);
  saveTimer_.setInterval(kSaveDelayMs);
  connect(&saveTimer_, &QTimer::timeout, this, [this] { saveWorkingState(); });
  connect(editing_, &ThemeEditing::parameterChanged, this, &Controller::onParameterChanged);
  connect(editing_, &ThemeEditing::undoFailed, this,
          [this](const QString &message) { emit editFailed(QStringLiteral("Undo not possible"), message); });
}

Controller::~Controller() {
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
      qWarning().noquote() << "Could not load the song" << currentAudioPath_;
      emit songFailed(currentAudioPath_, kImportErrorTitle, kImportErrorMessage);
      return;
    }
    if (!inited_) {
      initViews();
      inited_ = true;
    } else if (theme_) {
      theme_->audioEngine = audioEngine_;
      // The player now listens to the new engine and shows its first frame.
      player_->setTheme(theme_);
    }
    beats_->analyze(audioEngine_);
    emit songLoaded(currentAudioPath_);
  });
}

void Controller::initViews() {
  int index = 0;
  std::optional<QByteArray> parameters;
  if (auto state = WorkingState::getState()) {
    index = WorkingState::themeIdOf(*state);
    parameters = WorkingState::parametersOf(*state);
  }
  QString error;
  theme_ = ThemeManager::createThemeByIndex(index, audioEngine_, previewFrame(),
                                            parameters ? &*parameters : nullptr, &error);
  if (!theme_) {
    // A stored theme this build does not know: start on the first one.
    qWarning().noquote() << "Stored theme" << index << "not available:" << error;
    index = 0;
    theme_ = ThemeManager::createThemeByIndex(0, audioEngine_, previewFrame(), nullptr);
  }
  themeId_ = index;
  editing_->setParameters(theme_);
  player_ = std::make_unique<RealtimePlayer>();
  player_->setDelegate(this);
  player_->setFrameDrawnCallback([this] { frameDrawn(); });
  player_->setTheme(theme_);
  emit themeChanged(themeId_);
}

void Controller::changeSong(const QString &path) {
  if (exporting_) return;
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
}

void Controller::fallBackToDemoSong() {
  changeSong(demoSongPath());
}

// --- themes ----------------------------------------------------------------

Rect Controller::previewFrame() const {
  return Rect(0, 0, std::max(1, previewSize_.width()), std::max(1, previewSize_.height()));
}

void Controller::changeTheme(int index, const QByteArray *state) {
  if (exporting_ || !inited_ || index < 0 || index >= ThemeManager::getNumThemes()) return;
  // The old theme goes first (a theme holds large bitmaps); its edits can no
  // longer be undone.
  player_->setTheme(nullptr);
  editing_->setParameters(nullptr);
  theme_.reset();
  QString error;
  theme_ = ThemeManager::createThemeByIndex(index, audioEngine_, previewFrame(), state, &error);
  if (!theme_) {
    qWarning().noquote() << "No theme" << index << error;
    return;
  }
  themeId_ = index;
  editing_->setParameters(theme_);
  player_->setTheme(theme_);
  emit themeChanged(index);
  scheduleSave();
}

void Controller::setPreviewSize(QSize pixels) {
  pixels = pixels.expandedTo(QSize(1, 1));
  if (pixels == previewSize_) return;
  previewSize_ = pixels;
  if (exporting_ || !theme_) return;
  theme_->setFrame(previewFrame());
  redrawAtPlayerPosition();
}

void Controller::frameDrawn() {
  if (!theme_ || exporting_) return;
  frame_ = theme_->getUIImage();
  emit frameReady(frame_);
}

void Controller::redrawAtPlayerPosition() {
  if (!theme_ || !player_ || exporting_) return;
  // While playing the next tick draws the change.
  if (player_->isTicking()) return;
  theme_->drawFrame(player_->getPosition());
  frameDrawn();
}

void Controller::settingsChanged() {
  redrawAtPlayerPosition();
}

// --- editing ---------------------------------------------------------------

bool Controller::applyEdit(const ParameterEdit &edit) {
  if (exporting_ || !theme_) return false;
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
  if (!exporting_) editing_->undoStack()->undo();
}

void Controller::redo() {
  if (!exporting_) editing_->undoStack()->redo();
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
  emit parameterChanged(index);
}

void Controller::showMoment(float factor) {
  if (!theme_ || exporting_ || isPlaying() || !std::isfinite(factor)) return;
  theme_->drawFrame(theme_->getTotalTime() * std::clamp(factor, 0.0f, 1.0f));
  frameDrawn();
}

// --- transport -------------------------------------------------------------

bool Controller::isPlaying() const {
  return player_ && player_->isPlaying();
}

void Controller::play() {
  if (!player_ || exporting_ || player_->isPlaying()) return;
  player_->play();
  emit playingChanged(player_->isPlaying());
}

void Controller::stop() {
  if (!player_) return;
  if (!player_->isPlaying()) return;
  player_->stop();
  emit playingChanged(false);
}

void Controller::pause() {
  if (!player_ || exporting_) return;
  player_->pause();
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
  if (!player_ || exporting_) return;
  if (!std::isfinite(seconds)) return;
  player_->setPosition(std::clamp(seconds, 0.0f, player_->getTotalTime()));
}

void Controller::stepSeconds(float delta) {
  seek(position() + delta);
}

void Controller::playerReachedEnd() {
  later(this, [this] { emit playingChanged(false); });
}

// --- navigation and export -------------------------------------------------

bool Controller::leavePreview() {
  // The export's overlay covers everything until it ends.
  if (exporting_) return false;
  if (player_) player_->stop();
  emit playingChanged(false);
  return true;
}

void Controller::startVideoExport() {
  if (exporting_ || !inited_ || !theme_) return;
  stop();
  exporting_ = true;
  renderFailure_.clear();
  saveTimer_.stop();
  inhibitor_->inhibit("Rendering movie");

  // The writer puts the movie at its path only when it is complete, so a
  // cancelled or failed export leaves the previous movie and no partial file.
  const QString finalPath = outputPath();

  // The theme leaves the preview: it is drawn at the movie's size, from a
  // clean start, by the renderer's thread.
  exportFrames_ = prepareForExport(*theme_, movieSize());
  exportDrawn_ = 0;
  exportClock_.start();

  rendererDelegate_ = std::make_shared<RendererDelegate>(this);
  renderer_ = std::make_unique<VideoRenderer>();
  renderer_->setOutputPath(finalPath);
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
  inhibitor_->release();
  // The render has delivered its outcome, so its threads are done with the
  // theme; releasing the renderer joins them.
  renderer_.reset();
  rendererDelegate_.reset();
  exporting_ = false;
  if (theme_) {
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

void Controller::scheduleSave() {
  saveTimer_.start();
}

bool Controller::saveWorkingState() {
  saveTimer_.stop();
  if (!theme_) return false;
  if (exporting_) {
    // The renderer's thread owns the theme now.
    savePending_ = true;
    return false;
  }
  const bool ok = WorkingState::saveState(themeId_, theme_->serialize());
  if (ok) emit workingStateSaved();
  return ok;
}

void Controller::applicationDeactivated(bool visible) {
  saveWorkingState();
  if (!visible) setAppInForeground(false);
}

void Controller::applicationActivated() {
  setAppInForeground(true);
}
