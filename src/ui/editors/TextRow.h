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

  TextField *field() const { return field_; }
  TextField *listField(int k) const { return static_cast<TextField *>(listItems()[k]); }

 protected:
  QWidget *makeListItem(int k, const Value &value) override;
  void showListValue(QWidget *item, const Value &value) override;
  void showOwnValue() override;
  // A list field still being edited keeps its text: it goes into the list an
  // edit starts from.
  std::vector<Value> currentList() const override;

 private:
  // slot -1 is the own text.
  TextField *makeField(const QString &text, int slot);
  TextField *field_ = nullptr;
};
