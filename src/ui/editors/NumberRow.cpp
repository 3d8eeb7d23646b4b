#include "ui/editors/NumberRow.h"

#include "ui/editors/EditorGeometry.h"

NumberRow::NumberRow(const ThemeParameterPtr &p, QWidget *parent) : ListRow(p, parent) {
  slider_ = makeSlider(p->valueNumber ? p->valueNumber->toFloat() : p->min.value_or(0), -1);
  slider_->setAccessibleName(name());
  buildList();
}

FloatSlider *NumberRow::makeSlider(float value, int slot) {
  auto p = parameter();
  auto *s = new FloatSlider(p->min.value_or(0), p->max.value_or(1), value, this);
  s->setTracking(!p->hints.callbackOnRelease);
  connect(s, &FloatSlider::floatValueChanged, this, [this, slot](float v) { moved(slot, v); });
  connect(s, &QSlider::sliderPressed, this, [this] { emit continuousEditBegan(index()); });
  connect(s, &QSlider::sliderReleased, this, [this] { emit continuousEditEnded(index()); });
  s->show();
  return s;
}

QWidget *NumberRow::makeListItem(int k, const Value &value) {
  FloatSlider *s = makeSlider(value.toFloat(), k);
  s->setAccessibleName(QStringLiteral("%1, value %2").arg(name()).arg(k + 1));
  return s;
}

void NumberRow::showListValue(QWidget *item, const Value &value) {
  auto *s = static_cast<FloatSlider *>(item);
  // A slider being dragged already shows what it sent.
  if (!s->isSliderDown()) s->setFloatValue(value.toFloat());
}

void NumberRow::showOwnValue() {
  auto p = parameter();
  if (p && p->valueNumber && !slider_->isSliderDown()) slider_->setFloatValue(p->valueNumber->toFloat());
}

Value NumberRow::newListValue() const {
  return Value::fromFloat(slider_->floatValue());
}

double NumberRow::wantedHeight() const {
  return editors::listRowHeight(listCount());
}

void NumberRow::layoutName(QLabel *label) {
  placeNameAtTop(label, 25);
}

void NumberRow::layoutControls() {
  auto p = parameter();
  if (!p) return;
  if (!p->isList) {
    slider_->setGeometry(30, 55, width() - 60, 40);
    return;
  }
  slider_->setGeometry(30, 50, width() - 60, 35);
  layoutListLines(width());
}

void NumberRow::moved(int slot, float value) {
  auto p = parameter();
  if (!p) return;
  if (slot < 0)
    send(ParameterEdit::ownValue(p->index, Value::fromFloat(value)));
  else
    send(ParameterEdit::listValue(p->index, slot, Value::fromFloat(value)));
}
