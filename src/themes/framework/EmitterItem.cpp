/*
 * Implements the snow particle. The constructor draws its motion values, iterate ages, moves,
 * grows and fades it, and paint stamps a pre-tinted snowflake picture. The template is loaded once
 * per resource path into a locked cache. Each tint colour turns it into a Stamp of halving sizes,
 * and a locked cache of the four newest stamps is shared by all particles. spawnSnowParticle draws
 * x and y and then passes the same generator to the constructor, so a seeded particle is fixed by
 * its seed alone.
 */
#include "themes/framework/EmitterItem.h"

#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "scene/Resources.h"

namespace {

constexpr double kPi = 3.141592653589793;

// r mod n of a fresh value of the source, as a float.
float draw(FrameRandom &random, int n) {
  // next() is never negative, so n = 10000 gives 0 ... 9999; n must be positive.
  return static_cast<float>(random.next() % n);
}

// The snowflake picture, loaded once per resource path (tests and the command
// line may point the resource folder elsewhere).
struct TemplateCache {
  std::mutex mutex;
  QString path;
  bool loaded = false;
  QImage image;
};

TemplateCache &templateCache() {
  static TemplateCache cache;
  return cache;
}

}  // namespace

// The tinted template at a few sizes (each half the previous one), so a small
// flake is drawn from a picture close to its size rather than a blurry or
// aliased scale of the large one. Built once per (template, colour) and
// shared by every particle of that colour.
struct EmitterItem::Stamp {
  // The QImage cacheKey of the template this stamp was tinted from, used to match cached stamps.
  qint64 templateKey = 0;
  Colour colour;
  std::vector<QImage> levels;  // largest first
};

namespace {

std::shared_ptr<const EmitterItem::Stamp> makeStamp(const QImage &tmpl, const Colour &c);

struct StampCache {
  std::mutex mutex;
  std::vector<std::shared_ptr<const EmitterItem::Stamp>> recent;  // most recent last
};

StampCache &stampCache() {
  static StampCache cache;
  return cache;
}

}  // namespace

QImage EmitterItem::snowflakeTemplate() {
  const QString path = scene::resourcePath(QStringLiteral("snowflake.png"));
  TemplateCache &cache = templateCache();
  std::lock_guard lock(cache.mutex);
  // A new resolved path triggers a reload. A missing file is cached as null with loaded set, so it
  // is not retried until the path changes.
  if (!cache.loaded || cache.path != path) {
    cache.path = path;
    cache.loaded = true;
    cache.image = path.isEmpty() ? QImage() : QImage(path);
    if (!cache.image.isNull()) cache.image = cache.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  return cache.image;
}

EmitterItem::EmitterItem(Size size, Point pos, float scaleFactor, FrameRandom random) {
  frame_ = Rect(0, 0, size.width * scaleFactor, size.height * scaleFactor);
  alphaMultiplier = 1;
  // Turn rate in -0.1 ... 0.0999 radians per 30 fps frame.
  angleSpeed = draw(random, 10000) / 10000.0f * 0.2f - 0.1f;
  this->scaleFactor = scaleFactor;
  // Life time is 1 ... 5.
  lifeTime = draw(random, 5) + 1.0f;
  origSize = size;
  position = pos;
  angle = draw(random, 10000) / 10000.0f * 2.0f * static_cast<float>(kPi);
  // Speed is 0.4 ... about 150.4; for example a draw of 5000 gives 75.4.
  speed = draw(random, 10000) / 10000.0f * 150.0f + 0.4f;
  image = snowflakeTemplate();
}

void EmitterItem::setTintColor(const Colour &colour) {
  // Skips the work when the colour is unchanged and a stamp already exists or there is nothing to
  // tint. A particle with a null template still records the tint.
  if (tint_ && *tint_ == colour && (stamp_ || image.isNull())) return;
  tint_ = colour;
  stamp_.reset();
  if (image.isNull()) return;
  // Stamps are matched by the template's cacheKey and the colour, so particles sharing one
  // template and colour share one stamp.
  const qint64 key = image.cacheKey();
  StampCache &cache = stampCache();
  std::lock_guard lock(cache.mutex);
  for (const auto &s : cache.recent) {
    if (s->templateKey == key && s->colour == colour) {
      stamp_ = s;
      return;
    }
  }
  stamp_ = makeStamp(image, colour);
  cache.recent.push_back(stamp_);
  // Only the four newest stamps stay cached; a particle still holding an evicted one keeps it
  // alive through its shared_ptr.
  if (cache.recent.size() > 4) cache.recent.erase(cache.recent.begin());
}

void EmitterItem::iterate(float dt, float steps) {
  life += dt;
  if (life > lifeTime || life < 0) {
    // The owner may release this particle inside the call: touch nothing after.
    if (delegate) delegate->emitterItemDead(this);
    return;
  }
  angle += angleSpeed * steps;
  // The fade rises from 0 at birth to 1 at half the life and falls back to 0 at lifeTime. For
  // example, lifeTime 4 at life 1 gives about 0.707.
  const float fade = std::sin(static_cast<float>(life / lifeTime * kPi));
  position.x += std::sin(angle) * speed * dt * scaleFactor;
  position.y += std::cos(angle) * speed * dt * scaleFactor;
  const float p = parameters ? parameters->param : 0.0f;
  // Example: life 2 and param 0.5 give 3 * 2.5 = 7.5 times origSize times scaleFactor.
  const float growth = (life + 1) * (1 + 3 * p);
  setFrame(Rect(frame_.x, frame_.y, scaleFactor * origSize.width * growth,
                scaleFactor * origSize.height * growth));
  alpha_ = fade * alphaMultiplier;
}

void EmitterItem::paint(QPainter &painter, const Rect &) const {
  stamping().paint(painter);
}

EmitterItem::Stamping EmitterItem::stamping() const {
  return {stamp_, position, Size{frame_.width, frame_.height}, alpha_};
}

void EmitterItem::Stamping::paint(QPainter &painter) const {
  const double w = size.width, h = size.height;
  // The negated comparisons also reject NaN sizes and alphas.
  if (!stamp || stamp->levels.empty() || !(alpha > 0) || !(w > 0) || !(h > 0)) return;
  // The smallest prepared size that still covers the flake.
  const double need = std::max(w, h);
  const QImage *level = &stamp->levels.front();
  for (const QImage &l : stamp->levels) {
    // Levels run largest first, so this keeps the last one at least `need` wide. Widths 64, 32,
    // 16, 8 with need 20 pick 32; when none is wide enough, the largest stays.
    if (l.width() >= need) level = &l;
  }
  const double previousOpacity = painter.opacity();
  // The painter's opacity is multiplied rather than replaced and is restored afterwards, so later
  // drawing is unaffected.
  painter.setOpacity(previousOpacity * std::min(alpha, 1.0));
  painter.drawImage(QRectF(position.x - w / 2, position.y - h / 2, w, h), *level);
  painter.setOpacity(previousOpacity);
}

namespace {

std::shared_ptr<const EmitterItem::Stamp> makeStamp(const QImage &tmpl, const Colour &c) {
  auto stamp = std::make_shared<EmitterItem::Stamp>();
  stamp->templateKey = tmpl.cacheKey();
  stamp->colour = c;
  QImage tinted(tmpl.size(), QImage::Format_ARGB32_Premultiplied);
  tinted.fill(Qt::transparent);
  {
    // The painter is scoped so that it ends before the tinted image is copied into the levels.
    QPainter p(&tinted);
    p.fillRect(tinted.rect(), QColor::fromRgbF(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                                               std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a, 0.0f, 1.0f)));
    // DestinationIn keeps the colour fill only where the template has alpha, so the template's own
    // colours do not matter.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, tmpl);
  }
  stamp->levels.push_back(tinted);
  // Halves until a side is 8 or less; for example 64 x 64 gives 64, 32, 16 and 8.
  while (stamp->levels.back().width() > 8 && stamp->levels.back().height() > 8) {
    const QImage &last = stamp->levels.back();
    stamp->levels.push_back(
        last.scaled(last.width() / 2, last.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  return stamp;
}

}  // namespace

EmitterItemPtr spawnSnowParticle(int64_t index, const std::shared_ptr<EmitterItemParameters> &parameters,
                                 const Rect &frame, float scale, float flakeSize,
                                 std::optional<uint64_t> seed) {
  FrameRandom random = seed ? FrameRandom(*seed) : FrameRandom();
  const double width = frame.width, height = frame.height;
  // draw / 500 - 1 lies in [-1, 0.998]. Halved and times the width, it puts x in [0, width); a
  // draw of 0 gives 0, and 999 gives 0.999 * width.
  const float xOffset = static_cast<float>(width) * (draw(random, 1000) / 500.0f - 1.0f) * 0.5f;
  const double x = width / 2 + xOffset;
  const float yOffset = static_cast<float>(height) * (draw(random, 1000) / 500.0f - 1.0f) * 0.5f;
  const double y = height / 2 + yOffset;
  // The generator has already made two draws and is passed on by value, so the constructor's draws
  // continue the same sequence.
  auto item = std::make_shared<EmitterItem>(Size{flakeSize, flakeSize}, Point{x, y}, scale, random);
  item->setIndex(index);
  item->setParameters(parameters);
  return item;
}
