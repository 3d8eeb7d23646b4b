#pragma once
// Copies of one theme's filter for frames painted side by side. A filter
// keeps its settings (and tables built for its output size) in itself, so two
// frames can't run the same one at once: each run takes a free copy (or makes
// one), gives it the frame's settings, and puts it back for the next frame.
//
// At most kMostCopies exist; a run waits for one to come free. A filter
// already shades its rows on every core (RowPool), so a second copy only
// fills the gaps between one frame's passes. The copies' results come from
// one PictureStore, so a steady run of frames reuses the pictures of the
// frames before instead of allocating new ones.
#include <QImage>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "scene/filters/Filter.h"
#include "scene/filters/PictureStore.h"

namespace scene {

class FilterCopies {
 public:
  using Make = std::function<std::unique_ptr<Filter>()>;
  static constexpr int kMostCopies = 2;
  explicit FilterCopies(Make make) : make_(std::move(make)) {}

  // Runs `run` on a copy carrying `settings` and returns what it returns.
  QImage process(const Filter::Settings &settings, const std::function<QImage(Filter &)> &run) {
    std::unique_ptr<Filter> filter;
    {
      std::unique_lock lock(mutex_);
      freed_.wait(lock, [&] { return !free_.empty() || made_ < kMostCopies; });
      if (!free_.empty()) {
        filter = std::move(free_.back());
        free_.pop_back();
      } else {
        ++made_;
      }
    }
    if (!filter) {
      filter = make_();
      filter->setPictureStore(store_);
    }
    filter->applySettings(settings);
    QImage result = run(*filter);
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(filter));
    freed_.notify_one();
    return result;
  }

 private:
  Make make_;
  std::shared_ptr<PictureStore> store_ = std::make_shared<PictureStore>();
  std::mutex mutex_;
  std::condition_variable freed_;
  int made_ = 0;
  std::vector<std::unique_ptr<Filter>> free_;
};

}  // namespace scene
