// Undo and redo of picture edits: the record and the stored files (names and
// contents) come back together, and a restore that cannot be done changes
// nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTest>

#include "EditorTestSupport.h"
#include "persistence/WorkingState.h"
#include "persistence/WritableFolder.h"
#include "support/TempDir.h"
#include "themes/framework/ThemeSettings.h"
#include "ui/editors/PictureRow.h"

using namespace edtest;

namespace {

using Files = QMap<QString, QByteArray>;

// Every picture file directly in the writable folder (not the hidden undo
// folder), with its bytes.
Files folderFiles(const QString &folder) {
  // Names are appended to the folder directly, so the folder must end with a separator. The *.png
  // filter also catches the "blr_" blurred copies, while QDir::Files keeps out subfolders such as
  // .undo. Files that cannot be opened are left out.
  Files files;
  for (const QString &name : QDir(folder).entryList({"*.png", "*.png.quad"}, QDir::Files, QDir::Name)) {
    QFile f(folder + name);
    if (f.open(QIODevice::ReadOnly)) files[name] = f.readAll();
  }
  return files;
}

// Gives an empty list when the parameter has no value list.
QStringList names(const ThemeParameter &p) {
  QStringList out;
  if (p.valueList)
    for (const Value &v : *p.valueList) out << v.toString();
  return out;
}

// A provider that notes which parameters the panel told about a new value.
class TellingProvider : public ListProvider {
 public:
  std::vector<int> told;
  // Notes the index before passing the value on, so a test sees each parameter told, in order and
  // with repeats.
  void setParameterValue(const std::optional<Value> &value, int index) override {
    told.push_back(index);
    ListProvider::setParameterValue(value, index);
  }
};

// An image list (index 2, framed at 16:9 on the crop screen) of three stored
// pictures with their square and blurred copies, in a panel in a window.
struct Fixture {
  // Member order matters: home comes first so the writable folder is looked up under it, and
  // provider comes before bench, which is built from it.
  qtest::TempHome home;
  QString folder = WritableFolder::getWritablePath();
  std::shared_ptr<TellingProvider> provider = std::make_shared<TellingProvider>();
  EditBench bench{provider};
  // 0.5625 is 9 / 16, the 16:9 framing of the crop screen.
  ThemeParameterPtr images = makeImageParameter("Images", 2, "Horizon.png", true, true, 0.5625f);
  QWidget window;
  // The window is the panel's parent and deletes it.
  ParametersPanel *panel = new ParametersPanel(&window);

  Fixture() {
    addStoredPictures(*images, {Qt::red, Qt::green, Qt::blue});
    // Square and blurred copies, as picking and the themes make them.
    for (const QString &name : names(*images)) {
      const QImage img(folder + name);
      // The square copy is 36 by 36 from x 14; the blurred copy is scaled to 16 by 9.
      EXPECT_TRUE(img.copy(14, 0, 36, 36).save(folder + name + ".quad", "PNG"));
      EXPECT_TRUE(img.scaled(16, 9).save(folder + "blr_" + name, "PNG"));
    }
    (*images->timeline)[0] = 0.1;
    (*images->timeline)[1] = 0.4;
    (*images->timeline)[2] = 0.7;
    // Two other parameters fill indexes 0 and 1, so the image list sits at index 2, the index its
    // record carries.
    provider->parameters.push_back(makeListNumberParameter("Size", 0, 0.5f, 0, 1));
    provider->parameters.push_back(makeSwitchParameter("On", 1, true));
    provider->parameters.push_back(images);
    window.resize(900, 700);
    panel->resize(900, 700);
    panel->setParameters(provider->parameters);
    bench.attach(panel);
    window.show();
  }
  PictureRow *row() { return dynamic_cast<PictureRow *>(panel->rows()[2]); }
  QUndoStack *stack() { return bench.stack(); }
  // Writes a plain 32-bit picture into an "in" subfolder, outside the writable folder, named by
  // the colour's hex code, so each colour gets its own file.
  QString pick(QSize size, QColor colour) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QDir().mkpath(home.file("in"));
    const QString path = home.file(QStringLiteral("in/%1.png").arg(colour.name().mid(1)));
    EXPECT_TRUE(img.save(path));
    return path;
  }
  // Chooses a picture for the row's slot (list count: "+") and accepts the
  // crop screen.
  void choose(int slot, QColor colour) {
    PickFile file(pick({800, 600}, colour));
    // Slot -1 picks the own picture, a slot below the list count replaces that entry, and any
    // other slot adds one with "+".
    if (slot < 0)
      row()->thumbnail()->click();
    else if (slot < int(row()->listItems().size()))
      row()->listThumbnail(slot)->click();
    else
      row()->addButton()->click();
    // A fatal assertion here ends only this helper; the calling test goes on.
    ASSERT_NE(row()->cropScreen(), nullptr);
    QTest::keyClick(row()->cropScreen(), Qt::Key_Return);
  }
};

// The parameter's picture state: the list, the timeline's first slots, the
// own value and the folder's files.
struct State {
  QStringList list;
  std::vector<double> timeline;
  std::optional<QString> own;
  Files files;
  bool operator==(const State &o) const {
    // Compares the list, the timeline, the own value and every file's bytes, so a renamed or
    // rewritten file makes two states differ.
    return list == o.list && timeline == o.timeline && own == o.own && files == o.files;
  }
};

State stateOf(Fixture &f) {
  // Four timeline slots cover the add case, which grows the list from three to four.
  return {names(*f.images), std::vector<double>(f.images->timeline->begin(), f.images->timeline->begin() + 4),
          f.images->valueString, folderFiles(f.folder)};
}

// gtest prints a State this way in failure messages. It shows file names but not their bytes.
void PrintTo(const State &s, std::ostream *os) {
  *os << "list " << s.list.join(',').toStdString() << ", own " << s.own.value_or("nil").toStdString()
      << ", files " << QStringList(s.files.keys()).join(',').toStdString();
}

}  // namespace

TEST(PictureUndo, UndoAndRedoPutRecordAndFilesBack) {
  struct Case {
    const char *name;
    std::function<void(Fixture &)> edit;
    QStringList listAfter;
  } cases[] = {
      {"remove entry 0",
       [](Fixture &f) { f.row()->removeButtons()[0]->click(); },
       {"image2_0.png", "image2_1.png"}},
      {"remove the last entry",
       [](Fixture &f) { f.row()->removeButtons()[2]->click(); },
       {"image2_0.png", "image2_1.png"}},
      {"add with + through the crop screen",
       [](Fixture &f) { f.choose(3, Qt::yellow); },
       {"image2_0.png", "image2_1.png", "image2_2.png", "image2_3.png"}},
      {"replace entry 1",
       [](Fixture &f) { f.choose(1, Qt::yellow); },
       {"image2_0.png", "image2_1.png", "image2_2.png"}},
      {"replace the own picture",
       [](Fixture &f) { f.choose(-1, Qt::yellow); },
       {"image2_0.png", "image2_1.png", "image2_2.png"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture per case, so each edit starts from the same three pictures.
    Fixture f;
    const State before = stateOf(f);
    c.edit(f);
    const State after = stateOf(f);
    // Removing renumbers the files left, so names stay image2_0 onwards; replacing keeps the names
    // and changes only bytes.
    ASSERT_EQ(after.list, c.listAfter);
    ASSERT_FALSE(after == before);
    // Each edit, however many files it touches, is a single undo step.
    ASSERT_EQ(f.stack()->count(), 1);

    f.provider->told.clear();
    f.stack()->undo();
    EXPECT_EQ(stateOf(f), before);
    EXPECT_EQ(f.provider->told, std::vector<int>{2});  // the theme reloads its pictures
    EXPECT_EQ(f.row()->listItems().size(), size_t(before.list.size()));
    f.stack()->redo();
    EXPECT_EQ(stateOf(f), after);
    f.stack()->undo();
    EXPECT_EQ(stateOf(f), before);
    // The whole round of undo, redo and undo left no error behind.
    EXPECT_TRUE(f.bench.editing.lastError().isEmpty());
  }
}

TEST(PictureUndo, RemovalUndoneKeepsBytesAndTimelineOfEachSlot) {
  Fixture f;
  const Files original = folderFiles(f.folder);
  // Removal moves later pictures down a slot: image2_0 takes the green bytes, and image2_2 is
  // removed.
  f.row()->removeButtons()[0]->click();
  // Slot 0 now holds the green picture, slot 1 the blue one; the removed red
  // picture is gone from the folder.
  EXPECT_EQ(QImage(f.folder + "image2_0.png").pixelColor(0, 0), QColor(Qt::green));
  EXPECT_FALSE(QFile::exists(f.folder + "image2_2.png"));
  f.stack()->undo();
  for (int k = 0; k < 3; ++k) {
    const QString name = imageFileName(2, k, false);
    // Undo puts the original bytes back under each name, so the red picture returns to slot 0
    // rather than the set merely being refilled.
    EXPECT_EQ(folderFiles(f.folder).value(name), original.value(name)) << name.toStdString();
  }
  EXPECT_EQ(QImage(f.folder + "image2_0.png").pixelColor(0, 0), QColor(Qt::red));
  // The timeline slots move back with their pictures too.
  EXPECT_EQ((*f.images->timeline)[0], 0.1);
  EXPECT_EQ((*f.images->timeline)[2], 0.7);
}

TEST(PictureUndo, StepsOfSeveralEditsUndoInOrder) {
  Fixture f;
  const State start = stateOf(f);
  // Three steps: the add, then two removals, each undone on its own in reverse order.
  f.choose(3, Qt::yellow);
  const State added = stateOf(f);
  f.row()->removeButtons()[1]->click();
  f.row()->removeButtons()[0]->click();
  EXPECT_EQ(f.images->valueList->size(), 2u);
  f.stack()->undo();
  f.stack()->undo();
  // Two undos land exactly on the state after the add, and one more on the start.
  EXPECT_EQ(stateOf(f), added);
  f.stack()->undo();
  EXPECT_EQ(stateOf(f), start);
}

TEST(PictureUndo, RestoreThatCannotBeDoneChangesNothing) {
  struct Case {
    const char *name;
    bool replaceFolder;  // else only the kept copies go
  } cases[] = {{"writable folder replaced by a file", true}, {"kept copies deleted", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.row()->removeButtons()[0]->click();
    const State removed = stateOf(f);
    // cleanPath drops the trailing separator, so the folder itself can be renamed and a plain file
    // put in its place.
    const QString folder = QDir::cleanPath(f.folder);
    const QString aside = folder + ".aside";
    if (c.replaceFolder) {
      ASSERT_TRUE(QDir().rename(folder, aside));
      QFile blocker(folder);
      ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    } else {
      // Deleting the hidden .undo folder removes the kept copies that undo restores from.
      ASSERT_TRUE(QDir(f.folder + ".undo").removeRecursively());
    }
    f.stack()->undo();
    EXPECT_TRUE(f.bench.editing.lastError().contains("could not be put back"));
    // The failed undo leaves the record naming the files still in the folder.
    EXPECT_EQ(names(*f.images), removed.list);  // the record still names the files there are
    // Lets queued events run before the history is checked; by then both undo and redo are gone,
    // so the failed step cannot be retried.
    QApplication::processEvents();
    EXPECT_FALSE(f.stack()->canUndo());
    EXPECT_FALSE(f.stack()->canRedo());
    if (c.replaceFolder) {
      ASSERT_TRUE(QFile::remove(folder));
      ASSERT_TRUE(QDir().rename(aside, folder));
    }
    // With the folder back, the state equals the one after removal: the failed undo changed no
    // file.
    EXPECT_EQ(stateOf(f), removed);
  }
}

TEST(PictureUndo, KeptFilesGoWithTheHistoryAndWithTheirProgram) {
  Fixture f;
  auto keptFolders = [&] { return QDir(f.folder + ".undo").entryList(QDir::Dirs | QDir::NoDotAndDotDot); };
  // Left by a program that has ended, and by one that still runs.
  QProcess ended;
  ended.start("true", {});
  ASSERT_TRUE(ended.waitForStarted());
  const qint64 endedPid = ended.processId();
  ASSERT_TRUE(ended.waitForFinished());
  // Kept folders carry a process id. The ended process's id stands for a program that has gone,
  // and the test's parent, from getppid, for one still running.
  const QString gone = QStringLiteral("pictures-%1-aaaaaa").arg(endedPid);
  const QString running = QStringLiteral("pictures-%1-bbbbbb").arg(::getppid());
  for (const QString &name : {gone, running}) ASSERT_TRUE(QDir().mkpath(f.folder + ".undo/" + name));

  f.row()->removeButtons()[0]->click();
  f.choose(2, Qt::yellow);
  // Editing clears the kept folders of programs that have ended and leaves those of running ones.
  EXPECT_FALSE(keptFolders().contains(gone));
  EXPECT_TRUE(keptFolders().contains(running));
  // 5 is the running program's folder plus a before and an after folder for each of the two steps.
  EXPECT_EQ(keptFolders().size(), 5);                               // before and after of each step
  // Setting other parameters drops this program's kept folders along with its history, leaving
  // only the running program's.
  f.bench.editing.setParameters(std::make_shared<ListProvider>());  // another theme
  EXPECT_EQ(keptFolders(), QStringList{running});
}

TEST(PictureUndo, UndoOnARealThemeRewritesItsBlurredCopies) {
  qtest::TempHome home;
  auto engine = makeSong(home.file("song.wav"), 2);
  ThemePtr theme = ThemeManager::createThemeByIndex(0, engine, Rect(0, 0, 320, 180), nullptr);
  auto images = theme->getParameterWithIndex(0);
  ASSERT_EQ(images->type, ParameterTypeImage);
  addStoredPictures(*images, {Qt::red, Qt::blue});
  // The theme writes its own blurred copies, so the state before the edit includes
  // blr_image0_1.png.
  theme->imageChangedAtParamIndex(0);  // the theme's blurred copies
  EditBench bench(theme);
  ParametersPanel panel;
  panel.resize(600, 400);
  panel.setParameters(parametersOf(theme));
  bench.attach(&panel);
  const Files before = folderFiles(WritableFolder::getWritablePath());
  ASSERT_TRUE(before.contains("blr_image0_1.png"));
  dynamic_cast<PictureRow *>(panel.rows()[0])->removeButtons()[0]->click();
  EXPECT_EQ(names(*images), QStringList{"image0_0.png"});
  bench.stack()->undo();
  // After undo the folder holds the same file names as before, including the blurred copies the
  // theme writes again.
  EXPECT_EQ(folderFiles(WritableFolder::getWritablePath()).keys(), before.keys());
  EXPECT_EQ(names(*images), QStringList({"image0_0.png", "image0_1.png"}));
}
