#pragma once
// A source picture run through filters in order. The chain is built once per
// theme; per frame the theme only changes the filters' settings and calls
// render():
//
//   scene::FilterChain chain;                       // in initScene
//   auto &lens = chain.addFilter<scene::BulgeDistortionFilter>();
//   chain.setSource(picture);                       // when the picture changes
//   ...
//   lens.setVec2("center", x, y);                   // every frame
//   lens.setFloat("scale", k);
//   QImage frame = chain.render();
//
// A two-input filter (the blends) takes the running picture as its first
// input and the picture given with setSecondInput() as its second.
// A single filter can also be run on its own with Filter::process().
#include <QImage>
#include <memory>
#include <utility>
#include <vector>

#include "scene/filters/Filter.h"

namespace scene {

class FilterChain {
 public:
  // The picture the chain starts from, converted once to the chain's format.
  void setSource(const QImage &picture) { source_ = toFilterFormat(picture); }
  const QImage &source() const { return source_; }

  // Appends a filter owned by the chain; the reference stays valid for the
  // chain's life.
  template <class F, class... Args>
  F &addFilter(Args &&...args) {
    auto filter = std::make_unique<F>(std::forward<Args>(args)...);
    F &ref = *filter;
    ref.setThreadCount(threads_);
    steps_.push_back({std::move(filter), QImage()});
    return ref;
  }

  // The second picture of a two-input filter of this chain. False when the
  // filter is not in the chain or takes one picture.
  bool setSecondInput(const Filter &filter, const QImage &picture);

  int filterCount() const { return static_cast<int>(steps_.size()); }
  Filter &filter(int index) { return *steps_.at(static_cast<size_t>(index)).filter; }

  // Threads for every filter of the chain (0: all cores).
  void setThreadCount(int threads);

  // Runs the filters in order over the source and reads the result back (the
  // source itself when there are no filters). A null picture, with a warning,
  // without a source or when a step fails (a blend without its second picture).
  QImage render() const;

 private:
  struct Step {
    std::unique_ptr<Filter> filter;
    QImage second;
  };
  QImage source_;
  std::vector<Step> steps_;
  int threads_ = 0;
};

}  // namespace scene
