/*
 * Shows "position / total" in a fixed-width font, polling two callbacks every 100 ms while visible
 * and changing the text only when it differs. Times are floored to whole tenths.
 */
#include "ui/player/TimeReadout.h"

#include <QFontDatabase>
#include <cmath>

TimeReadout::TimeReadout(QWidget *parent) : QLabel(parent) {
  setObjectName(QStringLiteral("timeReadout"));
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // The point size stays at least 10.
  f.setPointSizeF(std::max(10.0, font().pointSizeF()));
  setFont(f);
  setStyleSheet(QStringLiteral("QLabel { color: #e8e8e8; background: black; padding: 0 12px; }"));
  setAlignment(Qt::AlignCenter);
  setAccessibleName(QStringLiteral("Time"));
  setText(readout(0, 0));
  // 5999 s formats as "99:59.0", so the width covers two such times plus 26 points, two of them
  // beyond the 12-point side padding.
  setMinimumWidth(fontMetrics().horizontalAdvance(readout(5999, 5999)) + 26);
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &TimeReadout::refresh);
}

void TimeReadout::setSources(std::function<float()> position, std::function<float()> total) {
  position_ = std::move(position);
  total_ = std::move(total);
  refresh();
}

void TimeReadout::refresh() {
  const QString t = readout(position_ ? position_() : 0.0, total_ ? total_() : 0.0);
  if (t != QLabel::text()) setText(t);
}

QString TimeReadout::formatTime(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // Whole tenths, so the read-out never shows a time not yet reached.
  const long long tenths = (long long)(std::floor(seconds * 10 + 1e-6));
  const long long minutes = tenths / 600;
  const int secondsPart = int(tenths / 10 % 60), tenth = int(tenths % 10);
  return QStringLiteral("%1:%2.%3").arg(minutes).arg(secondsPart, 2, 10, QLatin1Char('0')).arg(tenth);
}

QString TimeReadout::readout(double position, double total) {
  return formatTime(position) + QStringLiteral(" / ") + formatTime(total);
}

void TimeReadout::showEvent(QShowEvent *event) {
  QLabel::showEvent(event);
  refresh();
  // Polling runs only while the label is shown, and refresh first brings the text up to date.
  timer_.start();
}

void TimeReadout::hideEvent(QHideEvent *event) {
  QLabel::hideEvent(event);
  timer_.stop();
}
