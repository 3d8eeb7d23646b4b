/*
 * Edits text through a main field (slot -1) and, for list parameters, one field per entry with
 * remove buttons, "+" and an optional timeline button. A field's text is applied only when editing
 * finishes: the main field reports its text as the new value, while a list field writes into the
 * list in place and reports the parameter's own value string. Each rebuild first calls
 * storePendingListEdit, so a focused list field's unfinished text survives. Starting and finishing
 * an edit tell the delegate the keyboard appears and goes.
 */
#include "ui/editors/ParameterViewString.h"

#include "ui/editors/EditorGeometry.h"
#include "ui/editors/EditorStyle.h"
#include "ui/editors/ListRowSupport.h"

using namespace editors;

ParameterViewString::ParameterViewString(const ThemeParameterPtr &p, QWidget *parent)
    : ParameterViewBase(p, parent) {
  caption = makeField(p->valueString.value_or(QString()), -1);
  caption->setAccessibleName(name());
  if (p->isList) {
    addTextButton = makeAddButton(this, name());
    connect(addTextButton, &QPushButton::clicked, this, [this] { btnAddText(); });
    if (p->canEditTimeline) {
      editInTimelineButton =
          makeIconButton(this, QStringLiteral("edit_icon"), QStringLiteral("Edit timeline"));
      editInTimelineButton->setAccessibleDescription(name());
      connect(editInTimelineButton, &QPushButton::clicked, this, [this] { editInTimeline(); });
    }
    updateArray();
  }
  updateEditInTimelineButton();
}

// The slot is captured by value, so each field reports its own index until the list is rebuilt.
TextField *ParameterViewString::makeField(const QString &text, int slot) {
  auto *field = new TextField(text, this);
  connect(field, &TextField::editingBegan, this, [this, slot] { textFieldDidBeginEditing(slot); });
  connect(field, &QLineEdit::editingFinished, this, [this, slot] { textFieldDidEndEditing(slot); });
  field->show();
  return field;
}

void ParameterViewString::storePendingListEdit() {
  auto p = parameter();
  if (!p || !p->valueList) return;
  // Only the focused field can hold text not yet stored. The loop stops at the shorter of the
  // field list and the value list.
  for (size_t k = 0; k < listItems.size() && k < p->valueList->size(); ++k) {
    if (listItems[k]->hasFocus() && (*p->valueList)[k].toString() != listItems[k]->text())
      (*p->valueList)[k] = Value::fromString(listItems[k]->text());
  }
}

void ParameterViewString::updateArray() {
  auto p = parameter();
  if (!p) return;
  storePendingListEdit();
  discardWidgets(listItems);
  discardWidgets(removeButtons);
  const int n = listCount(*p);
  for (int k = 0; k < n; ++k) {
    TextField *field = makeField((*p->valueList)[k].toString(), k);
    field->setAccessibleName(QStringLiteral("%1, value %2").arg(name()).arg(k + 1));
    listItems.push_back(field);
    addRemoveButton(this, k, name(), removeButtons, [this, k] { textRemove(k); });
  }
  updateAddButton(addTextButton, *p);
}

void ParameterViewString::updateEditInTimelineButton() {
  auto p = parameter();
  if (p) updateEditButton(editInTimelineButton, *p);
}

// A missing parameter counts as an empty list.
double ParameterViewString::getWantedHeight() {
  auto p = parameter();
  return listRowHeight(p ? listCount(*p) : 0);
}

void ParameterViewString::layoutTextlabel(QLabel *label) {
  placeLabelAtTop(label, 20);
}

void ParameterViewString::layoutControls() {
  auto p = parameter();
  if (!p) return;
  const int W = width(), H = height();
  if (!p->isList) {
    // A single field is 45 tall. In a list, the main field shrinks to 35 and the entries follow
    // below it.
    caption->setGeometry(30, 50, W - 60, 45);
    return;
  }
  caption->setGeometry(30, 50, W - 60, 35);
  if (editInTimelineButton) editInTimelineButton->setGeometry(W - 50, 15, 27, 27);
  // "+" is centred horizontally, 35 above the bottom edge.
  addTextButton->setGeometry(W / 2 - 15, H - 35, 30, 30);
  layoutListValues(listItems, removeButtons, W);
}

void ParameterViewString::textFieldDidBeginEditing(int) {
  if (delegate()) delegate()->keyboardWillPresent();
}

// An out-of-range slot, a missing list or a missing delegate returns before keyboardWillDismiss.
void ParameterViewString::textFieldDidEndEditing(int slot) {
  auto p = parameter();
  if (!p || !delegate()) return;
  if (slot < 0) {
    delegate()->parameterValueChanged(Value::fromString(caption->text()), p->index);
  } else {
    if (!p->valueList || slot >= int(p->valueList->size()) || slot >= int(listItems.size())) return;
    (*p->valueList)[slot] = Value::fromString(listItems[slot]->text());
    delegate()->parameterValueChanged(
        p->valueString ? std::optional<Value>(Value::fromString(*p->valueString)) : std::optional<Value>(),
        p->index);
  }
  delegate()->keyboardWillDismiss();
}

// The new entry copies the parameter's own value string, or empty text when it has none. No value
// change is reported here; only the height change is.
void ParameterViewString::btnAddText() {
  auto p = parameter();
  if (!p) return;
  storePendingListEdit();
  appendValue(*p, Value::fromString(p->valueString.value_or(QString())));
  updateArray();
  relayout();
  updateEditInTimelineButton();
  if (delegate()) delegate()->heightIsChanged(p);
}

void ParameterViewString::textRemove(int k) {
  auto p = parameter();
  if (!p) return;
  storePendingListEdit();
  // A refused removal leaves the fields and the height untouched.
  if (!removeValue(*p, k)) return;
  updateArray();
  relayout();
  if (delegate())
    delegate()->parameterValueChanged(
        p->valueString ? std::optional<Value>(Value::fromString(*p->valueString)) : std::optional<Value>(),
        p->index);
  updateEditInTimelineButton();
  if (delegate()) delegate()->heightIsChanged(p);
}

void ParameterViewString::editInTimeline() {
  auto p = parameter();
  if (p && delegate()) delegate()->showParameterValuelistTimelineEditor(p);
}
