/*
 * Builds the editing row for a text parameter on top of ListRow, with one TextField for the
 * parameter's own text and one per list entry, all made by makeField. When a field finishes
 * editing, its text becomes a Value and is sent as an edit of either the own value or of that
 * field's list slot. Values that come back are pushed into the fields by showText. showText skips
 * a field that has keyboard focus, and currentList takes a focused list field's typed text instead
 * of the stored value.
 */
#include "ui/editors/TextRow.h"

TextRow::TextRow(const ThemeParameterPtr &p, QWidget *parent) : ListRow(p, Layout::Lines, parent) {
  setNameTop(kNameTop);
  // An unset valueString shows as an empty field.
  field_ = makeField(p->valueString.value_or(QString()), -1);
  build(field_);
}

TextField *TextRow::makeField(const QString &text, int slot) {
  auto *field = new TextField(text, this);
  field->setAccessibleName(valueName(slot));
  // The lambda captures field and slot by value, so each field always edits the slot it was made
  // for.
  connect(field, &QLineEdit::editingFinished, this, [this, field, slot] {
    const Value value = Value::fromString(field->text());
    // A negative slot such as -1 sends an edit of the own value. Slot 2 sends listValue(index(),
    // 2, value) instead.
    send(slot < 0 ? ParameterEdit::ownValue(index(), value) : ParameterEdit::listValue(index(), slot, value));
  });
  return field;
}

namespace {
// A field being typed in keeps what the user is typing.
void showText(TextField *field, const QString &text) {
  // An equal text is left untouched, so a refresh does not call setText when nothing changed.
  if (!field->hasFocus() && field->text() != text) field->setText(text);
}
}  // namespace

QWidget *TextRow::makeListItem(int k, const Value &value) {
  return makeField(value.toString(), k);
}

void TextRow::showListValue(QWidget *item, const Value &value) {
  showText(static_cast<TextField *>(item), value.toString());
}

void TextRow::showOwnValue() {
  auto p = parameter();
  // With no parameter the field is cleared.
  showText(field_, p ? p->valueString.value_or(QString()) : QString());
}

std::vector<Value> TextRow::currentList() const {
  std::vector<Value> list = ListRow::currentList();
  // The loop is bounded by both sizes, so a list and an item count that differ never index past
  // either one.
  for (size_t k = 0; k < listItems().size() && k < list.size(); ++k) {
    auto *field = static_cast<TextField *>(listItems()[k]);
    if (field->hasFocus()) list[k] = Value::fromString(field->text());
  }
  return list;
}
