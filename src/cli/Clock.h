// Durations as a progress line shows them: "mm:ss", or "h:mm:ss" from an hour
// on, and "--:--" while there is no estimate yet.
#pragma once

#include <QString>
#include <cmath>

namespace cli {

inline QString clock(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return "--:--";
  const int s = int(std::lround(seconds));
  return s >= 3600 ? QString("%1:%2:%3")
                         .arg(s / 3600)
                         .arg(s / 60 % 60, 2, 10, QChar('0'))
                         .arg(s % 60, 2, 10, QChar('0'))
                   : QString("%1:%2").arg(s / 60, 2, 10, QChar('0')).arg(s % 60, 2, 10, QChar('0'));
}

}  // namespace cli
