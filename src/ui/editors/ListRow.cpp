#include "ui/editors/ListRow.h"

#include "ui/editors/EditorStyle.h"

using namespace editors;

namespace {

// Takes widgets out of the row now and frees them once the event that
// triggered the rebuild is done (a button may be removing itself).
template <class T>
void discard(std::vector<T *> &widgets) {
  for (T *w : widgets) {
    w->disconnect();
    w->hide();
    w->deleteLater();
  }
  widgets.clear();
}

}  // namespace

ListRow::ListRow(const ThemeParameterPtr &p, QWidget *parent) : ParameterRow(p, parent) {
  if (!p->isList) return;
  addButton_ = makeAddButton(this, name());
  connect(addButton_, &QPushButton::clicked, this, [this] { addValue(); });
  if (p->canEditTimeline) {
    timelineButton_ = makeIconButton(this, QStringLiteral("edit_icon"), QStringLiteral("Edit timeline"));
    timelineButton_->setAccessibleDescription(name());
    connect(timelineButton_, &QPushButton::clicked, this, [this] {
      if (auto p = parameter()) emit timelineRequested(p);
    });
  }
}

int ListRow::listCount() const {
  auto p = parameter();
  return p && p->valueList ? static_cast<int>(p->valueList->size()) : 0;
}

void ListRow::buildList() {
  auto p = parameter();
  discard(listItems_);
  discard(removeButtons_);
  if (!p || !p->isList) return;
  for (int k = 0; k < listCount(); ++k) {
    QWidget *item = makeListItem(k, (*p->valueList)[k]);
    item->show();
    listItems_.push_back(item);
    QPushButton *remove =
        makeIconButton(this, QStringLiteral("trashcan"), QStringLiteral("Remove value %1").arg(k + 1));
    remove->setAccessibleDescription(name());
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
  if (listCount() != static_cast<int>(listItems_.size())) {
    buildList();
    relayout();
    emit heightChanged();
  } else {
    for (int k = 0; k < listCount(); ++k) showListValue(listItems_[k], (*p->valueList)[k]);
  }
  showOwnValue();
}

std::vector<Value> ListRow::currentList() const {
  auto p = parameter();
  return p && p->valueList ? *p->valueList : std::vector<Value>{};
}

void ListRow::addValue() {
  auto p = parameter();
  if (!p) return;
  std::vector<Value> list = currentList();
  list.push_back(newListValue());
  send(ParameterEdit::wholeList(p->index, std::move(list)));
}

void ListRow::removeValue(int k) {
  auto p = parameter();
  std::vector<Value> list = currentList();
  if (!p || k < 0 || k >= static_cast<int>(list.size())) return;
  list.erase(list.begin() + k);
  send(ParameterEdit::wholeList(p->index, std::move(list)));
}

void ListRow::layoutListLines(int W) {
  for (size_t k = 0; k < listItems_.size(); ++k) {
    listItems_[k]->setGeometry(30, 87 + 40 * int(k), W - 100, 35);
    removeButtons_[k]->setGeometry(W - 60, 87 + 40 * int(k), 30, 30);
  }
  if (addButton_) addButton_->setGeometry(W / 2 - 15, height() - 35, 30, 30);
  if (timelineButton_) timelineButton_->setGeometry(W - 50, 15, 27, 27);
}
