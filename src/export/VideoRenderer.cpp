#include "export/VideoRenderer.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtDebug>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "export/ExportQuality.h"
#include "export/FrameConverter.h"
#include "export/MovieWriter.h"
#include "scene/filters/RowPool.h"

namespace {

// A queue between two pipeline stages. push() waits while it is full, pop()
// while it is empty; close() lets the consumer drain what is left, abort()
// drops everything and releases both sides at once.
template <class T>
class BoundedQueue {
 public:
  explicit BoundedQueue(size_t capacity) : capacity_(capacity) {}

  bool push(T value) {
    std::unique_lock lock(mutex_);
    notFull_.wait(lock, [&] { return items_.size() < capacity_ || closed_; });
    if (closed_) return false;
    items_.push_back(std::move(value));
    notEmpty_.notify_one();
    return true;
  }

  std::optional<T> pop() {
    std::unique_lock lock(mutex_);
    notEmpty_.wait(lock, [&] { return !items_.empty() || closed_; });
    if (items_.empty()) return std::nullopt;
    std::optional<T> value(std::move(items_.front()));
    items_.pop_front();
    notFull_.notify_one();
    return value;
  }

  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    notEmpty_.notify_all();
    notFull_.notify_all();
  }

  void abort() {
    std::deque<T> dropped;
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      dropped.swap(items_);
      notEmpty_.notify_all();
      notFull_.notify_all();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable notEmpty_;
  std::condition_variable notFull_;
  std::deque<T> items_;
  size_t capacity_;
  bool closed_ = false;
};

struct DrawnFrame {
  int64_t index = 0;
  QImage image;
};

// Converter threads: frames are dealt round-robin, so each converter keeps
// its own order and the encoder reads them back in sequence. Two keep up
// with libx264 at every export size while the theme is drawn beside them.
constexpr int kConverterThreads = 2;
constexpr size_t kQueueDepth = 2;

template <class F>
void onMainThread(F &&f) {
  if (QCoreApplication *app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, std::forward<F>(f), Qt::QueuedConnection);
  else
    f();
}

enum class Outcome { Finished, Failed, Cancelled };

// A frame is megabytes, made on one thread and freed on another. glibc gives
// blocks that big their own mapping and unmaps them at every free, so each
// new frame paid for fresh zeroed pages (page faults on every row); kept in
// the heap, the next frame reuses the memory of the last.
void keepFramesInTheHeap() {
#ifdef __GLIBC__
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
  });
#endif
}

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

  std::vector<std::unique_ptr<BoundedQueue<DrawnFrame>>> drawn;
  std::vector<std::unique_ptr<BoundedQueue<movie::FramePtr>>> converted;
  // The drawing runs on a thread of Qt's global pool (the "VideoEncoderInputQueue":
  // the only thread drawing the provider). Qt's painter splits big fills and
  // image conversions into pieces for that same pool, except when the caller
  // is one of its threads; for a movie's frames the hand-offs (a thread
  // woken per piece) cost more than the pieces save, the more so on virtual
  // machines, while the encoder and converters keep the other cores busy.
  std::future<void> drawing;
  std::vector<std::thread> converters;
  std::thread encoder;

  std::mutex errorMutex;
  QString error;
  // Cores kept from the row pool for the encoder while the render runs.
  std::unique_ptr<scene::RowPool::Reservation> encoderCores;

  void abortQueues() {
    for (auto &q : drawn) q->abort();
    for (auto &q : converted) q->abort();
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
    const size_t lanes = drawn.size();
    for (int64_t i = 0;; ++i) {
      if (!running_ || failed) break;
      const int64_t k = first + i;
      if (end >= 0 && k >= end) break;
      const float t = float(k) / float(settings.framesPerSecond);
      if (!(t < total)) break;
      const float progress = end >= 0 ? float(i) / float(end - first) : t / total;
      onMainThread([callback = callback_, progress] { callback->videoRendererProgress(progress); });
      QImage image = provider_->frameForTime(t, size);
      // A provider without a picture ends the video here; the movie keeps the
      // frames so far and the whole song.
      if (image.isNull() || !running_) break;
      if (!drawn[size_t(i) % lanes]->push({i, std::move(image)})) break;
    }
    for (auto &q : drawn) q->close();
  }

  void convertLoop(size_t lane) {
    movie::FrameConverter converter(settings.width, settings.height);
    while (auto item = drawn[lane]->pop()) {
      movie::FramePtr frame = converter.convert(item->image);
      item->image = QImage();
      if (!frame) {
        fail("out of memory while converting a frame");
        break;
      }
      if (!converted[lane]->push(std::move(frame))) break;
    }
    converted[lane]->close();
  }

  void encodeLoop(const std::shared_ptr<Job> &self) {
    movie::MovieWriter writer;
    if (!failed && !writer.open(settings)) fail(writer.error());
    const size_t lanes = converted.size();
    for (int64_t k = 0; !failed; ++k) {
      auto frame = converted[size_t(k) % lanes]->pop();
      if (!frame || !running_) break;
      if (!writer.writeVideoFrame(std::move(*frame), k)) fail(writer.error());
    }
    if (failed || !running_) abortQueues();
    if (drawing.valid()) drawing.wait();
    for (auto &t : converters)
      if (t.joinable()) t.join();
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
  if (!preset_.isEmpty()) s.preset = preset_;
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

  for (int i = 0; i < kConverterThreads; ++i) {
    job->drawn.push_back(std::make_unique<BoundedQueue<DrawnFrame>>(kQueueDepth));
    job->converted.push_back(std::make_unique<BoundedQueue<movie::FramePtr>>(kQueueDepth));
  }
  if (job->failed) job->abortQueues();
  job_ = job;

  Job *j = job.get();
  auto drawingDone = std::make_shared<std::promise<void>>();
  j->drawing = drawingDone->get_future();
  QThreadPool *pool = QThreadPool::globalInstance();
  pool->reserveThread();  // starts at once even when the pool is busy
  pool->startOnReservedThread([j, drawingDone] {
    j->drawLoop();
    drawingDone->set_value();
  });
  for (int i = 0; i < kConverterThreads; ++i)
    j->converters.emplace_back([j, i] { j->convertLoop(size_t(i)); });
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
