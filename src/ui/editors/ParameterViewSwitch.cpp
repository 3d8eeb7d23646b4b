/*
 * Shows an on/off switch whose starting state comes from the parameter's number, off when it has
 * none. Each toggle reports a boolean value to the delegate.
 */
#include "ui/editors/ParameterViewSwitch.h"

ParameterViewSwitch::ParameterViewSwitch(const ThemeParameterPtr &p, QWidget *parent)
    : ParameterViewBase(p, parent) {
  onoff = new QCheckBox(this);
  onoff->setAccessibleName(name());
  onoff->setChecked(p->valueNumber && p->valueNumber->toBool());
  // A sliding switch look: a rounded track that fills white when on.
  onoff->setStyleSheet(QStringLiteral(
      "QCheckBox::indicator { width: 46px; height: 26px; border-radius: 13px; border: 2px solid white;"
      " background: #444444; }"
      "QCheckBox::indicator:checked { background: white; }"
      "QCheckBox:focus { border: 1px dotted white; }"));
  onoff->setCursor(Qt::PointingHandCursor);
  // Connected after setChecked, so the starting state is not reported as an edit.
  connect(onoff, &QCheckBox::toggled, this, [this](bool on) { change(on); });
}

void ParameterViewSwitch::change(bool on) {
  auto p = parameter();
  if (p && delegate()) delegate()->parameterValueChanged(Value::fromBool(on), p->index);
}

// The box keeps its size hint, 30 from the right edge and centred vertically: in a row 300 wide
// with a hint 50 wide, x = 220.
void ParameterViewSwitch::layoutControls() {
  const QSize s = onoff->sizeHint();
  onoff->setGeometry(width() - 30 - s.width(), height() / 2 - s.height() / 2, s.width(), s.height());
}
