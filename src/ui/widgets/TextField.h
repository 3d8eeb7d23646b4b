#pragma once
// A one-line text field that tells when it starts
// being edited, ends editing on Enter or when focus leaves, and gives back
// the text it started with on Esc.
#include <QLineEdit>

class TextField : public QLineEdit {
  Q_OBJECT
 public:
  explicit TextField(const QString &text, QWidget *parent = nullptr);

 signals:
  void editingBegan();

 protected:
  void focusInEvent(QFocusEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  QString original_;
};
