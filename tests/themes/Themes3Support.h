#pragma once
// Shared fixtures of the Bulger, Manic Cake Slicer and Kaleidoscope theme
// tests: a song whose level steps through known values, solid and patterned
// pictures written into the writable folder, and a per-channel comparison of
// pictures.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <cmath>

#include "Themes2Support.h"

namespace themes3 {

using namespace themes2;

// Five seconds: a quiet tone (0.2) for one second, a loud one (0.9) for two,
// then silence. Levels change inside the song so smoothing shows.
inline bool steppedSong(const QString &path) {
  return writeSong(path, 5 * 44100, [](int i, int c) {
    const double s = i / 44100.0;
    const double amp = s < 1 ? 0.2 : (s < 3 ? 0.9 : 0.0);
    return amp * std::sin(2 * M_PI * (c == 0 ? 330 : 495) * s);
  });
}

// A picture of one colour, saved as PNG into the writable folder.
inline bool writeSolidPicture(const QString &name, QColor colour, int w = 64, int h = 36) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image.save(Globals::getPathToFileInWritablePath(name), "PNG");
}

// A picture where every pixel differs from its neighbours: colour from the
// position, so any displacement by a lens shows.
inline QImage patternPicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, qRgb((x * 7) % 256, (y * 11) % 256, ((x + y) * 5) % 256));
  return image;
}

// Largest difference of one channel between two pictures of the same size
// (compared as non-premultiplied ARGB); 255 when sizes differ.
inline int maxChannelDifference(const QImage &a, const QImage &b) {
  if (a.size() != b.size() || a.isNull()) return 255;
  const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
  int worst = 0;
  for (int j = 0; j < x.height(); ++j) {
    const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(j));
    const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(j));
    for (int i = 0; i < x.width(); ++i) {
      worst = std::max({worst, std::abs(qRed(p[i]) - qRed(q[i])), std::abs(qGreen(p[i]) - qGreen(q[i])),
                        std::abs(qBlue(p[i]) - qBlue(q[i])), std::abs(qAlpha(p[i]) - qAlpha(q[i]))});
    }
  }
  return worst;
}

// Sets the transition factor and curve for one test and puts them back.
struct TransitionSettings {
  TransitionSettings(float factor, int curve) {
    Globals::setDefaultTransitionFactor(factor);
    Globals::setTransitionCurveType(curve);
  }
  ~TransitionSettings() {
    Globals::setDefaultTransitionFactor(0.2f);
    Globals::setTransitionCurveType(1);
  }
};

// Clears the foreground flag for one test and sets it again afterwards.
struct InBackground {
  InBackground() { Globals::setAppInForeground(false); }
  ~InBackground() { Globals::setAppInForeground(true); }
};

// Appends a list value at a marker position (fraction of the song).
inline void addListValue(ThemeBase &theme, int index, const Value &value, double marker) {
  ThemeParameterPtr p = theme.getParameterWithIndex(index);
  const size_t slot = p->valueList->size();
  p->valueList->push_back(value);
  (*p->timeline)[slot] = marker;
}

}  // namespace themes3
