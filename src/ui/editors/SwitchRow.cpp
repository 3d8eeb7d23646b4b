/*
 * Binds a toggle switch to a parameter's numeric value: each toggle sends an own-value edit, and
 * refresh sets the switch from the parameter with its signals blocked, so refreshing sends no
 * edit.
 */
#include "ui/editors/SwitchRow.h"

SwitchRow::SwitchRow(const ThemeParameterPtr &p, QWidget *parent) : ParameterRow(p, parent) {
  toggle_ = new ToggleSwitch(this);
  toggle_->setAccessibleName(name());
  // A missing value shows as off.
  toggle_->setChecked(p->valueNumber && p->valueNumber->toBool());
  connect(toggle_, &QCheckBox::toggled, this,
          [this](bool on) { send(ParameterEdit::ownValue(index(), Value::fromBool(on))); });
}

void SwitchRow::refresh() {
  auto p = parameter();
  const QSignalBlocker block(toggle_);
  toggle_->setChecked(p && p->valueNumber && p->valueNumber->toBool());
}

void SwitchRow::layoutControls() {
  const QSize s = toggle_->sizeHint();
  toggle_->setGeometry(width() - kMargin - s.width(), height() / 2 - s.height() / 2, s.width(), s.height());
}
