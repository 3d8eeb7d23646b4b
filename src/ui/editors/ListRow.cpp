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
    w->disconnect();
    w->hide();
    w->deleteLater();
  }
  widgets.clear();
}

}  // namespace

ListRow::ListRow(const ThemeParameterPtr &p, Layout layout, QWidget *parent)
    : ParameterRow(p, parent), layout_(layout) {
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

double ListRow::wantedHeight() const {
  switch (layout_) {
    case Layout::Lines:
      return listRowHeight(listCount());
    case Layout::Grid: {
      auto p = parameter();
      return colourRowHeight(p && p->isList, listCount());
    }
    default:
      return ParameterRow::wantedHeight();
  }
}

void ListRow::build(QWidget *ownValue) {
  ownValue_ = ownValue;
  ownValue_->show();
  buildList();
}

void ListRow::buildList() {
  auto p = parameter();
  discard(listItems_);
  discard(removeButtons_);
  if (!p || !p->isList) return;
  for (int k = 0; k < listCount(); ++k) {
    QWidget *item = showListValue(k, (*p->valueList)[k], nullptr);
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
    for (int k = 0; k < listCount(); ++k) showListValue(k, (*p->valueList)[k], listItems_[k]);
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
  send(ParameterEdit::wholeList(p->index, std::move(list)));
}

void ListRow::removeValue(int k) {
  auto p = parameter();
  std::vector<Value> list = currentList();
  if (!p || k < 0 || k >= static_cast<int>(list.size())) return;
  list.erase(list.begin() + k);
  send(ParameterEdit::wholeList(p->index, std::move(list)));
}

void ListRow::layoutControls() {
  auto p = parameter();
  if (!p || !ownValue_) return;
  const int W = width(), H = height();
  const bool lines = layout_ == Layout::Lines;
  if (!p->isList) {
    // A single colour or picture sits at the right; a single number or text
    // spans the row under the name.
    ownValue_->setGeometry(lines ? QRect(30, 50, W - 60, 45) : QRect(W - 60, H / 2 - 15, 30, 30));
    return;
  }
  if (lines) {
    ownValue_->setGeometry(30, 50, W - 60, 35);
    if (timelineButton_) timelineButton_->setGeometry(W - 50, 15, 27, 27);
    addButton_->setGeometry(W / 2 - 15, H - 35, 30, 30);
  } else {
    ownValue_->setGeometry(30, 43, 30, 30);
    if (timelineButton_) timelineButton_->setGeometry(W - 60, 43, 30, 30);
  }
  const int n = static_cast<int>(listItems_.size());
  for (int k = 0; k < n; ++k) {
    QRect item, remove;
    switch (layout_) {
      case Layout::Lines:
        item = QRect(30, 87 + 40 * k, W - 100, 35);
        remove = QRect(W - 60, 87 + 40 * k, 30, 30);
        break;
      case Layout::Grid:
        item = colourSwatchFrame(k + 1).toRect();
        remove = colourRemoveFrame(k + 1).toRect();
        break;
      case Layout::Strip:
        item = QRect(65 + 35 * k, 43, 30, 30);
        remove = QRect(65 + 35 * k, 78, 30, 30);
        break;
    }
    listItems_[k]->setGeometry(item);
    removeButtons_[k]->setGeometry(remove);
  }
  if (layout_ == Layout::Grid) addButton_->setGeometry(colourAddFrame(n).toRect());
  if (layout_ == Layout::Strip) addButton_->setGeometry(65 + 35 * n, 43, 30, 30);
}
