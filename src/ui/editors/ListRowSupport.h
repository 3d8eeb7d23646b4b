#pragma once
// Pieces the list rows (numbers, texts, colours, pictures) share: the edit
// button's visibility, hiding "+" at the list's capacity, and removing a
// list value together with nothing else (positions stay with their slots).
#include <QPushButton>
#include <QWidget>
#include <vector>

#include "parameters/ThemeParameter.h"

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

// Removes value k; later values move down one slot and take that slot's
// timeline position. False when k is not a value.
inline bool removeValue(ThemeParameter &p, int k) {
  if (!p.valueList || k < 0 || k >= static_cast<int>(p.valueList->size())) return false;
  p.valueList->erase(p.valueList->begin() + k);
  return true;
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
