// The view toolkit's hot paths at the largest output size: blurring a picture
// for the cached background copies, and composing a typical theme frame.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include "scene/Fonts.h"
#include "scene/ImageUtils.h"
#include "scene/View.h"

namespace {

// One QGuiApplication is created on first call; argc and argv are static because Qt requires them
// to stay valid for the application's lifetime.
QGuiApplication *app() {
  static int argc = 1;
  static char name[] = "bench_scene";
  static char *argv[] = {name, nullptr};
  static QGuiApplication *instance = [] {
    // The offscreen platform is set before construction, since the application reads it when it is
    // created.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  return instance;
}

// A synthetic photo: a gradient plus 60 translucent ellipses, with the seed shifting hues and
// positions so different seeds give different pictures.
QImage photo(int w, int h, int seed) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  QLinearGradient g(0, 0, w, h);
  // Hues step 40 degrees per seed: seed 2 gives 80 at one end and 200 at the other.
  g.setColorAt(0, QColor::fromHsv(seed * 40 % 360, 200, 220));
  g.setColorAt(1, QColor::fromHsv((seed * 40 + 120) % 360, 180, 90));
  p.fillRect(img.rect(), g);
  for (int i = 0; i < 60; ++i) {
    p.setBrush(QColor::fromHsv((i * 37 + seed) % 360, 150, 200, 160));
    p.setPen(Qt::NoPen);
    // Centres wrap with modulo so every ellipse is centred inside the picture; radii cycle through
    // 40–89 by 30–99.
    p.drawEllipse(QPointF((i * 211 + seed * 13) % w, (i * 97 + seed * 7) % h), 40 + i % 50, 30 + i % 70);
  }
  return img;
}

void BM_Blur1080pRadius60(benchmark::State &state) {
  // Makes sure the Qt application exists before anything is painted.
  app();
  const QImage img = photo(1920, 1080, 1);
  for (auto _ : state) benchmark::DoNotOptimize(scene::gaussianBlur(img, 60));
}
BENCHMARK(BM_Blur1080pRadius60)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderThemeFrame1080p(benchmark::State &state) {
  app();
  using namespace scene;
  const double W = 1920, H = 1080;
  // Clipping is on because the pictures below grow past the root's bounds while zooming.
  View theme(Rect(0, 0, W, H));
  theme.setClipsToBounds(true);
  auto last = std::make_shared<ImageView>(Rect(0, 0, W, H));
  auto current = std::make_shared<ImageView>(Rect(0, 0, W, H));
  last->setImage(photo(1920, 1080, 2));
  current->setImage(photo(1920, 1080, 3));
  auto veil = std::make_shared<View>(Rect(0, 0, W, H));
  veil->setBackgroundColor(Colour{0.1f, 0.2f, 0.3f, 1});
  veil->setAlpha(0.3);
  auto graphics = std::make_shared<ImageView>(Rect(0, 0, W, H));
  QImage wave(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  wave.fill(Qt::transparent);
  {
    QPainter p(&wave);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    // Vertical lines every 4 px with half-length x·7 mod 200: x = 40 gives 280 mod 200 = 80, a
    // line from y 460 to 620.
    for (int x = 0; x < 1920; x += 4) p.drawLine(x, 540 - (x * 7 % 200), x, 540 + (x * 7 % 200));
  }
  graphics->setImage(wave);
  theme.addSubview(last);
  theme.addSubview(current);
  theme.addSubview(veil);
  theme.addSubview(graphics);
  // Four faces at sizes 60, 70, 80 and 90, one per label row.
  const char *fonts[] = {"AvenirNext-UltraLightItalic", "TimesNewRomanPS-ItalicMT", "Futura-Medium",
                         "Menlo-Bold"};
  for (int i = 0; i < 4; ++i) {
    auto label = std::make_shared<Label>(Rect(0, 150 + i * 220, W, 120));
    label->setFont(fontWithName(fonts[i], 60 + i * 10));
    label->setText(QString("Quorrel line %1").arg(i));
    label->setTextColor(Colour{1, 1, 1, 1});
    label->setTextAlignment(TextAlignmentCenter);
    // Odd rows are drawn at 60% opacity, so their text has to be blended.
    label->setAlpha(i % 2 ? 0.6 : 1.0);
    theme.addSubview(label);
  }
  double t = 0;
  for (auto _ : state) {
    // What a theme does per frame: zoom the pictures about their centre and
    // cross-fade them.
    const double z = (std::sin(t * 0.1) + 1) * 0.2 + 1;
    last->setBounds(Rect(0, 0, z * W, z * H));
    current->setBounds(Rect(0, 0, z * W, z * H));
    // The alpha of the current picture swings from 0 to 1 and back over 2π of t.
    current->setAlpha(0.5 + 0.5 * std::sin(t));
    benchmark::DoNotOptimize(theme.renderToImage());
    // t advances by one frame at 30 frames per second.
    t += 1.0 / 30;
  }
}
BENCHMARK(BM_RenderThemeFrame1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
