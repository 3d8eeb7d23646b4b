/*
 * Builds a number row from one field for the parameter's own value and, through the ListRow hooks,
 * one field per list value. Each field sends its edits as ParameterEdit messages tagged with its
 * slot, and reports a drag as a continuous edit that begins and ends.
 */
#include "ui/editors/NumberRow.h"

NumberRow::NumberRow(const ThemeParameterPtr &p, QWidget *parent)
    : ListRow(p, Layout::Lines, parent), unit_(editors::numberUnit(*p)) {
  setNameTop(kNameTop);
  // Starts at the stored number or, when there is none, at the range minimum (0 if unset); slot -1
  // marks the own value.
  field_ = makeField(p->valueNumber ? p->valueNumber->toFloat() : p->min.value_or(0), -1);
  build(field_);
}

NumberField *NumberRow::makeField(float value, int slot) {
  auto p = parameter();
  auto *f = new NumberField(p->min.value_or(0), p->max.value_or(1), value, unit_.scale, unit_.decimals,
                            unit_.suffix, this);
  // With tracking off, the slider reports only on release, so a callbackOnRelease parameter gets
  // one edit per drag.
  f->slider()->setTracking(!p->hints.callbackOnRelease);
  f->setAccessibleNames(valueName(slot));
  connect(f, &NumberField::valueEdited, this, [this, slot](float v) {
    const Value value = Value::fromFloat(v);
    send(slot < 0 ? ParameterEdit::ownValue(index(), value) : ParameterEdit::listValue(index(), slot, value));
  });
  connect(f, &NumberField::editBegan, this, [this] { emit continuousEditBegan(index()); });
  connect(f, &NumberField::editEnded, this, [this] { emit continuousEditEnded(index()); });
  return f;
}

QWidget *NumberRow::makeListItem(int k, const Value &value) {
  return makeField(value.toFloat(), k);
}

void NumberRow::showListValue(QWidget *item, const Value &value) {
  static_cast<NumberField *>(item)->setValue(value.toFloat());
}

void NumberRow::showOwnValue() {
  auto p = parameter();
  if (p && p->valueNumber) field_->setValue(p->valueNumber->toFloat());
}
