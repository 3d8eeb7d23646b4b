/*
 * A QCheckBox that paints itself as a switch. sizeHint makes room for the track, a gap and the
 * wider of the two translated words, and paintEvent draws the track, knob, focus ring and word
 * from isChecked, isEnabled and hasFocus.
 */
#include "ui/widgets/ToggleSwitch.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kTrackWidth = 40, kTrackHeight = 22, kGap = 8;
}

ToggleSwitch::ToggleSwitch(QWidget *parent) : QCheckBox(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

QSize ToggleSwitch::sizeHint() const {
  const QFontMetrics fm(font());
  const int text = std::max(fm.horizontalAdvance(tr("Off")), fm.horizontalAdvance(tr("On")));
  // The extra pixels give room for the track's outline; the height is the larger of the track plus
  // 4 and the font's line height.
  return {kTrackWidth + kGap + text + 2, std::max(kTrackHeight + 4, fm.height())};
}

void ToggleSwitch::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool on = isChecked();
  const QPalette &pal = palette();
  // The track starts 1 px in and is centred vertically, so its 1.5 px outline is not clipped at
  // the left edge.
  const QRectF track(1, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
  const double r = kTrackHeight / 2.0;
  QColor fill = on ? pal.color(QPalette::Highlight) : QColor(0x3a, 0x3a, 0x3a);
  // When disabled, both the on and off fills are darkened, so the state can still be told apart.
  if (!isEnabled()) fill = fill.darker(150);
  p.setPen(QPen(on ? fill.lighter(130) : QColor(0x9a, 0x9a, 0x9a), 1.5));
  p.setBrush(fill);
  p.drawRoundedRect(track, r, r);
  const double knob = kTrackHeight - 6;
  // The knob is 16 px, inset 3 px from the track's end: when on, its centre x is 1 + 40 − 3 − 8 =
  // 30.
  const QPointF centre(on ? track.right() - 3 - knob / 2 : track.left() + 3 + knob / 2, track.center().y());
  p.setPen(Qt::NoPen);
  p.setBrush(on ? Qt::white : QColor(0xc8, 0xc8, 0xc8));
  p.drawEllipse(centre, knob / 2, knob / 2);
  if (hasFocus()) {
    p.setPen(QPen(pal.color(QPalette::Highlight).lighter(150), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // The dotted focus ring lies 2 px outside the track, with its corner radius widened to match.
    p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), r + 2, r + 2);
  }
  p.setPen(pal.color(QPalette::WindowText));
  // The word fills the space from the track's end plus the gap to the widget's right edge.
  p.drawText(QRectF(track.right() + kGap, 0, width() - track.right() - kGap, height()),
             Qt::AlignVCenter | Qt::AlignLeft, on ? tr("On") : tr("Off"));
}
