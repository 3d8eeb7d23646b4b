#pragma once
// Text row: a one-line text field and, for list parameters, one field per
// list text with its remove button, "+" and the timeline edit button. A text
// takes effect when its field ends editing.
#include <QPushButton>
#include <vector>

#include "ui/editors/ParameterViewBase.h"
#include "ui/editors/TextField.h"

class ParameterViewString : public ParameterViewBase {
  Q_OBJECT
 public:
  explicit ParameterViewString(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);

  double getWantedHeight() override;
  void updateArray();
  void updateEditInTimelineButton();

  // Actions (slot -1 is the main field).
  void textFieldDidBeginEditing(int slot);
  void textFieldDidEndEditing(int slot);
  void btnAddText();
  void textRemove(int k);
  void editInTimeline();

  TextField *caption = nullptr;
  QPushButton *addTextButton = nullptr;
  QPushButton *editInTimelineButton = nullptr;
  std::vector<TextField *> listItems;
  std::vector<QPushButton *> removeButtons;

 protected:
  void layoutTextlabel(QLabel *label) override;
  void layoutControls() override;

 private:
  TextField *makeField(const QString &text, int slot);
  // A list field still being edited keeps its text: it is stored in its
  // slot before the list is rebuilt.
  void storePendingListEdit();
};
