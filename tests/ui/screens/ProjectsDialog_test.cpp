/*
 * Tests the project list dialog against the real ProjectStore in a temporary home, through a
 * recording delegate that performs the load, save and delete calls. Covers the empty-list message,
 * saving through the name prompt and its validation, and the overwrite and delete confirmations.
 * Also covers failures that leave the list unchanged and show a message box, opening a project by
 * clicking its name, and the accessible names and actions of row controls. The list is ordered
 * newest first, and the current title is kept in the store apart from the list of names.
 */
#include "ui/screens/ProjectsDialog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "persistence/ProjectStore.h"
#include "support/TempDir.h"

namespace {

// Does the project operations on the store with a fixed piece of work and
// remembers the calls; `fail` makes them report failure.
struct Delegate : ProjectDelegate {
  // Each call is recorded as "<verb> <name>" before its outcome is decided, so a failed call still
  // appears in calls.
  QStringList calls;
  bool fail = false;
  bool loadProject(const QString &name) override {
    calls << "load " + name;
    // has_value on the store's optional result turns a load into success or failure.
    return !fail && ProjectStore::loadProject(name).has_value();
  }
  bool saveProjectAs(const QString &name) override {
    calls << "save " + name;
    ProjectWork work;
    // A fixed themeId gives the saved state known content; the save writes state.dict under the
    // project's path.
    work.themeId = 2;
    return !fail && ProjectStore::saveProjectAs(name, work);
  }
  bool deleteProject(const QString &name) override {
    calls << "delete " + name;
    return !fail && ProjectStore::deleteProject(name);
  }
};

QStringList rowTitles(const ProjectsDialog &dialog) {
  QStringList titles;
  // Titles come back in display order, top row first.
  for (ProjectItemView *item : dialog.items()) titles << item->getTitle();
  return titles;
}

// Opens the prompt, types the name and presses Save.
void saveAs(ProjectsDialog &dialog, const QString &name) {
  // The prompt must exist and accept the name before its Save is pressed.
  QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
  ASSERT_NE(dialog.namePrompt(), nullptr);
  dialog.nameField()->setText(name);
  ASSERT_TRUE(dialog.promptSaveButton()->isEnabled());
  QTest::mouseClick(dialog.promptSaveButton(), Qt::LeftButton);
}

QAbstractButton *answer(ProjectsDialog &dialog, const QString &text) {
  // Returns null when no question box is open or when none of its buttons carries exactly that
  // text.
  if (!dialog.question()) return nullptr;
  for (QAbstractButton *b : dialog.question()->buttons())
    if (b->text() == text) return b;
  return nullptr;
}

// Saves through the store with the names listed newest first.
void listProjects(const QStringList &newestFirst) {
  Delegate d;
  // Saving from the oldest name upward and moving each to the front leaves them newest first: for
  // {"B", "C"}, C is saved and put first, then B, giving B, C.
  for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
    ASSERT_TRUE(d.saveProjectAs(*it));
    ProjectStore::putNameFirst(*it);
  }
}

TEST(ProjectsDialog, EmptyListShowsTheYellowMessage) {
  qtest::TempHome home;
  Delegate d;
  ProjectsDialog dialog(&d);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_TRUE(dialog.items().isEmpty());
  ASSERT_NE(dialog.emptyListView(), nullptr);
  EXPECT_TRUE(dialog.emptyListView()->isVisible());
  EXPECT_EQ(dialog.emptyListView()->text(),
            "No projects saved. To save the current settings as a new project, click Save at the top left.");
  // The colours are compared by name(), so they must match to 8 bits per channel rather than in
  // floating point.
  EXPECT_EQ(dialog.emptyListView()->palette().color(QPalette::WindowText).name(),
            QColor::fromRgbF(0.84f, 0.79f, 0.09f).name());
  // With nothing saved, the current title falls back to "Untitled".
  EXPECT_EQ(dialog.currentTitle(), "Untitled");
}

TEST(ProjectsDialog, SaveNewNameGoesFirstAndBecomesCurrent) {
  qtest::TempHome home;
  listProjects({"B", "C"});
  Delegate d;
  ProjectsDialog dialog(&d);
  dialog.show();
  EXPECT_EQ(rowTitles(dialog), (QStringList{"B", "C"}));
  EXPECT_EQ(dialog.emptyListView(), nullptr);

  saveAs(dialog, "Song A");
  // A new name is saved once, goes to the top of both the dialog and the store's names, becomes
  // current, and leaves a state.dict in its folder.
  EXPECT_EQ(d.calls, QStringList{"save Song A"});
  EXPECT_EQ(rowTitles(dialog), (QStringList{"Song A", "B", "C"}));
  EXPECT_EQ(ProjectStore::getProjectNames(), (QStringList{"Song A", "B", "C"}));
  EXPECT_EQ(dialog.currentTitle(), "Song A");
  EXPECT_EQ(ProjectStore::getCurrentProjectTitle().value_or(""), "Song A");
  EXPECT_TRUE(QFileInfo::exists(ProjectStore::getProjectPath("Song A") + "state.dict"));
}

TEST(ProjectsDialog, PromptSaveIsEnabledOnlyForUsableNames) {
  qtest::TempHome home;
  Delegate d;
  ProjectsDialog dialog(&d);
  dialog.show();
  QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
  ASSERT_NE(dialog.namePrompt(), nullptr);
  EXPECT_EQ(dialog.namePrompt()->windowTitle(), "Save");
  EXPECT_EQ(dialog.nameField()->placeholderText(), "project name");
  // The field starts with the current title, which is a usable name, so Save starts out enabled.
  EXPECT_EQ(dialog.nameField()->text(), "Untitled");  // the current title is proposed
  EXPECT_TRUE(dialog.promptSaveButton()->isEnabled());
  struct Case {
    const char *typed;
    bool enabled;
  };
  for (const Case &c : {Case{"", false}, Case{"a/b", false}, Case{".", false}, Case{"..", false},
                        Case{"/", false}, Case{"...", true}, Case{"My song", true}, Case{".x", true}}) {
    // Refused: empty names, any slash, and "." or ".." on their own; other dotted names, such as
    // "..." and ".x", are accepted.
    SCOPED_TRACE(c.typed);
    dialog.nameField()->clear();
    QTest::keyClicks(dialog.nameField(), c.typed);
    EXPECT_EQ(dialog.promptSaveButton()->isEnabled(), c.enabled);
  }
  // Rejecting the prompt must not reach the delegate.
  dialog.namePrompt()->reject();
  EXPECT_TRUE(d.calls.isEmpty());
}

TEST(ProjectsDialog, OverwriteAsksFirst) {
  qtest::TempHome home;
  listProjects({"A", "B", "C"});
  Delegate d;
  ProjectsDialog dialog(&d);
  dialog.show();

  saveAs(dialog, "C");
  // Naming an existing project asks first. Cancel leaves the store and the order untouched; Yes
  // saves and moves the name to the top, so A, B, C becomes C, A, B.
  ASSERT_NE(dialog.question(), nullptr);
  EXPECT_EQ(dialog.question()->windowTitle(), "Overwrite?");
  // The question is in the box's body, where window managers never hide it.
  EXPECT_EQ(
      dialog.question()->text(),
      QString::fromUtf8("A project named \u2018C\u2019 already exists. Replace it with the current work?"));
  QTest::mouseClick(answer(dialog, "Cancel"), Qt::LeftButton);
  EXPECT_TRUE(d.calls.isEmpty());
  EXPECT_EQ(rowTitles(dialog), (QStringList{"A", "B", "C"}));

  saveAs(dialog, "C");
  QTest::mouseClick(answer(dialog, "Yes"), Qt::LeftButton);
  EXPECT_EQ(d.calls, QStringList{"save C"});
  EXPECT_EQ(rowTitles(dialog), (QStringList{"C", "A", "B"}));
  EXPECT_EQ(dialog.currentTitle(), "C");
}

TEST(ProjectsDialog, FailedSaveListsNothingAndSaysSo) {
  qtest::TempHome home;
  listProjects({"A"});
  Delegate d;
  d.fail = true;
  ProjectsDialog dialog(&d);
  dialog.show();
  // With the delegate failing, the save is tried once, the list and the current title stay as they
  // were, and a message box reports the failure.
  saveAs(dialog, "New");
  EXPECT_EQ(d.calls, QStringList{"save New"});
  EXPECT_EQ(rowTitles(dialog), QStringList{"A"});
  ASSERT_NE(dialog.question(), nullptr);
  EXPECT_TRUE(dialog.question()->text().contains("could not be saved"));
  EXPECT_EQ(dialog.currentTitle(), "Untitled");
}

TEST(ProjectsDialog, ClickingANameOpensTheProject) {
  qtest::TempHome home;
  listProjects({"A", "B"});
  Delegate d;
  ProjectsDialog dialog(&d);
  dialog.show();
  QSignalSpy opened(&dialog, &ProjectsDialog::projectOpened);
  // Clicking the name label on row 1 loads "B", emits projectOpened, makes it current in both
  // dialog and store, and accepts the dialog, which hides it.
  QTest::mouseClick(dialog.items()[1]->titleLabel(), Qt::LeftButton);
  EXPECT_EQ(d.calls, QStringList{"load B"});
  EXPECT_EQ(opened.count(), 1);
  EXPECT_EQ(dialog.currentTitle(), "B");
  EXPECT_EQ(ProjectStore::getCurrentProjectTitle().value_or(""), "B");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());

  // A project that cannot be opened: the screen stays and says so.
  ProjectsDialog again(&d);
  again.show();
  // A failed open keeps the second dialog on screen with a message, and the current title stays at
  // the earlier successful "B".
  d.fail = true;
  QTest::mouseClick(again.items()[0]->titleLabel(), Qt::LeftButton);
  EXPECT_TRUE(again.isVisible());
  ASSERT_NE(again.question(), nullptr);
  EXPECT_TRUE(again.question()->text().contains("could not be opened"));
  EXPECT_EQ(again.currentTitle(), "B");
}

TEST(ProjectsDialog, DeletingTheCurrentProjectKeepsItsTitle) {
  qtest::TempHome home;
  listProjects({"A", "B"});
  ProjectStore::setCurrentProjectTitle("A");
  Delegate d;
  ProjectsDialog dialog(&d);
  dialog.show();
  // The delete button asks first, and only Delete reaches the delegate.
  QTest::mouseClick(dialog.items()[0]->deleteButton(), Qt::LeftButton);
  QTest::mouseClick(answer(dialog, "Cancel"), Qt::LeftButton);
  EXPECT_TRUE(d.calls.isEmpty());
  QTest::mouseClick(dialog.items()[0]->deleteButton(), Qt::LeftButton);
  QTest::mouseClick(answer(dialog, "Delete"), Qt::LeftButton);
  EXPECT_EQ(d.calls, QStringList{"delete A"});
  EXPECT_EQ(rowTitles(dialog), QStringList{"B"});
  EXPECT_FALSE(QFileInfo::exists(ProjectStore::getProjectPath("A")));
  // Deleting the current project removes its folder and its row but keeps its title as current, so
  // the next prompt still proposes "A".
  EXPECT_EQ(ProjectStore::getCurrentProjectTitle().value_or(""), "A");
  // The next prompt still proposes it.
  QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.nameField()->text(), "A");

  // The last one gone: the message comes back.
  dialog.namePrompt()->reject();
  QTest::mouseClick(dialog.items()[0]->deleteButton(), Qt::LeftButton);
  QTest::mouseClick(answer(dialog, "Delete"), Qt::LeftButton);
  // Once the last row is deleted the list is empty and the empty-list message returns.
  EXPECT_TRUE(dialog.items().isEmpty());
  ASSERT_NE(dialog.emptyListView(), nullptr);
}

}  // namespace

TEST(ProjectsDialog, RowsAreNamedFocusableAndPressable) {
  qtest::TempHome home;
  listProjects({"Demo", "Live set"});
  Delegate d;
  ProjectsDialog dialog(&d);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Activating accessibility lets queryAccessibleInterface return interfaces that report the
  // controls' names, roles and states.
  QAccessible::setActive(true);
  const struct {
    int row;
    const char *name;
    QString call;
  } cases[] = {{1, "Open project \u2018Live set\u2019", "load Live set"},
               {0, "Delete project \u2018Demo\u2019", QString()}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ProjectItemView *item = dialog.items()[c.row];
    // Both the title label and the delete button are used as QAbstractButton, so the title label
    // is itself a button subclass.
    QAbstractButton *control = QString::fromUtf8(c.name).startsWith("Open")
                                   ? static_cast<QAbstractButton *>(item->titleLabel())
                                   : static_cast<QAbstractButton *>(item->deleteButton());
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), QString::fromUtf8(c.name));
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_TRUE(node->state().focusable);
    ASSERT_NE(node->actionInterface(), nullptr);
    // The accessible press does not click at once, so its outcome is awaited: a load call for the
    // open control, or a delete question naming the project for the delete control.
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A pressed button clicks once its press has been shown.
    if (!c.call.isEmpty()) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !d.calls.isEmpty(); }));
      EXPECT_EQ(d.calls, QStringList{c.call});
    } else {
      EXPECT_TRUE(
          QTest::qWaitFor([&] { return dialog.question() && dialog.question()->text().contains("Demo"); }));
    }
  }
}
