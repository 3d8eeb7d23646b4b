/*
 * Makes Return and Enter click the button; all other keys go to QAbstractButton.
 */
#include "ui/widgets/ChoiceButton.h"

#include <QKeyEvent>

void ChoiceButton::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}
