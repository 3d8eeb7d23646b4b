/*
 * Sets a widget's geometry either at once or through a 400 ms ease-in animation, chosen by one
 * process-wide switch that tests can turn off.
 */
#include "ui/editors/SlideAnimation.h"

#include <QPropertyAnimation>

namespace editors {
namespace {
bool g_animations = true;
}

void setAnimationsEnabled(bool on) {
  g_animations = on;
}
bool animationsEnabled() {
  return g_animations;
}

void slideTo(QWidget *widget, const QRect &frame, const std::function<void()> &done) {
  if (!g_animations) {
    widget->setGeometry(frame);
    if (done) done();
    return;
  }
  auto *animation = new QPropertyAnimation(widget, "geometry", widget);
  animation->setDuration(400);
  animation->setEasingCurve(QEasingCurve::InQuad);
  animation->setStartValue(widget->geometry());
  animation->setEndValue(frame);
  // The callback is bound to the widget, so it does not run once the widget is gone; the animation
  // is the widget's child and deletes itself when it stops.
  if (done) QObject::connect(animation, &QPropertyAnimation::finished, widget, done);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}
}  // namespace editors
