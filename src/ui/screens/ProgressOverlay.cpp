/*
 * Shows a render-progress screen over its parent, built from three widgets: RenderProgressBar,
 * which keeps a clamped 0 to 1 fraction and paints that share of a rounded bar; Spinner, whose
 * twelve spokes advance on a QTimer; and ProgressOverlay, which positions labels, the bar, an
 * optional Cancel button and the spinner. The owner passes progress to
 * ProgressOverlay::setProgress, which forwards it to the bar and rebuilds the status line from the
 * bar's clamped value, the total frame count and the time since construction. present and
 * disappear both run fade; only disappear ends in self-deletion, and removing_ turns a second
 * disappear into a no-op.
 */
#include "ui/screens/ProgressOverlay.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

const QColor kGround = QColor::fromRgbF(0.13f, 0.13f, 0.13f, 1.0f);

QFont sized(const QFont &base, int pixelSize, bool bold) {
  QFont f = base;
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

}  // namespace

// --- RenderProgressBar ---------------------------------------------------------

RenderProgressBar::RenderProgressBar(QWidget *parent) : QProgressBar(parent) {
  // A range of 1000 steps gives the reported value a resolution of 0.1 percent; painting uses
  // progress_ itself, not value().
  setRange(0, 1000);
  setValue(0);
  setTextVisible(false);
  setAccessibleName(QStringLiteral("Render progress"));
}

void RenderProgressBar::setProgress(float progress) {
  // NaN and infinities become 0; 1.3 becomes 1 and -0.2 becomes 0.
  progress_ = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
  // For example 0.4567 gives 456.7, rounded to 457.
  setValue(int(std::lround(progress_ * 1000)));
  update();
}

void RenderProgressBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(rect());
  QPainterPath shape;
  // The fill is clipped to the rounded outline, so its left end gets rounded corners too.
  shape.addRoundedRect(r.adjusted(1, 1, -1, -1), 9, 9);
  p.setClipPath(shape);
  // Fill width is progress_ times the width: 0.5 of a 300-pixel bar fills 150 pixels.
  p.fillRect(QRectF(0, 0, fillWidth(), height()), Qt::white);
  p.setClipping(false);
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 9, 9);
}

// --- Spinner -------------------------------------------------------------------

Spinner::Spinner(QWidget *parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("Working"));
  // Integer division gives 83 ms a step, so twelve steps take about one second.
  timer_.setInterval(1000 / 12);
  connect(&timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % 12;
    update();
  });
}

void Spinner::start() {
  timer_.start();
}
void Spinner::stop() {
  timer_.stop();
  update();
}

void Spinner::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height());
  p.translate(width() / 2.0, height() / 2.0);
  const double inner = side * 0.16, outer = side * 0.34;
  for (int i = 0; i < 12; ++i) {
    // The spoke at the current step is brightest; the others trail off.
    const int age = (step_ - i + 12) % 12;
    // Age 0 is fully opaque and age 11 drops to 1 - 11/13, about 0.15; when stopped, every spoke
    // is drawn at 0.35.
    const double alpha = isSpinning() ? 1.0 - age / 13.0 : 0.35;
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, alpha), side * 0.06, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -inner), QPointF(0, -outer));
    // Twelve turns of 30 degrees bring the painter back to its start.
    p.rotate(30);
  }
}

// --- ProgressOverlay -------------------------------------------------------------

ProgressOverlay::ProgressOverlay(QWidget *parent, const QString &description, int jobId, bool canSkip)
    : QWidget(parent), jobId_(jobId) {
  setObjectName(QStringLiteral("progressOverlay"));
  setAccessibleName(description);
  // With autofill the overlay paints its Window colour everywhere, hiding the widgets beneath it.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kGround);
  pal.setColor(QPalette::WindowText, Qt::white);
  setPalette(pal);
  // The rate and time left are measured from construction, not from present.
  clock_.start();

  title_ = new QLabel(description, this);
  title_->setAlignment(Qt::AlignCenter);
  title_->setFont(sized(font(), 18, true));
  subtitle_ = new QLabel(QStringLiteral("Keep Quorrel open until the movie is finished."), this);
  subtitle_->setAlignment(Qt::AlignCenter);
  subtitle_->setFont(sized(font(), 12, false));
  percent_ = new RenderProgressBar(this);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("renderStatus"));
  status_->setAlignment(Qt::AlignCenter);
  status_->setFont(sized(font(), 12, false));
  status_->setStyleSheet(QStringLiteral("color: #a8a8a8;"));

  // Without canSkip, skip_ stays null; resizeEvent, focusNextPrevChild and cancelButton all allow
  // for that.
  if (canSkip) {
    skip_ = new QPushButton(QStringLiteral("Cancel"), this);
    skip_->setObjectName(QStringLiteral("cancelRender"));
    skip_->setAccessibleName(QStringLiteral("Cancel"));
    skip_->setAccessibleDescription(QStringLiteral("Stop rendering the movie"));
    skip_->setFocusPolicy(Qt::TabFocus);
    skip_->setAutoDefault(false);
    skip_->setFont(sized(font(), 15, false));
    skip_->setCursor(Qt::PointingHandCursor);
    skip_->setStyleSheet(QStringLiteral(
        "QPushButton { color: #ff3b30; background: #212121; border: 2px solid #ff3b30; border-radius: 2px; }"
        "QPushButton:hover { background: #2c2020; }"
        "QPushButton:pressed { color: white; }"
        "QPushButton:focus { border-color: #ff7a70; }"));
    connect(skip_, &QPushButton::clicked, this, &ProgressOverlay::skipJob);
  }

  wheel_ = new Spinner(this);
  wheel_->start();

  // The filter keeps the overlay the size of its parent; without a parent, the caller has to size
  // it.
  if (parent) {
    parent->installEventFilter(this);
    setGeometry(parent->rect());
  }
  raise();
}

void ProgressOverlay::resizeEvent(QResizeEvent *) {
  const int w = width(), h = height();
  // Layout is relative to the vertical centre c. With h = 600 and w = 800: title at 224, subtitle
  // at 246, bar at x 250 and y 288, status at 320 (bottom() is 312), Cancel at 378 and spinner at
  // 498.
  const float c = float(h) / 2.0f;
  const int titleY = int(std::lround(c - 76));
  title_->setGeometry(0, titleY, w, 30);
  subtitle_->setGeometry(0, titleY + 22, w, 30);
  percent_->setGeometry(int(std::lround(w / 2.0 - 150)), int(std::lround(c - 12)), 300, 25);
  status_->setGeometry(0, percent_->geometry().bottom() + 8, w, 20);
  if (skip_) skip_->setGeometry(int(std::lround(w / 2.0 - 103)), int(std::lround(0.63 * h)), 206, 52);
  wheel_->setGeometry(int(std::lround(w / 2.0 - 50)), int(std::lround(0.83 * h)), 100, 100);
}

bool ProgressOverlay::eventFilter(QObject *watched, QEvent *event) {
  // The event is passed on to the base class rather than consumed, so the parent still handles its
  // own resize.
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

bool ProgressOverlay::focusNextPrevChild(bool) {
  // Tab never leaves the overlay for the controls it hides.
  if (skip_) skip_->setFocus(Qt::TabFocusReason);
  // Returning true marks Tab as handled even without a Cancel button, so focus stays where it is.
  return true;
}

void ProgressOverlay::setSubtitle(const QString &text) {
  subtitle_->setText(text);
}

QString ProgressOverlay::subtitle() const {
  return subtitle_->text();
}

void ProgressOverlay::present() {
  show();
  raise();
  fade(0.0, 1.0, false);
}

void ProgressOverlay::disappear() {
  if (removing_) return;
  removing_ = true;
  fade(1.0, 0.0, true);
}

void ProgressOverlay::fade(double from, double to, bool thenRemove) {
  // setGraphicsEffect deletes any effect installed before, so each fade starts on a new effect.
  auto *effect = new QGraphicsOpacityEffect(this);
  effect->setOpacity(from);
  setGraphicsEffect(effect);
  auto *animation = new QPropertyAnimation(effect, "opacity", this);
  animation->setDuration(kFadeMs);
  animation->setStartValue(from);
  animation->setEndValue(to);
  // When a fade-out starts before a fade-in has ended, the fade-in's finish keeps the fade-out's
  // effect in place instead of removing it.
  connect(animation, &QPropertyAnimation::finished, this, [this, thenRemove] {
    if (thenRemove) {
      hide();
      emit disappeared();
      deleteLater();
    } else if (!removing_) {
      setGraphicsEffect(nullptr);  // drawing without the effect is cheaper
    }
  });
  // The animation deletes itself when it stops.
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ProgressOverlay::setProgress(float progress) {
  percent_->setProgress(progress);
  // The bar's clamped value is used, not the raw argument.
  status_->setText(statusLine(percent_->progress(), totalFrames_, clock_.elapsed() / 1000.0));
}

float ProgressOverlay::progress() const {
  return percent_->progress();
}

QString ProgressOverlay::statusText() const {
  return status_->text();
}

QString ProgressOverlay::statusLine(float progress, int totalFrames, double elapsedSeconds) {
  // The negated comparisons also reject NaN; zero progress or zero elapsed time gives an empty
  // line.
  if (!(progress > 0) || !(elapsedSeconds > 0)) return {};
  const double p = std::min(1.0, double(progress));
  // Remaining time is elapsed × (1 − p) / p: 30 s at p = 0.5 gives 30 s. The 1e-9 keeps an exact
  // whole result from rounding up a second.
  const int left = int(std::ceil(elapsedSeconds * (1 - p) / p - 1e-9));
  // Minutes are not capped: 125 s prints as "2:05 left".
  const QString time = QStringLiteral("%1:%2 left").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0'));
  if (totalFrames <= 0) return time;
  // p = 0.5 of 1350 frames after 30 s gives 22.5 frames per second.
  const double fps = p * totalFrames / elapsedSeconds;
  return QStringLiteral("%1 frames per second \u00b7 %2").arg(fps, 0, 'f', 1).arg(time);
}

void ProgressOverlay::skipJob() {
  // Only the spinner stops here; the overlay stays until the owner calls disappear.
  wheel_->stop();
  emit cancelRequested(jobId_);
}
