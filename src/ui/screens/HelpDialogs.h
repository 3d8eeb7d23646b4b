#pragma once
// The Help menu's two windows: the list of keyboard shortcuts (F1), made from
// the window's command table, and About Quorrel with the versions and
// licences of the libraries it is built on.
#include <QDialog>

class QTableWidget;

class ShortcutsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ShortcutsDialog(QWidget *parent = nullptr);
  QTableWidget *table() const { return table_; }

 private:
  QTableWidget *table_ = nullptr;
};

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget *parent = nullptr);
  // The text shown (rich text).
  QString text() const { return text_; }

 private:
  QString text_;
};
