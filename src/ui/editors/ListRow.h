#pragma once
// The base of the rows whose parameter may carry a list of values (numbers,
// texts, colours, pictures): under or beside the own value, one widget per
// list value with its remove button, "+" to add a value and the button that
// opens the timeline editor. It builds those once and rebuilds the list when
// the record's list changes size; the rows make the value widgets and place
// them.
#include <QPushButton>
#include <vector>

#include "ui/editors/ParameterRow.h"

class ListRow : public ParameterRow {
  Q_OBJECT
 public:
  explicit ListRow(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);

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
  // Called at the end of the row's constructor: builds the list widgets.
  void buildList();
  // The widget showing list value k, made / brought up to date.
  virtual QWidget *makeListItem(int k, const Value &value) = 0;
  virtual void showListValue(QWidget *item, const Value &value) = 0;
  virtual void showOwnValue() = 0;
  // The value "+" appends.
  virtual Value newListValue() const = 0;
  // The list as an edit should start from (a text row adds a text still
  // being typed).
  virtual std::vector<Value> currentList() const;
  // Value widgets one under another below the own value, each with its
  // remove button at the right (number and text rows).
  void layoutListLines(int width);

 private:
  void updateButtons();
  QPushButton *addButton_ = nullptr;
  QPushButton *timelineButton_ = nullptr;
  std::vector<QWidget *> listItems_;
  std::vector<QPushButton *> removeButtons_;
};
