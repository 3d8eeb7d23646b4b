// Every theme's working memory stays within a multiple of its frame, whatever
// the proportions of its pictures and the length of its texts: the memory a
// theme takes while its pictures and texts are set and frames are drawn is
// measured through the address sanitizer's allocation hooks.
#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <vector>

#include "persistence/WritableFolder.h"
#include "support/TempDir.h"
#include "themes/SongFixtures.h"
#include "themes/framework/ThemeManager.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUORREL_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORREL_ALLOCATION_HOOKS 1
#endif
#endif

#ifdef QUORREL_ALLOCATION_HOOKS
// The address sanitizer's allocator interface (not every compiler ships its
// header).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                              void (*free_hook)(const volatile void *));
size_t __sanitizer_get_allocated_size(const volatile void *p);
}
#endif

namespace {

// Bytes allocated and not yet freed since counting started (frees of older
// memory count too), and the highest that reached.
std::atomic<bool> g_counting{false};
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

#ifdef QUORREL_ALLOCATION_HOOKS
void onMalloc(const volatile void *, size_t size) {
  if (!g_counting.load(std::memory_order_relaxed)) return;
  const long long live = g_live.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
  long long peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
}
void onFree(const volatile void *p) {
  if (!g_counting.load(std::memory_order_relaxed) || !p) return;
  g_live.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(p)));
}
#endif

bool installHooks() {
#ifdef QUORREL_ALLOCATION_HOOKS
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
  return installed;
#else
  return false;
#endif
}

// The highest memory in use above the start while fn runs.
template <class F>
long long peakWhile(F &&fn) {
  g_live = 0;
  g_peak = 0;
  g_counting = true;
  fn();
  g_counting = false;
  return g_peak.load();
}

struct Extreme {
  const char *what;
  QSize picture;  // every picture of the theme (empty: the theme's own)
  QString text;   // every text of the theme (empty: the theme's own)
};

QString words(int characters) {
  QString text;
  while (text.size() < characters) text += QStringLiteral("Breaking news from the desk ");
  return text.left(characters);
}

}  // namespace

// With every picture a sliver (1 x 20000, 20000 x 1) or every text very long
// (one unbroken word, ordinary words), a theme setting them and drawing
// frames never holds more than a fixed number of frame-sized bitmaps.
TEST(WorkingMemory, EveryThemeStaysWithinAMultipleOfItsFrame) {
  if (!installHooks()) GTEST_SKIP() << "needs the address sanitizer's allocation hooks";
  qtest::TempHome home;
  const auto engine = themetest::makeSong(home.file("song.wav"), 2.0, themetest::square(0.8));
  ASSERT_TRUE(engine && engine->isLoaded());
  constexpr int kWidth = 640, kHeight = 360;
  constexpr long long kFrameBytes = 4LL * kWidth * kHeight;
  // Frame bitmaps, blurred and scaled copies of pictures, text layers: a
  // theme holds a handful; the slivers once grew one to hundreds of frames.
  constexpr long long kMaxFrames = 24;

  const std::vector<Extreme> extremes = {
      {"picture 1 x 20000", QSize(1, 20000), {}},
      {"picture 20000 x 1", QSize(20000, 1), {}},
      {"one word of 64k characters", {}, QString(65536, QChar('W'))},
      {"64k characters of words", {}, words(65536)},
  };
  for (const Extreme &extreme : extremes) {
    QString pictureName;
    if (!extreme.picture.isEmpty()) {
      QImage sliver(extreme.picture, QImage::Format_RGB32);
      sliver.fill(Qt::darkCyan);
      pictureName =
          QStringLiteral("sliver%1x%2.png").arg(extreme.picture.width()).arg(extreme.picture.height());
      ASSERT_TRUE(sliver.save(WritableFolder::getPathToFileInWritablePath(pictureName), "PNG"));
    }
    for (int id = 0; id < ThemeManager::getNumThemes(); ++id) {
      SCOPED_TRACE(QStringLiteral("%1, theme %2").arg(extreme.what).arg(id).toStdString());
      ThemePtr theme = ThemeManager::createThemeByIndex(id, engine, Rect(0, 0, kWidth, kHeight), nullptr);
      ASSERT_TRUE(theme);
      theme->drawForTime(0.1f);
      const long long peak = peakWhile([&] {
        for (int i = 0; i < theme->getNumParameters(); ++i) {
          ThemeParameterPtr p = theme->getParameterWithIndex(i);
          if (p->type == ParameterTypeImage && !pictureName.isEmpty()) {
            if (p->valueList)
              for (Value &v : *p->valueList) v = Value::fromString(pictureName);
            theme->setParameterValue(Value::fromString(pictureName), i);
          } else if (p->type == ParameterTypeString && !extreme.text.isEmpty()) {
            if (p->valueList)
              for (Value &v : *p->valueList) v = Value::fromString(extreme.text);
            theme->setParameterValue(Value::fromString(extreme.text), i);
          }
        }
        for (const float t : {0.2f, 0.7f, 1.2f, 1.9f}) theme->drawForTime(t);
        theme->getUIImage();
      });
      RecordProperty(QStringLiteral("peak_%1_%2").arg(id).arg(extreme.what).toStdString(), int(peak >> 10));
      EXPECT_LE(peak, kMaxFrames * kFrameBytes)
          << "peak " << (peak >> 10) << " KB, frame " << (kFrameBytes >> 10) << " KB";
    }
  }
}
