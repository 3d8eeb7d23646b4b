/*
 * Maps a quality index to a movie size and bit rate, and derives the bit-rate lookup and the
 * labels from that one switch.
 */
#include "export/ExportQuality.h"

#include <initializer_list>

ExportQuality exportQuality(int32_t quality) {
  switch (quality) {
    case 0:
      return {{848, 478}, 3000000};
    case 1:
      return {{1280, 720}, 6000000};
    default:
      return {{1920, 1080}, 12000000};
  }
}

int64_t exportBitrateForHeight(double height) {
  // Tallest first: a height of 900 fails 1080, passes 720 and gets 6000000; below 720 it falls
  // through to quality 0.
  for (const int32_t quality : {2, 1}) {
    const ExportQuality q = exportQuality(quality);
    if (height >= q.size.height) return q.bitrate;
  }
  return exportQuality(0).bitrate;
}

QString exportQualityLabel(int32_t quality) {
  const Size s = exportQuality(quality).size;
  return QStringLiteral("%1 \u00d7 %2").arg(int(s.width)).arg(int(s.height));
}
