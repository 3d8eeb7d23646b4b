/*
 * Shades the mirror kaleidoscope from per-pixel tables that depend only on the output size and
 * units. prepare() works out the units, then fetches or builds the Shape tables (each pixel's
 * angle and powered radius), and after them the Vignette tables (factors plus each row's non-zero
 * span) tied to that shape. Both kinds are built in parallel on the row pool and shared through a
 * process-wide cache. renderRows() reads the frame's settings once and passes each row's slice of
 * the tables to mirrorRow. It dereferences shape_ and vignette_ unchecked, so prepare() must run
 * first.
 */
#include "scene/filters/MirrorKaleidoscopeFilter.h"

#include <algorithm>
#include <mutex>

#include "scene/filters/RowPool.h"

namespace scene {

// The defaults follow the MirrorSetting order, so splits starts at 5, which gives a sector of
// 3.14159 / 5, about 0.628 rad.
MirrorKaleidoscopeFilter::MirrorKaleidoscopeFilter()
    : ShaderSettings(
          {"time", "globRotSpeed", "locRotSpeed", "zoom", "splits", "skew", "vignetteSize", "vignetteCurve"},
          {0, 0.3, 0.6, 1.4, 5, 0.001, 1, 0.8}) {}

namespace {

// The last tables built, for other copies of the filter that ask for the same
// ones (each copy holds its own until it needs others).
template <class Table>
class LastBuilt {
 public:
  // The tables `matches` accepts, or new ones from `build`.
  template <class Matches, class Build>
  std::shared_ptr<const Table> find(Matches matches, Build build) {
    std::lock_guard lock(mutex_);
    // The cache holds only a weak_ptr, so tables live only while some filter copy holds them; once
    // every copy lets go, lock() fails and they are built again.
    if (auto kept = last_.lock(); kept && matches(*kept)) return kept;
    // build runs under the lock, so a second copy asking for the same tables waits and then reuses
    // them instead of building its own.
    std::shared_ptr<const Table> made = build();
    last_ = made;
    return made;
  }

 private:
  std::mutex mutex_;
  std::weak_ptr<const Table> last_;
};

}  // namespace

void MirrorKaleidoscopeFilter::prepare(QSize outputSize, const Texture *) {
  // The divisors that turn 2s - 1 and 2t - 1 into the program's units: fixed
  // 16:9 ones, or the shorter side over each side.
  float unitX = 0.5625f, unitY = 1.0f;
  // For a 1080x1920 output, shorter is 1080, so unitX = 1 and unitY = 0.5625. The size check keeps
  // an empty output from dividing by zero.
  if (followsShape() && outputSize.width() > 0 && outputSize.height() > 0) {
    const float shorter = static_cast<float>(std::min(outputSize.width(), outputSize.height()));
    unitX = shorter / static_cast<float>(outputSize.width());
    unitY = shorter / static_cast<float>(outputSize.height());
  }
  const int threads = threadCount();
  auto sameShape = [&](const Shape &shape) {
    return shape.centres.width() == outputSize.width() && shape.centres.height() == outputSize.height() &&
           shape.unitX == unitX && shape.unitY == unitY;
  };
  if (!shape_ || !sameShape(*shape_)) {
    static LastBuilt<Shape> shapes;
    shape_ = shapes.find(sameShape, [&] {
      auto shape = std::make_shared<Shape>();
      shape->unitX = unitX;
      shape->unitY = unitY;
      shape->centres.resize(outputSize.width(), outputSize.height());
      const size_t pitch = static_cast<size_t>(shape->centres.pitch());
      shape->angle.resize(pitch * static_cast<size_t>(outputSize.height()));
      shape->radius.resize(shape->angle.size());
      // The same float steps as the per-pixel definition; the padding past
      // the width gets values too so that whole vectors stay defined.
      RowPool::shared().run(outputSize.height(), threads, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          const float uy = (shape->centres.t(y) * 2.0f - 1.0f) / unitY;
          const size_t row = pitch * static_cast<size_t>(y);
          for (size_t x = 0; x < pitch; ++x) {
            const float ux = (shape->centres.s(static_cast<int>(x)) * 2.0f - 1.0f) / unitX;
            shape->angle[row + x] = std::atan2(uy, ux);
            shape->radius[row + x] = std::pow(std::sqrt(ux * ux + uy * uy), 0.9f);
          }
        }
      });
      return shape;
    });
    // Drops the old vignette, and with it a hold on the old shape, before new tables are built.
    vignette_.reset();
  }
  const float vignetteSize = uniform(MirrorSetting::kVignetteSize),
              vignetteCurve = uniform(MirrorSetting::kVignetteCurve);
  auto sameVignette = [&](const Vignette &v) {  // NaN: never the same
    return v.shape == shape_ && v.size == vignetteSize && v.curve == vignetteCurve;
  };
  if (vignette_ && sameVignette(*vignette_)) return;
  static LastBuilt<Vignette> vignettes;
  vignette_ = vignettes.find(sameVignette, [&] {
    auto vignette = std::make_shared<Vignette>();
    vignette->shape = shape_;
    vignette->size = vignetteSize;
    vignette->curve = vignetteCurve;
    const simd::PixelCentres &centres = shape_->centres;
    const size_t pitch = static_cast<size_t>(centres.pitch());
    vignette->factor.resize(shape_->angle.size());
    vignette->span.resize(static_cast<size_t>(outputSize.height()));
    RowPool::shared().run(outputSize.height(), threads, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        // This uses t - 0.5 rather than 2t - 1, so the distance is |u| / 2. At the centre, base is
        // 1 and the factor is 1.
        const float cy = (centres.t(y) - 0.5f) / unitY;
        const size_t row = pitch * static_cast<size_t>(y);
        int first = outputSize.width(), last = -1;
        for (size_t x = 0; x < pitch; ++x) {
          const float cx = (centres.s(static_cast<int>(x)) - 0.5f) / unitX;
          const float base = 1.0f - std::sqrt(cx * cx + cy * cy) * vignetteSize;
          // A negative base becomes 0 instead of going to pow, which would give NaN for a
          // fractional curve.
          const float factor = base >= 0.0f ? std::pow(base, vignetteCurve) : 0.0f;
          vignette->factor[row + x] = factor;
          // Padding columns past the width get factors but never widen the span.
          if (factor != 0.0f && x < static_cast<size_t>(outputSize.width())) {
            first = std::min(first, static_cast<int>(x));
            last = static_cast<int>(x);
          }
        }
        // In a row with no non-zero factor, first stays at width and last at -1, so the span is
        // {width, width}. mirrorRow then clears the whole row without reading the picture.
        vignette->span[static_cast<size_t>(y)] = {first, std::max(first, last + 1)};
      }
    });
    return vignette;
  });
}

void MirrorKaleidoscopeFilter::renderRows(const PixelTarget &out, const Texture *in, int y0, int y1) const {
  simd::MirrorFrame frame;
  frame.rotation = uniform(MirrorSetting::kGlobRotSpeed);
  frame.sector = 3.14159f / uniform(MirrorSetting::kSplits);
  // With time 10 and locRotSpeed 0.6, the picture turns 6 rad.
  frame.turn = uniform(MirrorSetting::kTime) * uniform(MirrorSetting::kLocRotSpeed);
  frame.zoom = uniform(MirrorSetting::kZoom);
  frame.skew = uniform(MirrorSetting::kSkew);
  const simd::Source source = simd::sourceOf(in[0]);
  const size_t pitch = static_cast<size_t>(shape_->centres.pitch());
  for (int y = y0; y < y1; ++y) {
    // Rows in the tables are pitch floats apart, matching how prepare laid them out.
    const size_t row = pitch * static_cast<size_t>(y);
    const auto [from, to] = vignette_->span[static_cast<size_t>(y)];
    simd::mirrorRow(frame, source, shape_->angle.data() + row, shape_->radius.data() + row,
                    vignette_->factor.data() + row, out.row(y), out.width, from, to);
  }
}

}  // namespace scene
