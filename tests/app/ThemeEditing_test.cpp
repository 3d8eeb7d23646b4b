// Edits applied to a theme's records: each kind changes what it names and
// nothing else, holds the record to what it may be, is one undo step, and an
// edit that cannot be done changes nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUndoStack>
#include <csignal>
#include <functional>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>

#include "app/ThemeEditing.h"
#include "parameters/ParameterCodec.h"
#include "support/TempDir.h"
#include "themes/framework/ThemeManager.h"

namespace {

// Horizon's records: a number list (0 ... 1), a colour list, a text list and
// a font.
constexpr int kNumber = 3, kColours = 4, kTexts = 13, kFont = 21;

struct Bench {
  qtest::TempHome home;
  ThemePtr theme = ThemeManager::createThemeByIndex(0, nullptr, Rect(0, 0, 320, 180), nullptr);
  ThemeEditing editing;
  Bench() {
    editing.setParameters(theme);
    EXPECT_EQ(p(kNumber).parameterName, "Image Transparency");
    EXPECT_EQ(p(kColours).parameterName, "Wave Colours");
    EXPECT_EQ(p(kTexts).parameterName, "Text 1");
    EXPECT_EQ(p(kFont).parameterName, "Text 1-2 Font");
  }
  ThemeParameter &p(int i) { return *theme->getParameterWithIndex(i); }
};

}  // namespace

TEST(ThemeEditing, EachKindOfEditIsOneStepThatUndoes) {
  Bench b;
  const int colours = kColours, texts = kTexts;
  struct Case {
    const char *what;
    int index;
    std::function<ParameterEdit()> edit;
    std::function<void(const ThemeParameter &)> check;
  } cases[] = {
      {"own value held to the range", kNumber,
       [] { return ParameterEdit::ownValue(kNumber, Value::fromFloat(7)); },
       [](const ThemeParameter &p) { EXPECT_FLOAT_EQ(p.valueNumber->toFloat(), p.max.value_or(0)); }},
      {"whole list with positions", texts,
       [&] {
         return ParameterEdit::wholeList(texts, {Value::fromString("a"), Value::fromString("b")},
                                         std::vector<double>{0.25, 0.5});
       },
       [](const ThemeParameter &p) {
         ASSERT_EQ(p.valueList->size(), 2u);
         EXPECT_EQ((*p.valueList)[1].toString(), "b");
         EXPECT_EQ((*p.timeline)[0], 0.25);
         EXPECT_EQ((*p.timeline)[1], 0.5);
         EXPECT_GE(p.timeline->size(), 64u);  // the later slots keep theirs
       }},
      {"positions held to (0, 1]", texts,
       [&] {
         return ParameterEdit::positions(texts, {-3.0, 2.0});
       },
       [](const ThemeParameter &p) {
         EXPECT_GT((*p.timeline)[0], 0.0);
         EXPECT_EQ((*p.timeline)[1], 1.0);
       }},
      {"a list longer than the list may be is cut", colours,
       [&] {
         return ParameterEdit::wholeList(colours, std::vector<Value>(500, Value::fromColour({1, 0, 0, 1})));
       },
       [](const ThemeParameter &p) { EXPECT_EQ(int(p.valueList->size()), p.maxListItems); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    b.editing.undoStack()->clear();
    const QByteArray before = serializeParameter(b.p(c.index));
    QSignalSpy changed(&b.editing, &ThemeEditing::parameterChanged);
    QString error;
    ASSERT_TRUE(b.editing.apply(c.edit(), &error)) << error.toStdString();
    c.check(b.p(c.index));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), c.index);
    EXPECT_EQ(b.editing.undoStack()->count(), 1);
    b.editing.undoStack()->undo();
    EXPECT_EQ(serializeParameter(b.p(c.index)), before);
  }
}

TEST(ThemeEditing, EditsThatCannotBeDoneChangeNothing) {
  Bench b;
  const int texts = kTexts;
  const QByteArray state = b.theme->serialize();
  for (const ParameterEdit &edit : {ParameterEdit::ownValue(-1, Value::fromFloat(1)),
                                    ParameterEdit::listValue(texts, 0, Value::fromString("no list yet")),
                                    ParameterEdit::removePicture(0, 3),
                                    ParameterEdit::storePicture(0, 5, QImage(8, 8, QImage::Format_RGB32))}) {
    QString error;
    EXPECT_FALSE(b.editing.apply(edit, &error));
    EXPECT_FALSE(error.isEmpty());
  }
  EXPECT_EQ(b.theme->serialize(), state);
  EXPECT_EQ(b.editing.undoStack()->count(), 0);
  // An edit that changes nothing is no step either.
  EXPECT_TRUE(b.editing.apply(ParameterEdit::ownValue(kNumber, *b.p(kNumber).valueNumber)));
  EXPECT_EQ(b.editing.undoStack()->count(), 0);
}

TEST(ThemeEditing, AFontEditReachesTheRecord) {
  Bench b;
  ASSERT_TRUE(b.editing.apply(ParameterEdit::ownValue(kFont, Value::fromString("Menlo-Bold"))));
  EXPECT_EQ(b.p(kFont).valueString, "Menlo-Bold");
}

namespace {

// A picture of noise (it compresses badly, so its PNG is many kilobytes).
QImage noisePicture(int w, int h, quint32 seed) {
  QImage image(w, h, QImage::Format_RGB32);
  quint32 x = seed;
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w; ++i) {
      x = x * 1664525u + 1013904223u;
      image.setPixel(i, y, x >> 8);
    }
  return image;
}

QByteArray contents(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Files over `bytes` cannot be written while it lives, as on a full disk.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before);
    previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
  }
  rlimit before{};
  void (*previous)(int) = nullptr;
};

}  // namespace

// A picture the editor stores in the writable folder goes through the one
// safe writer: a write that fails (no room left, a FIFO or a folder where
// the picture goes) is told as the edit's failure, never taken as done; the
// record, the picture there before and the thing in its place stay.
TEST(ThemeEditing, APictureThatCannotBeWrittenIsToldAndChangesNothing) {
  struct Case {
    const char *what;
    // Makes the write of the picture at `path` fail; returns what holds it
    // from then on.
    std::function<std::unique_ptr<FileSizeLimit>(const QString &path)> prepare;
    // What must be at the path afterwards (the picture before: `picture`).
    std::function<void(const QString &path, const QByteArray &picture)> kept;
  } cases[] = {
      {"no room left", [](const QString &) { return std::make_unique<FileSizeLimit>(2048); },
       [](const QString &path, const QByteArray &picture) { EXPECT_EQ(contents(path), picture); }},
      {"a FIFO in its place",
       [](const QString &path) {
         QFile::remove(path);
         EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         return nullptr;
       },
       [](const QString &path, const QByteArray &) {
         struct stat st {};
         EXPECT_TRUE(::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
       }},
      {"a folder in its place",
       [](const QString &path) {
         QFile::remove(path);
         EXPECT_TRUE(QDir().mkdir(path));
         return nullptr;
       },
       [](const QString &path, const QByteArray &) { EXPECT_TRUE(QFileInfo(path).isDir()); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    ASSERT_TRUE(b.editing.apply(ParameterEdit::storePicture(0, -1, noisePicture(320, 180, 1))));
    const QString name = *b.p(0).valueString;
    const QString path = b.home.file(name);
    const QByteArray picture = contents(path);
    ASSERT_GT(picture.size(), 4096);
    const QByteArray state = b.theme->serialize();
    const int steps = b.editing.undoStack()->count();

    QString error;
    bool stored = false;
    {
      const std::unique_ptr<FileSizeLimit> limit = c.prepare(path);
      stored = b.editing.apply(ParameterEdit::storePicture(0, -1, noisePicture(320, 180, 2)), &error);
    }
    EXPECT_FALSE(stored);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(b.theme->serialize(), state);
    EXPECT_EQ(b.editing.undoStack()->count(), steps);
    c.kept(path, picture);
  }
}

TEST(ThemeEditing, AContinuousEditIsOneStepOrNoneWhenItEndsWhereItBegan) {
  Bench b;
  const float start = b.p(kNumber).valueNumber->toFloat();
  const struct {
    const char *what;
    std::vector<float> values;
    int steps;
  } cases[] = {
      {"moved and left elsewhere", {0.1f, 0.2f, 0.3f}, 1},
      {"moved and put back", {0.1f, 0.2f, start}, 0},
      {"nothing sent", {}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    b.editing.undoStack()->clear();
    b.editing.beginContinuousEdit(kNumber);
    for (float v : c.values)
      ASSERT_TRUE(b.editing.apply(ParameterEdit::ownValue(kNumber, Value::fromFloat(v))));
    b.editing.endContinuousEdit(kNumber);
    EXPECT_EQ(b.editing.undoStack()->count(), c.steps);
    if (c.steps) {
      b.editing.undoStack()->undo();
      EXPECT_FLOAT_EQ(b.p(kNumber).valueNumber->toFloat(), start);
    } else {
      EXPECT_FLOAT_EQ(b.p(kNumber).valueNumber->toFloat(), start);
    }
  }
}
