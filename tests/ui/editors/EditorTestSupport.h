#pragma once
// Helpers of the editor tests: a delegate that records the rows' messages in
// order, a provider over a plain parameter list, and themes on a generated
// song.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

#include "persistence/WorkingState.h"
#include "persistence/WritableFolder.h"
#include "themes/SongFixtures.h"
#include "themes/framework/ThemeManager.h"
#include "ui/editors/ImageSaving.h"
#include "ui/editors/ParameterViewDelegate.h"
#include "ui/editors/ParameterViewImage.h"
#include "ui/editors/ParametersView.h"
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

// Records every message as one line: "value <index> <value>", "present",
// "dismiss", "timeline <index>", "height <index>".
class RecordingDelegate : public ParameterViewDelegate {
 public:
  QStringList messages;
  void parameterValueChanged(const std::optional<Value> &value, int index) override {
    messages << QStringLiteral("value %1 %2").arg(index).arg(describe(value));
  }
  void keyboardWillPresent() override { messages << QStringLiteral("present"); }
  void keyboardWillDismiss() override { messages << QStringLiteral("dismiss"); }
  void showParameterValuelistTimelineEditor(const ThemeParameterPtr &p) override {
    messages << QStringLiteral("timeline %1").arg(p->index);
  }
  void heightIsChanged(const ThemeParameterPtr &p) override {
    messages << QStringLiteral("height %1").arg(p->index);
  }
};

// A provider over a list of records that stores values as the themes do and
// counts redraws.
class ListProvider : public ParameterProvider {
 public:
  ParameterList parameters;
  std::vector<float> redrawnAt;
  int getNumParameters() override { return int(parameters.size()); }
  ThemeParameterPtr getParameterWithIndex(int i) override {
    return i >= 0 && i < int(parameters.size()) ? parameters[i] : nullptr;
  }
  void setParameterValue(const std::optional<Value> &value, int index) override {
    auto p = getParameterWithIndex(index);
    if (!p) return;
    if (p->type == ParameterTypeColour) {
      if (value) p->colour = value->toColour();
    } else if (p->type == ParameterTypeString || p->type == ParameterTypeImage) {
      p->valueString = value ? std::optional<QString>(value->toString()) : std::nullopt;
    } else if (p->type != ParameterTypeFont && value) {
      p->valueNumber = *value;
    }
  }
  void imageChangedAtParamIndex(int) override {}
  void updatePlayerAtFactor(float f) override { redrawnAt.push_back(f); }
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
  std::function<QString(QWidget *)> saved = ParameterViewImage::filePicker();
  explicit PickFile(const QString &path) {
    ParameterViewImage::filePicker() = [path](QWidget *) { return path; };
  }
  ~PickFile() { ParameterViewImage::filePicker() = saved; }
};

// Stores a 64 x 36 picture of each colour under the next list slot names of
// the image parameter and appends the names to its list.
inline void addStoredPictures(ThemeParameter &images, const std::vector<QColor> &colours) {
  for (const QColor &colour : colours) {
    QImage img(64, 36, QImage::Format_RGB32);
    img.fill(colour);
    const QString name = editors::storedImageName(images.index, int(images.valueList->size()), false);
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
