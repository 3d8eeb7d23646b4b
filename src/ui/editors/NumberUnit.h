#pragma once
// The unit a number parameter is shown in. Parameters carry only a range, so
// the unit follows from the name and the range: times in seconds, fractions
// from 0 to 1 in percent, positions and sizes in points, anything else as a
// plain number.
#include <QString>

#include "parameters/ThemeParameter.h"

namespace editors {

struct NumberUnit {
  double scale = 1;  // shown value = stored value x scale
  int decimals = 2;
  QString suffix;  // " s", " %", " pt" or empty
};

NumberUnit numberUnit(const QString &parameterName, float min, float max);
inline NumberUnit numberUnit(const ThemeParameter &p) {
  return numberUnit(p.parameterName, p.min.value_or(0), p.max.value_or(1));
}

// "25.6 %": the stored value as the unit shows it.
QString formatNumber(const NumberUnit &unit, double value);
// A time of the song to a tenth of a second: "1:05.3".
QString formatSongTime(double seconds);

}  // namespace editors
