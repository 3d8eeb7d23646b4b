#pragma once
// Number row: a slider over the parameter's range with a number field beside
// it showing the value in its unit and, for list parameters, one such pair
// per list value with its remove button, "+" and the timeline edit button.
#include "ui/editors/ListRow.h"
#include "ui/editors/NumberUnit.h"
#include "ui/widgets/NumberField.h"

class NumberRow : public ListRow {
  Q_OBJECT
 public:
  explicit NumberRow(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);

  NumberField *field() const { return field_; }
  FloatSlider *slider() const { return field_->slider(); }
  NumberField *listField(int k) const { return static_cast<NumberField *>(listItems()[k]); }
  FloatSlider *listSlider(int k) const { return listField(k)->slider(); }

 protected:
  QWidget *makeListItem(int k, const Value &value) override;
  void showListValue(QWidget *item, const Value &value) override;
  void showOwnValue() override;

 private:
  // slot -1 is the own value.
  NumberField *makeField(float value, int slot);
  editors::NumberUnit unit_;
  NumberField *field_ = nullptr;
};
