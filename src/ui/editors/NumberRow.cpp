#include "ui/editors/NumberRow.h"

NumberRow::NumberRow(const ThemeParameterPtr &p, QWidget *parent) : ListRow(p, Layout::Lines, parent) {
  setNameTop(25);
  slider_ = makeSlider(p->valueNumber ? p->valueNumber->toFloat() : p->min.value_or(0), -1);
  slider_->setAccessibleName(name());
  build(slider_);
}

FloatSlider *NumberRow::makeSlider(float value, int slot) {
  auto p = parameter();
  auto *s = new FloatSlider(p->min.value_or(0), p->max.value_or(1), value, this);
  s->setTracking(!p->hints.callbackOnRelease);
  connect(s, &FloatSlider::floatValueChanged, this, [this, slot](float v) {
    const Value value = Value::fromFloat(v);
    send(slot < 0 ? ParameterEdit::ownValue(index(), value) : ParameterEdit::listValue(index(), slot, value));
  });
  connect(s, &QSlider::sliderPressed, this, [this] { emit continuousEditBegan(index()); });
  connect(s, &QSlider::sliderReleased, this, [this] { emit continuousEditEnded(index()); });
  return s;
}

QWidget *NumberRow::showListValue(int k, const Value &value, QWidget *item) {
  auto *s = static_cast<FloatSlider *>(item);
  if (!s) {
    s = makeSlider(value.toFloat(), k);
    s->setAccessibleName(QStringLiteral("%1, value %2").arg(name()).arg(k + 1));
  } else if (!s->isSliderDown()) {
    // A slider being dragged already shows what it sent.
    s->setFloatValue(value.toFloat());
  }
  return s;
}

void NumberRow::showOwnValue() {
  auto p = parameter();
  if (p && p->valueNumber && !slider_->isSliderDown()) slider_->setFloatValue(p->valueNumber->toFloat());
}

void NumberRow::layoutControls() {
  ListRow::layoutControls();
  // A single slider sits a little lower and taller.
  auto p = parameter();
  if (p && !p->isList) slider_->setGeometry(30, 55, width() - 60, 40);
}
