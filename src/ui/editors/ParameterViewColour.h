#pragma once
// Colour row: a swatch of the parameter's colour and, for list parameters, a
// grid of further swatches in rows of six, each with a remove button, "+" and
// the timeline edit button. A swatch opens a colour dialog that stays open
// and applies every change at once.
#include <QColorDialog>
#include <QPushButton>
#include <vector>

#include "ui/editors/ParameterViewBase.h"

class ParameterViewColour : public ParameterViewBase {
  Q_OBJECT
 public:
  explicit ParameterViewColour(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);
  ~ParameterViewColour() override;

  double getWantedHeight() override;
  void updateArray();
  void updateEditInTimelineButton();

  // Actions (slot -1 is the base colour).
  void btnClick(int slot);
  void btnAddColor();
  void colourRemove(int k);
  void editInTimeline();
  void closePickerView();
  // The dialog reported colour c for the swatch it edits.
  void colourChanged(const QColor &c);

  QPushButton *button = nullptr;
  QPushButton *addColorButton = nullptr;
  QPushButton *editInTimelineButton = nullptr;
  std::vector<QPushButton *> listItems;
  std::vector<QPushButton *> removeButtons;
  QColorDialog *picker = nullptr;
  int pickerTag() const { return pickerTag_; }

 protected:
  void layoutTextlabel(QLabel *label) override;
  void layoutControls() override;

 private:
  QString swatchName(int slot) const;
  void endPickerEdit();
  int pickerTag_ = -1;
  bool pickerEditing_ = false;
};
