/*
 * Draws the timeline editor's time scale from a song length and a beat grid. setSong stores both
 * and asks for a repaint. paintEvent draws a tick per beat and a labelled mark every labelStep
 * seconds, placing both through xForTime so they line up with the markers. Nothing is drawn while
 * the length is not positive.
 */
#include "ui/editors/BeatRuler.h"

#include <QPainter>
#include <cmath>

namespace {
// Labels at least this far apart (points).
constexpr double kLabelSpacing = 70;
// Ticks closer than this are not drawn (a long song on a narrow editor).
constexpr double kTickSpacing = 3;
}  // namespace

BeatRuler::BeatRuler(QWidget *parent) : QWidget(parent) {
  // Clicks and drags pass through to the editor underneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(QStringLiteral("Beats"));
}

void BeatRuler::setSong(double seconds, const BeatGrid &beats) {
  seconds_ = seconds;
  beats_ = beats;
  setAccessibleDescription(
      beats_.empty()
          ? QString()
          : QStringLiteral("%1 BPM, %2 beats").arg(std::lround(beats_.tempo)).arg(beats_.beats.size()));
  update();
}

double BeatRuler::xForTime(double seconds) const {
  // With width 650 and a 120 s song, 60 s lies at 50 + 600 * 0.5 = 350.
  return seconds_ > 0 ? 50 + (width() - 50) * (seconds / seconds_) : 50;
}

double BeatRuler::labelStep() const {
  if (seconds_ <= 0) return 0;
  const double perSecond = (width() - 50) / seconds_;
  // Takes the first step whose labels land at least kLabelSpacing apart. At 5 px per second, 10 s
  // gives 50 px (too close) and 15 s gives 75 px, so the step is 15.
  for (double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0})
    if (step * perSecond >= kLabelSpacing) return step;
  return 1200.0;
}

void BeatRuler::paintEvent(QPaintEvent *) {
  if (seconds_ <= 0) return;
  QPainter painter(this);
  const int h = height();
  // Beats: short grey ticks; bar starts: taller white ones.
  const double perSecond = (width() - 50) / seconds_;
  // Seconds per beat times pixels per second. At 120 BPM and 5 px/s, beats are 2.5 px apart, under
  // kTickSpacing, so only bar starts (10 px apart) are drawn. A zero tempo gives a gap of 0, and
  // no ticks.
  const double beatGap = beats_.tempo > 0 ? 60.0 / beats_.tempo * perSecond : 0;
  const bool showBeats = beatGap >= kTickSpacing, showBars = beatGap * 4 >= kTickSpacing;
  for (const Beat &b : beats_.beats) {
    if (!(b.downbeat ? showBars : showBeats)) continue;
    // Rounding to a whole pixel plus 0.5 puts each 1-px line on a single pixel column, so it stays
    // sharp.
    const double x = std::round(xForTime(b.time)) + 0.5;
    painter.setPen(b.downbeat ? QPen(QColor(255, 255, 255, 230), 1.5) : QPen(QColor(255, 255, 255, 110), 1));
    painter.drawLine(QPointF(x, h), QPointF(x, b.downbeat ? h - 12 : h - 6));
  }
  // Time labels above the ticks.
  const double step = labelStep();
  QFont font = painter.font();
  font.setPixelSize(10);
  painter.setFont(font);
  painter.setPen(QColor(255, 255, 255, 170));
  // step is positive whenever seconds_ is. The 1e-9 lets the label at the song's very end survive
  // rounding in the repeated adding.
  for (double t = 0; t <= seconds_ + 1e-9; t += step) {
    const double x = xForTime(t);
    // Labels show whole seconds as m:ss, so 75 s reads 1:15.
    const int s = int(std::lround(t));
    painter.drawLine(QPointF(x, 0), QPointF(x, 4));
    painter.drawText(QPointF(x + 3, 10),
                     QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0')));
  }
}
