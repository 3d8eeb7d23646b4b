#include "export/VideoRenderer.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtDebug>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "export/ExportQuality.h"
#include "export/FramePipeline.h"
#include "export/MovieWriter.h"
#include "scene/filters/RowPool.h"

namespace {

template <class F>
void onMainThread(F &&f) {
  if (QCoreApplication *app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, std::forward<F>(f), Qt::QueuedConnection);
  else
    f();
}

enum class Outcome { Finished, Failed, Cancelled };

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The bitmaps a theme paints a frame through (drawings, layers) are
// megabytes, made on one thread and freed on another. glibc gives blocks that
// big their own mapping and unmaps them at every free, so each frame paid for
// fresh zeroed pages (page faults on every row); kept in the heap, the next
// frame reuses the memory of the last. (The frame's own picture and its YUV
// frame are handed round by FramePipeline and never freed in between.)
void keepFramesInTheHeap() {
#ifdef __GLIBC__
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
  });
#endif
}

// One thread more in Qt's global pool while it lives: the drawing thread's,
// so that the frames get as many painters as there are cores. Renders add
// theirs up.
class GlobalPoolRoom {
 public:
  GlobalPoolRoom() { change(+1); }
  ~GlobalPoolRoom() { change(-1); }
  GlobalPoolRoom(const GlobalPoolRoom &) = delete;
  GlobalPoolRoom &operator=(const GlobalPoolRoom &) = delete;

 private:
  static void change(int by) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(pool->maxThreadCount() + by);
  }
};

}  // namespace

struct VideoRenderer::Job {
  std::shared_ptr<VideoFrameProviderDelegate> provider_;
  std::shared_ptr<VideoRendererDelegate> callback_;
  // Set from the start until the outcome is decided; cleared early by a cancel.
  std::atomic<bool> running_{true};
  // A stage failed: every stage stops.
  std::atomic<bool> failed{false};
  // Main thread only: the outcome has reached the delegate.
  bool delivered = false;

  float total = 0;
  // The frames drawn: first ... end - 1 (end < 0: up to the song's end).
  int64_t first = 0;
  int64_t end = -1;
  Size size;
  movie::MovieSettings settings;

  // Frames painted side by side between the ordered part and the encoder.
  std::unique_ptr<movie::FramePipeline> frames;
  // The ordered part runs on a thread of Qt's global pool (the
  // "VideoEncoderInputQueue": the only thread drawing the provider), as the
  // painters do; the pool has one thread more while the render runs, so the
  // ordered part takes none of the painters' (see the header).
  std::future<void> drawing;
  std::optional<GlobalPoolRoom> room;
  std::thread encoder;

  // Written by the drawing and the encoder thread, read once both are done.
  VideoRenderer::Waits waits;

  std::mutex errorMutex;
  QString error;
  // Cores kept from the row pool for the encoder while the render runs.
  std::unique_ptr<scene::RowPool::Reservation> encoderCores;

  void abortQueues() {
    if (frames) frames->abort();
  }

  void fail(const QString &why) {
    {
      std::lock_guard lock(errorMutex);
      if (error.isEmpty()) error = why;
    }
    failed = true;
    abortQueues();
  }

  void drawLoop() {
    for (int64_t i = 0;; ++i) {
      if (!running_ || failed) break;
      const int64_t k = first + i;
      if (end >= 0 && k >= end) break;
      const float t = float(k) / float(settings.framesPerSecond);
      if (!(t < total)) break;
      const float progress = end >= 0 ? float(i) / float(end - first) : t / total;
      onMainThread([callback = callback_, progress] { callback->videoRendererProgress(progress); });
      VideoFrameProviderDelegate::FrameRaster raster = provider_->captureFrame(t, size);
      // A provider without a picture ends the video here; the movie keeps the
      // frames so far and the whole song.
      if (!raster || !running_) break;
      const auto asked = Clock::now();
      if (!frames->submit(i, std::move(raster))) break;
      waits.drawingForRoom += secondsSince(asked);
    }
    frames->close();
  }

  void encodeLoop(const std::shared_ptr<Job> &self) {
    movie::MovieWriter writer;
    if (!failed && !writer.open(settings)) fail(writer.error());
    for (int64_t k = 0; !failed; ++k) {
      const auto asked = Clock::now();
      auto result = frames->next();
      // The first frame is waited for by any export (nothing is painted
      // before the render starts), so only the later ones count.
      if (k > 0) waits.encoderForFrames += secondsSince(asked);
      if (!result || !running_) break;
      if (result->failed) {
        fail("out of memory while painting or converting a frame");
        break;
      }
      // A frame without a picture ends the video, like a provider without one.
      if (!result->frame) break;
      if (!writer.writeVideoFrame(std::move(result->frame), k)) fail(writer.error());
    }
    // Frames past the end are dropped.
    abortQueues();
    if (drawing.valid()) drawing.wait();
    frames.reset();
    room.reset();
    encoderCores.reset();

    Outcome outcome = Outcome::Finished;
    QString failure;
    if (!running_) {
      outcome = Outcome::Cancelled;
    } else if (failed || !writer.finish()) {
      QString why;
      {
        std::lock_guard lock(errorMutex);
        why = failed ? error : writer.error();
      }
      qWarning("%s", qPrintable(QString("Video writing failed: %1").arg(why)));
      outcome = Outcome::Failed;
      failure = why;
    }
    running_ = false;
    onMainThread([self, outcome, failure] {
      if (self->encoder.joinable()) {
        // Without an event loop this runs on the encoder thread itself.
        if (self->encoder.get_id() == std::this_thread::get_id())
          self->encoder.detach();
        else
          self->encoder.join();
      }
      auto callback = std::move(self->callback_);
      self->provider_.reset();
      self->delivered = true;
      switch (outcome) {
        case Outcome::Finished:
          callback->videoRendererFinished(self->settings.path);
          break;
        case Outcome::Failed:
          callback->videoRendererFailedBecause(failure);
          callback->videoRendererFinished(std::nullopt);
          break;
        case Outcome::Cancelled:
          callback->videoRendererCancelled();
          break;
      }
    });
  }
};

VideoRenderer::VideoRenderer() = default;

VideoRenderer::~VideoRenderer() {
  if (job_ && !job_->delivered) {
    job_->running_ = false;
    job_->abortQueues();
    if (job_->encoder.joinable()) job_->encoder.join();
  }
}

void VideoRenderer::setOutputPath(const QString &path) {
  outputPath_ = path;
}
void VideoRenderer::setBitrate(int64_t bitsPerSecond) {
  bitrate_ = bitsPerSecond;
}
void VideoRenderer::setPreset(const QString &preset) {
  preset_ = preset;
}
void VideoRenderer::setFramesPerSecond(int fps) {
  framesPerSecond_ = fps;
}
void VideoRenderer::setFormat(MovieFormat format) {
  format_ = format;
}
void VideoRenderer::setEncoderCores(int cores) {
  encoderCores_ = cores;
}

void VideoRenderer::setPart(int64_t first, int64_t end, std::vector<std::pair<QByteArray, QByteArray>> tags) {
  part_ = {first, end};
  partTags_ = std::move(tags);
}

int VideoRenderer::defaultEncoderCores() {
  return 0;
}

VideoRenderer::Waits VideoRenderer::lastWaits() const {
  return job_ && job_->delivered ? job_->waits : Waits{};
}

bool VideoRenderer::isRendering() const {
  return job_ && job_->running_;
}

void VideoRenderer::cancelRendering() {
  if (job_) job_->running_ = false;
}

void VideoRenderer::renderWithProvider(std::shared_ptr<VideoFrameProviderDelegate> provider,
                                       std::shared_ptr<VideoRendererDelegate> callback) {
  // One render at a time: until the outcome of the last one has been
  // delivered, a new start changes nothing.
  if (job_ && !job_->delivered) return;
  if (!provider || !callback) {
    qWarning("VideoRenderer: a render needs a frame provider and a delegate");
    return;
  }
  keepFramesInTheHeap();
  auto job = std::make_shared<Job>();
  job->provider_ = std::move(provider);
  job->callback_ = std::move(callback);
  job->total = job->provider_->getTotalTime();

  // A previous movie at the path stays until the new one is complete (the
  // writer renames it into place).
  const QString path = outputPath_;

  job->size = job->callback_->videoRendererGetOutputSize();
  movie::MovieSettings &s = job->settings;
  s.path = path;
  s.protection = protection_;
  s.width = int(job->size.width);
  s.height = int(job->size.height);
  s.bitrate = bitrate_ > 0 ? bitrate_ : exportBitrateForHeight(job->size.height);
  if (part_) {
    job->first = part_->first;
    job->end = part_->second;
    s.tags = partTags_;
  } else {
    s.audioPath = job->provider_->pathForAudioFile();
  }
  s.framesPerSecond = framesPerSecond_;
  s.format = format_;
  const movie::EncoderSettings encoder = movie::encoderSettings(effort_);
  s.preset = preset_.isEmpty() ? encoder.preset : preset_;
  s.x264Options = preset_.isEmpty() ? encoder.x264Options : QString();
  const int encoderCores = encoderCores_ < 0 ? defaultEncoderCores() : encoderCores_;
  if (encoderCores > 0) {
    s.encoderThreads = encoderCores;
    job->encoderCores = std::make_unique<scene::RowPool::Reservation>(encoderCores);
  }

  if (path.isEmpty())
    job->fail("no output path was set");
  else if (s.width <= 0 || s.height <= 0)
    job->fail(QString("invalid video size %1 x %2").arg(job->size.width).arg(job->size.height));
  else if (s.audioPath.isEmpty() && !part_)
    job->fail("the frame provider names no song file");
  else if (!isSupportedFrameRate(s.framesPerSecond))
    job->fail(QString("unsupported frame rate %1 (30 or 60)").arg(s.framesPerSecond));

  job->frames = std::make_unique<movie::FramePipeline>(std::max(s.width, 1), std::max(s.height, 1),
                                                       movie::FramePipeline::defaultInFlight());
  if (job->failed) job->abortQueues();
  job_ = job;

  Job *j = job.get();
  auto drawingDone = std::make_shared<std::promise<void>>();
  j->drawing = drawingDone->get_future();
  j->room.emplace();
  QThreadPool *pool = QThreadPool::globalInstance();
  pool->reserveThread();  // starts at once even when the pool is busy
  pool->startOnReservedThread([j, drawingDone] {
    j->drawLoop();
    drawingDone->set_value();
  });
  j->encoder = std::thread([j, job] { j->encodeLoop(job); });
}

int VideoRenderer::frameCount(float seconds, int fps) {
  if (fps <= 0 || !(seconds > 0)) return 0;
  // The same float test the drawing loop makes, so the count matches it.
  int frames = int(std::max(0.0, std::floor(double(seconds) * fps)) - 1);
  frames = std::max(frames, 0);
  while (float(frames) / float(fps) < seconds) ++frames;
  return frames;
}
