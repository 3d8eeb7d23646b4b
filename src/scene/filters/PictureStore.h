#pragma once
// Output pictures of one size, handed out again once nobody holds them.
//
// A filter's result lives only until its frame has been composed, and the
// next frame asks for a picture of the same size. A fresh allocation of that
// size is new memory the system has to find and clear page by page on first
// touch (33 MB for a 4K frame), on every frame and every thread at once; a
// picture taken from the store was touched before. The pictures wrap buffers
// of the store: when the last copy of one is destroyed (on any thread), its
// buffer goes back to the store, which keeps a few and frees the rest. The
// buffers live on while any picture holds them, even past the store.
#include <QImage>
#include <QSize>
#include <memory>

namespace scene {

class PictureStore {
 public:
  // Spare buffers kept at the most: about as many frames as are painted at
  // once, so that a steady export allocates nothing.
  static constexpr int kMostKept = 8;

  PictureStore();
  ~PictureStore();
  PictureStore(const PictureStore &) = delete;
  PictureStore &operator=(const PictureStore &) = delete;

  // A kFilterFormat picture of `size`, its pixels undefined, or a null
  // picture when memory runs out.
  QImage take(QSize size);

  // Spare buffers kept now (pictures given back and not taken again).
  int spareCount() const;

 private:
  struct Shelf;
  struct Loan;
  std::shared_ptr<Shelf> shelf_;
};

}  // namespace scene
