#pragma once
// One choice among several (a theme tile, a font sample), drawn by its
// subclass: a button that Return and Enter press as well as Space, as a
// keyboard user of a list of choices expects.
#include <QAbstractButton>

class ChoiceButton : public QAbstractButton {
  Q_OBJECT
 public:
  using QAbstractButton::QAbstractButton;

 protected:
  void keyPressEvent(QKeyEvent *event) override;
};
