/*
 * Implements the list rows' shared behaviour: the constructor makes "+" and, where the timeline is
 * editable, the timeline button, and build() then takes the own value widget and makes one item
 * widget and one trash button per list value through the subclass's makeListItem. refresh rebuilds
 * those widgets when the list's length no longer matches them, and otherwise only shows the values
 * again. addValue and removeValue change nothing themselves: each sends one edit carrying the
 * whole list. layoutControls places everything by the layout fixed at construction.
 */
#include "ui/editors/ListRow.h"

#include "ui/editors/EditorGeometry.h"
#include "ui/editors/EditorStyle.h"

using namespace editors;

namespace {

// Takes widgets out of the row now and frees them once the event that
// triggered the rebuild is done (a button may be removing itself).
template <class T>
void discard(std::vector<T *> &widgets) {
  for (T *w : widgets) {
    // Disconnected first so a widget waiting for deletion can no longer send clicks into the
    // rebuilt row.
    w->disconnect();
    w->hide();
    w->deleteLater();
  }
  widgets.clear();
}

}  // namespace

ListRow::ListRow(const ThemeParameterPtr &p, Layout layout, QWidget *parent)
    : ParameterRow(p, parent), layout_(layout) {
  // Non-list rows get neither button; layoutControls returns before touching them for such rows.
  if (!p->isList) return;
  addButton_ = makeAddButton(this, name());
  connect(addButton_, &QPushButton::clicked, this, [this] { addValue(); });
  if (p->canEditTimeline) {
    timelineButton_ =
        makeIconButton(this, QStringLiteral("edit_icon"), QStringLiteral("Edit timeline of %1").arg(name()));
    connect(timelineButton_, &QPushButton::clicked, this, [this] {
      // The parameter is fetched at click time; nothing is emitted when the row has none.
      if (auto p = parameter()) emit timelineRequested(p);
    });
  }
}

int ListRow::listCount() const {
  auto p = parameter();
  return p && p->valueList ? static_cast<int>(p->valueList->size()) : 0;
}

double ListRow::wantedHeight() const {
  switch (layout_) {
    case Layout::Lines:
      return listRowHeight(listCount());
    case Layout::Grid: {
      auto p = parameter();
      // Strip has no case of its own and uses the base row's height.
      return colourRowHeight(p && p->isList, listCount());
    }
    default:
      return ParameterRow::wantedHeight();
  }
}

void ListRow::build(QWidget *ownValue) {
  // Kept separate from the constructor because makeListItem is pure virtual: called from ListRow's
  // constructor it would not reach the subclass.
  ownValue_ = ownValue;
  ownValue_->show();
  buildList();
}

void ListRow::buildList() {
  auto p = parameter();
  // Each trash button captures its slot number, so the widgets are made anew whenever the list's
  // length changes.
  discard(listItems_);
  discard(removeButtons_);
  if (!p || !p->isList) return;
  for (int k = 0; k < listCount(); ++k) {
    QWidget *item = makeListItem(k, (*p->valueList)[k]);
    item->show();
    listItems_.push_back(item);
    QPushButton *remove = makeIconButton(this, QStringLiteral("trashcan"),
                                         QStringLiteral("Remove value %1 of %2").arg(k + 1).arg(name()));
    connect(remove, &QPushButton::clicked, this, [this, k] { removeValue(k); });
    remove->show();
    removeButtons_.push_back(remove);
  }
  updateButtons();
}

void ListRow::updateButtons() {
  auto p = parameter();
  if (!p) return;
  // "+" is hidden while the list is full; the timeline button shows while
  // there are values to place.
  if (addButton_) addButton_->setVisible(listCount() < p->maxListItems);
  if (timelineButton_) timelineButton_->setVisible(listCount() > 0);
}

void ListRow::refresh() {
  auto p = parameter();
  if (!p) return;
  // wantedHeight depends on the count, so heightChanged is emitted only when the count changed;
  // otherwise the existing widgets are reused.
  if (listCount() != static_cast<int>(listItems_.size())) {
    buildList();
    relayout();
    emit heightChanged();
  } else {
    for (int k = 0; k < listCount(); ++k) showListValue(listItems_[k], (*p->valueList)[k]);
  }
  showOwnValue();
}

QString ListRow::valueName(int slot) const {
  // Slot -1 gives the name, slot 0 gives "<name>, value 1".
  return slot < 0 ? name() : QStringLiteral("%1, value %2").arg(name()).arg(slot + 1);
}

std::vector<Value> ListRow::currentList() const {
  auto p = parameter();
  return p && p->valueList ? *p->valueList : std::vector<Value>{};
}

void ListRow::addValue() {
  auto p = parameter();
  if (!p) return;
  // A copy of the own value.
  Value copy;
  if (p->type == ParameterTypeColour)
    copy = Value::fromColour(p->colour.value_or(Colour{}));
  else if (p->type == ParameterTypeString)
    copy = Value::fromString(p->valueString.value_or(QString()));
  else
    copy = p->valueNumber.value_or(Value::fromFloat(p->min.value_or(0)));
  std::vector<Value> list = currentList();
  list.push_back(copy);
  // Only the list is sent, not the positions, so the new value takes whatever position its slot
  // already has.
  send(ParameterEdit::wholeList(p->index, std::move(list)));
}

void ListRow::removeValue(int k) {
  auto p = parameter();
  std::vector<Value> list = currentList();
  // An index outside the list, or a row without a parameter, sends nothing.
  if (!p || k < 0 || k >= static_cast<int>(list.size())) return;
  list.erase(list.begin() + k);
  send(ParameterEdit::wholeList(p->index, std::move(list)));
}

void ListRow::layoutControls() {
  auto p = parameter();
  if (!p || !ownValue_) return;
  const int W = width(), H = height();
  const bool lines = layout_ == Layout::Lines;
  const int button = kControlHeight, step = int(kSwatchStep);
  if (!p->isList) {
    // A single number or text spans the control line; a single colour or
    // picture sits at the right.
    ownValue_->setGeometry(lines ? QRect(kMargin, kControlTop, W - 2 * kMargin, kControlHeight)
                                 : QRect(W - kMargin - 26, H / 2 - 13, 26, 26));
    return;
  }
  // "+" and the timeline button sit at the right of the name line.
  const QRect corner(W - kMargin - button, 3, button, button - 2);
  // In Lines the timeline button sits one button width plus 6 pixels left of "+"; in the other
  // layouts it takes the corner and "+" goes after the swatches.
  if (timelineButton_) timelineButton_->setGeometry(lines ? corner.translated(-button - 6, 0) : corner);
  const int entryWidth = W - 2 * kMargin - button - 8;
  if (lines) {
    ownValue_->setGeometry(kMargin, kControlTop, entryWidth, kControlHeight);
    addButton_->setGeometry(corner);
  } else {
    ownValue_->setGeometry(colourSwatchFrame(0).toRect());
  }
  const int n = static_cast<int>(listItems_.size());
  for (int k = 0; k < n; ++k) {
    QRect item, remove;
    switch (layout_) {
      case Layout::Lines: {
        // Value k sits k entry heights below the first line, 2 pixels down.
        const int y = int(kLineRowHeight + kEntryHeight * k) + 2;
        item = QRect(kMargin, y, entryWidth, kControlHeight);
        remove = QRect(W - kMargin - button, y, button, button);
        break;
      }
      case Layout::Grid:
        item = colourSwatchFrame(k + 1).toRect();
        remove = colourRemoveFrame(k + 1).toRect();
        break;
      case Layout::Strip:
        // Each value sits one swatch step further right than the last, starting one step right of
        // the own value.
        item = colourSwatchFrame(0).toRect().translated(step * (k + 1), 0);
        remove = colourRemoveFrame(0).toRect().translated(step * (k + 1), 0);
        break;
    }
    listItems_[k]->setGeometry(item);
    removeButtons_[k]->setGeometry(remove);
  }
  if (layout_ == Layout::Grid) addButton_->setGeometry(colourAddFrame(n).toRect());
  if (layout_ == Layout::Strip)
    addButton_->setGeometry(colourSwatchFrame(0).toRect().translated(step * (n + 1), 0));
}
