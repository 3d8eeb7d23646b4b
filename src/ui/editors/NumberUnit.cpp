/*
 * Picks how a number parameter is shown from its name and range, and formats stored values and
 * song times as text.
 */
#include "ui/editors/NumberUnit.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace editors {

NumberUnit numberUnit(const QString &name, float min, float max) {
  static const QRegularExpression time(QStringLiteral("\\b(time|duration)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression length(
      QStringLiteral("\\b(x|y|offset|size|width|height|radius|space|shadow|thickness|blur)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  // Time names are tested first, so "Duration" from 0 to 1 shows seconds rather than percent: a
  // span of 1 gets two decimals, a span over 5 gets one.
  if (name.contains(time)) return {1, max - min > 5 ? 1 : 2, QStringLiteral(" s")};
  // A range within 0 to 1 shows as percent: 0.256 × 100 with one decimal gives "25.6 %".
  if (min >= 0 && max <= 1) return {100, 1, QStringLiteral(" %")};
  if (name.contains(length)) return {1, max - min >= 50 ? 0 : 1, QStringLiteral(" pt")};
  // Whole-number ranges of counts ("Divisions", "Splits") still move in
  // fractions, so two decimals show where the slider is.
  return {1, std::fabs(max - min) >= 100 ? 0 : 2, QString()};
}

QString formatNumber(const NumberUnit &unit, double value) {
  return QString::number(value * unit.scale, 'f', unit.decimals) + unit.suffix;
}

QString formatSongTime(double seconds) {
  // Negative times clamp to 0. For example, 65.34 s rounds to 653 tenths, which gives 65 s, that
  // is 1 min 05, and 3 tenths: "1:05.3".
  const long tenths = std::lround(std::max(seconds, 0.0) * 10);
  const long s = tenths / 10;
  return QStringLiteral("%1:%2.%3").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0')).arg(tenths % 10);
}

}  // namespace editors
