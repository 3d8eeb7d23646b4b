#include "scene/filters/PictureStore.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "scene/filters/Filter.h"

namespace scene {

// The spare buffers, shared with the pictures handed out so that a picture
// destroyed after the store still finds where to go.
struct PictureStore::Shelf {
  std::mutex mutex;
  qsizetype bytes = 0;  // the size of the buffers kept
  std::vector<void *> spare;

  ~Shelf() {
    for (void *buffer : spare) std::free(buffer);
  }
};

// What a picture carries to its cleanup: its buffer and where it goes back.
struct PictureStore::Loan {
  std::shared_ptr<Shelf> shelf;
  void *buffer;
  qsizetype bytes;
};

PictureStore::PictureStore() : shelf_(std::make_shared<Shelf>()) {}

PictureStore::~PictureStore() = default;

int PictureStore::spareCount() const {
  std::lock_guard lock(shelf_->mutex);
  return static_cast<int>(shelf_->spare.size());
}

QImage PictureStore::take(QSize size) {
  if (size.isEmpty()) return {};
  const qsizetype stride = 4 * static_cast<qsizetype>(size.width());
  const qsizetype bytes = stride * size.height();
  void *buffer = nullptr;
  {
    std::lock_guard lock(shelf_->mutex);
    if (shelf_->bytes != bytes) {
      // Another size: the spares are of no more use.
      for (void *old : shelf_->spare) std::free(old);
      shelf_->spare.clear();
      shelf_->bytes = bytes;
    }
    if (!shelf_->spare.empty()) {
      buffer = shelf_->spare.back();
      shelf_->spare.pop_back();
    }
  }
  if (!buffer) buffer = std::malloc(static_cast<size_t>(bytes));
  if (!buffer) return {};
  auto *loan = new (std::nothrow) Loan{shelf_, buffer, bytes};
  if (!loan) {
    std::free(buffer);
    return {};
  }
  auto giveBack = [](void *info) {
    std::unique_ptr<Loan> back(static_cast<Loan *>(info));
    {
      std::lock_guard lock(back->shelf->mutex);
      if (back->shelf->bytes == back->bytes && back->shelf->spare.size() < static_cast<size_t>(kMostKept)) {
        back->shelf->spare.push_back(back->buffer);
        return;
      }
    }
    std::free(back->buffer);
  };
  return QImage(static_cast<uchar *>(buffer), size.width(), size.height(), stride, kFilterFormat, giveBack,
                loan);
}

}  // namespace scene
