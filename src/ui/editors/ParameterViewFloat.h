#pragma once
// Number row: a slider over the parameter's range and, for list parameters,
// one slider per list value with its remove button, "+" and the timeline
// edit button.
#include <QPushButton>
#include <vector>

#include "ui/editors/FloatSlider.h"
#include "ui/editors/ParameterViewBase.h"

class ParameterViewFloat : public ParameterViewBase {
  Q_OBJECT
 public:
  explicit ParameterViewFloat(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);

  double getWantedHeight() override;
  void updateArray();
  void updateEditInTimelineButton();

  // Actions (slot -1 is the main slider).
  void sliderChange(int slot, float value);
  void btnAddValue();
  void valueRemove(int k);
  void editInTimeline();

  FloatSlider *slider = nullptr;
  QPushButton *addValueButton = nullptr;
  QPushButton *editInTimelineButton = nullptr;
  std::vector<FloatSlider *> listItems;
  std::vector<QPushButton *> removeButtons;

 protected:
  void layoutTextlabel(QLabel *label) override;
  void layoutControls() override;

 private:
  FloatSlider *makeSlider(float value, int slot);
};
