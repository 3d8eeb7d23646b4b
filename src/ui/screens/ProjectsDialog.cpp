/*
 * Shows saved project names as a scrolling column of ProjectItemView rows and routes opening,
 * deleting and saving through two places: ProjectStore for the name list and current title, and
 * the delegate for the project data. syncItems rebuilds every row from
 * ProjectStore::getProjectNames, and each successful save or delete ends there, while a successful
 * load closes the dialog. Saves and loads are asynchronous: the dialog disables itself, and the
 * delegate's callback enables it again, guarded by a QPointer in case the dialog was destroyed
 * meanwhile. Warnings and confirmations go through ask, which keeps the current box in question_
 * and has it deleted when it closes.
 */
#include "ui/screens/ProjectsDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "persistence/ProjectStore.h"
#include "ui/screens/ScreenIcons.h"

namespace {

const QColor kRowColour = QColor::fromRgbF(0.13f, 0.13f, 0.13f);
const QColor kEmptyTextColour = QColor::fromRgbF(0.84f, 0.79f, 0.09f);
const QString kUntitled = QStringLiteral("Untitled");

QFont titleFont(const QWidget *w) {
  QFont f = w->font();
  // Preferred families first, with the widget's own family as the last fallback.
  f.setFamilies({"Helvetica Neue", "Lato", "Liberation Sans", f.family()});
  f.setWeight(QFont::Medium);
  f.setPixelSize(16);
  return f;
}

}  // namespace

// --- one row

ProjectItemView::ProjectItemView(const QString &title, QWidget *parent) : QWidget(parent), title_(title) {
  // The trash button is a kHeight square, so it fills the row's height.
  setFixedHeight(kHeight);
  setCursor(Qt::PointingHandCursor);
  // Curly quotes around the name, used in the accessible names below.
  const QString quoted = QStringLiteral("\u2018%1\u2019").arg(title);
  // The name is a flat button: it takes the focus, Space or Enter opens the
  // project, and screen readers see a named button they can press.
  label_ = new QPushButton(title, this);
  label_->setFlat(true);
  label_->setFont(titleFont(this));
  label_->setStyleSheet(
      "QPushButton { color: white; text-align: left; border: none; background: transparent; padding: 0 4px; }"
      "QPushButton:focus { border: 1px dotted white; }");
  label_->setAccessibleName("Open project " + quoted);
  label_->setToolTip("Open \"" + title + "\"");
  label_->setAutoDefault(false);
  delete_ = new QToolButton(this);
  delete_->setIcon(screens::trashcanIcon());
  delete_->setIconSize(QSize(22, 22));
  delete_->setFixedSize(kHeight, kHeight);
  delete_->setAutoRaise(true);
  delete_->setToolTip("Delete \"" + title + "\"");
  delete_->setAccessibleName("Delete project " + quoted);
  // The trash button takes focus both from Tab and from a click.
  delete_->setFocusPolicy(Qt::StrongFocus);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(11, 0, 0, 2);
  row->addWidget(label_, 1);
  row->addWidget(delete_);
  // Both signals carry title_, so receivers need no pointer to the row.
  connect(label_, &QPushButton::clicked, this, [this] { emit projectItemSelected(title_); });
  connect(delete_, &QToolButton::clicked, this, [this] { emit projectItemDelete(title_); });
}

void ProjectItemView::mousePressEvent(QMouseEvent *event) {
  // Taken here so the release comes back to this row.
  if (event->button() == Qt::LeftButton)
    event->accept();
  else
    QWidget::mousePressEvent(event);
}

void ProjectItemView::mouseReleaseEvent(QMouseEvent *event) {
  // A press that is dragged off the row and released outside selects nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit projectItemSelected(title_);
  QWidget::mouseReleaseEvent(event);
}

void ProjectItemView::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), kRowColour);
  // A dotted line along the bottom.
  QPen pen(QColor(255, 255, 255, 90), 2, Qt::DotLine);
  p.setPen(pen);
  // height() - 1 is the last pixel row of the widget.
  p.drawLine(0, height() - 1, width(), height() - 1);
}

// --- the screen

ProjectsDialog::ProjectsDialog(ProjectDelegate *delegate, QWidget *parent)
    : QDialog(parent), delegate_(delegate) {
  setWindowTitle("Projects");
  setObjectName("projects");
  setStyleSheet("QDialog#projects { background: black; }");
  // Falls back to "Untitled" when no current title is stored; this becomes the default text in the
  // save prompt.
  currentTitle_ = ProjectStore::getCurrentProjectTitle().value_or(kUntitled);

  save_ = new QToolButton(this);
  save_->setIcon(screens::saveIcon());
  save_->setIconSize(QSize(26, 26));
  save_->setAutoRaise(true);
  save_->setToolTip("Save the current work as a project");
  save_->setAccessibleName("Save");
  auto *title = new QLabel("Projects", this);
  title->setAlignment(Qt::AlignCenter);
  QFont big = titleFont(this);
  big.setPixelSize(18);
  title->setFont(big);
  title->setStyleSheet("color: white;");
  auto *close = new QPushButton("Close", this);
  close->setAutoDefault(false);
  auto *bar = new QHBoxLayout;
  bar->addWidget(save_);
  bar->addWidget(title, 1);
  bar->addWidget(close);

  // Created without a parent; setWidget below makes the scroll area its owner.
  list_ = new QWidget;
  list_->setObjectName("projectList");
  list_->setStyleSheet("QWidget#projectList { background: black; }");
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(0);
  scroll_ = new QScrollArea(this);
  scroll_->setWidget(list_);
  // The list is stretched to the viewport's width, and no horizontal scroll bar is shown.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addLayout(bar);
  layout->addWidget(scroll_, 1);

  connect(save_, &QToolButton::clicked, this, &ProjectsDialog::save);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  resize(420, 520);
  // Fills the list before the dialog is first shown.
  syncItems();
}

void ProjectsDialog::syncItems() {
  // Old rows are deleted later, so each one stays valid until control returns to the event loop.
  for (ProjectItemView *item : items_) item->deleteLater();
  items_.clear();
  if (empty_) {
    empty_->deleteLater();
    empty_ = nullptr;
  }
  while (QLayoutItem *item = listLayout_->takeAt(0)) delete item;

  const QStringList names = ProjectStore::getProjectNames();
  for (const QString &name : names) {
    auto *item = new ProjectItemView(name, list_);
    connect(item, &ProjectItemView::projectItemSelected, this, &ProjectsDialog::projectItemSelected);
    connect(item, &ProjectItemView::projectItemDelete, this, &ProjectsDialog::projectItemDelete);
    items_ << item;
    listLayout_->addWidget(item);
  }
  if (names.isEmpty()) {
    empty_ = new QLabel(QString::fromUtf8(kEmptyText), list_);
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setFont(titleFont(this));
    empty_->setContentsMargins(20, 0, 20, 0);
    QPalette palette = empty_->palette();
    palette.setColor(QPalette::WindowText, kEmptyTextColour);
    empty_->setPalette(palette);
    empty_->setStyleSheet(QString("color: %1;").arg(kEmptyTextColour.name()));
    // Extra height is split 7 to 3 between this label and the stretch added below.
    listLayout_->addWidget(empty_, 7);
  }
  // The trailing stretch keeps the rows packed at the top when they don't fill the area.
  listLayout_->addStretch(3);
}

void ProjectsDialog::save() {
  // A second click brings the open prompt to the front; prompt_ becomes null once WA_DeleteOnClose
  // deletes the prompt.
  if (prompt_) {
    prompt_->raise();
    return;
  }
  prompt_ = new QDialog(this);
  prompt_->setWindowTitle("Save");
  prompt_->setAttribute(Qt::WA_DeleteOnClose);
  prompt_->setMinimumWidth(300);
  auto *message = new QLabel("Input project name", prompt_);
  // The field starts with the current title, all selected, so typing replaces it.
  nameField_ = new QLineEdit(currentTitle_, prompt_);
  nameField_->setPlaceholderText("project name");
  nameField_->setAccessibleName("Project name");
  nameField_->setClearButtonEnabled(false);
  nameField_->selectAll();
  auto *buttons = new QDialogButtonBox(prompt_);
  promptSave_ = buttons->addButton("Save", QDialogButtonBox::AcceptRole);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  auto *layout = new QVBoxLayout(prompt_);
  layout->addWidget(message);
  layout->addWidget(nameField_);
  layout->addWidget(buttons);
  connect(nameField_, &QLineEdit::textChanged, this, &ProjectsDialog::textchange);
  connect(buttons, &QDialogButtonBox::accepted, prompt_, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, prompt_, &QDialog::reject);
  // The name is checked again; a name already in the list asks to overwrite first, any other name
  // is saved at once.
  connect(prompt_, &QDialog::accepted, this, [this] {
    const QString name = nameField_->text();
    if (!ProjectStore::isUsableName(name)) return;
    if (ProjectStore::getProjectNames().contains(name))
      doReplaceWithTitle(name);
    else
      doSaveWithTitle(name);
  });
  // Sets the Save button for the prefilled text, so an unusable default starts with Save disabled.
  textchange(nameField_->text());
  // open() shows the prompt window-modal and returns at once.
  prompt_->open();
}

void ProjectsDialog::textchange(const QString &text) {
  if (promptSave_) promptSave_->setEnabled(ProjectStore::isUsableName(text));
}

void ProjectsDialog::doSaveWithTitle(const QString &name) {
  // Direct callers skip the prompt's check, so an unusable name is ignored here too.
  if (!ProjectStore::isUsableName(name)) return;
  if (!delegate_) return tell("The project \"" + name + "\" could not be saved.");
  // Listed once the project is on disk; a failed save leaves the list (and
  // an older version of the project) as they were. The screen takes no
  // other step until the save has ended.
  setEnabled(false);
  // name is captured by value because the callback may run after this call has returned.
  delegate_->startSaveProjectAs(name, [self = QPointer<ProjectsDialog>(this), name](bool saved) {
    if (!self) return;
    self->setEnabled(true);
    if (!saved) return self->tell("The project \"" + name + "\" could not be saved.");
    // The saved name goes to the top of the list, which is shown most recent first.
    ProjectStore::putNameFirst(name);
    self->currentTitle_ = name;
    ProjectStore::setCurrentProjectTitle(name);
    self->syncItems();
  });
}

void ProjectsDialog::doReplaceWithTitle(const QString &name) {
  auto *box = new QMessageBox(
      QMessageBox::Question, "Overwrite?",
      "A project named \u2018" + name + "\u2019 already exists. Replace it with the current work?",
      QMessageBox::NoButton, this);
  box->setInformativeText("The project saved under that name is lost.");
  QPushButton *yes = box->addButton("Yes", QMessageBox::AcceptRole);
  box->addButton("Cancel", QMessageBox::RejectRole);
  // Yes is the default, so Enter confirms the overwrite.
  box->setDefaultButton(yes);
  // The new version replaces the old one only once it is written.
  connect(box, &QMessageBox::buttonClicked, this, [this, yes, name](QAbstractButton *clicked) {
    // Confirming goes down the same save path as a new name.
    if (clicked == yes) doSaveWithTitle(name);
  });
  ask(box);
}

void ProjectsDialog::projectItemSelected(const QString &name) {
  // Without a hook the project opens at once.
  if (!beforeOpening_) return openNow(name);
  QPointer<ProjectsDialog> self(this);
  // The hook may call proceed later or never; the QPointer check covers a dialog that has gone by
  // then.
  beforeOpening_([self, name] {
    if (self) self->openNow(name);
  });
}

void ProjectsDialog::openNow(const QString &name) {
  const QString failed = "The project \"" + name + "\" could not be opened. Your current work is unchanged.";
  if (!delegate_) return tell(failed);
  setEnabled(false);
  delegate_->startLoadProject(name, [self = QPointer<ProjectsDialog>(this), name, failed](bool loaded) {
    if (!self) return;
    self->setEnabled(true);
    if (!loaded) return self->tell(failed);
    self->currentTitle_ = name;
    ProjectStore::setCurrentProjectTitle(name);
    // The signal is emitted before accept, so listeners react while the dialog still exists.
    emit self->projectOpened(name);
    self->accept();
  });
}

void ProjectsDialog::projectItemDelete(const QString &name) {
  auto *box = new QMessageBox(QMessageBox::Question, "Delete project?",
                              "Delete the project \"" + name + "\"? This cannot be undone.",
                              QMessageBox::NoButton, this);
  // DestructiveRole lets the platform style mark this button as destructive.
  QPushButton *yes = box->addButton("Delete", QMessageBox::DestructiveRole);
  box->addButton("Cancel", QMessageBox::RejectRole);
  connect(box, &QMessageBox::buttonClicked, this, [this, yes, name](QAbstractButton *clicked) {
    if (clicked != yes) return;
    // The name is removed from the stored list and the rows are rebuilt whether or not a delegate
    // is set.
    if (delegate_) delegate_->deleteProject(name);
    ProjectStore::removeName(name);
    syncItems();
  });
  ask(box);
}

void ProjectsDialog::ask(QMessageBox *box) {
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Only the latest box is kept; question_ becomes null once the box is deleted on closing.
  question_ = box;
  box->open();
}

void ProjectsDialog::tell(const QString &text) {
  // A warning with only an Ok button, shown through ask like the questions.
  ask(new QMessageBox(QMessageBox::Warning, "Projects", text, QMessageBox::Ok, this));
}
