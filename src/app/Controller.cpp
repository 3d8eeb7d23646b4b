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
    if (Controller *c = controller_) later(c, [c, why] { c->renderFailure_m = why; });
  }
  void videoRendererCancelled() override {
    if (Controller *c = controller_) later(c, [c] { c->onRendererCancelled(); });
  }
  Size videoRendererGetOutputSize() override { return movieSize(); }

 private:
  QPointer<Controller> controller_;
};

// The current theme's parameters as the editors see them (see
// parameterProvider()).
class Controller::EditingProvider : public ParameterProvider {
 public:
  explicit EditingProvider(Controller *c) : c_(c) {}
  int getNumParameters() override { return c_->theme_m ? c_->theme_m->getNumParameters() : 0; }
  ThemeParameterPtr getParameterWithIndex(int index) override {
    return c_->theme_m ? c_->theme_m->getParameterWithIndex(index) : nullptr;
  }
  void setParameterValue(const std::optional<Value> &value, int index) override {
    if (!c_->theme_m || c_->exporting_m) return;
    c_->theme_m->setParameterValue(value, index);
    c_->parameterEdited();
  }
  void imageChangedAtParamIndex(int index) override {
    if (!c_->theme_m || c_->exporting_m) return;
    c_->theme_m->imageChangedAtParamIndex(index);
    c_->parameterEdited();
  }
  void updatePlayerAtFactor(float factor) override {
    if (!c_->theme_m || c_->exporting_m || c_->isPlaying()) return;
    c_->theme_m->updatePlayerAtFactor(factor);
    c_->frameDrawn();
  }

 private:
  Controller *c_;
};

Controller::Controller(QObject *parent)
    : QObject(parent),
      editing_m(std::make_unique<EditingProvider>(this)),
      inhibitor_m(std::make_unique<ScreenSaverInhibitor>()) {
  // Themes draw with the user's saved settings and find the user's pictures
  // in the writable folder.
  setThemeSettingsSource(&themeSettingsFromStore);
  saveTimer_m.setSingleShot(true);
  saveTimer_m.setInterval(kSaveDelayMs);
  connect(&saveTimer_m, &QTimer::timeout, this, [this] { saveWorkingState(); });
}

Controller::~Controller() {
  // A render still running is cancelled and waited for by the renderer; its
  // delegate's messages then find no controller.
  renderer_m.reset();
  player_m.reset();
  theme_m.reset();
  audioEngine_m.reset();
}

QString Controller::demoSongPath() {
  return scene::resourcePath("quo.aif");
}

ParameterProvider *Controller::parameterProvider() const {
  return editing_m.get();
}

QString Controller::outputPath() const {
  return outputPath_m.isEmpty() ? WritableFolder::getOutputVideoFilePath() : outputPath_m;
}

// --- start-up and songs ----------------------------------------------------

void Controller::start(const QString &songPath) {
  inited_m = false;
  AudioEngine::setMaxSongSeconds(SettingsStore::getMaxSongSeconds());
  QString path = demoSongPath();
  const QString imported = WritableFolder::getPathToFileInWritablePath("audio.wav");
  if (!imported.isEmpty() && WritableFolder::fileExistAtPath(imported)) path = imported;
  if (!songPath.isEmpty()) path = songPath;
  currentAudioPath_m = path;
  ++songGeneration_m;
  audioEngine_m = std::make_shared<AudioEngine>(path, this);
  emit songLoading(path);
}

void Controller::audioEngineLoadingFinished(AudioEngine *engine, bool success) {
  // A song replaced before it finished loading says nothing.
  if (engine != audioEngine_m.get()) return;
  const int generation = songGeneration_m;
  later(this, [this, generation, success] {
    if (generation != songGeneration_m) return;
    if (!success) {
      qWarning().noquote() << "Could not load the song" << currentAudioPath_m;
      emit songFailed(currentAudioPath_m, kImportErrorTitle, kImportErrorMessage);
      return;
    }
    if (!inited_m) {
      initViews();
      inited_m = true;
    } else if (theme_m) {
      theme_m->audioEngine = audioEngine_m;
      // The player now listens to the new engine and shows its first frame.
      player_m->setTheme(theme_m);
    }
    emit songLoaded(currentAudioPath_m);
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
  theme_m = ThemeManager::createThemeByIndex(index, audioEngine_m, previewFrame(),
                                             parameters ? &*parameters : nullptr, &error);
  if (!theme_m) {
    // A stored theme this build does not know: start on the first one.
    qWarning().noquote() << "Stored theme" << index << "not available:" << error;
    index = 0;
    theme_m = ThemeManager::createThemeByIndex(0, audioEngine_m, previewFrame(), nullptr);
  }
  themeId_m = index;
  player_m = std::make_unique<RealtimePlayer>();
  player_m->setDelegate(this);
  player_m->setFrameDrawnCallback([this] { frameDrawn(); });
  player_m->setTheme(theme_m);
  emit themeChanged(themeId_m);
}

void Controller::changeSong(const QString &path) {
  if (exporting_m) return;
  stop();
  currentAudioPath_m = path;
  // The old engine is gone before the new one is made: only one song is ever
  // held in memory.
  if (theme_m) theme_m->audioEngine.reset();
  audioEngine_m.reset();
  ++songGeneration_m;
  audioEngine_m = std::make_shared<AudioEngine>(path, this);
  audioEngine_m->setPosition(0);
  if (player_m) player_m->setPosition(0);
  emit songLoading(path);
}

void Controller::fallBackToDemoSong() {
  changeSong(demoSongPath());
}

// --- themes ----------------------------------------------------------------

Rect Controller::previewFrame() const {
  return Rect(0, 0, std::max(1, previewSize_m.width()), std::max(1, previewSize_m.height()));
}

void Controller::changeTheme(int index, const QByteArray *state) {
  if (exporting_m || !inited_m || index < 0 || index >= ThemeManager::getNumThemes()) return;
  // The old theme goes first (a theme holds large bitmaps).
  player_m->setTheme(nullptr);
  theme_m.reset();
  QString error;
  theme_m = ThemeManager::createThemeByIndex(index, audioEngine_m, previewFrame(), state, &error);
  if (!theme_m) {
    qWarning().noquote() << "No theme" << index << error;
    return;
  }
  themeId_m = index;
  player_m->setTheme(theme_m);
  emit themeChanged(index);
  scheduleSave();
}

void Controller::setPreviewSize(QSize pixels) {
  pixels = pixels.expandedTo(QSize(1, 1));
  if (pixels == previewSize_m) return;
  previewSize_m = pixels;
  if (exporting_m || !theme_m) return;
  theme_m->setFrame(previewFrame());
  redrawAtPlayerPosition();
}

void Controller::frameDrawn() {
  if (!theme_m || exporting_m) return;
  frame_m = theme_m->getUIImage();
  emit frameReady(frame_m);
}

void Controller::redrawAtPlayerPosition() {
  if (!theme_m || !player_m || exporting_m) return;
  // While playing the next tick draws the change.
  if (player_m->isTicking()) return;
  theme_m->drawFrame(player_m->getPosition());
  frameDrawn();
}

void Controller::settingsChanged() {
  redrawAtPlayerPosition();
}

void Controller::parameterEdited() {
  if (exporting_m) return;
  redrawAtPlayerPosition();
  scheduleSave();
}

// --- transport -------------------------------------------------------------

bool Controller::isPlaying() const {
  return player_m && player_m->isPlaying();
}

void Controller::play() {
  if (!player_m || exporting_m || player_m->isPlaying()) return;
  player_m->play();
  emit playingChanged(player_m->isPlaying());
}

void Controller::stop() {
  if (!player_m) return;
  if (!player_m->isPlaying()) return;
  player_m->stop();
  emit playingChanged(false);
}

void Controller::pause() {
  if (!player_m || exporting_m) return;
  player_m->pause();
}

float Controller::peakAt(float factor) const {
  return player_m ? player_m->getPeakForFactor(factor) : 0.0f;
}

void Controller::togglePlay() {
  if (isPlaying())
    stop();
  else
    play();
}

float Controller::position() const {
  return player_m ? player_m->getPosition() : 0.0f;
}

float Controller::totalTime() const {
  return player_m ? player_m->getTotalTime() : 0.0f;
}

void Controller::seek(float seconds) {
  if (!player_m || exporting_m) return;
  if (!std::isfinite(seconds)) return;
  player_m->setPosition(std::clamp(seconds, 0.0f, player_m->getTotalTime()));
}

void Controller::stepSeconds(float delta) {
  seek(position() + delta);
}

void Controller::playerReachedEnd() {
  later(this, [this] { emit playingChanged(false); });
}

// --- navigation and export -------------------------------------------------

void Controller::navigateTo(int index) {
  // The export's overlay covers everything until it ends.
  if (exporting_m) return;
  if (player_m) player_m->stop();
  emit playingChanged(false);
  switch (index) {
    case ThemeScreen:
    case MusicScreen:
    case SettingsScreen:
    case ProjectScreen:
      emit screenRequested(index);
      break;
    case ExportScreen:
      startVideoExport();
      break;
    default:
      break;
  }
}

void Controller::startVideoExport() {
  if (exporting_m || !inited_m || !theme_m) return;
  stop();
  exporting_m = true;
  renderFailure_m.clear();
  saveTimer_m.stop();
  inhibitor_m->inhibit("Rendering movie");

  // The writer puts the movie at its path only when it is complete, so a
  // cancelled or failed export leaves the previous movie and no partial file.
  const QString finalPath = outputPath();

  // The theme leaves the preview: it is drawn at the movie's size, from a
  // clean start, by the renderer's thread.
  exportFrames_m = prepareForExport(*theme_m, movieSize());
  exportDrawn_m = 0;
  exportClock_m.start();

  rendererDelegate_m = std::make_shared<RendererDelegate>(this);
  renderer_m = std::make_unique<VideoRenderer>();
  renderer_m->setOutputPath(finalPath);
  emit exportStarted();
  renderer_m->renderWithProvider(theme_m, rendererDelegate_m);
}

void Controller::cancelExport() {
  if (exporting_m && renderer_m) renderer_m->cancelRendering();
}

void Controller::onRendererProgress(float progress) {
  if (!exporting_m) return;
  ++exportDrawn_m;
  const double seconds = exportClock_m.elapsed() / 1000.0;
  const double fps = seconds > 0 ? exportDrawn_m / seconds : 0.0;
  const double left = fps > 0 ? std::max(0, exportFrames_m - exportDrawn_m) / fps : -1.0;
  emit exportProgress(progress, fps, left);
}

void Controller::endExport() {
  inhibitor_m->release();
  // The render has delivered its outcome, so its threads are done with the
  // theme; releasing the renderer joins them.
  renderer_m.reset();
  rendererDelegate_m.reset();
  exporting_m = false;
  if (theme_m) {
    theme_m->setFrame(previewFrame());
    theme_m->reset();
    theme_m->drawFrame(player_m ? player_m->getPosition() : 0.0f);
    frameDrawn();
  }
  if (savePending_m) {
    savePending_m = false;
    saveWorkingState();
  }
}

void Controller::onRendererFinished(std::optional<QString> file) {
  if (!exporting_m) return;
  const QString finalPath = outputPath();
  QString failure;
  if (!file)
    failure = renderFailure_m.isEmpty() ? QString("The movie could not be written.")
                                        : "The movie could not be written: " + renderFailure_m;
  endExport();
  if (failure.isEmpty())
    emit exportFinished(finalPath);
  else
    emit exportFailed(failure);
}

void Controller::onRendererCancelled() {
  if (!exporting_m) return;
  endExport();
  emit exportCancelled();
}

// --- working state ---------------------------------------------------------

void Controller::scheduleSave() {
  saveTimer_m.start();
}

bool Controller::saveWorkingState() {
  saveTimer_m.stop();
  if (!theme_m) return false;
  if (exporting_m) {
    // The renderer's thread owns the theme now.
    savePending_m = true;
    return false;
  }
  const bool ok = WorkingState::saveState(themeId_m, theme_m->serialize());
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
