#pragma once
// Switch row: the name and an on/off switch at the right.
#include "ui/widgets/ToggleSwitch.h"

#include "ui/editors/ParameterRow.h"

class SwitchRow : public ParameterRow {
  Q_OBJECT
 public:
  explicit SwitchRow(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);
  QCheckBox *toggle() const { return toggle_; }
  void refresh() override;

 protected:
  void layoutControls() override;

 private:
  QCheckBox *toggle_ = nullptr;
};
