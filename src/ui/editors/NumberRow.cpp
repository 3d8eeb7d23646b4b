#include "ui/editors/NumberRow.h"

NumberRow::NumberRow(const ThemeParameterPtr &p, QWidget *parent)
    : ListRow(p, Layout::Lines, parent), unit_(editors::numberUnit(*p)) {
  setNameTop(kNameTop);
  field_ = makeField(p->valueNumber ? p->valueNumber->toFloat() : p->min.value_or(0), -1);
  field_->setAccessibleNames(name());
  build(field_);
}

NumberField *NumberRow::makeField(float value, int slot) {
  auto p = parameter();
  auto *f = new NumberField(p->min.value_or(0), p->max.value_or(1), value, unit_.scale, unit_.decimals,
                            unit_.suffix, this);
  f->slider()->setTracking(!p->hints.callbackOnRelease);
  connect(f, &NumberField::valueEdited, this, [this, slot](float v) {
    const Value value = Value::fromFloat(v);
    send(slot < 0 ? ParameterEdit::ownValue(index(), value) : ParameterEdit::listValue(index(), slot, value));
  });
  connect(f, &NumberField::editBegan, this, [this] { emit continuousEditBegan(index()); });
  connect(f, &NumberField::editEnded, this, [this] { emit continuousEditEnded(index()); });
  return f;
}

QWidget *NumberRow::showListValue(int k, const Value &value, QWidget *item) {
  auto *f = static_cast<NumberField *>(item);
  if (!f) {
    f = makeField(value.toFloat(), k);
    f->setAccessibleNames(QStringLiteral("%1, value %2").arg(name()).arg(k + 1));
  } else {
    f->setValue(value.toFloat());
  }
  return f;
}

void NumberRow::showOwnValue() {
  auto p = parameter();
  if (p && p->valueNumber) field_->setValue(p->valueNumber->toFloat());
}
