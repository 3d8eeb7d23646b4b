/*
 * Draws one value of a list parameter as a marker widget on a TimelineEditor and moves it along
 * the track. The constructor reads the value at `index` and picks how to show it: a 50-pixel
 * thumbnail for image parameters, a centred white label for strings, and otherwise only what
 * paintEvent draws from the parameter type. The editor handles pointer input and passes it on:
 * touchDown records the start, then each touchMove sends the pointer's change to applyMove, which
 * snaps unless `free`. Arrow keys go through moveBy instead. Every path that moves the marker
 * updates the accessible name and then calls editor_->markerMoved. The parameter is held weakly,
 * so painting stops once it is gone.
 */
#include "ui/editors/TimelineMarker.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/editors/EditorGeometry.h"
#include "ui/editors/EditorStyle.h"
#include "ui/editors/NumberUnit.h"
#include "ui/editors/PictureLoading.h"
#include "ui/editors/TimelineEditor.h"

using namespace editors;

TimelineMarker::TimelineMarker(const QSize &editorSize, double position, const ThemeParameterPtr &p,
                               int index, TimelineEditor *editor)
    : QWidget(editor), position_(position), index_(index), parameter_(p), editor_(editor) {
  // The editor handles the pointer; markers take keyboard focus only.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::TabFocus);
  // A missing list or an index at or past its end gives a default Value instead of reading out of
  // range.
  const Value value = (p->valueList && index < int(p->valueList->size())) ? (*p->valueList)[index] : Value();
  if (p->type == ParameterTypeImage) {
    // The 50x50 thumbnail is later used as the head's brush, shifted to (0, h - 50), so it covers
    // the circle of radius 17.5 centred at (25, h - 25).
    thumb_ = squareThumbnail(loadValueImage(value.toString()), 50, 0);
  } else if (p->type == ParameterTypeString) {
    text_ = new QLabel(value.toString(), this);
    text_->setAlignment(Qt::AlignCenter);
    text_->setFont(editorFont(QStringLiteral("HelveticaNeue"), 8));
    text_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  placeInEditor(editorSize);
  updateAccessibleName();
}

void TimelineMarker::placeInEditor(const QSize &editorSize) {
  const QRectF f = markerFrame(position_, index_, editorSize.width(), editorSize.height());
  // moveTo places the marker at position * trackWidth_; for example, an 850-wide editor gives a
  // 800-point track, so position 0.5 lands at x = 400.
  trackWidth_ = editorSize.width() - 50;
  setGeometry(QRect(qRound(f.x()), 0, 51, qRound(f.height())));
  // A 30x34 box at (10, h - 42) spans x 10 to 40 and y h - 42 to h - 8, which lies inside the head
  // circle (y h - 42.5 to h - 7.5).
  if (text_) text_->setGeometry(10, height() - 42, 30, 34);
}

void TimelineMarker::setPosition(double position, const QSize &editorSize) {
  // An unchanged position skips the re-layout and the rebuild of the accessible name.
  if (position == position_) return;
  position_ = position;
  placeInEditor(editorSize);
  updateAccessibleName();
}

QPointF TimelineMarker::getCenter() const {
  return markerHeadCentre(QRectF(geometry()));
}

void TimelineMarker::touchDown(QPointF point) {
  lastPoint_ = point;
  // rawX_ restarts from the shown x at each press, so no unsnapped offset from an earlier drag
  // carries over.
  rawX_ = x();
}

void TimelineMarker::touchMove(QPointF point, bool free) {
  // Only the change since the last point is passed on; finetune_ still slows the move inside
  // applyMove.
  applyMove(point.x() - lastPoint_.x(), false, free);
  lastPoint_ = point;
}

void TimelineMarker::moveBy(double dx, bool fine) {
  // With beats, a key step goes to the next beat (Shift: a fine step).
  if (editor_->snaps() && !fine) {
    // Only the sign of dx counts here: each key press asks the editor for the next or previous
    // beat.
    moveTo(editor_->stepToBeat(position_, dx > 0 ? 1 : -1));
    return;
  }
  // Keyboard steps start from where the marker is drawn and pass free = true, so fine steps are
  // never snapped.
  rawX_ = x();
  applyMove(dx, fine, true);
}

void TimelineMarker::applyMove(double dx, bool fine, bool free) {
  // The unsnapped x is kept in rawX_ even when the widget is drawn at a beat, so successive small
  // drags add up instead of restarting from the snapped place.
  const MarkerMove m = moveMarker(rawX_, dx, trackWidth_, finetune_ || fine);
  rawX_ = m.x;
  if (!free && editor_->snaps()) {
    moveTo(editor_->snapPosition(m.position));
    return;
  }
  move(qRound(m.x), y());
  position_ = m.position;
  updateAccessibleName();
  editor_->markerMoved(this);
}

void TimelineMarker::moveTo(double position) {
  position_ = position;
  // The x is derived from the position, for example 0.25 on an 800-point track gives x = 200.
  move(qRound(position * trackWidth_), y());
  updateAccessibleName();
  editor_->markerMoved(this);
}

void TimelineMarker::updateAccessibleName() {
  auto p = parameter_.lock();
  const QString name = p ? p->parameterName : QString();
  const double seconds = editor_ ? editor_->songSeconds() : 0.0;
  // Without a known song length the place is given as a percentage, for example 0.375 becomes "38
  // %".
  const QString at = seconds > 0 ? editors::formatSongTime(position_ * seconds)
                                 : QStringLiteral("%1 %").arg(qRound(position_ * 100));
  // Markers are numbered from 1 here, so index 0 is announced as "marker 1".
  setAccessibleName(QStringLiteral("%1, marker %2 at %3").arg(name).arg(index_ + 1).arg(at));
}

void TimelineMarker::keyPressEvent(QKeyEvent *event) {
  const bool fine = event->modifiers() & Qt::ShiftModifier;
  if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
    // Each key press asks for a 10-point step, and the editor is told afterwards through
    // markerStepped.
    moveBy(event->key() == Qt::Key_Left ? -10 : 10, fine);
    editor_->markerStepped(this);
    return;
  }
  // Other keys go to QWidget, so Tab and similar keys keep working.
  QWidget::keyPressEvent(event);
}

void TimelineMarker::paintEvent(QPaintEvent *) {
  auto p = parameter_.lock();
  if (!p) return;
  const double h = height();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(Qt::white, 2);
  painter.setPen(pen);
  QPainterPath stem;
  // The stem runs down the right edge, bends to the centre 20 points lower and stops above the
  // head; for h = 200 it passes (50,0), (50,60), (25,80) and (25,165).
  stem.moveTo(50, 0);
  stem.lineTo(50, 0.3 * h);
  stem.lineTo(25, 0.3 * h + 20);
  stem.lineTo(25, h - 35);
  painter.drawPath(stem);

  const QPointF centre(25, h - 25);
  const Value value =
      (p->valueList && index_ < int(p->valueList->size())) ? (*p->valueList)[index_] : Value();
  QBrush fill(timelineGrey());
  if (p->type == ParameterTypeColour) {
    fill = QBrush(toQColor(value.toColour()));
  } else if (p->type == ParameterTypeImage && !thumb_.isNull()) {
    fill = QBrush(thumb_);
    fill.setTransform(QTransform::fromTranslate(0, h - 50));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawEllipse(centre, 17.5, 17.5);
  if (p->type == ParameterTypeFloat) {
    // Parameters without a min or max use 0 for the missing bound.
    const double sweep = markerPieSweep(value.toFloat(), p->min.value_or(0), p->max.value_or(0));
    QPainterPath pie;
    pie.moveTo(centre);
    // Clockwise from twelve o'clock: Qt angles run counter-clockwise from three.
    pie.arcTo(QRectF(centre.x() - 17.5, centre.y() - 17.5, 35, 35), 90, -sweep * 180 / M_PI);
    pie.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(pie);
  }
  painter.setBrush(Qt::NoBrush);
  // The ring is drawn thicker while the marker has focus or is the one the editor is dragging.
  painter.setPen(QPen(Qt::white, hasFocus() || editor_->movingMarker() == this ? 3 : 2));
  painter.drawEllipse(centre, 17.5, 17.5);
}
