#pragma once
// A picture that is painted when it is first looked at, not when it is made.
//
// Themes work out what a frame shows (their smoothing, particles and layout)
// in order, frame after frame, but the painting that follows depends on
// nothing but the values they worked out. A theme hands those values to a
// Drawing instead of painting at once; whoever needs the pixels first (the
// preview's render of the tree, or one of the exporter's raster threads
// working on a snapshot of the tree, see View::snapshot) paints it, exactly
// once, and everyone after reads the same picture.
//
// The paint function owns copies of everything it reads (captured by value),
// so the theme may go on to the next frame while this one is still waiting to
// be painted. It runs at most once, on whichever thread asks first; other
// threads asking meanwhile wait for it. Once painted, the function (and what
// it captured, such as an earlier frame's Drawing) is let go.
#include <QImage>
#include <QRect>
#include <QSize>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace scene {

class Drawing {
 public:
  // paint fills `bitmap`: size pixels (at least 1 x 1), ARGB32_Premultiplied,
  // all transparent when it is called. It may replace the bitmap with another
  // picture of the same size (a filter's result, in any format).
  using Paint = std::function<void(QImage &bitmap)>;
  // What paint is handed: the transparent bitmap above, or (kSupplied) a
  // null picture for paint to replace with a whole picture of the size made
  // elsewhere (a filter's result), which spares making and clearing a
  // frame's worth of memory only to throw it away. A supplied picture that
  // is null or of another size gives the transparent bitmap after all.
  enum class Start { kTransparent, kSupplied };
  // reach: the pixels the picture may have other than transparent once
  // painted (none given: any of them). Views compose only that part,
  // which spares a pass over a whole frame for graphics that cover a strip
  // of it.
  Drawing(QSize size, Paint paint, std::optional<QRect> reach = std::nullopt,
          Start start = Start::kTransparent);
  Drawing(const Drawing &) = delete;
  Drawing &operator=(const Drawing &) = delete;

  // The size the picture will have, known without painting it.
  QSize size() const { return size_; }
  // Where the picture may be other than transparent, inside its rectangle
  // (possibly empty: nothing is painted).
  QRect reach() const { return reach_; }
  // The painted picture (painting it now if nobody has yet).
  const QImage &picture() const;
  // The same picture for drawing only its reach: outside reach() its pixels
  // may not have been cleared yet (a transparent bitmap is cleared only
  // inside its reach until someone asks for the whole picture), which spares
  // clearing a frame's worth of memory for graphics that cover a strip.
  const QImage &pictureInReach() const;
  // Whether picture() has been painted already.
  bool painted() const;

 private:
  QSize size_;
  QRect reach_;
  Start start_;
  mutable std::once_flag once_;
  mutable Paint paint_;
  mutable QImage picture_;
  mutable std::atomic<bool> painted_{false};
  // Set while painting: the bitmap was cleared inside the reach only; the
  // rest is cleared once, when the whole picture is first asked for.
  mutable bool clearedInReachOnly_ = false;
  mutable std::once_flag clearedOutside_;

  void paintOnce() const;
};

using DrawingPtr = std::shared_ptr<const Drawing>;

// A Drawing of `size` painted by `paint` (see Drawing::Paint).
inline DrawingPtr makeDrawing(QSize size, Drawing::Paint paint, std::optional<QRect> reach = std::nullopt) {
  return std::make_shared<const Drawing>(size, std::move(paint), reach);
}

// A Drawing of `size` whose paint supplies the whole picture (see
// Drawing::Start::kSupplied).
inline DrawingPtr makeSuppliedDrawing(QSize size, Drawing::Paint paint) {
  return std::make_shared<const Drawing>(size, std::move(paint), std::nullopt, Drawing::Start::kSupplied);
}

}  // namespace scene
