/*
 * Draws the player strip and turns pointer, key and accessibility input into signals for its
 * owner. Painting is stateless: peakLines and playheadRect are static helpers that lay out a bar
 * of any size, and timeAtX inverts playheadRect's mapping for pointer input. A 60 Hz timer
 * repaints and, when assistive technology is active, reports each new whole second of position. A
 * scrub runs press, move, release; touchDown_ carries it between events and hideEvent ends it if
 * the bar disappears. PlayerBarAccessible, installed once through a factory, exposes the position
 * as a slider value.
 */
#include "ui/player/PlayerBar.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "ui/widgets/ResourceIcon.h"

namespace {

QString clockText(float seconds) {
  const int s = std::max(0, int(std::floor(seconds)));
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// The bar as assistive technology sees it: a slider over the song whose value
// is the position in seconds; setting the value seeks.
class PlayerBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit PlayerBarAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Slider) {}

  // The factory creates this class only for objects whose key is "PlayerBar", which the cast
  // relies on.
  PlayerBar *bar() const { return static_cast<PlayerBar *>(widget()); }

  void *interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value)
      return QStringLiteral("%1 of %2").arg(clockText(bar()->position()), clockText(bar()->totalTime()));
    return QAccessibleWidget::text(t);
  }

  QVariant currentValue() const override { return double(bar()->position()); }
  // Values that are not numbers or not finite are dropped; others are clamped to 0 to total and
  // sent as a seek, so the bar never moves itself.
  void setCurrentValue(const QVariant &value) override {
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return;
    emit bar()->seekRequested(std::clamp(float(v), 0.0f, bar()->totalTime()));
  }
  QVariant maximumValue() const override { return double(bar()->totalTime()); }
  QVariant minimumValue() const override { return 0.0; }
  QVariant minimumStepSize() const override { return 1.0; }
};

static QAccessibleInterface *playerBarAccessibleFactory(const QString &key, QObject *object) {
  if (key == QLatin1String("PlayerBar") && object && object->isWidgetType())
    return new PlayerBarAccessible(static_cast<QWidget *>(object));
  return nullptr;
}

PlayerBar::PlayerBar(QWidget *parent) : QWidget(parent) {
  // The function-local static runs the lambda once per process, however many bars are made.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(playerBarAccessibleFactory);
    return true;
  }();
  (void)factoryInstalled;

  setObjectName(QStringLiteral("playerBar"));
  setAccessibleName(QStringLiteral("Song position"));
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(kHeight * 2, kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  resize(320, kHeight);

  playpause_ = new QToolButton(this);
  playpause_->setObjectName(QStringLiteral("playPause"));
  playpause_->setAutoRaise(true);
  playpause_->setFocusPolicy(Qt::TabFocus);
  playpause_->setIconSize(QSize(22, 22));
  playpause_->setStyleSheet(
      QStringLiteral("QToolButton { border: none; background: transparent; color: white; }"
                     "QToolButton:hover { background: #262626; }"
                     "QToolButton:pressed { background: #333333; }"
                     "QToolButton:focus { border: 1px solid #f5c400; }"));
  connect(playpause_, &QToolButton::clicked, this, &PlayerBar::playPauseClicked);
  // Sets the play icon, names and tooltip before the first paint.
  setPlayingVisual(false);

  // 60 ticks per second from whole-millisecond intervals: 17, 17, 16 ms.
  refresh_.setTimerType(Qt::PreciseTimer);
  refresh_.setInterval(17);
  connect(&refresh_, &QTimer::timeout, this, &PlayerBar::update60Hz);
}

PlayerBar::~PlayerBar() = default;

void PlayerBar::setPeakSource(PeakSource source) {
  peaks_ = std::move(source);
  update();
}

void PlayerBar::setPositionSource(PositionSource source) {
  positionSource_ = std::move(source);
  update();
}

void PlayerBar::setTotalTime(float seconds) {
  // Non-finite, zero or negative lengths are stored as 0, which makes playheadRect put the
  // playhead at x = H.
  totalTime_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
  update();
}

float PlayerBar::position() const {
  if (!positionSource_) return 0.0f;
  const float p = positionSource_();
  return std::isfinite(p) ? p : 0.0f;
}

void PlayerBar::setHalted(bool halted) {
  halted_ = halted;
  updateRefreshTimer();
}

void PlayerBar::setPlayingVisual(bool playing) {
  playing_ = playing;
  playpause_->setIcon(resourceIcon(playing ? QStringLiteral("pause") : QStringLiteral("play")));
  const QString action = playing ? QStringLiteral("Pause") : QStringLiteral("Play");
  playpause_->setAccessibleName(action);
  playpause_->setToolTip(action + QStringLiteral(" (Space)"));
  // Text stands in when the icon resource yields no image.
  if (playpause_->icon().isNull()) playpause_->setText(action);
}

// Example: W = 320, H = 50 gives a 270-point track and 67 lines at x = 50, 54 ... 314, each
// sampling the peak at 4i / 270; a peak of 0.5 gives d = 12.5, a line from y 12.5 and 25 high.
std::vector<QRectF> PlayerBar::peakLines(const QSizeF &size, const PeakSource &peaks) {
  const double w = size.width(), h = size.height(), tw = h;
  const int a = int(w - tw);
  std::vector<QRectF> lines;
  // A track 3 points wide or narrower gets no lines.
  if (a <= 3) return lines;
  const int n = a / 4;
  lines.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    const float p = peaks ? peaks(float(4 * i) / float(a)) : 0.0f;
    const double d = h * (double(std::isfinite(p) ? p : 0.0f) * 0.5);
    lines.emplace_back(tw + 4 * i, h / 2 - d, 1.0, std::max(2 * d, 1.0));
  }
  return lines;
}

QRectF PlayerBar::playheadRect(const QSizeF &size, float position, float totalTime) {
  const double w = size.width(), h = size.height();
  // Example: 30 s of 120 s on a 320x50 bar gives factor 0.25, x = 50 + 270 * 0.25 = 117.5, a rect
  // from 116 to 119.
  double factor = totalTime > 0 ? double(position) / double(totalTime) : 0.0;
  if (!std::isfinite(factor)) factor = 0.0;
  const double x = h + (w - h) * factor;
  return QRectF(x - 1.5, 0, 3, h);
}

float PlayerBar::timeAtX(double x, const QSizeF &size, float totalTime) {
  const float span = float(size.width() - size.height());
  if (!(span > 0)) return 0.0f;
  // Inverse of playheadRect: x = 117.5 on that bar maps back to (117.5 - 50) / 270 * 120 = 30 s. A
  // bar no wider than it is high gives 0.
  return (float(x) - float(size.height())) / span * totalTime;
}

float PlayerBar::clampedTimeAt(double x) const {
  return std::clamp(timeAtX(x, QSizeF(size()), totalTime_), 0.0f, totalTime_);
}

void PlayerBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  p.setRenderHint(QPainter::Antialiasing);
  const QSizeF s(size());
  for (const QRectF &line : peakLines(s, peaks_)) p.fillRect(line, Qt::white);
  // The playhead lightens what lies under it, so the outline shows through.
  p.setCompositionMode(QPainter::CompositionMode_Screen);
  p.fillRect(playheadRect(s, position(), totalTime_), QColor::fromRgbF(1, 1, 0, 1));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (hasFocus()) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0xf5, 0xc4, 0x00));
    // The focus frame outlines only the track, starting at x = H past the button square; the -1
    // keeps its right and bottom edges inside the widget.
    p.drawRect(QRect(height(), 0, width() - height() - 1, height() - 1));
  }
}

void PlayerBar::resizeEvent(QResizeEvent *) {
  // The button fills the H x H square that the drawing and timeAtX leave out.
  playpause_->setGeometry(0, 0, height(), height());
}

void PlayerBar::showEvent(QShowEvent *) {
  updateRefreshTimer();
}
void PlayerBar::hideEvent(QHideEvent *) {
  updateRefreshTimer();
  if (touchDown_) {
    touchDown_ = false;
    setPlayingVisual(true);
    // The icon switches to pause before the signal, matching an ordinary release.
    emit scrubFinished(std::clamp(position(), 0.0f, totalTime_));
  }
}

void PlayerBar::keyPressEvent(QKeyEvent *event) {
  float target = 0;
  switch (event->key()) {
    case Qt::Key_Left:
      target = position() - 1.0f;
      break;
    case Qt::Key_Right:
      target = position() + 1.0f;
      break;
    case Qt::Key_Home:
      target = 0;
      break;
    case Qt::Key_End:
      target = totalTime_;
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  // Keys move by one second or to either end; the owner seeks, and the bar only shows the new
  // position on a later repaint.
  emit seekRequested(std::clamp(target, 0.0f, totalTime_));
}

void PlayerBar::updateRefreshTimer() {
  const bool run = isVisible() && !halted_;
  if (run && !refresh_.isActive()) {
    // Restarting the phase makes every run begin with the same 17, 17, 16 cycle; an already
    // running timer is left alone.
    refreshPhase_ = 0;
    refresh_.start(17);
  } else if (!run) {
    refresh_.stop();
  }
}

void PlayerBar::update60Hz() {
  // The phase runs 1, 2, 0, giving intervals 17, 16 and 17 ms, so 50 ms per three ticks, which is
  // 60 a second.
  refreshPhase_ = (refreshPhase_ + 1) % 3;
  refresh_.setInterval(refreshPhase_ == 2 ? 16 : 17);
  update();
  notifyAccessibleValue();
}

void PlayerBar::notifyAccessibleValue() {
  // Reports only when a new whole second is reached, so the 60 Hz ticks do not flood screen
  // readers.
  if (!QAccessible::isActive()) return;
  const int second = int(std::floor(position()));
  if (second == lastAnnouncedSecond_) return;
  lastAnnouncedSecond_ = second;
  QAccessibleValueChangeEvent event(this, double(position()));
  QAccessible::updateAccessibility(&event);
}

void PlayerBar::mousePressEvent(QMouseEvent *event) {
  const double x = event->position().x();
  // Presses on the button square or with other buttons are passed to QWidget and start no scrub.
  if (event->button() != Qt::LeftButton || x <= height()) {
    QWidget::mousePressEvent(event);
    return;
  }
  touchDown_ = true;
  emit scrubStarted(clampedTimeAt(x));
  update();
}

void PlayerBar::mouseMoveEvent(QMouseEvent *event) {
  // Moves without a press on the track, such as hovering, are ignored.
  if (!touchDown_) return;
  emit scrubMoved(clampedTimeAt(event->position().x()));
  update();
}

void PlayerBar::mouseReleaseEvent(QMouseEvent *event) {
  // Releasing another button leaves a scrub in progress.
  if (!touchDown_ || event->button() != Qt::LeftButton) return;
  touchDown_ = false;
  const float t = clampedTimeAt(event->position().x());
  // The icon shows pause before scrubFinished, since the owner is expected to start playback.
  setPlayingVisual(true);
  emit scrubFinished(t);
  update();
}
