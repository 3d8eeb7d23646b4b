#include "ui/editors/SwitchRow.h"

SwitchRow::SwitchRow(const ThemeParameterPtr &p, QWidget *parent) : ParameterRow(p, parent) {
  toggle_ = new QCheckBox(this);
  toggle_->setAccessibleName(name());
  toggle_->setChecked(p->valueNumber && p->valueNumber->toBool());
  // A sliding switch look: a rounded track that fills white when on.
  toggle_->setStyleSheet(QStringLiteral(
      "QCheckBox::indicator { width: 46px; height: 26px; border-radius: 13px; border: 2px solid white;"
      " background: #444444; }"
      "QCheckBox::indicator:checked { background: white; }"
      "QCheckBox:focus { border: 1px dotted white; }"));
  toggle_->setCursor(Qt::PointingHandCursor);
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
  toggle_->setGeometry(width() - 30 - s.width(), height() / 2 - s.height() / 2, s.width(), s.height());
}
