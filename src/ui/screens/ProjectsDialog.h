#pragma once
// Lists saved projects with the most recent at the top. Clicking a row opens
// it, its trash button deletes it, and the save button stores the current
// work under a typed name, asking "Overwrite?" when that name is taken.
//
// The screen keeps the name list and the current title (ProjectStore); the
// project folders are written, read and removed by its delegate, the part of
// the application that knows the current work.
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <functional>

#include "app/ProjectDelegate.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// One row of the list: the project's name and its trash can.
class ProjectItemView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 70;
  ProjectItemView(const QString &title, QWidget *parent = nullptr);
  QString getTitle() const { return title_; }
  // The name, a button that opens the project.
  QPushButton *titleLabel() const { return label_; }
  QToolButton *deleteButton() const { return delete_; }

 signals:
  void projectItemSelected(const QString &title);
  void projectItemDelete(const QString &title);

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  QString title_;
  QPushButton *label_ = nullptr;
  QToolButton *delete_ = nullptr;
};

class ProjectsDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char *kEmptyText =
      "No projects saved. To save the current settings as a new project, click Save at the top left.";

  explicit ProjectsDialog(ProjectDelegate *delegate, QWidget *parent = nullptr);

  QString currentTitle() const { return currentTitle_; }
  // Rebuilds the rows from the stored name list.
  void syncItems();

  // --- the controls, for the tests
  QList<ProjectItemView *> items() const { return items_; }
  QLabel *emptyListView() const { return empty_; }
  QToolButton *saveButton() const { return save_; }
  // The name prompt while it is open, its field and its Save button.
  QDialog *namePrompt() const { return prompt_; }
  QLineEdit *nameField() const { return nameField_; }
  QPushButton *promptSaveButton() const { return promptSave_; }
  // The question or message on screen ("Overwrite?", a delete, a failure).
  QMessageBox *question() const { return question_; }
  // Runs before a project is opened; it calls `proceed` to let the opening
  // go on (or never, to call it off). The window asks there whether to save
  // changes.
  using BeforeOpening = std::function<void(std::function<void()> proceed)>;
  void setBeforeOpening(BeforeOpening check) { beforeOpening_ = std::move(check); }

  // The steps of the screen, also reached through the controls.
  void save();
  void doSaveWithTitle(const QString &name);
  void doReplaceWithTitle(const QString &name);
  void projectItemSelected(const QString &name);
  void projectItemDelete(const QString &name);

 signals:
  // A project was opened (the dialog closes).
  void projectOpened(const QString &name);

 private:
  void textchange(const QString &text);
  void ask(QMessageBox *box);
  void tell(const QString &text);
  void openNow(const QString &name);

  ProjectDelegate *delegate_;
  QString currentTitle_;
  QToolButton *save_ = nullptr;
  QScrollArea *scroll_ = nullptr;
  QWidget *list_ = nullptr;
  QVBoxLayout *listLayout_ = nullptr;
  QLabel *empty_ = nullptr;
  QList<ProjectItemView *> items_;
  QPointer<QDialog> prompt_;
  QPointer<QLineEdit> nameField_;
  QPointer<QPushButton> promptSave_;
  QPointer<QMessageBox> question_;
  BeforeOpening beforeOpening_;
};
