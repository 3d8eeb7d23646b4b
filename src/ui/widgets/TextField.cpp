/*
 * Remembers the text each time editing starts, so Esc can put it back; Enter and Esc both give up
 * the focus.
 */
#include "ui/widgets/TextField.h"

#include <QKeyEvent>

#include "ui/editors/EditorStyle.h"

TextField::TextField(const QString &text, QWidget *parent) : QLineEdit(text, parent) {
  setFont(editors::editorFont(QStringLiteral("Menlo"), 16));
  setStyleSheet(editors::textFieldStyleSheet());
  original_ = text;
}

void TextField::focusInEvent(QFocusEvent *event) {
  // Taken again on every focus-in, so Esc goes back to the text from when this editing began.
  original_ = text();
  QLineEdit::focusInEvent(event);
  emit editingBegan();
}

void TextField::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    setText(original_);
    clearFocus();
    return;
  }
  QLineEdit::keyPressEvent(event);
  // The base class handles Enter first, so its returnPressed and editingFinished signals fire
  // before the focus is dropped.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) clearFocus();
}
