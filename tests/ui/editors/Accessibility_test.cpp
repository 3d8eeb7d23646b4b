// The panel as a screen reader or UI automation sees it: every control named
// after its parameter, list buttons saying what they do.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSet>

#include "EditorTestSupport.h"
#include "support/TempDir.h"

using namespace edtest;

namespace {

void collectNames(QAccessibleInterface *node, QSet<QString> &names, int depth = 0) {
  if (!node || depth > 30) return;
  const QString name = node->text(QAccessible::Name);
  if (!name.isEmpty() && !node->state().invisible) names.insert(name);
  for (int i = 0; i < node->childCount(); ++i) collectNames(node->child(i), names, depth + 1);
}

}  // namespace

TEST(Accessibility, HorizonPanelControlsAreNamed) {
  qtest::TempHome home;
  ThemePtr theme = ThemeManager::createThemeByIndex(0, nullptr, Rect(0, 0, 320, 180), nullptr);
  auto colours = theme->getParameterWithIndex(4);  // Wave Colours
  ASSERT_EQ(colours->parameterName, "Wave Colours");
  colours->valueList->push_back(Value::fromColour({1, 0, 0, 1}));
  colours->valueList->push_back(Value::fromColour({0, 1, 0, 1}));
  ParametersPanel panel;
  panel.resize(1200, 4000);  // everything on screen
  panel.setParameters(parametersOf(theme));
  panel.show();
  QAccessible::setActive(true);
  QSet<QString> names;
  collectNames(QAccessible::queryAccessibleInterface(&panel), names);
  for (const char *expected :
       {"Wave Colours, colour 1", "Wave Colours, colour 3", "Remove value 2", "Add value", "Edit timeline",
        "Text 1 Size", "Text 1", "Wave Fill", "Text 1-2 Font", "Images, picture", "Image Blur"})
    EXPECT_TRUE(names.contains(expected)) << expected;
}
