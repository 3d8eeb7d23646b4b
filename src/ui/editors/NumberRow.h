#pragma once
// Number row: a slider over the parameter's range and, for list parameters,
// one slider per list value with its remove button, "+" and the timeline
// edit button.
#include "ui/editors/ListRow.h"
#include "ui/widgets/FloatSlider.h"

class NumberRow : public ListRow {
  Q_OBJECT
 public:
  explicit NumberRow(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);

  FloatSlider *slider() const { return slider_; }
  FloatSlider *listSlider(int k) const { return static_cast<FloatSlider *>(listItems()[k]); }

 protected:
  QWidget *showListValue(int k, const Value &value, QWidget *item) override;
  void showOwnValue() override;
  void layoutControls() override;

 private:
  // slot -1 is the own value.
  FloatSlider *makeSlider(float value, int slot);
  FloatSlider *slider_ = nullptr;
};
