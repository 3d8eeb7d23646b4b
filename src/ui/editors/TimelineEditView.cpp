/*
 * Shows one TimelineEditMarker per list value, plus the back button, title, finetune switch, beat
 * ruler and place-on-beats button. A left press picks a marker by head centre with pickMarker,
 * selects and focuses it, and forwards later pointer moves to it. Markers store their positions
 * themselves and call updatePlayerPosition, which is passed to the delegate. moveStarted and
 * moveFinished bracket each drag or key step. setSong supplies the beat grid used by snaps,
 * snapPosition and stepToBeat. closeView slides the view down and deletes it.
 */
#include "ui/editors/TimelineEditView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "ui/editors/BeatRuler.h"
#include "ui/editors/EditorGeometry.h"
#include "ui/editors/EditorStyle.h"
#include "ui/editors/SlideAnimation.h"

using namespace editors;

TimelineEditView::TimelineEditView(const QRect &frame, const ThemeParameterPtr &p, float xoffset,
                                   TimelineUpdaterDelegate *delegate, QWidget *parent)
    : QWidget(parent), xoffset_m(xoffset), delegate_m(delegate), parameter_(p) {
  setGeometry(frame);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, timelineGrey());
  pal.setColor(QPalette::WindowText, Qt::white);
  setPalette(pal);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("Timeline of %1").arg(p->parameterName));

  closeBtn = makeIconButton(this, QStringLiteral("chevron_back"), QStringLiteral("Back"));
  connect(closeBtn, &QPushButton::clicked, this, [this] { closeView(); });

  parameterLabel = new QLabel(QStringLiteral("Editing \"%1\"").arg(p->parameterName), this);
  parameterLabel->setFont(editorFont(QStringLiteral("HelveticaNeue-Medium"), 16));
  parameterLabel->setStyleSheet(QStringLiteral("color: white;"));
  parameterLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

  finetuneLabel = new QLabel(QStringLiteral("Finetune"), this);
  finetuneLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  finetuneLabel->setFont(editorFont(QStringLiteral("HelveticaNeue-Medium"), 12));
  finetuneLabel->setStyleSheet(QStringLiteral("color: white;"));
  finetuneLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

  finetuneSwitch = new QCheckBox(this);
  finetuneSwitch->setAccessibleName(QStringLiteral("Finetune"));
  finetuneSwitch->setStyleSheet(QStringLiteral(
      "QCheckBox::indicator { width: 46px; height: 26px; border-radius: 13px; border: 2px solid white;"
      " background: #444444; }"
      "QCheckBox::indicator:checked { background: white; }"));
  connect(finetuneSwitch, &QCheckBox::toggled, this, [this](bool on) { finetuneChanged(on); });

  // Under the markers, along the top edge where their stems start.
  ruler = new BeatRuler(this);
  // Lowered so markers created later stack above the ruler.
  ruler->lower();
  placeOnBeatsBtn = new QPushButton(QStringLiteral("Place on beats…"), this);
  placeOnBeatsBtn->setToolTip(QStringLiteral("Spread the values from the playhead, every few beats or bars"));
  // Stays disabled until setSong supplies beats and a positive length.
  placeOnBeatsBtn->setEnabled(false);
  connect(placeOnBeatsBtn, &QPushButton::clicked, this, [this] { emit placeOnBeatsRequested(); });

  rebuildMarkers();
  layoutChrome();
}

void TimelineEditView::setSong(double seconds, const BeatGrid &beats) {
  songSeconds_ = seconds;
  beats_ = beats;
  ruler->setSong(seconds, beats);
  placeOnBeatsBtn->setEnabled(!beats_.empty() && seconds > 0);
}

double TimelineEditView::snapPosition(double position) const {
  if (beats_.empty() || songSeconds_ <= 0) return position;
  // The position fraction becomes seconds, is snapped to a beat, then becomes a fraction again,
  // clamped to 0.0001 to 1. For example, in a 200 s song, 0.1 gives 20 s; with the nearest beat at
  // 20.2 s the result is 0.101.
  return std::clamp(snapToBeat(beats_, position * songSeconds_) / songSeconds_, 0.0001, 1.0);
}

double TimelineEditView::stepToBeat(double position, int direction) const {
  if (beats_.empty() || songSeconds_ <= 0) return position;
  // The target beat is clamped to the first and last beat, so stepping forward from the last beat
  // stays on it.
  const int k = std::clamp(beats_.nearest(position * songSeconds_) + (direction > 0 ? 1 : -1), 0,
                           int(beats_.beats.size()) - 1);
  return std::clamp(beats_.beats[size_t(k)].time / songSeconds_, 0.0001, 1.0);
}

void TimelineEditView::rebuildMarkers() {
  auto p = parameter();
  for (TimelineEditMarker *m : markers) {
    m->hide();
    // Old markers are hidden at once and deleted later by the event loop.
    m->deleteLater();
  }
  markers.clear();
  // Cleared so no selection points at a marker being deleted.
  movingObject_m = nullptr;
  if (!p) return;
  const int n = p->valueList ? int(p->valueList->size()) : 0;
  for (int k = 0; k < n; ++k) {
    // A value with no timeline entry starts at position 0.
    const double position = p->timeline && k < int(p->timeline->size()) ? (*p->timeline)[k] : 0.0;
    auto *marker = new TimelineEditMarker(size(), position, p, k, this);
    marker->setFinetune(finetuneSwitch->isChecked());
    markers.push_back(marker);
  }
  // Marker 0 on top; keyboard order follows the slots.
  for (int k = n - 1; k >= 0; --k) markers[k]->raise();
  for (int k = 0; k < n; ++k) markers[k]->show();
  for (int k = 0; k + 1 < n; ++k) setTabOrder(markers[k], markers[k + 1]);
  finetuneLabel->raise();
  finetuneSwitch->raise();
  // The controls are raised after the markers so they stay above them.
  closeBtn->raise();
  parameterLabel->raise();
  placeOnBeatsBtn->raise();
}

void TimelineEditView::layoutChrome() {
  const int W = width(), H = height();
  closeBtn->setGeometry(W - 45, 15, 30, 30);
  parameterLabel->setGeometry(15, H - 41, W, 30);
  finetuneLabel->setGeometry(0, H - 67, W - 10, 30);
  const QSize s = finetuneSwitch->sizeHint();
  finetuneSwitch->setGeometry(W - 60, H - 40, std::max(s.width(), 50), std::max(s.height(), 30));
  ruler->setGeometry(0, 0, W, BeatRuler::kHeight);
  const int bw = placeOnBeatsBtn->sizeHint().width();
  // The button ends 80 points from the right edge, left of the finetune switch at W-60.
  placeOnBeatsBtn->setGeometry(W - 80 - bw, H - 38, bw, 28);
}

void TimelineEditView::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // Marker x positions depend on the width, so each marker is placed again.
  for (TimelineEditMarker *m : markers) m->placeInEditor(size());
  layoutChrome();
}

void TimelineEditView::select(TimelineEditMarker *marker) {
  TimelineEditMarker *previous = movingObject_m;
  movingObject_m = marker;
  // The previous marker is repainted so it drops its thick ring.
  if (previous) previous->update();
  if (!marker) return;
  // The selected marker goes above the others, and then the finetune label and back button go back
  // above it.
  marker->raise();
  finetuneLabel->raise();
  closeBtn->raise();
  marker->update();
}

void TimelineEditView::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  std::vector<QPointF> centres;
  centres.reserve(markers.size());
  for (TimelineEditMarker *m : markers) centres.push_back(m->getCenter());
  // A negative result means no head was hit, so a press on empty track clears the selection.
  const int k = pickMarker(centres, event->position());
  select(k >= 0 ? markers[k] : nullptr);
  if (!movingObject_m) return;
  // The marker takes focus so later arrow keys move it.
  movingObject_m->setFocus(Qt::MouseFocusReason);
  movingObject_m->touchDown(event->position());
  dragging_ = true;
  emit moveStarted();
}

void TimelineEditView::mouseMoveEvent(QMouseEvent *event) {
  if (!movingObject_m || !(event->buttons() & Qt::LeftButton)) return;
  // Holding Shift makes the move free, with no snapping.
  movingObject_m->touchMove(event->position(), event->modifiers() & Qt::ShiftModifier);
}

void TimelineEditView::mouseReleaseEvent(QMouseEvent *event) {
  // moveFinished is only emitted if a press actually started a drag.
  if (event->button() == Qt::LeftButton && dragging_) {
    dragging_ = false;
    emit moveFinished();
  }
}

void TimelineEditView::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    closeView();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TimelineEditView::markerStepped(TimelineEditMarker *marker) {
  select(marker);
  // A key step counts as a whole move, so both signals fire at once.
  emit moveStarted();
  emit moveFinished();
}

void TimelineEditView::updatePlayerPosition(float factor) {
  if (delegate_m) delegate_m->updatePlayerPosition(factor);
}

void TimelineEditView::finetuneChanged(bool on) {
  for (TimelineEditMarker *m : markers) m->setFinetune(on);
}

void TimelineEditView::closeView() {
  // closing_ stops a second close, for example Escape and then the back button.
  if (closing_) return;
  closing_ = true;
  // An open drag is finished before the view goes away, so every moveStarted gets its
  // moveFinished.
  if (dragging_) {
    dragging_ = false;
    emit moveFinished();
  }
  const QRect f = geometry();
  // The view slides down by its own height. Only when the slide ends is closed emitted and the
  // view deleted.
  slideTo(this, QRect(f.x(), f.y() + f.height(), f.width(), f.height()), [this] {
    emit closed();
    hide();
    deleteLater();
  });
}
