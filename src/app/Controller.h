#pragma once
// The application's controller: owns the song's audio engine, the current
// theme, the preview player and, while a movie is exported, the renderer. It
// runs every flow that crosses the core's parts (start-up, a new song, a new
// theme, the export and its outcome, saving the working state) and reports to
// the user interface through Qt signals only, so it runs and is tested without
// any widget.
//
// Main thread only. The engine and the renderer call back on the main thread;
// their callbacks are queued once more before the controller acts on them, so
// an engine or a renderer is never released from inside its own callback.
//
// While an export runs, the theme belongs to the renderer's drawing thread:
// every operation that would draw or change the theme (playing, seeking, a new
// theme or song, parameter edits, a new preview size) is refused or put off
// until the export has ended.
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "audio/RealtimePlayer.h"
#include "export/ExportTarget.h"
#include "themes/framework/ThemeBase.h"

class AudioEngine;
class VideoRenderer;
class ScreenSaverInhibitor;

class Controller : public QObject, public AudioEngineDelegate, public RealtimePlayerDelegate {
  Q_OBJECT

 public:
  // Navigator indices.
  enum Screen { ThemeScreen = 0, MusicScreen = 1, SettingsScreen = 2, ProjectScreen = 3, ExportScreen = 4 };

  explicit Controller(QObject *parent = nullptr);
  ~Controller() override;

  // Begins decoding a song in the background. Preference order: the path
  // passed in, the imported "audio.wav", the bundled demo. The screen stays
  // empty until songLoaded or songFailed.
  void start(const QString &songPath = QString());

  // The demo song's path (empty when the resources lack it).
  static QString demoSongPath();

  // --- state
  bool isInitialised() const { return inited_m; }
  bool isExporting() const { return exporting_m; }
  bool isPlaying() const;
  int currentThemeId() const { return themeId_m; }
  ThemePtr theme() const { return theme_m; }
  RealtimePlayer *player() const { return player_m.get(); }
  std::shared_ptr<AudioEngine> audioEngine() const { return audioEngine_m; }
  QString currentAudioPath() const { return currentAudioPath_m; }
  // The last frame drawn for the preview (null before the first).
  QImage currentFrame() const { return frame_m; }
  // The theme's size in pixels while previewing.
  QSize previewSize() const { return previewSize_m; }
  // The parameters of the current theme, as the editors should reach them:
  // writes are refused while exporting, and every accepted edit redraws the
  // preview (when stopped) and schedules the working state's save.
  ParameterProvider *parameterProvider() const;

  // --- transport (refused while exporting or before the first song)
  void play();
  void stop();
  void togglePlay();
  // For a scrub: the sound stops while the preview keeps following the
  // playhead; play() goes on from where it was left.
  void pause();
  // Moves the playhead to `seconds`, held to the song.
  void seek(float seconds);
  void stepSeconds(float delta);
  float position() const;
  float totalTime() const;
  // The song's peak (0 ... 2) at a fraction 0 ... 1 of its length.
  float peakAt(float factor) const;

  // The preview's size in device pixels: the theme is re-framed to it and
  // redrawn at the player's position. During an export the size is taken
  // when the export ends.
  void setPreviewSize(QSize pixels);

  // --- flows
  void navigateTo(int index);
  // A new theme by registry index, with stored parameter data or its
  // defaults. Refused during an export.
  void changeTheme(int index, const QByteArray *state = nullptr);
  // A new song: the old engine goes before the new one is made.
  void changeSong(const QString &path);
  // After a failed load: back to the demo song.
  void fallBackToDemoSong();
  // The settings changed: redraw at the player's position.
  void settingsChanged();
  // Something of the theme was edited from outside parameterProvider():
  // redraws when stopped and saves the working state a second later.
  void parameterEdited();
  // What the next export writes: a target (the master, at the settings'
  // quality, unless set) with the user's overrides.
  void setExportTarget(const ExportTarget &target, const TargetOverrides &overrides = {});
  const ExportTarget &exportTarget() const { return exportTarget_m; }
  // The movie the next export makes (the settings' quality read now).
  MovieSpec exportSpec() const;
  void startVideoExport();
  void cancelExport();
  // How many frames the running (or last) export draws.
  int exportFrameCount() const { return exportFrames_m; }
  // Where a finished movie goes: the writable folder's "output.mp4" unless set.
  void setOutputPath(const QString &path) { outputPath_m = path; }
  QString outputPath() const;

  // --- working state
  // Saves the current theme and its values at once (false when there is no
  // theme or the store refused). During an export the save is made when the
  // export ends.
  bool saveWorkingState();
  // How long after the last edit the working state is saved.
  static constexpr int kSaveDelayMs = 1000;
  bool hasUnsavedEdits() const { return saveTimer_m.isActive() || savePending_m; }

  // The application went inactive or was hidden: the working state is saved;
  // `visible` false also lets themes skip work that only shows on screen.
  void applicationDeactivated(bool visible);
  void applicationActivated();

  // --- core callbacks (delivered on the main thread, re-queued)
  void audioEngineLoadingFinished(AudioEngine *engine, bool success) override;
  void playerReachedEnd() override;

 signals:
  void songLoading(const QString &path);
  void songLoaded(const QString &path);
  // The alert to show: "Import audio error" and its message.
  void songFailed(const QString &path, const QString &title, const QString &message);
  void themeChanged(int index);
  void frameReady(const QImage &frame);
  void playingChanged(bool playing);
  // Navigator indices the window acts on (the screens of 0 ... 3).
  void screenRequested(int index);
  void exportStarted();
  // progress 0 ... 1, frames per second so far, seconds left (< 0: unknown).
  void exportProgress(float progress, double framesPerSecond, double secondsLeft);
  void exportFinished(const QString &file);
  void exportCancelled();
  void exportFailed(const QString &reason);
  void workingStateSaved();

 private:
  class RendererDelegate;
  class EditingProvider;

  void initViews();
  void frameDrawn();
  void redrawAtPlayerPosition();
  void scheduleSave();
  Rect previewFrame() const;
  void onRendererProgress(float progress);
  void onRendererFinished(std::optional<QString> file);
  void onRendererCancelled();
  // Gives the theme back its preview frame and redraws it for the player's
  // position; releases the renderer and the screensaver.
  void endExport();

  bool inited_m = false;
  bool exporting_m = false;
  bool savePending_m = false;
  int themeId_m = 0;
  int songGeneration_m = 0;
  QString currentAudioPath_m;
  QString outputPath_m;
  QString renderFailure_m;  // the renderer's reason for the last failed export
  QSize previewSize_m{1280, 720};
  std::shared_ptr<AudioEngine> audioEngine_m;
  ThemePtr theme_m;
  std::unique_ptr<RealtimePlayer> player_m;
  std::unique_ptr<VideoRenderer> renderer_m;
  std::shared_ptr<RendererDelegate> rendererDelegate_m;
  std::unique_ptr<EditingProvider> editing_m;
  std::unique_ptr<ScreenSaverInhibitor> inhibitor_m;
  QImage frame_m;
  QTimer saveTimer_m;
  ExportTarget exportTarget_m = *findExportTarget("master");
  TargetOverrides exportOverrides_m;
  QElapsedTimer exportClock_m;
  int exportFrames_m = 0;
  int exportDrawn_m = 0;
};
