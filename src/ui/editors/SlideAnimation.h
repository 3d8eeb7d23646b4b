#pragma once
// Slides a widget to a new frame over 0.4 s, easing in, then runs `done`.
// Without animations (tests, reduced motion) the frame is set at once.
#include <QRect>
#include <QWidget>
#include <functional>

namespace editors {
void setAnimationsEnabled(bool on);
bool animationsEnabled();
void slideTo(QWidget *widget, const QRect &frame, const std::function<void()> &done = {});
}  // namespace editors
