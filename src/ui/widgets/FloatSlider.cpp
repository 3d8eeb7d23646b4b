#include "ui/widgets/FloatSlider.h"

#include <QWheelEvent>
#include <cmath>

#include "ui/editors/EditorStyle.h"

FloatSlider::FloatSlider(float min, float max, float value, QWidget *parent)
    : QSlider(Qt::Horizontal, parent), min_(min), max_(max), exact_(value) {
  setRange(0, max_ > min_ ? kSteps : 0);
  setSingleStep(kSteps / 100);
  setPageStep(kSteps / 10);
  setStyleSheet(editors::sliderStyleSheet());
  setFocusPolicy(Qt::StrongFocus);
  setFloatValue(value);
  connect(this, &QSlider::valueChanged, this, [this](int) {
    exactValid_ = false;
    emit floatValueChanged(floatValue());
  });
}

float FloatSlider::floatValue() const {
  if (exactValid_) return exact_;
  if (!(max_ > min_)) return min_;
  return min_ + (max_ - min_) * static_cast<float>(value()) / kSteps;
}

void FloatSlider::setFloatValue(float v) {
  const QSignalBlocker block(this);
  int pos = 0;
  if (max_ > min_)
    pos = static_cast<int>(std::lround((std::clamp(v, min_, max_) - min_) / (max_ - min_) * kSteps));
  setValue(pos);
  exact_ = v;
  exactValid_ = true;
}

void FloatSlider::wheelEvent(QWheelEvent *event) {
  if (!hasFocus()) {
    event->ignore();
    return;
  }
  QSlider::wheelEvent(event);
}
