#include "ui/editors/TextRow.h"

#include "ui/editors/EditorGeometry.h"

TextRow::TextRow(const ThemeParameterPtr &p, QWidget *parent) : ListRow(p, parent) {
  field_ = makeField(p->valueString.value_or(QString()), -1);
  field_->setAccessibleName(name());
  buildList();
}

TextField *TextRow::makeField(const QString &text, int slot) {
  auto *field = new TextField(text, this);
  connect(field, &QLineEdit::editingFinished, this, [this, slot] { finished(slot); });
  field->show();
  return field;
}

QWidget *TextRow::makeListItem(int k, const Value &value) {
  TextField *field = makeField(value.toString(), k);
  field->setAccessibleName(QStringLiteral("%1, value %2").arg(name()).arg(k + 1));
  return field;
}

void TextRow::showListValue(QWidget *item, const Value &value) {
  auto *field = static_cast<TextField *>(item);
  // A field being typed in keeps what the user is typing.
  if (!field->hasFocus() && field->text() != value.toString()) field->setText(value.toString());
}

void TextRow::showOwnValue() {
  auto p = parameter();
  const QString text = p ? p->valueString.value_or(QString()) : QString();
  if (!field_->hasFocus() && field_->text() != text) field_->setText(text);
}

Value TextRow::newListValue() const {
  auto p = parameter();
  return Value::fromString(p ? p->valueString.value_or(QString()) : QString());
}

std::vector<Value> TextRow::currentList() const {
  std::vector<Value> list = ListRow::currentList();
  for (size_t k = 0; k < listItems().size() && k < list.size(); ++k) {
    auto *field = static_cast<TextField *>(listItems()[k]);
    if (field->hasFocus()) list[k] = Value::fromString(field->text());
  }
  return list;
}

double TextRow::wantedHeight() const {
  return editors::listRowHeight(listCount());
}

void TextRow::layoutName(QLabel *label) {
  placeNameAtTop(label, 20);
}

void TextRow::layoutControls() {
  auto p = parameter();
  if (!p) return;
  if (!p->isList) {
    field_->setGeometry(30, 50, width() - 60, 45);
    return;
  }
  field_->setGeometry(30, 50, width() - 60, 35);
  layoutListLines(width());
}

void TextRow::finished(int slot) {
  auto p = parameter();
  if (!p) return;
  if (slot < 0) {
    send(ParameterEdit::ownValue(p->index, Value::fromString(field_->text())));
  } else if (slot < int(listItems().size())) {
    send(ParameterEdit::listValue(p->index, slot, Value::fromString(listField(slot)->text())));
  }
}
