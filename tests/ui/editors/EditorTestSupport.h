#pragma once
// Helpers of the editor tests: the edits of rows and panels applied and
// recorded in order, a provider over a plain parameter list, and themes on a
// generated song.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

#include "app/ThemeEditing.h"
#include "persistence/WorkingState.h"
#include "persistence/WritableFolder.h"
#include "themes/SongFixtures.h"
#include "themes/framework/ImageStore.h"
#include "themes/framework/ThemeManager.h"
#include "ui/editors/ParametersPanel.h"
#include "ui/editors/PictureRow.h"
#include "ui/editors/SlideAnimation.h"

// Readable failures for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) {
  *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os) {
  *os << '{';
  for (const QString &s : l) *os << " \"" << s.toStdString() << '"';
  *os << " }";
}
QT_END_NAMESPACE

namespace edtest {

inline QString describe(const std::optional<Value> &v) {
  if (!v) return QStringLiteral("nil");
  switch (v->kind()) {
    case Value::Kind::Boolean:
      return QStringLiteral("bool:%1").arg(v->toBool() ? 1 : 0);
    case Value::Kind::String:
      return QStringLiteral("string:") + v->toString();
    case Value::Kind::Colour: {
      const Colour c = v->toColour();
      return QStringLiteral("colour:%1,%2,%3,%4").arg(c.r).arg(c.g).arg(c.b).arg(c.a);
    }
    default:
      return QStringLiteral("number:") + v->toString();
  }
}

// A provider over a list of records that stores values as the themes do.
class ListProvider : public ParameterProvider {
 public:
  ParameterList parameters;
  int getNumParameters() override { return int(parameters.size()); }
  ThemeParameterPtr getParameterWithIndex(int i) override {
    return i >= 0 && i < int(parameters.size()) ? parameters[i] : nullptr;
  }
  void setParameterValue(const std::optional<Value> &value, int index) override {
    auto p = getParameterWithIndex(index);
    if (!p) return;
    if (p->type == ParameterTypeColour) {
      if (value) p->colour = value->toColour();
    } else if (p->type == ParameterTypeString || p->type == ParameterTypeImage ||
               p->type == ParameterTypeFont) {
      p->valueString = value ? std::optional<QString>(value->toString()) : std::nullopt;
    } else if (value) {
      p->valueNumber = *value;
    }
  }
  void imageChangedAtParamIndex(int) override {}
  void updatePlayerAtFactor(float) override {}
};

// A theme's parameters in order, as the panel shows them.
inline ParameterList parametersOf(const ThemePtr &theme) {
  ParameterList list;
  for (int i = 0; i < theme->getNumParameters(); ++i) list.push_back(theme->getParameterWithIndex(i));
  return list;
}

// One line per edit: "value <index> <value>", "slot <index> <slot> <value>",
// "list <index> <entries>", "positions <index>", "picture <index> <slot>",
// "remove picture <index> <slot>".
inline QString describe(const ParameterEdit &e) {
  using Kind = ParameterEdit::Kind;
  switch (e.kind) {
    case Kind::Value:
      return QStringLiteral("value %1 %2").arg(e.index).arg(describe(e.value));
    case Kind::ListValue:
      return QStringLiteral("slot %1 %2 %3").arg(e.index).arg(e.slot).arg(describe(e.value));
    case Kind::List:
      return QStringLiteral("list %1 %2").arg(e.index).arg(e.list.size());
    case Kind::Timeline:
      return QStringLiteral("positions %1").arg(e.index);
    case Kind::Picture:
      return QStringLiteral("picture %1 %2").arg(e.index).arg(e.slot);
    case Kind::RemovePicture:
      return QStringLiteral("remove picture %1 %2").arg(e.index).arg(e.slot);
  }
  return {};
}

// What the window does with the editors' requests, without a song: their
// edits are applied by the same code as in the application (ThemeEditing)
// to the records of a provider, and recorded, with "begin <i>", "end <i>"
// and "timeline <i>", in `messages`. `applying` false only records.
struct EditBench {
  std::shared_ptr<ListProvider> provider = std::make_shared<ListProvider>();
  ThemeEditing editing;
  QStringList messages;
  bool applying = true;
  std::vector<QString> failures;

  EditBench() { editing.setParameters(provider); }
  explicit EditBench(std::shared_ptr<ParameterProvider> parameters) {
    editing.setParameters(std::move(parameters));
  }

  void apply(const ParameterEdit &e) {
    messages << describe(e);
    QString error;
    if (applying && !editing.apply(e, &error)) failures.push_back(error);
  }
  template <class Editor>
  void listenTo(Editor *editor) {
    QObject::connect(editor, &Editor::edited, [this](const ParameterEdit &e) { apply(e); });
    QObject::connect(editor, &Editor::continuousEditBegan, [this](int i) {
      messages << QStringLiteral("begin %1").arg(i);
      editing.beginContinuousEdit(i);
    });
    QObject::connect(editor, &Editor::continuousEditEnded, [this](int i) {
      messages << QStringLiteral("end %1").arg(i);
      editing.endContinuousEdit(i);
    });
  }
  // A row alone: it shows its parameter again after each change.
  void attach(ParameterRow *row) {
    listenTo(row);
    QObject::connect(row, &ParameterRow::timelineRequested, [this](const ThemeParameterPtr &p) {
      messages << QStringLiteral("timeline %1").arg(p->index);
    });
    QObject::connect(&editing, &ThemeEditing::parameterChanged, row, [row](int i) {
      if (row->parameter() && row->parameter()->index == i) row->refresh();
    });
  }
  void attach(ParametersPanel *panel) {
    listenTo(panel);
    QObject::connect(&editing, &ThemeEditing::parameterChanged, panel,
                     [panel](int i) { panel->parameterChanged(i); });
  }
  // The messages since the last call.
  QStringList take() {
    QStringList out = messages;
    messages.clear();
    return out;
  }
  QUndoStack *stack() { return editing.undoStack(); }
};

// A parameter of the given type for layout tests (its row's height is the
// default for the type).
inline ThemeParameterPtr recordOfType(int type, int index) {
  auto p = std::make_shared<ThemeParameter>();
  p->type = type;
  p->index = index;
  p->parameterName = QStringLiteral("P%1").arg(index);
  p->min = 0;
  p->max = 1;
  p->valueNumber = Value::fromFloat(0.5f);
  return p;
}

// The demo-like song the theme tests use: a few seconds of a beating tone.
inline std::shared_ptr<AudioEngine> makeSong(const QString &path, double seconds = 4) {
  return themetest::makeSong(path, seconds, [](double t, int) {
    return 0.5 * std::sin(2 * M_PI * 220 * t) * (0.5 + 0.5 * std::sin(2 * M_PI * 2 * t));
  });
}

// Answers the picture rows' file dialog with a fixed path while alive.
struct PickFile {
  std::function<QString(QWidget *)> saved = PictureRow::filePicker();
  explicit PickFile(const QString &path) {
    PictureRow::filePicker() = [path](QWidget *) { return path; };
  }
  ~PickFile() { PictureRow::filePicker() = saved; }
};

// Stores a 64 x 36 picture of each colour under the next list slot names of
// the image parameter and appends the names to its list.
inline void addStoredPictures(ThemeParameter &images, const std::vector<QColor> &colours) {
  for (const QColor &colour : colours) {
    QImage img(64, 36, QImage::Format_RGB32);
    img.fill(colour);
    const QString name = imageFileName(images.index, int(images.valueList->size()), false);
    EXPECT_TRUE(img.save(WritableFolder::getWritablePath() + name, "PNG"));
    images.valueList->push_back(Value::fromString(name));
  }
}

// The list of parameter `index` in the saved working state, read back by the
// theme at `themeIndex`; empty when no state is saved.
inline QStringList savedListNames(int themeIndex, int index) {
  const auto state = WorkingState::getState();
  const auto stored = state ? WorkingState::parametersOf(*state) : std::nullopt;
  if (!stored) return {};
  ThemePtr restored = ThemeManager::createThemeByIndex(themeIndex, nullptr, Rect(0, 0, 320, 180), &*stored);
  ThemeParameterPtr p = restored ? restored->getParameterWithIndex(index) : nullptr;
  QStringList names;
  if (p && p->valueList)
    for (const Value &v : *p->valueList) names << v.toString();
  return names;
}

// Turns off the slide animations for the test's lifetime.
struct NoAnimations {
  NoAnimations() { editors::setAnimationsEnabled(false); }
  ~NoAnimations() { editors::setAnimationsEnabled(true); }
};

}  // namespace edtest
