/*
 * Number row on the delegate interface: a main slider for the own value and, for list parameters,
 * one slider and remove button per list value, plus an add button and an optional timeline button.
 * Every slider comes from makeSlider, which sends its value changes to sliderChange with its slot
 * and reports each press and release as the begin and end of a continuous edit. List changes write
 * into the shared record, rebuild the sliders through updateArray, relayout and then tell the
 * delegate the height changed.
 */
#include "ui/editors/ParameterViewFloat.h"

#include "ui/editors/EditorGeometry.h"
#include "ui/editors/EditorStyle.h"
#include "ui/editors/ListRowSupport.h"

using namespace editors;

ParameterViewFloat::ParameterViewFloat(const ThemeParameterPtr &p, QWidget *parent)
    : ParameterViewBase(p, parent) {
  // Starts at the stored number or, when there is none, at the range minimum (0 if unset).
  slider = makeSlider(p->valueNumber ? p->valueNumber->toFloat() : p->min.value_or(0), -1);
  slider->setAccessibleName(name());
  if (p->isList) {
    addValueButton = makeAddButton(this, name());
    connect(addValueButton, &QPushButton::clicked, this, [this] { btnAddValue(); });
    if (p->canEditTimeline) {
      editInTimelineButton =
          makeIconButton(this, QStringLiteral("edit_icon"), QStringLiteral("Edit timeline"));
      editInTimelineButton->setAccessibleDescription(name());
      connect(editInTimelineButton, &QPushButton::clicked, this, [this] { editInTimeline(); });
    }
    updateArray();
  }
  updateEditInTimelineButton();
}

FloatSlider *ParameterViewFloat::makeSlider(float value, int slot) {
  auto p = parameter();
  auto *s = new FloatSlider(p->min.value_or(0), p->max.value_or(1), value, this);
  // With tracking off, the slider reports only on release, so a callbackOnRelease parameter gets
  // one value per drag.
  s->setTracking(!p->hints.callbackOnRelease);
  connect(s, &FloatSlider::floatValueChanged, this, [this, slot](float v) { sliderChange(slot, v); });
  connect(s, &QSlider::sliderPressed, this, [this] {
    if (delegate()) delegate()->continuousEditBegan(parameter()->index);
  });
  connect(s, &QSlider::sliderReleased, this, [this] {
    if (delegate()) delegate()->continuousEditEnded(parameter()->index);
  });
  s->show();
  return s;
}

void ParameterViewFloat::updateArray() {
  auto p = parameter();
  if (!p) return;
  // Rebuilding every slider keeps the k captured by each lambda equal to its position in the list.
  discardWidgets(listItems);
  discardWidgets(removeButtons);
  const int n = listCount(*p);
  for (int k = 0; k < n; ++k) {
    FloatSlider *s = makeSlider((*p->valueList)[k].toFloat(), k);
    // List sliders are numbered from 1 for accessibility: slot 0 is announced as value 1.
    s->setAccessibleName(QStringLiteral("%1, value %2").arg(name()).arg(k + 1));
    listItems.push_back(s);
    addRemoveButton(this, k, name(), removeButtons, [this, k] { valueRemove(k); });
  }
  updateAddButton(addValueButton, *p);
}

void ParameterViewFloat::updateEditInTimelineButton() {
  auto p = parameter();
  if (p) updateEditButton(editInTimelineButton, *p);
}

double ParameterViewFloat::getWantedHeight() {
  auto p = parameter();
  // A missing parameter counts as an empty list.
  return listRowHeight(p ? listCount(*p) : 0);
}

void ParameterViewFloat::layoutTextlabel(QLabel *label) {
  placeLabelAtTop(label, 25);
}

void ParameterViewFloat::layoutControls() {
  auto p = parameter();
  if (!p) return;
  const int W = width(), H = height();
  if (!p->isList) {
    // Non-list: the slider is full width less 30-point margins on each side, at y 55.
    slider->setGeometry(30, 55, W - 60, 40);
    return;
  }
  slider->setGeometry(30, 50, W - 60, 35);
  if (editInTimelineButton) editInTimelineButton->setGeometry(W - 50, 15, 27, 27);
  // The "+" button is centred horizontally, 35 points above the bottom edge.
  addValueButton->setGeometry(W / 2 - 15, H - 35, 30, 30);
  layoutListValues(listItems, removeButtons, W);
}

void ParameterViewFloat::sliderChange(int slot, float value) {
  auto p = parameter();
  if (!p || !delegate()) return;
  if (slot < 0) {
    delegate()->parameterValueChanged(Value::fromFloat(value), p->index);
    return;
  }
  // A slot the list no longer has is ignored.
  if (!p->valueList || slot >= int(p->valueList->size())) return;
  (*p->valueList)[slot] = Value::fromFloat(value);
  // The list value was written into the record above; the message carries the own number, which
  // may be empty.
  delegate()->parameterValueChanged(p->valueNumber, p->index);
}

void ParameterViewFloat::btnAddValue() {
  auto p = parameter();
  if (!p) return;
  // The new entry copies the main slider's current position.
  appendValue(*p, Value::fromFloat(slider->floatValue()));
  updateArray();
  relayout();
  updateEditInTimelineButton();
  if (delegate()) delegate()->heightIsChanged(p);
}

void ParameterViewFloat::valueRemove(int k) {
  auto p = parameter();
  // Nothing happens when the parameter is gone or removeValue refuses the removal.
  if (!p || !removeValue(*p, k)) return;
  updateArray();
  relayout();
  // The value message goes out before heightIsChanged, after the widgets match the shorter list.
  if (delegate()) delegate()->parameterValueChanged(p->valueNumber, p->index);
  updateEditInTimelineButton();
  if (delegate()) delegate()->heightIsChanged(p);
}

void ParameterViewFloat::editInTimeline() {
  auto p = parameter();
  if (p && delegate()) delegate()->showParameterValuelistTimelineEditor(p);
}
