#pragma once
// Pieces the list rows (numbers, texts, colours, pictures) share: the edit
// button's visibility, hiding "+" at the list's capacity, and removing a
// list value together with nothing else (positions stay with their slots).
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "parameters/ThemeParameter.h"
#include "ui/editors/EditorStyle.h"

namespace editors {

inline int listCount(const ThemeParameter &p) {
  return p.valueList ? static_cast<int>(p.valueList->size()) : 0;
}

// "+" is hidden while the list holds maxListItems values.
inline void updateAddButton(QPushButton *add, const ThemeParameter &p) {
  if (add) add->setVisible(listCount(p) < p.maxListItems);
}

// The edit button shows while the list has values (only rows that allow
// timeline editing have one).
inline void updateEditButton(QPushButton *edit, const ThemeParameter &p) {
  if (edit && p.canEditTimeline) edit->setVisible(listCount(p) > 0);
}

inline void appendValue(ThemeParameter &p, const Value &v) {
  if (!p.valueList) p.valueList.emplace();
  p.valueList->push_back(v);
}

// Drops value k from the list. The positions array is left alone, so each
// following value inherits the position of the slot it moves into. False for
// an index outside the list.
inline bool removeValue(ThemeParameter &p, int k) {
  if (!p.valueList || k < 0 || k >= static_cast<int>(p.valueList->size())) return false;
  p.valueList->erase(p.valueList->begin() + k);
  return true;
}

// The trash button of list value k in `row` (named `rowName` for assistive
// technology), appended to `buttons`; `remove` runs on a click.
inline void addRemoveButton(QWidget *row, int k, const QString &rowName, std::vector<QPushButton *> &buttons,
                            const std::function<void()> &remove) {
  QPushButton *button =
      makeIconButton(row, QStringLiteral("trashcan"), QStringLiteral("Remove value %1").arg(k + 1));
  button->setAccessibleDescription(rowName);
  QObject::connect(button, &QPushButton::clicked, row, remove);
  button->show();
  buttons.push_back(button);
}

// Places the value widgets of a number or text list one under another below
// the own value, each with its trash button at the right, in a row W wide.
template <class T>
void layoutListValues(const std::vector<T *> &items, const std::vector<QPushButton *> &removeButtons, int W) {
  for (size_t k = 0; k < items.size(); ++k) {
    items[k]->setGeometry(30, 87 + 40 * int(k), W - 100, 35);
    removeButtons[k]->setGeometry(W - 60, 87 + 40 * int(k), 30, 30);
  }
}

// Takes widgets out of the row now and frees them once the event that
// triggered the rebuild is done (a button may be removing itself).
template <class T>
void discardWidgets(std::vector<T *> &widgets) {
  for (T *w : widgets) {
    w->disconnect();
    w->hide();
    w->deleteLater();
  }
  widgets.clear();
}

}  // namespace editors
