#pragma once
// Option row: the name only. There is no control; an option's value comes
// from stored data.
#include "ui/editors/ParameterRow.h"

class OptionRow : public ParameterRow {
  Q_OBJECT
 public:
  explicit OptionRow(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);
};
