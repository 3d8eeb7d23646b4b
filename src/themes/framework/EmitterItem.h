#pragma once
// A single snow particle: a tinted, snowflake-shaped square that wanders,
// grows and fades over its life and asks its owner for a replacement when it
// dies. The owner steps all particles and paints them into one bitmap per
// frame rather than keeping a view for each.
//
// The draws come in a fixed order: spawnSnowParticle takes x and y, then the
// particle takes its turn rate, life time, heading and speed. They come from
// std::rand() (unseeded), or from a generator seeded by the owner (see
// FrameRandom) so that a particle depends only on the frame that spawned it.
#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>

#include "scene/Geometry.h"
#include "themes/framework/FrameRandom.h"

class QPainter;
class EmitterItem;

// Growth of a particle: its drawn size is multiplied by 1 + 3 * param.
struct EmitterItemParameters {
  float param = 0;
};

class EmitterItemDelegate {
 public:
  virtual ~EmitterItemDelegate() = default;
  // The particle's life is over. The owner may replace (and release) it; the
  // particle touches nothing of itself after this call returns.
  virtual void emitterItemDead(EmitterItem *item) = 0;
};

class EmitterItem {
 public:
  // initWithSize:position:scaleFactor: (four random draws from `random`).
  EmitterItem(Size size, Point position, float scaleFactor, FrameRandom random = {});
  Q_DISABLE_COPY(EmitterItem)

  // Heading in radians: 0 moves along +y (down), pi/2 along +x.
  float angle = 0;
  // Distance per unit of life, before scaling.
  float speed = 0;
  // Centre of the particle in the owner's coordinates.
  Point position;
  // Length of the life, a whole number 1 ... 5.
  float lifeTime = 1;
  // Age; the particle lives while 0 <= life <= lifeTime.
  float life = 0;
  EmitterItemDelegate *delegate = nullptr;  // not owned
  Size origSize;
  float scaleFactor = 1;
  float angleSpeed = 0;
  float alphaMultiplier = 1;
  std::shared_ptr<EmitterItemParameters> parameters;
  int64_t index = 0;
  // The snowflake template (only its alpha matters); null when the resource
  // is missing, in which case nothing of the particle is drawn.
  QImage image;

  // The drawn size lives in the frame (its origin is not used for drawing);
  // the drawn opacity is alpha().
  void setFrame(const Rect &frame) { frame_ = frame; }
  Rect frame() const { return frame_; }
  double alpha() const { return alpha_; }
  std::optional<Colour> tintColor() const { return tint_; }

  void setTintColor(const Colour &colour);
  // Stored; they take effect at the next iterate().
  void setAlphaMultiplier(float a) { alphaMultiplier = a; }
  void setScaleFactor(float s) { scaleFactor = s; }
  void updateSize(Size size) { origSize = size; }
  void setDelegate(EmitterItemDelegate *d) { delegate = d; }
  void setParameters(std::shared_ptr<EmitterItemParameters> p) { parameters = std::move(p); }
  void setIndex(int64_t i) { index = i; }

  // One step of dt units of life. A step that takes the life past lifeTime
  // (or below 0) reports the death and changes nothing else. `steps` is the
  // share of a 30 fps frame the step stands for (0.5 at 60 fps): the heading
  // turns by angleSpeed per 30 fps frame.
  void iterate(float dt, float steps = 1);
  // Stamps the tinted snowflake, of the current size and opacity, centred on
  // the position. The rectangle is not used.
  void paint(QPainter &painter, const Rect &rect) const;

  // The snowflake template as the particles load it ("snowflake" resolved to
  // the resource file "snowflake.png"); null when there is none.
  static QImage snowflakeTemplate();

  // The tinted template, prepared once per colour and shared (internal).
  struct Stamp;

 private:
  Rect frame_;
  double alpha_ = 1;
  std::optional<Colour> tint_;
  std::shared_ptr<const Stamp> stamp_;
};

using EmitterItemPtr = std::shared_ptr<EmitterItem>;

// A new particle at a random place of the frame (its origin is ignored:
// positions lie in [0, width) x [0, height)), of size flakeSize x flakeSize
// scaled by `scale`. With a seed its draws come from FrameRandom(seed),
// else from std::rand().
EmitterItemPtr spawnSnowParticle(int64_t index, const std::shared_ptr<EmitterItemParameters> &parameters,
                                 const Rect &frame, float scale, float flakeSize,
                                 std::optional<uint64_t> seed = std::nullopt);
