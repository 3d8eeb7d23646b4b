#pragma once
// Text row: a one-line text field and, for list parameters, one field per
// list text with its remove button, "+" and the timeline edit button. A text
// takes effect when its field ends editing.
#include "ui/editors/ListRow.h"
#include "ui/widgets/TextField.h"

class TextRow : public ListRow {
  Q_OBJECT
 public:
  explicit TextRow(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);

  double wantedHeight() const override;
  TextField *field() const { return field_; }
  TextField *listField(int k) const { return static_cast<TextField *>(listItems()[k]); }

 protected:
  void layoutName(QLabel *label) override;
  void layoutControls() override;
  QWidget *makeListItem(int k, const Value &value) override;
  void showListValue(QWidget *item, const Value &value) override;
  void showOwnValue() override;
  Value newListValue() const override;
  // A list field still being edited keeps its text: it goes into the list an
  // edit starts from.
  std::vector<Value> currentList() const override;

 private:
  // slot -1 is the own text.
  TextField *makeField(const QString &text, int slot);
  void finished(int slot);
  TextField *field_ = nullptr;
};
