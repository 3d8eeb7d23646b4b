#pragma once
// The offline renderer: turns a frame provider (the theme, readied with
// prepareForExport) and its song into one movie file, as fast as the
// machine allows.
//
// The provider's ordered part (captureFrame: smoothing state, particles and
// layout, which carry from frame to frame) runs on one thread (the drawing
// thread), frame after frame. The frames it captures are painted and
// converted to YUV several at once (FramePipeline, which also describes how a
// frame is split), and one thread encodes them in order (H.264) and writes
// the movie. At most FramePipeline::defaultInFlight() frames are in flight,
// so a render takes as long as its slowest stage and its memory does not grow
// with the song.
//
// The drawing thread and the painters are threads of Qt's global pool, which
// gets one thread more while a render runs, so that every core paints frames
// (on two cores: two painters beside the drawing thread; on one core there is
// still one). Why there, and why no thread then waits for ever:
//  - Qt splits its own image scaling, conversion and transformed drawing
//    onto the global pool, and waits for the pieces, but only when called
//    from a thread that is not one of that pool's. On the pool's threads it
//    works alone, so neither the drawing thread nor a painter ever waits for
//    work queued on the pool. (Outside the pool, such a wait deadlocked: the
//    drawing thread waited for Qt's pieces queued behind frames that waited
//    for a Drawing it was painting.) It also keeps the pixels as they are:
//    Qt's split drawing of a transformed picture does not always give the
//    same pixels as its unsplit drawing, and Electro Flare's afterglow
//    carries any difference on from frame to frame.
//  - A painter waits for a scene::Drawing another thread is painting
//    (whoever asks first paints it). A Drawing only reads Drawings that
//    existed when it was made, so such waits never form a circle.
//  - Anyone painting may wait for its bands (scene::paintInBands: only on
//    pool threads that were idle when asked, so they run at once) and for
//    rows of scene::RowPool (whose caller shades rows too, so the rows it
//    waits for are on running threads; the rows are plain pixel loops that
//    call nothing of Qt's that splits).
//  - The drawing thread waits for room in the pipeline, the encoder for the
//    oldest frame. Frames start in order (the pool runs its queue first in,
//    first out) on pool threads that do not include the drawing thread, so
//    the oldest frame is always being painted while the drawing thread
//    waits.
// Other threads (the preview's) may still have Qt's pieces queued behind a
// render's frames; they wait a little longer, and nothing of a render waits
// for them.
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

  // Where the last finished render's time went, for the export benchmarks:
  // seconds the encoder thread waited for the next painted frame (the frame
  // was late: painting held the movie back) and seconds the drawing thread
  // waited for room among the frames in flight (the encoder held it back).
  // Zero until a render has reported its outcome.
  struct Waits {
    double encoderForFrames = 0;
    double drawingForRoom = 0;
  };
  Waits lastWaits() const;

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
