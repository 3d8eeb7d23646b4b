#pragma once
// The offline renderer: turns a frame provider (the theme, readied with
// prepareForExport) and its song into one movie file, as fast as the
// machine allows.
//
// The provider's ordered part (captureFrame: smoothing state, particles and
// layout, which carry from frame to frame) runs on one thread of its own (the
// drawing thread), frame after frame. The frames it captures are painted and
// converted to YUV several at once by the FramePipeline's painters (threads
// of a pool the pipeline owns; FramePipeline also describes how a frame is
// split), and one thread encodes them in order (H.264) and writes the movie.
// At most FramePipeline::defaultInFlight() frames are in flight, so a render
// takes as long as its slowest stage and its memory does not grow with the
// song.
//
// Why no thread waits for ever. Each thread of a render waits only for:
//  - the drawing thread: room in the pipeline, i.e. the encoder taking the
//    oldest frame;
//  - the encoder: the oldest frame being painted;
//  - a painter: a scene::Drawing another thread is painting (Drawings are
//    painted by whoever asks first, the others wait);
//  - anyone painting: its own bands (scene::paintInBands, only on threads of
//    Qt's global pool that were idle when asked, so they run at once), rows of
//    scene::RowPool (whose caller shades rows too, so its rows are all taken
//    by running threads), and Qt's own splitting of image scaling,
//    conversion and transformed drawing, which Qt does from any thread that
//    is not one of its global pool's and which waits for pieces queued on that
//    pool.
// Work on Qt's global pool (Qt's pieces and our bands) is pixels only: it
// waits for nothing, so what is queued there always runs. That is why frames
// must not be painted on the global pool: a frame there may wait for a
// Drawing whose painter (say the drawing thread) waits for Qt's pieces queued
// behind it, which deadlocked Electro Flare on two cores. A Drawing only
// reads Drawings that existed when it was made, so painters waiting for each
// other never form a circle; the painters take frames in order, so the oldest
// frame is always being painted, and the encoder and the drawing thread
// always move on.
//
// Frame k is drawn for k / fps s and presented at k / fps s, for every k with
// k / fps < the provider's total time (fps: 30 unless set). Progress and the
// outcome reach the delegate on the main (Qt event loop) thread; without a
// QCoreApplication they are called on the renderer's own threads instead.
// Every render ends in exactly one of videoRendererFinished (with the file, or
// nothing on failure) and videoRendererCancelled.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "export/ExportTarget.h"
#include "export/VideoFrameProviderDelegate.h"
#include "scene/Geometry.h"
#include "scene/OutputFile.h"

class VideoRendererDelegate {
 public:
  virtual ~VideoRendererDelegate() = default;
  // 0 ... just below 1, once per drawn frame.
  virtual void videoRendererProgress(float progress) = 0;
  // The movie's path, or nothing when writing failed.
  virtual void videoRendererFinished(std::optional<QString> fileOrNone) = 0;
  // Why writing failed, told right before videoRendererFinished(nothing), so
  // an owner can show the reason and not only log it.
  virtual void videoRendererFailedBecause(const QString & /*why*/) {}
  virtual void videoRendererCancelled() = 0;
  // Width and height in pixels of the movie (truncated to whole pixels).
  virtual Size videoRendererGetOutputSize() = 0;
};

class VideoRenderer {
 public:
  VideoRenderer();
  // A render still going is cancelled and waited for; its delegate still
  // hears videoRendererCancelled on the main thread.
  ~VideoRenderer();
  VideoRenderer(const VideoRenderer &) = delete;
  VideoRenderer &operator=(const VideoRenderer &) = delete;

  // Starts rendering in the background and returns immediately. A second call
  // before the first render has reported its outcome does nothing. Main
  // thread only.
  void renderWithProvider(std::shared_ptr<VideoFrameProviderDelegate> provider,
                          std::shared_ptr<VideoRendererDelegate> callback);
  // Stops drawing; the delegate then hears videoRendererCancelled (unless the
  // movie was already being completed, which then finishes normally).
  void cancelRendering();
  bool isRendering() const;

  // Where the movie goes. Required: a render without a path fails. A movie
  // already there is replaced only once the new one is complete; a cancelled
  // or failed render leaves it as it was (see MovieWriter).
  void setOutputPath(const QString &path);
  // Files and folders the movie may not replace (see output::Protection);
  // the song is always one.
  void setOutputProtection(const output::Protection &protection) { protection_ = protection; }
  // The video bit rate; unless set (> 0), the quality table's for the output
  // height (exportBitrateForHeight).
  void setBitrate(int64_t bitsPerSecond);
  // 30 (the default) or 60 frames per second; the provider is drawn at
  // the same rate.
  void setFramesPerSecond(int fps);
  // QuickTime with PCM audio unless set.
  void setFormat(MovieFormat format);
  // How many frames a song of `seconds` gives at fps: every k with
  // k / fps < seconds.
  static int frameCount(float seconds, int fps);
  // libx264's speed preset, as it is: replaces the effort's settings (see
  // movie::encoderSettings) when set.
  void setPreset(const QString &preset);
  // How hard libx264 works (Standard unless set; movieSpecFor picks one per
  // movie).
  void setEncoderEffort(EncoderEffort effort) { effort_ = effort; }
  // How a render divides the cores between libx264 and the theme's filter
  // rows (the row pool). n > 0: libx264 runs n threads and n cores are kept
  // out of the row pool while the render runs (the drawing thread itself
  // always shades rows too). 0: both use every core and libx264 picks its
  // own thread count. Negative (the default): defaultEncoderCores().
  void setEncoderCores(int cores);
  // The split used when none is set: 0 (every core for both). Compare other
  // splits with bench/export-themes.sh (QUORREL_ENCODER_CORES).
  static int defaultEncoderCores();

  // A part of the movie: only frames first ... end - 1 (of the whole movie's
  // numbering, drawn for k / 30 s), presented from time 0, without sound,
  // with the given tags in the file (see MovieWriter). The provider must be
  // warmed up to `first` beforehand (ThemeBase::warmUpBefore).
  void setPart(int64_t first, int64_t end, std::vector<std::pair<QByteArray, QByteArray>> tags);

 private:
  struct Job;
  std::shared_ptr<Job> job_;
  QString outputPath_;
  output::Protection protection_;
  int64_t bitrate_ = 0;
  QString preset_;
  EncoderEffort effort_ = EncoderEffort::Standard;
  int encoderCores_ = -1;
  int framesPerSecond_ = 30;
  MovieFormat format_ = MovieFormat::QuickTime;
  std::optional<std::pair<int64_t, int64_t>> part_;
  std::vector<std::pair<QByteArray, QByteArray>> partTags_;
};
