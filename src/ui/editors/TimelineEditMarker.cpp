/*
 * Draws and moves one list value on the timeline track as a focusable widget, placed by
 * markerFrame and painted as a stem and head. The editor forwards pointer presses and drags
 * through touchDown and touchMove. Arrow keys arrive through keyPressEvent and moveBy. Each move
 * ends in storePosition, which writes position_m into the parameter's timeline at index_m,
 * refreshes the accessible name and scrubs the editor's player. rawX_ keeps the unsnapped x across
 * drag steps, so small pointer moves add up even while the visible marker sits on a beat.
 */
#include "ui/editors/TimelineEditMarker.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/editors/EditorGeometry.h"
#include "ui/editors/EditorStyle.h"
#include "ui/editors/ImageSaving.h"
#include "ui/editors/TimelineEditView.h"

using namespace editors;

TimelineEditMarker::TimelineEditMarker(const QSize &editorSize, double position, const ThemeParameterPtr &p,
                                       int index, TimelineEditView *editor)
    : QWidget(editor), position_m(position), index_m(index), parameter_(p), editor_(editor) {
  // The editor handles the pointer; markers take keyboard focus only.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::TabFocus);
  // With no list, or an index past its end, the marker shows a default Value.
  const Value value = (p->valueList && index < int(p->valueList->size())) ? (*p->valueList)[index] : Value();
  if (p->type == ParameterTypeImage) {
    // The image thumbnail is made once here and is used later as the head's fill in paintEvent.
    thumb_ = squareThumbnail(loadValueImage(value.toString()), 50, 0);
  } else if (p->type == ParameterTypeString) {
    text = new QLabel(value.toString(), this);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(editorFont(QStringLiteral("HelveticaNeue"), 8));
    text->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // The label lets pointer events pass through, like the marker itself, so presses on the head
    // still reach the editor.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  placeInEditor(editorSize);
  updateAccessibleName();
}

void TimelineEditMarker::placeInEditor(const QSize &editorSize) {
  const QRectF f = markerFrame(position_m, index_m, editorSize.width(), editorSize.height());
  // width_m is the track width, the editor width minus 50. setPosition maps a position to x =
  // position * width_m, so a 650-wide editor puts position 0.5 at x 300.
  width_m = editorSize.width() - 50;
  // The marker is 51 wide and spans from the top edge down to the frame's height. Its y is always
  // 0.
  setGeometry(QRect(qRound(f.x()), 0, 51, qRound(f.height())));
  if (text) text->setGeometry(10, height() - 42, 30, 34);
}

QPointF TimelineEditMarker::getCenter() const {
  return markerHeadCentre(QRectF(geometry()));
}

void TimelineEditMarker::touchDown(QPointF point) {
  lastpos_m = point;
  // A drag starts its raw x from where the marker currently is.
  rawX_ = x();
}

void TimelineEditMarker::touchMove(QPointF point, bool free) {
  // Only the horizontal change since the previous pointer point is used.
  applyMove(point.x() - lastpos_m.x(), false, free);
  lastpos_m = point;
}

void TimelineEditMarker::moveBy(double dx, bool fine) {
  // With beats, a key step goes to the next beat (Shift: a fine step).
  if (editor_->snaps() && !fine) {
    // With snapping on, a key step always jumps one beat whatever the size of dx. Only the sign of
    // dx matters here.
    setPosition(editor_->stepToBeat(position_m, dx > 0 ? 1 : -1));
    return;
  }
  // rawX_ is reseeded from the actual x because an earlier snapped drag may have left it
  // elsewhere.
  rawX_ = x();
  applyMove(dx, fine, true);
}

void TimelineEditMarker::applyMove(double dx, bool fine, bool free) {
  // Fine movement applies when either the finetune switch or the caller's fine flag is on.
  const MarkerMove m = moveMarker(rawX_, dx, width_m, finetune_m || fine);
  rawX_ = m.x;
  if (free || !editor_->snaps()) {
    move(qRound(m.x), y());
    position_m = m.position;
    storePosition();
  } else {
    // In snapped mode x comes from the snapped position, while rawX_ keeps the unsnapped value for
    // the next step.
    setPosition(editor_->snapPosition(m.position));
  }
}

void TimelineEditMarker::setPosition(double position) {
  position_m = position;
  move(qRound(position * width_m), y());
  storePosition();
}

void TimelineEditMarker::storePosition() {
  auto p = parameter_.lock();
  if (!p) return;
  // The timeline is created if absent and padded with 0.0 so index_m can be written. For example,
  // 2 entries and index 4 grow the timeline to 5.
  if (!p->timeline) p->timeline.emplace();
  if (int(p->timeline->size()) <= index_m) p->timeline->resize(index_m + 1, 0.0);
  (*p->timeline)[index_m] = position_m;
  updateAccessibleName();
  editor_->updatePlayerPosition(static_cast<float>(position_m + 0.00001));
}

void TimelineEditMarker::updateAccessibleName() {
  auto p = parameter_.lock();
  const QString name = p ? p->parameterName : QString();
  setAccessibleName(
      QStringLiteral("%1, value %2 at %3%").arg(name).arg(index_m + 1).arg(qRound(position_m * 100)));
}

void TimelineEditMarker::keyPressEvent(QKeyEvent *event) {
  const bool fine = event->modifiers() & Qt::ShiftModifier;
  if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
    // Left and Right move 10 points back or forward, then the editor selects this marker. Any
    // other key goes to QWidget.
    moveBy(event->key() == Qt::Key_Left ? -10 : 10, fine);
    editor_->markerStepped(this);
    return;
  }
  QWidget::keyPressEvent(event);
}

void TimelineEditMarker::focusInEvent(QFocusEvent *event) {
  QWidget::focusInEvent(event);
  // The repaint switches the head's ring between the 2- and 3-wide pen.
  update();
}

void TimelineEditMarker::focusOutEvent(QFocusEvent *event) {
  QWidget::focusOutEvent(event);
  update();
}

void TimelineEditMarker::paintEvent(QPaintEvent *) {
  auto p = parameter_.lock();
  if (!p) return;
  const double h = height();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(Qt::white, 2);
  painter.setPen(pen);
  QPainterPath stem;
  // The stem starts at the top of the right edge, runs down to 30% of the height, then slants to
  // the head's column at x 25.
  stem.moveTo(50, 0);
  stem.lineTo(50, 0.3 * h);
  stem.lineTo(25, 0.3 * h + 20);
  stem.lineTo(25, h - 35);
  painter.drawPath(stem);

  const QPointF centre(25, h - 25);
  const Value value =
      (p->valueList && index_m < int(p->valueList->size())) ? (*p->valueList)[index_m] : Value();
  QBrush fill(timelineGrey());
  if (p->type == ParameterTypeColour) {
    fill = QBrush(toQColor(value.toColour()));
  } else if (p->type == ParameterTypeImage && !thumb_.isNull()) {
    fill = QBrush(thumb_);
    // The texture origin is moved so the 50-point thumbnail covers x 0 to 50 and y h-50 to h,
    // which centres it on the head at (25, h-25).
    fill.setTransform(QTransform::fromTranslate(0, h - 50));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawEllipse(centre, 17.5, 17.5);
  if (p->type == ParameterTypeFloat) {
    // A missing min or max counts as 0.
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
  // The ring is drawn 3 wide while the marker has focus or is being dragged.
  painter.setPen(QPen(Qt::white, hasFocus() || editor_->movingObject() == this ? 3 : 2));
  painter.drawEllipse(centre, 17.5, 17.5);
}
