/*
 * Runs the steps in order, each filter's output feeding the next; two-input steps also get the
 * picture stored by setSecondInput.
 */
#include "scene/filters/FilterChain.h"

#include <QDebug>

namespace scene {

bool FilterChain::setSecondInput(const Filter &filter, const QImage &picture) {
  for (Step &step : steps_) {
    // Matched by address: only the filter object added to this chain counts.
    if (step.filter.get() != &filter) continue;
    if (filter.inputCount() != 2) return false;
    step.second = toFilterFormat(picture);
    return true;
  }
  return false;
}

void FilterChain::setThreadCount(int threads) {
  threads_ = threads;
  for (Step &step : steps_) step.filter->setThreadCount(threads);
}

QImage FilterChain::render() const {
  if (source_.isNull()) {
    qWarning() << "Filter chain has no source picture";
    return {};
  }
  QImage current = source_;
  for (const Step &step : steps_) {
    current = step.filter->inputCount() == 2 ? step.filter->process(current, step.second)
                                             : step.filter->process(current);
    // A failed step ends the render, so no later filter gets a null picture.
    if (current.isNull()) return {};
  }
  return current;
}

}  // namespace scene
