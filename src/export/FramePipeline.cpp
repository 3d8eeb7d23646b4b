/*
 * Paints several frames at once on the pipeline's own threads and hands them back in the order
 * they were submitted. submit() queues a frame's raster on the painters, paint() runs it, converts
 * the picture to YUV and files the result in done_ under the frame's index, and next() waits for
 * the result at taken_. One mutex and one condition variable guard the counters, the results and
 * the stacks of reusable canvases and converters, and every change that could release a waiter
 * notifies all of them.
 */
#include "export/FramePipeline.h"

#include <algorithm>

#include "scene/filters/RowPool.h"

namespace movie {

FramePipeline::FramePipeline(int width, int height, int maxInFlight, int painters)
    : width_(width),
      height_(height),
      maxInFlight_(std::max(maxInFlight, 1)),
      yuv_(std::make_shared<YuvFramePool>(encodedSide(width), encodedSide(height))) {
  painters_.setObjectName("FramePainters");
  // More painters than maxInFlight_ would never get work: with 8 cores and maxInFlight 3, only 3
  // threads are started.
  painters_.setMaxThreadCount(std::min(painters > 0 ? painters : defaultPainters(), maxInFlight_));
}

FramePipeline::~FramePipeline() {
  // abort() wakes any caller blocked in submit() or next() and makes queued paints return at once;
  // the wait then lets running paints finish touching the members.
  abort();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return painting_ == 0; });
}

int FramePipeline::defaultInFlight() {
  // On a 2-core machine this gives 3.
  return std::max(scene::RowPool::availableCores(), 3);
}

int FramePipeline::defaultPainters() {
  return scene::RowPool::availableCores();
}

bool FramePipeline::submit(int64_t index, VideoFrameProviderDelegate::FrameRaster raster) {
  {
    std::unique_lock lock(mutex_);
    // submitted_ - taken_ counts frames captured but not yet taken: with maxInFlight 3, submitted
    // 5 and taken 2, the caller waits until next() takes frame 2.
    changed_.wait(lock, [&] { return aborted_ || closed_ || submitted_ - taken_ < maxInFlight_; });
    if (aborted_ || closed_) return false;
    // Set from the index rather than incremented, so it relies on indices arriving as 0, 1, 2, ...
    // in order.
    submitted_ = index + 1;
    // Counted before the task is queued, so the destructor's wait also covers tasks that have not
    // started yet.
    ++painting_;
  }
  painters_.start([this, index, raster = std::move(raster)] {
    paint(index, raster);
    std::lock_guard lock(mutex_);
    --painting_;
    changed_.notify_all();
  });
  return true;
}

void FramePipeline::paint(int64_t index, const VideoFrameProviderDelegate::FrameRaster &raster) {
  QImage canvas;
  {
    std::lock_guard lock(mutex_);
    if (aborted_) return;
    if (!canvases_.empty()) {
      canvas = std::move(canvases_.back());
      canvases_.pop_back();
    }
  }
  Result result;
  // The canvas is null when the stack is empty. A null raster or a null picture leaves a result
  // with no frame and failed unset, which ends the video.
  QImage picture = raster ? raster(std::move(canvas)) : QImage();
  std::unique_ptr<FrameConverter> converter;
  if (!picture.isNull()) {
    converter = takeConverter();
    result.frame = converter->convert(picture);
    result.failed = !result.frame;
  }
  std::lock_guard lock(mutex_);
  // The converter goes back even after an abort, so the next paint reuses it.
  if (converter) converters_.push_back(std::move(converter));
  // Only a bitmap nothing else refers to can be painted over.
  if (!picture.isNull() && picture.isDetached() && int(canvases_.size()) < maxInFlight_)
    canvases_.push_back(std::move(picture));
  if (!aborted_) done_[index] = std::move(result);
}

std::unique_ptr<FrameConverter> FramePipeline::takeConverter() {
  {
    std::lock_guard lock(mutex_);
    if (!converters_.empty()) {
      auto converter = std::move(converters_.back());
      converters_.pop_back();
      return converter;
    }
  }
  return std::make_unique<FrameConverter>(width_, height_, yuv_);
}

void FramePipeline::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

void FramePipeline::abort() {
  // dropped is declared before the lock, so the dropped frames are freed after the mutex is
  // released.
  std::map<int64_t, Result> dropped;
  std::lock_guard lock(mutex_);
  aborted_ = true;
  dropped.swap(done_);
  changed_.notify_all();
}

std::optional<FramePipeline::Result> FramePipeline::next() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return aborted_ || done_.count(taken_) || (closed_ && taken_ >= submitted_); });
  if (aborted_) return std::nullopt;
  auto it = done_.find(taken_);
  if (it == done_.end()) return std::nullopt;
  Result result = std::move(it->second);
  done_.erase(it);
  ++taken_;
  // This wakes a submit() that is blocked on the in-flight limit.
  changed_.notify_all();
  return result;
}

}  // namespace movie
