// The store of filter results: pictures come back for reuse only once nobody
// holds them, never more than kMostKept wait, another size clears them, and
// a picture may outlive its store. Through FilterCopies: a result kept by a
// frame is never written over by a later run.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FilterReference.h"
#include "scene/filters/FilterCopies.h"
#include "scene/filters/PictureStore.h"
#include "scene/filters/StockFilters.h"

using namespace scene;
using filtertest::makePicture;
using filtertest::maxDifference;

TEST(PictureStore, HandsOutOnlyPicturesNobodyHolds) {
  PictureStore store;
  EXPECT_TRUE(store.take(QSize()).isNull());
  EXPECT_TRUE(store.take(QSize(0, 5)).isNull());

  QImage first = store.take(QSize(9, 4));
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.size(), QSize(9, 4));
  EXPECT_EQ(first.format(), kFilterFormat);
  const uchar *firstBuffer = first.constBits();
  first.fill(Qt::red);

  // Held (twice, as a frame and its view would): a second picture has its own buffer.
  QImage shown = first;
  const QImage second = store.take(QSize(9, 4));
  EXPECT_NE(second.constBits(), firstBuffer);
  EXPECT_EQ(store.spareCount(), 0);

  // Dropped by both holders: the buffer comes back and is handed out again.
  first = QImage();
  EXPECT_EQ(store.spareCount(), 0);
  shown = QImage();
  EXPECT_EQ(store.spareCount(), 1);
  QImage again = store.take(QSize(9, 4));
  EXPECT_EQ(again.constBits(), firstBuffer);
  EXPECT_EQ(store.spareCount(), 0);
  // Written without a copy being made (the picture is its holder's alone).
  EXPECT_EQ(again.bits(), firstBuffer);
}

TEST(PictureStore, KeepsAFewSparesOfTheLatestSizeAndOutlivesItsStore) {
  auto store = std::make_unique<PictureStore>();
  std::vector<QImage> many;
  for (int i = 0; i < PictureStore::kMostKept + 3; ++i) many.push_back(store->take(QSize(16, 8)));
  many.clear();
  EXPECT_EQ(store->spareCount(), PictureStore::kMostKept);

  // Another size: the spares of the old one go, and an old picture given back
  // later is not kept.
  QImage old = store->take(QSize(16, 8));
  const QImage other = store->take(QSize(12, 8));
  EXPECT_EQ(store->spareCount(), 0);
  old = QImage();
  EXPECT_EQ(store->spareCount(), 0);

  // A picture still held when the store goes stays readable and is freed
  // later (the sanitizer build checks both).
  QImage late = store->take(QSize(12, 8));
  late.fill(Qt::blue);
  store.reset();
  EXPECT_EQ(late.pixelColor(3, 3), QColor(Qt::blue));
  late = QImage();
}

TEST(PictureStore, FilterCopiesNeverWriteOverAResultStillHeld) {
  FilterCopies copies([] { return std::make_unique<BulgeDistortionFilter>(); });
  BulgeDistortionFilter settingsOf;
  const QImage picture = makePicture(40, 30, 5, true);
  auto lens = [&](float x) {
    settingsOf.setCenter(x, 0.5f);
    settingsOf.setRadius(0.3f);
    settingsOf.setScale(0.6f);
    return copies.process(settingsOf.settings(), [&](Filter &f) { return f.process(picture); });
  };
  BulgeDistortionFilter plain;
  plain.setCenter(0.3f, 0.5f);
  plain.setRadius(0.3f);
  plain.setScale(0.6f);
  const QImage expected = plain.process(picture);

  const QImage held = lens(0.3f);
  EXPECT_EQ(maxDifference(held, expected), 0);
  for (float x : {0.7f, 0.5f, 0.1f}) {
    const QImage later = lens(x);  // dropped at once: its buffer is reused
    EXPECT_NE(later.constBits(), held.constBits());
  }
  EXPECT_EQ(maxDifference(held, expected), 0);
}
