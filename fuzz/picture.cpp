// Pictures as themes get them: any bytes as a picture file, read within the
// picture bounds, then shown by the two themes whose bitmaps follow a
// picture's proportions (Bulger's lenses, Breaking News' foreground).
#include <QFile>

#include "FuzzSupport.h"
#include "Invariants.h"
#include "audio/AudioEngine.h"
#include "scene/ImageUtils.h"
#include "themes/framework/ThemeManager.h"

namespace {
ThemePtr g_bulger, g_news;
const Rect kFrame(0, 0, 64, 36);
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::startApplication();
  g_bulger = ThemeManager::createThemeByIndex(8, fuzz::song(), kFrame, nullptr);
  g_news = ThemeManager::createThemeByIndex(11, fuzz::song(), kFrame, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const QString path = fuzz::homeFile("fuzz-picture.png");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return 0;
  file.close();
  const QImage picture = scene::loadImage(path);
  if (!picture.isNull()) {
    const int w = picture.width(), h = picture.height();
    fuzz::require(w <= scene::kMaxPictureSide && h <= scene::kMaxPictureSide);
    fuzz::require(w <= h * scene::kMaxPictureProportion && h <= w * scene::kMaxPictureProportion);
  }
  for (const auto &[theme, index] : {std::pair{g_bulger, 0}, std::pair{g_news, 5}}) {
    if (!theme) continue;
    theme->setParameterValue(Value::fromString("fuzz-picture.png"), index);
    theme->imageChangedAtParamIndex(index);
    fuzz::require(!theme->frameForTime(0.5f, kFrame.size()).isNull());
  }
  return 0;
}
