#pragma once
// Option row: the name only. There is no control; an option's value comes
// from stored data.
#include "ui/editors/ParameterViewBase.h"

class ParameterViewOption : public ParameterViewBase {
  Q_OBJECT
 public:
  explicit ParameterViewOption(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);
};
