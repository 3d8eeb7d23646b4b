#include "themes/framework/EmitterItem.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "support/TempDir.h"

namespace {

struct Recorder : EmitterItemDelegate {
  std::vector<EmitterItem *> dead;
  void emitterItemDead(EmitterItem *item) override { dead.push_back(item); }
};

// A particle with a known state, independent of the random draws.
EmitterItemPtr knownParticle(float lifeTime, float scale = 2) {
  auto p = std::make_shared<EmitterItem>(Size{3, 3}, Point{100, 50}, scale);
  p->lifeTime = lifeTime;
  p->angle = 0.5f;
  p->angleSpeed = 0.05f;
  p->speed = 20;
  return p;
}

}  // namespace

// The draws come in a fixed order: x, y, then turn rate, life time, heading,
// speed. Replaying the same sequence gives the same particle.
TEST(EmitterItem, SpawnDrawsInOrderAndPlacesInsideTheFrame) {
  std::srand(1234);
  const int rx = std::rand(), ry = std::rand(), rTurn = std::rand(), rLife = std::rand(),
            rAngle = std::rand(), rSpeed = std::rand();
  std::srand(1234);
  auto params = std::make_shared<EmitterItemParameters>();
  // The frame's origin is not used.
  EmitterItemPtr p = spawnSnowParticle(7, params, Rect(500, 300, 640, 360), 1.6f, 2.25f);

  EXPECT_DOUBLE_EQ(p->position.x, 320.0 + static_cast<float>(640.0 * ((rx % 1000) / 500.0f - 1.0f) * 0.5f));
  EXPECT_DOUBLE_EQ(p->position.y, 180.0 + static_cast<float>(360.0 * ((ry % 1000) / 500.0f - 1.0f) * 0.5f));
  EXPECT_FLOAT_EQ(p->angleSpeed, (rTurn % 10000) / 10000.0f * 0.2f - 0.1f);
  EXPECT_FLOAT_EQ(p->lifeTime, static_cast<float>(rLife % 5 + 1));
  EXPECT_FLOAT_EQ(p->angle, (rAngle % 10000) / 10000.0f * 2.0f * static_cast<float>(M_PI));
  EXPECT_FLOAT_EQ(p->speed, (rSpeed % 10000) / 10000.0f * 150.0f + 0.4f);
  EXPECT_EQ(p->index, 7);
  EXPECT_EQ(p->parameters, params);
  EXPECT_EQ(p->origSize, (Size{2.25, 2.25}));
  EXPECT_FLOAT_EQ(p->scaleFactor, 1.6f);
  EXPECT_DOUBLE_EQ(p->frame().width, 2.25 * 1.6f);
  EXPECT_FLOAT_EQ(p->life, 0);
  EXPECT_FLOAT_EQ(p->alphaMultiplier, 1);

  for (int i = 0; i < 2000; ++i) {
    EmitterItemPtr q = spawnSnowParticle(i, nullptr, Rect(-50, -50, 640, 360), 1, 1);
    ASSERT_GE(q->position.x, 0);
    ASSERT_LT(q->position.x, 640);
    ASSERT_GE(q->position.y, 0);
    ASSERT_LT(q->position.y, 360);
    ASSERT_GE(q->lifeTime, 1);
    ASSERT_LE(q->lifeTime, 5);
    ASSERT_GE(q->angleSpeed, -0.1f);
    ASSERT_LT(q->angleSpeed, 0.1f);
  }
}

TEST(EmitterItem, StepMovesGrowsAndFades) {
  EmitterItemPtr p = knownParticle(4);
  p->iterate(1);
  EXPECT_FLOAT_EQ(p->life, 1);
  EXPECT_FLOAT_EQ(p->angle, 0.55f);  // turned before moving
  EXPECT_NEAR(p->position.x, 100 + std::sin(0.55f) * 20 * 1 * 2, 1e-4);
  EXPECT_NEAR(p->position.y, 50 + std::cos(0.55f) * 20 * 1 * 2, 1e-4);
  EXPECT_DOUBLE_EQ(p->frame().width, 2.0f * 3 * 2);  // scale * size * (life + 1)
  EXPECT_NEAR(p->alpha(), std::sin(0.25 * M_PI), 1e-6);

  // dt = 0: no ageing, no motion, no growth, but the heading still turns.
  const Point before = p->position;
  const double width = p->frame().width;
  p->iterate(0);
  EXPECT_FLOAT_EQ(p->life, 1);
  EXPECT_EQ(p->position, before);
  EXPECT_DOUBLE_EQ(p->frame().width, width);
  EXPECT_FLOAT_EQ(p->angle, 0.6f);
  EXPECT_NEAR(p->alpha(), std::sin(0.25 * M_PI), 1e-6);

  // Options take effect at the next step only.
  p->updateSize(Size{6, 6});
  p->setScaleFactor(1);
  p->setAlphaMultiplier(0.5f);
  EXPECT_DOUBLE_EQ(p->frame().width, width);
  p->iterate(0);
  EXPECT_DOUBLE_EQ(p->frame().width, 1.0f * 6 * 2);
  EXPECT_NEAR(p->alpha(), 0.5 * std::sin(0.25 * M_PI), 1e-6);
}

// At 60 frames per second a particle takes two half steps per 30 fps step:
// it turns, travels, grows and ages as far (to the first order in its turn).
TEST(EmitterItem, TwoHalfStepsGoAsFarAsOneStep) {
  EmitterItemPtr whole = knownParticle(4), halves = knownParticle(4);
  for (int i = 0; i < 3; ++i) {
    whole->iterate(0.4f);
    halves->iterate(0.2f, 0.5f);
    halves->iterate(0.2f, 0.5f);
  }
  EXPECT_FLOAT_EQ(halves->angle, whole->angle);
  EXPECT_FLOAT_EQ(halves->life, whole->life);
  EXPECT_DOUBLE_EQ(halves->frame().width, whole->frame().width);
  EXPECT_NEAR(halves->alpha(), whole->alpha(), 1e-6);
  // Travelled 3 x 0.4 x 20 x 2 = 48 units; the paths differ by the turn
  // taken halfway (0.025 rad per half step): about 0.2 units a step.
  EXPECT_NEAR(halves->position.x, whole->position.x, 1.0);
  EXPECT_NEAR(halves->position.y, whole->position.y, 1.0);
  EXPECT_GT(std::hypot(whole->position.x - 100, whole->position.y - 50), 40);
}

TEST(EmitterItem, LifeEndsStrictlyAfterLifeTime) {
  Recorder owner;
  // Exactly at lifeTime: still alive, fade sin(pi) ~ 0.
  EmitterItemPtr p = knownParticle(2);
  p->setDelegate(&owner);
  p->iterate(2);
  EXPECT_TRUE(owner.dead.empty());
  EXPECT_NEAR(p->alpha(), 0, 1e-6);
  EXPECT_DOUBLE_EQ(p->frame().width, 2.0f * 3 * 3);

  // lifeTime 1 stepped by 2: dies at its first step and never moves; a dead
  // particle stepped again reports again.
  EmitterItemPtr q = knownParticle(1);
  q->setDelegate(&owner);
  const double alpha = q->alpha();
  q->iterate(2);
  ASSERT_EQ(owner.dead.size(), 1u);
  EXPECT_EQ(owner.dead[0], q.get());
  EXPECT_EQ(q->position, (Point{100, 50}));
  EXPECT_FLOAT_EQ(q->angle, 0.5f);
  EXPECT_DOUBLE_EQ(q->frame().width, 6);
  EXPECT_EQ(q->alpha(), alpha);
  q->iterate(0);
  EXPECT_EQ(owner.dead.size(), 2u);

  // A negative age dies too; without a delegate the report goes nowhere.
  EmitterItemPtr r = knownParticle(3);
  r->iterate(-0.5f);
  EXPECT_FLOAT_EQ(r->angle, 0.5f);
}

TEST(EmitterItem, GrowthParameterMultipliesTheSize) {
  EmitterItemPtr plain = knownParticle(5);
  EmitterItemPtr grown = knownParticle(5);
  auto params = std::make_shared<EmitterItemParameters>();
  params->param = 1;
  grown->setParameters(params);
  plain->iterate(0.5f);
  grown->iterate(0.5f);
  EXPECT_DOUBLE_EQ(grown->frame().width, 4 * plain->frame().width);
  EXPECT_DOUBLE_EQ(grown->frame().height, 4 * plain->frame().height);
}

// The stamp is the tint cut to the flake, centred on the position, at the
// particle's opacity; without the snowflake resource nothing is drawn.
TEST(EmitterItem, PaintStampsATintedFlakeCentredOnThePosition) {
  ASSERT_FALSE(EmitterItem::snowflakeTemplate().isNull()) << "snowflake.png resource missing";
  auto p = std::make_shared<EmitterItem>(Size{20, 20}, Point{60, 40}, 1);
  p->lifeTime = 2;
  p->speed = 0;
  p->setTintColor(Colour{1, 0, 0, 1});
  p->iterate(1);  // mid-life: alpha 1, size 40
  ASSERT_NEAR(p->alpha(), 1, 1e-6);

  QImage canvas(120, 80, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    p->paint(painter, Rect(0, 0, 120, 80));
  }
  const QRgb centre = canvas.pixel(60, 40);
  EXPECT_GT(qAlpha(centre), 240);
  EXPECT_GT(qRed(centre), 240);
  EXPECT_LT(qGreen(centre), 10);
  int outside = 0, inside = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) {
      const bool inSquare = x >= 40 && x < 80 && y >= 20 && y < 60;
      (inSquare ? inside : outside) += qAlpha(canvas.pixel(x, y)) > 0;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 100);
  EXPECT_LT(inside, 40 * 40);  // cut to the flake, not a full square

  // Half the opacity through the alpha multiplier.
  p->setAlphaMultiplier(0.5f);
  p->iterate(0);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    p->paint(painter, Rect());
  }
  EXPECT_NEAR(qAlpha(canvas.pixel(60, 40)), 128, 3);

  // Missing resource: an empty mask, nothing drawn.
  qtest::TempHome empty;
  const QByteArray previous = qgetenv("QUORREL_RESOURCES");
  qputenv("QUORREL_RESOURCES", empty.path().toLocal8Bit());
  auto q = std::make_shared<EmitterItem>(Size{20, 20}, Point{60, 40}, 1);
  qputenv("QUORREL_RESOURCES", previous);
  EXPECT_TRUE(q->image.isNull());
  q->lifeTime = 2;
  q->setTintColor(Colour{1, 1, 1, 1});
  q->iterate(1);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    q->paint(painter, Rect());
  }
  int drawn = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) drawn += qAlpha(canvas.pixel(x, y)) > 0;
  EXPECT_EQ(drawn, 0);
}

// A seeded spawn depends on its seed only: the same seed gives the same
// particle whatever was drawn in between, and it leaves std::rand() alone.
TEST(EmitterItem, SeededSpawnDependsOnlyOnItsSeed) {
  const Rect frame(0, 0, 640, 360);
  auto same = [](const EmitterItemPtr &a, const EmitterItemPtr &b) {
    return a->position == b->position && a->angle == b->angle && a->speed == b->speed &&
           a->lifeTime == b->lifeTime && a->angleSpeed == b->angleSpeed;
  };
  std::srand(99);
  const int expectedNext = std::rand();
  std::srand(99);
  const EmitterItemPtr a = spawnSnowParticle(3, nullptr, frame, 1, 2, FrameRandom::seedFor(1.5f, 3));
  EXPECT_EQ(std::rand(), expectedNext);
  for (int i = 0; i < 50; ++i) spawnSnowParticle(i, nullptr, frame, 1, 2, FrameRandom::seedFor(i / 30.0f, i));
  EXPECT_TRUE(same(a, spawnSnowParticle(3, nullptr, frame, 1, 2, FrameRandom::seedFor(1.5f, 3))));
  // Neighbouring frames and slots give other particles.
  EXPECT_FALSE(
      same(a, spawnSnowParticle(3, nullptr, frame, 1, 2, FrameRandom::seedFor(1.5f + 1 / 30.0f, 3))));
  EXPECT_FALSE(same(a, spawnSnowParticle(4, nullptr, frame, 1, 2, FrameRandom::seedFor(1.5f, 4))));
}
