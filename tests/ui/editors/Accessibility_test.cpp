// The panel as a screen reader or UI automation sees it: every control named
// after its parameter, list buttons saying what they do.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSet>

#include "EditorTestSupport.h"
#include "support/TempDir.h"
#include "ui/editors/NumberRow.h"

using namespace edtest;

namespace {

// Named nodes shown on screen, with their roles.
void collect(QAccessibleInterface *node, QList<QAccessibleInterface *> &out, int depth = 0) {
  // The depth limit of 30 ends the walk on a very deep tree, and a null node returns at once, so a
  // missing child is simply skipped.
  if (!node || depth > 30) return;
  // A node is kept only if it has a non-empty name and is not marked invisible, yet the walk still
  // descends through unnamed or invisible nodes, so their named children are found.
  if (!node->text(QAccessible::Name).isEmpty() && !node->state().invisible) out << node;
  for (int i = 0; i < node->childCount(); ++i) collect(node->child(i), out, depth + 1);
}

// Only these roles count as controls for the focus, press and unique-name checks; other named
// nodes, such as labels, only add to the set of names.
bool isControl(QAccessible::Role role) {
  switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::RadioButton:
      return true;
    default:
      return false;
  }
}

}  // namespace

TEST(Accessibility, HorizonPanelControlsAreNamed) {
  qtest::TempHome home;
  ThemePtr theme = ThemeManager::createThemeByIndex(0, nullptr, Rect(0, 0, 320, 180), nullptr);
  auto colours = theme->getParameterWithIndex(4);  // Wave Colours
  ASSERT_EQ(colours->parameterName, "Wave Colours");
  // Two colours are pushed onto Wave Colours so that its list has several entries; the numbered
  // names "colour 3" and "Remove value 2" below depend on these entries.
  colours->valueList->push_back(Value::fromColour({1, 0, 0, 1}));
  colours->valueList->push_back(Value::fromColour({0, 1, 0, 1}));
  ParametersPanel panel;
  panel.resize(1200, 4000);  // everything on screen
  panel.setParameters(parametersOf(theme));
  panel.show();
  QAccessible::setActive(true);
  QList<QAccessibleInterface *> nodes;
  collect(QAccessible::queryAccessibleInterface(&panel), nodes);
  QSet<QString> names;
  QStringList controls;
  for (QAccessibleInterface *node : nodes) {
    const QString name = node->text(QAccessible::Name);
    names.insert(name);
    if (!isControl(node->role())) continue;
    controls << name;
    // Every control takes the keyboard focus; buttons can be pressed.
    EXPECT_TRUE(node->state().focusable) << name.toStdString();
    if (node->role() == QAccessible::Button) {
      ASSERT_NE(node->actionInterface(), nullptr) << name.toStdString();
      EXPECT_TRUE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
          << name.toStdString();
    }
  }
  // These names are searched among all collected nodes, not only controls, so a label carrying the
  // name also satisfies the check.
  for (const char *expected :
       {"Wave Colours, colour 1", "Wave Colours, colour 3", "Remove value 2 of Wave Colours",
        "Add value to Wave Colours", "Add value to Text 1", "Edit timeline of Wave Colours", "Text 1 Size",
        "Text 1 Size, number", "Text 1", "Wave Fill", "Text 1-2 Font", "Images, picture", "Image Blur"})
    EXPECT_TRUE(names.contains(expected)) << expected;
  // No two controls share a name: each says what it belongs to.
  QStringList repeated = controls;
  // If the copy stays the same size after its duplicates are removed, no control name repeats; the
  // per-name count below then shows which name repeats when this fails.
  repeated.removeDuplicates();
  EXPECT_EQ(repeated.size(), controls.size());
  for (const QString &name : repeated) EXPECT_EQ(controls.count(name), 1) << name.toStdString();
}

TEST(Accessibility, SlidersReportTheirValueInTheShownUnit) {
  EditBench bench;
  struct Case {
    ThemeParameterPtr parameter;
    double shown;
    const char *text;
  } cases[] = {
      {makeNumberParameter("Text 1 Size", 0, 0.256f, 0, 1), 25.6, "25.6 %"},
      {makeNumberParameter("Image duration", 1, 5, 1, 30), 5, "5.0 s"},
      {makeNumberParameter("Text Size", 2, 18.2f, 0, 120), 18, "18 pt"},
      {makeNumberParameter("Wave Sensitivity", 3, 1.5f, 0, 3), 1.5, "1.50"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.parameter->parameterName.toStdString());
    NumberRow row(c.parameter);
    QAccessibleInterface *slider = QAccessible::queryAccessibleInterface(row.slider());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    ASSERT_NE(slider->valueInterface(), nullptr);
    // The slider reports its value in the shown unit, not the stored one: the fraction 0.256 on a
    // 0 to 1 range reads as 25.6, and 18.2 pt reads as 18.
    EXPECT_DOUBLE_EQ(slider->valueInterface()->currentValue().toDouble(), c.shown);
    EXPECT_EQ(slider->text(QAccessible::Value), c.text);
    EXPECT_EQ(row.field()->spinBox()->text(), c.text);
  }
  // Setting a value through the interface is an edit like a drag.
  auto p = makeNumberParameter("Text 1 Size", 7, 0.5f, 0, 1);
  // Slot 7 must exist in the provider's list before the bench can route an edit of index 7, so the
  // list is resized to 8 first.
  bench.provider->parameters.resize(8);
  bench.provider->parameters[7] = p;
  NumberRow row(p);
  bench.attach(&row);
  // A value of 75 in the shown percent maps back to the stored 0.75, which the bench records as
  // the same kind of edit a drag would make.
  QAccessible::queryAccessibleInterface(row.slider())->valueInterface()->setCurrentValue(75.0);
  EXPECT_EQ(bench.take(), QStringList{"value 7 number:0.75"});
  EXPECT_EQ(row.field()->spinBox()->text(), "75.0 %");
}
