/*
 * Shows one TimelineMarker per list value, with the same controls and pointer handling as the
 * other timeline view, plus a painted song outline and per-marker labels. Markers report moves
 * through markerMoved, which copies the parameter's timeline, replaces one entry and emits it as
 * an edited ParameterEdit. refresh reconciles the markers with the parameter after it changes,
 * moving them in place or rebuilding them. moveStarted and moveFinished carry the parameter's
 * index. setSong and setPeakSource feed snapping, the ruler, the labels' times and the outline,
 * and each repaints.
 */
#include "ui/editors/TimelineEditor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/editors/BeatRuler.h"
#include "ui/editors/EditorGeometry.h"
#include "ui/editors/EditorStyle.h"
#include "ui/editors/SlideAnimation.h"

using namespace editors;

TimelineEditor::TimelineEditor(const QRect &frame, const ThemeParameterPtr &p, QWidget *parent)
    : QWidget(parent), parameter_(p) {
  setGeometry(frame);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, timelineGrey());
  pal.setColor(QPalette::WindowText, Qt::white);
  setPalette(pal);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("Timeline of %1").arg(p->parameterName));

  closeButton_ = makeIconButton(this, QStringLiteral("chevron_back"), QStringLiteral("Back"));
  connect(closeButton_, &QPushButton::clicked, this, [this] { closeView(); });

  titleLabel_ = new QLabel(QStringLiteral("Editing \"%1\"").arg(p->parameterName), this);
  titleLabel_->setFont(editorFont(QStringLiteral("HelveticaNeue-Medium"), 16));
  titleLabel_->setStyleSheet(QStringLiteral("color: white;"));
  titleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);

  finetuneLabel_ = new QLabel(QStringLiteral("Finetune"), this);
  finetuneLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  finetuneLabel_->setFont(editorFont(QStringLiteral("HelveticaNeue-Medium"), 12));
  finetuneLabel_->setStyleSheet(QStringLiteral("color: white;"));
  finetuneLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);

  finetuneSwitch_ = new QCheckBox(this);
  finetuneSwitch_->setAccessibleName(QStringLiteral("Finetune"));
  finetuneSwitch_->setStyleSheet(QStringLiteral(
      "QCheckBox::indicator { width: 46px; height: 26px; border-radius: 13px; border: 2px solid white;"
      " background: #444444; }"
      "QCheckBox::indicator:checked { background: white; }"));
  connect(finetuneSwitch_, &QCheckBox::toggled, this, [this](bool on) { setFinetune(on); });

  // Under the markers, along the top edge where their stems start.
  ruler_ = new BeatRuler(this);
  ruler_->lower();
  placeOnBeatsButton_ = new QPushButton(QStringLiteral("Place on beats…"), this);
  placeOnBeatsButton_->setToolTip(
      QStringLiteral("Spread the values from the playhead, every few beats or bars"));
  placeOnBeatsButton_->setEnabled(false);
  connect(placeOnBeatsButton_, &QPushButton::clicked, this, [this] { emit placeOnBeatsRequested(); });

  rebuildMarkers();
  layoutChrome();
}

void TimelineEditor::setSong(double seconds, const BeatGrid &beats) {
  songSeconds_ = seconds;
  beats_ = beats;
  ruler_->setSong(seconds, beats);
  // The markers say where they are in the song's time.
  for (TimelineMarker *m : markers_) m->updateAccessibleName();
  placeOnBeatsButton_->setEnabled(!beats_.empty() && seconds > 0);
  // Repaints so the labels drawn in paintEvent gain or update their times.
  update();
}

void TimelineEditor::setPeakSource(std::function<float(float)> peaks) {
  peaks_ = std::move(peaks);
  update();
}

namespace {

// "1:05.3": minutes, seconds and tenths.
QString songTime(double seconds) {
  // 65.3 s gives 653 tenths: 653/600 = 1 minute, 653/10 % 60 = 5 shown as "05", and 653 % 10 = 3,
  // giving "1:05.3". Negative times count as 0.
  const long long tenths = std::llround(std::max(0.0, seconds) * 10);
  return QStringLiteral("%1:%2.%3")
      .arg(tenths / 600)
      .arg(int(tenths / 10 % 60), 2, 10, QLatin1Char('0'))
      .arg(int(tenths % 10));
}

}  // namespace

QString TimelineEditor::markerLabel(int slot) const {
  auto p = parameter();
  // With no parameter, no list or an out-of-range slot, the label is empty.
  if (!p || !p->valueList || slot < 0 || slot >= int(p->valueList->size())) return {};
  const Value &v = (*p->valueList)[size_t(slot)];
  QString value;
  switch (p->type) {
    case ParameterTypeFloat:
      value = QString::number(v.toFloat(), 'f', 2);
      break;
    case ParameterTypeColour:
      value = toQColor(v.toColour()).name().toUpper();
      break;
    case ParameterTypeString:
    case ParameterTypeFont:
      // Long texts are cut to 90 pixels with a trailing ellipsis.
      value = fontMetrics().elidedText(v.toString(), Qt::ElideRight, 90);
      break;
    default:
      // Types with no short text form are just numbered from 1.
      value = QStringLiteral("Value %1").arg(slot + 1);
      break;
  }
  const double position = p->timeline && slot < int(p->timeline->size()) ? (*p->timeline)[size_t(slot)] : 0;
  // The second line with the song time appears only once a song length is known.
  return songSeconds_ > 0 ? value + '\n' + songTime(position * songSeconds_) : value;
}

void TimelineEditor::paintEvent(QPaintEvent *event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  // The song's outline across the track, where the stems meet the song:
  // x = 50 + (W - 50) * fraction, one line every 3 points.
  const int top = BeatRuler::kHeight + 2, bottom = std::max(top + 10, height() - 72);
  const double mid = (top + bottom) / 2.0, half = (bottom - top) / 2.0;
  const double track = width() - 50;
  if (peaks_ && track > 3) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 38));
    for (double x = 0; x < track; x += 3) {
      // The peak, nominally 0 to 2, is halved and clamped to 0 to 1, then scaled by half the band.
      // A peak of 1.2 gives a bar 1.2 * half tall, centred on mid, and a bar is never under 1
      // point tall.
      const double d = std::clamp(double(peaks_(float(x / track))) * 0.5, 0.0, 1.0) * half;
      painter.drawRect(QRectF(50 + x, mid - d, 1.5, std::max(2 * d, 1.0)));
    }
  }
  // Each marker's value and time beside its head.
  QFont small = font();
  small.setPixelSize(11);
  painter.setFont(small);
  painter.setPen(QColor(255, 255, 255, 210));
  for (TimelineMarker *m : markers_) {
    const QPointF head = m->getCenter();
    // The label box starts 21 points right of the head centre and is centred on it vertically.
    painter.drawText(QRectF(head.x() + 21, head.y() - 16, 110, 32), Qt::AlignLeft | Qt::AlignVCenter,
                     markerLabel(m->index()));
  }
}

double TimelineEditor::snapPosition(double position) const {
  if (beats_.empty() || songSeconds_ <= 0) return position;
  // Same rule as the other timeline view: seconds are snapped to a beat and turned back into a
  // fraction clamped to 0.0001 to 1.
  return std::clamp(snapToBeat(beats_, position * songSeconds_) / songSeconds_, 0.0001, 1.0);
}

double TimelineEditor::stepToBeat(double position, int direction) const {
  if (beats_.empty() || songSeconds_ <= 0) return position;
  const int k = std::clamp(beats_.nearest(position * songSeconds_) + (direction > 0 ? 1 : -1), 0,
                           int(beats_.beats.size()) - 1);
  return std::clamp(beats_.beats[size_t(k)].time / songSeconds_, 0.0001, 1.0);
}

int TimelineEditor::index() const {
  auto p = parameter();
  // -1 stands for no parameter.
  return p ? p->index : -1;
}

void TimelineEditor::refresh() {
  auto p = parameter();
  const int n = p && p->valueList ? int(p->valueList->size()) : 0;
  // Only a change in list size rebuilds. Otherwise markers are moved in place, which keeps their
  // focus and selection.
  if (n != int(markers_.size())) {
    rebuildMarkers();
    return;
  }
  for (int k = 0; k < n; ++k)
    markers_[k]->setPosition(p->timeline && k < int(p->timeline->size()) ? (*p->timeline)[k] : 0.0, size());
  update();
}

void TimelineEditor::rebuildMarkers() {
  auto p = parameter();
  // A focused marker keeps the focus in the editor: the marker of the same
  // slot takes it back below (an undo changed the list under it).
  int focused = -1;
  for (TimelineMarker *m : markers_)
    if (m->hasFocus()) focused = m->index();
  // The focus is parked on the editor before the focused marker is deleted. The slot number is
  // remembered so focus can be handed back.
  if (focused >= 0) setFocus(Qt::OtherFocusReason);
  for (TimelineMarker *m : markers_) {
    m->hide();
    m->deleteLater();
  }
  markers_.clear();
  // The selection is dropped with the markers it may point at.
  movingMarker_ = nullptr;
  update();
  if (!p) return;
  const int n = p->valueList ? int(p->valueList->size()) : 0;
  for (int k = 0; k < n; ++k) {
    const double position = p->timeline && k < int(p->timeline->size()) ? (*p->timeline)[k] : 0.0;
    auto *marker = new TimelineMarker(size(), position, p, k, this);
    marker->setFinetune(finetuneSwitch_->isChecked());
    markers_.push_back(marker);
  }
  // Marker 0 on top; keyboard order follows the slots.
  for (int k = n - 1; k >= 0; --k) markers_[k]->raise();
  for (int k = 0; k < n; ++k) markers_[k]->show();
  for (int k = 0; k + 1 < n; ++k) setTabOrder(markers_[k], markers_[k + 1]);
  finetuneLabel_->raise();
  finetuneSwitch_->raise();
  closeButton_->raise();
  titleLabel_->raise();
  if (placeOnBeatsButton_) placeOnBeatsButton_->raise();
  // If the list shrank, focus goes to the last marker. For example, slot 4 focused with 3 values
  // left focuses marker 2.
  if (focused >= 0 && n > 0) markers_[size_t(std::min(focused, n - 1))]->setFocus(Qt::OtherFocusReason);
}

void TimelineEditor::layoutChrome() {
  const int W = width(), H = height();
  closeButton_->setGeometry(W - 45, 15, 30, 30);
  titleLabel_->setGeometry(15, H - 41, W, 30);
  finetuneLabel_->setGeometry(0, H - 67, W - 10, 30);
  const QSize s = finetuneSwitch_->sizeHint();
  finetuneSwitch_->setGeometry(W - 60, H - 40, std::max(s.width(), 50), std::max(s.height(), 30));
  ruler_->setGeometry(0, 0, W, BeatRuler::kHeight);
  const int bw = placeOnBeatsButton_->sizeHint().width();
  placeOnBeatsButton_->setGeometry(W - 80 - bw, H - 38, bw, 28);
}

void TimelineEditor::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  for (TimelineMarker *m : markers_) m->placeInEditor(size());
  layoutChrome();
}

void TimelineEditor::select(TimelineMarker *marker) {
  TimelineMarker *previous = movingMarker_;
  movingMarker_ = marker;
  if (previous) previous->update();
  if (!marker) return;
  marker->raise();
  finetuneLabel_->raise();
  closeButton_->raise();
  marker->update();
}

void TimelineEditor::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  std::vector<QPointF> centres;
  centres.reserve(markers_.size());
  for (TimelineMarker *m : markers_) centres.push_back(m->getCenter());
  const int k = pickMarker(centres, event->position());
  select(k >= 0 ? markers_[k] : nullptr);
  if (!movingMarker_) return;
  movingMarker_->setFocus(Qt::MouseFocusReason);
  movingMarker_->touchDown(event->position());
  dragging_ = true;
  // index() is the parameter's index, or -1 if the parameter is gone.
  emit moveStarted(index());
}

void TimelineEditor::mouseMoveEvent(QMouseEvent *event) {
  if (!movingMarker_ || !(event->buttons() & Qt::LeftButton)) return;
  movingMarker_->touchMove(event->position(), event->modifiers() & Qt::ShiftModifier);
}

void TimelineEditor::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && dragging_) {
    dragging_ = false;
    // Emitted only if the press began a drag.
    emit moveFinished(index());
  }
}

void TimelineEditor::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    closeView();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TimelineEditor::markerMoved(TimelineMarker *marker) {
  auto p = parameter();
  if (!p) return;
  update();  // its label
  // The edit works on a copy of the timeline, padded with 0.0 so the marker's slot exists.
  std::vector<double> positions = p->timeline.value_or(std::vector<double>{});
  if (int(positions.size()) <= marker->index()) positions.resize(marker->index() + 1, 0.0);
  positions[marker->index()] = marker->position();
  // The preview shows the moment just past the marker's position.
  emit edited(ParameterEdit::positions(p->index, std::move(positions),
                                       static_cast<float>(marker->position() + 0.00001)));
}

void TimelineEditor::markerStepped(TimelineMarker *marker) {
  // Unlike a pointer press, a key step only selects here. No moveStarted or moveFinished is
  // emitted from this method.
  select(marker);
}

void TimelineEditor::setFinetune(bool on) {
  for (TimelineMarker *m : markers_) m->setFinetune(on);
}

void TimelineEditor::closeView() {
  if (closing_) return;
  // Guards against closing twice, for example Escape and then the back button.
  closing_ = true;
  if (dragging_) {
    dragging_ = false;
    // An open drag is finished with the parameter index before the editor slides away.
    emit moveFinished(index());
  }
  const QRect f = geometry();
  // The editor slides down by its own height. closed is emitted and the editor deleted only when
  // the slide ends.
  slideTo(this, QRect(f.x(), f.y() + f.height(), f.width(), f.height()), [this] {
    emit closed();
    hide();
    deleteLater();
  });
}
