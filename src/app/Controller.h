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
// theme or song, parameter edits and their undo, a new preview size) is
// refused or put off until the export has ended.
//
// While a project is saved or loaded on a worker thread (setProjectBusy), the
// same changes are refused, screens are not opened and the working state's
// save waits: the project's files and the work must not change under it.
//
// Every edit of the theme's parameters comes through applyEdit(): it is
// applied and recorded as one undo step (ThemeEditing), the preview is redrawn
// once and the working state's save is scheduled.
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "app/ParameterEdit.h"
#include "app/ThemeShelf.h"
#include "audio/RealtimePlayer.h"
#include "export/ExportTarget.h"
#include "themes/framework/ThemeBase.h"

class AudioEngine;
class SongBeats;
class VideoRenderer;
class ScreenSaverInhibitor;
class ThemeEditing;
class QUndoStack;
class QThread;

class Controller : public QObject, public AudioEngineDelegate, public RealtimePlayerDelegate {
  Q_OBJECT

 public:
  explicit Controller(QObject *parent = nullptr);
  ~Controller() override;

  // Begins decoding a song in the background. Preference order: the path
  // passed in, the imported "audio.wav", the bundled demo. The screen stays
  // empty until songLoaded or songFailed. The first theme (from the working
  // state, whose pictures may take long to prepare) is made on a worker
  // thread once the song has loaded; songLoaded follows when it is on screen.
  void start(const QString &songPath = QString());

  // The demo song's path (empty when the resources lack it).
  static QString demoSongPath();

  // --- state
  bool isInitialised() const { return inited_; }
  bool isExporting() const { return exporting_; }
  // A project operation runs on a worker thread (see above).
  bool isProjectBusy() const { return projectBusy_; }
  void setProjectBusy(bool busy);
  bool isPlaying() const;
  // Whether the desktop is asked to keep the screen on (and the session from
  // going idle).
  bool isScreenKeptOn() const;
  int currentThemeId() const { return themeId_; }
  ThemePtr theme() const { return theme_; }
  RealtimePlayer *player() const { return player_.get(); }
  std::shared_ptr<AudioEngine> audioEngine() const { return audioEngine_; }
  // The song's beats, found in the background once the song has loaded
  // (SongBeats::ready tells when).
  SongBeats *songBeats() const { return beats_.get(); }
  QString currentAudioPath() const { return currentAudioPath_; }
  // The last frame drawn for the preview (null before the first).
  QImage currentFrame() const { return frame_; }
  // The theme's size in pixels while previewing.
  QSize previewSize() const { return previewSize_; }
  // The current theme's parameters in order, for the editors to show (they
  // change them only through applyEdit).
  ParameterList parameters() const;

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

  // --- editing
  // Applies an edit of the current theme's parameters as one undo step, then
  // redraws the preview once (when stopped) and schedules the save (at once
  // when picture files changed). Refused (false) while exporting or without
  // a theme; an edit that cannot be done is reported by editFailed.
  bool applyEdit(const ParameterEdit &edit);
  // Edits of `index` until the end fold into one undo step.
  void beginContinuousEdit(int index);
  void endContinuousEdit(int index);
  // Refused while exporting.
  void undo();
  void redo();
  QUndoStack *undoStack() const;
  // The last undo or redo that could not be done ("" when none).
  QString lastEditError() const;
  // Draws the preview at a fraction of the song without moving the player
  // (a marker being placed), while stopped.
  void showMoment(float factor);

  // --- flows
  // Stops the player (the window opens a screen next); false while exporting
  // or while a project operation runs.
  bool leavePreview();
  // A new theme by registry index, with stored parameter data or its
  // defaults (what that theme had put aside is dropped, and the undo history
  // starts afresh). Refused during an export.
  void changeTheme(int index, const QByteArray *state = nullptr);
  // Makes a theme as changeTheme would (with the song and the preview size
  // of now), on any thread; null with *error when it cannot be made.
  using ThemeMaker = std::function<ThemePtr(int index, const QByteArray *state, QString *error)>;
  ThemeMaker themeMaker() const;
  // A theme made by a themeMaker() replaces the one on screen, as
  // changeTheme(index, state) would have; refused as that is.
  void changeTheme(int index, ThemePtr made);
  // The user picks a theme: the one on screen is put aside with its values
  // and pictures, and the new one comes back with what it had when it was
  // left (or its defaults), as one undo step. The theme on screen, picked
  // again, changes nothing. Refused during an export.
  void switchTheme(int index);
  // Before a project's files arrive: the theme on screen is put aside as by
  // a switch; bringThemeBack() undoes that when the project cannot be loaded.
  void setThemeAside();
  void bringThemeBack();
  // A new song: the old engine goes before the new one is made.
  void changeSong(const QString &path);
  // After a failed load: back to the demo song.
  void fallBackToDemoSong();
  // The settings changed: redraw at the player's position.
  void settingsChanged();
  // What the next export writes: a target (the master, at the settings'
  // quality, unless set) with the user's overrides.
  void setExportTarget(const ExportTarget &target, const TargetOverrides &overrides = {});
  const ExportTarget &exportTarget() const { return exportTarget_; }
  // The movie the next export makes (the settings' quality read now).
  MovieSpec exportSpec() const;
  void startVideoExport();
  void cancelExport();
  // How many frames the running (or last) export draws.
  int exportFrameCount() const { return exportFrames_; }
  // Where a finished movie goes: the writable folder's "output.mp4" unless set.
  void setOutputPath(const QString &path) { outputPath_ = path; }
  QString outputPath() const;

  // --- working state
  // Saves the current theme and its values at once (false when there is no
  // theme or the store refused). During an export the save is made when the
  // export ends.
  bool saveWorkingState();
  // How long after the last edit the working state is saved.
  static constexpr int kSaveDelayMs = 1000;
  bool hasUnsavedEdits() const { return saveTimer_.isActive() || savePending_; }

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
  // A parameter of the current theme changed (an edit, an undo or a redo).
  void parameterChanged(int index);
  // An edit, undo or redo could not be done: what to tell the user.
  void editFailed(const QString &title, const QString &message);
  void exportStarted();
  // progress 0 ... 1, frames per second so far, seconds left (< 0: unknown).
  void exportProgress(float progress, double framesPerSecond, double secondsLeft);
  void exportFinished(const QString &file);
  void exportCancelled();
  void exportFailed(const QString &reason);
  void workingStateSaved();
  // The work changed: a value, the theme, the song or the settings.
  void workChanged();

 private:
  class RendererDelegate;
  class ThemeSwitchStep;

  // Makes the first theme on a worker thread; startFinished() puts it on
  // screen.
  void initViews();
  void startFinished(int index, ThemePtr made, const QString &error);
  // Replaces the theme on screen; false (and no theme) when it can't be made.
  // `keepHistory`: the edits so far stay undoable (a switch).
  bool replaceTheme(int index, const QByteArray *state, bool keepHistory);
  // The same with a theme already made (null: none could be).
  bool installTheme(int index, ThemePtr made, bool keepHistory, const QString &error);
  // A switch without its undo step (also what undo and redo do).
  bool moveToTheme(int index);
  // Tells why the current song could not be loaded and sets our own imported
  // song aside.
  void songFailedToLoad();
  // Asks for the screen to stay on while the preview plays on screen or a
  // movie is made, and lets it go otherwise.
  void updateScreenKeptOn();
  void frameDrawn();
  void redrawAtPlayerPosition();
  void scheduleSave();
  void onParameterChanged(int index, bool filesChanged);
  Rect previewFrame() const;
  void onRendererProgress(float progress);
  void onRendererFinished(std::optional<QString> file);
  void onRendererCancelled();
  // Gives the theme back its preview frame and redraws it for the player's
  // position; releases the renderer and the screensaver.
  void endExport();

  bool inited_ = false;
  bool exporting_ = false;
  bool projectBusy_ = false;
  // Whether the theme may not be drawn now (an export or a project operation).
  bool drawingHeld() const { return exporting_ || projectBusy_; }
  QThread *startThemeMaker_ = nullptr;  // making the first theme
  bool savePending_ = false;
  bool onScreen_ = true;  // false while minimised or hidden
  int themeId_ = 0;
  int songGeneration_ = 0;
  QString currentAudioPath_;
  QString outputPath_;
  QString renderFailure_;  // the renderer's reason for the last failed export
  QSize previewSize_{1280, 720};
  std::shared_ptr<AudioEngine> audioEngine_;
  std::unique_ptr<SongBeats> beats_;
  ThemePtr theme_;
  ThemeShelf shelf_;  // the themes not on screen
  std::unique_ptr<RealtimePlayer> player_;
  std::unique_ptr<VideoRenderer> renderer_;
  std::shared_ptr<RendererDelegate> rendererDelegate_;
  ThemeEditing *editing_ = nullptr;
  // Where the edit being applied wants the preview drawn (fraction of the song).
  std::optional<float> showAt_;
  std::unique_ptr<ScreenSaverInhibitor> inhibitor_;
  QImage frame_;
  QTimer saveTimer_;
  ExportTarget exportTarget_ = *findExportTarget("master");
  TargetOverrides exportOverrides_;
  QElapsedTimer exportClock_;
  int exportFrames_ = 0;
  int exportDrawn_ = 0;
};
