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

  double wantedHeight() const override;
  FloatSlider *slider() const { return slider_; }
  FloatSlider *listSlider(int k) const { return static_cast<FloatSlider *>(listItems()[k]); }

 protected:
  void layoutName(QLabel *label) override;
  void layoutControls() override;
  QWidget *makeListItem(int k, const Value &value) override;
  void showListValue(QWidget *item, const Value &value) override;
  void showOwnValue() override;
  Value newListValue() const override;

 private:
  // slot -1 is the own value.
  FloatSlider *makeSlider(float value, int slot);
  void moved(int slot, float value);
  FloatSlider *slider_ = nullptr;
};
