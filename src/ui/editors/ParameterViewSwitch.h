#pragma once
// Switch row: the name and an on/off box at the right.
#include <QCheckBox>

#include "ui/editors/ParameterViewBase.h"

class ParameterViewSwitch : public ParameterViewBase {
  Q_OBJECT
 public:
  explicit ParameterViewSwitch(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);
  void change(bool on);

  QCheckBox *onoff = nullptr;

 protected:
  void layoutControls() override;
};
