#pragma once
// The base of the rows whose parameter may carry a list of values (numbers,
// texts, colours, pictures): the own value and, for list parameters, one
// widget per list value with its remove button, "+" to add a value and the
// button that opens the timeline editor. It builds, rebuilds and lays out all
// of that; a row makes and updates the value widgets.
#include <QPushButton>
#include <vector>

#include "ui/editors/ParameterRow.h"

class ListRow : public ParameterRow {
  Q_OBJECT
 public:
  // Where the list values go: lines under the own value (numbers, texts), a
  // grid of swatches in rows of six (colours), a line of thumbnails (pictures).
  enum class Layout { Lines, Grid, Strip };
  ListRow(const ThemeParameterPtr &parameter, Layout layout, QWidget *parent = nullptr);

  double wantedHeight() const override;
  // "+" (list parameters only; hidden while the list is full).
  QPushButton *addButton() const { return addButton_; }
  // Opens the timeline editor (lists that allow it; shown while the list has values).
  QPushButton *timelineButton() const { return timelineButton_; }
  const std::vector<QWidget *> &listItems() const { return listItems_; }
  const std::vector<QPushButton *> &removeButtons() const { return removeButtons_; }
  int listCount() const;

  // The list again when its size changed, else each value and the own value
  // shown anew.
  void refresh() override;

  // What "+" and a remove button do; by default one edit of the whole list
  // (a copy of the own value appended, value k taken out: positions stay with
  // their slots).
  virtual void addValue();
  virtual void removeValue(int k);

 protected:
  // The row's constructor ends with it: the own value widget, and the list.
  void build(QWidget *ownValue);
  // Makes the widget that shows list value k, and shows `value` again in
  // one made before.
  virtual QWidget *makeListItem(int k, const Value &value) = 0;
  virtual void showListValue(QWidget *item, const Value &value) = 0;
  virtual void showOwnValue() = 0;
  // What screen readers call the value widget of `slot` (-1: the own value):
  // the row's name, or "<name>, value N" for list value N - 1.
  QString valueName(int slot) const;
  // The list an edit starts from (a text row adds a text still being typed).
  virtual std::vector<Value> currentList() const;
  void layoutControls() override;

 private:
  void buildList();
  void updateButtons();
  Layout layout_;
  QWidget *ownValue_ = nullptr;
  QPushButton *addButton_ = nullptr;
  QPushButton *timelineButton_ = nullptr;
  std::vector<QWidget *> listItems_;
  std::vector<QPushButton *> removeButtons_;
};
