// The parameters panel: rows per parameter, the one- and two-column layouts,
// passing the rows' edits on and showing what changed, scrolling, and every
// theme's parameters getting their editors.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "EditorTestSupport.h"
#include "support/TempDir.h"
#include "ui/editors/EditorGeometry.h"
#include "ui/editors/NumberRow.h"
#include "ui/editors/SwitchRow.h"
#include "ui/widgets/DottedLine.h"

using namespace edtest;

namespace {

// Builds one test record per listed type and numbers them from 0 in list order, so each record's
// index matches its place in the list.
ParameterList recordsOf(std::initializer_list<int> types) {
  ParameterList list;
  int i = 0;
  for (int t : types) list.push_back(recordOfType(t, i++));
  return list;
}

}  // namespace

// Runs the empty case at a one-column and a two-column width: at 1200 the panel still has a
// separator, only 0 high, while at 600 it has none.
TEST(ParametersPanel, ThemeWithoutParameters) {
  for (int width : {600, 1200}) {
    ParametersPanel panel;
    panel.resize(width, 400);
    panel.setParameters({});
    EXPECT_TRUE(panel.rows().empty());
    EXPECT_EQ(panel.content()->height(), 0);
    if (width >= 1000) {
      ASSERT_NE(panel.separator(), nullptr);
      EXPECT_EQ(panel.separator()->height(), 0);
    } else {
      EXPECT_EQ(panel.separator(), nullptr);
    }
  }
}

TEST(ParametersPanel, TwoColumnsWhenWide) {
  ParametersPanel panel;
  panel.resize(1200, 400);
  panel.setParameters(
      recordsOf({ParameterTypeFloat, ParameterTypeSwitch, ParameterTypeSwitch, ParameterTypeFloat}));
  ASSERT_EQ(panel.rows().size(), 4u);
  panel.show();
  const int W = 1200;
  // Float rows are 56 high and switch rows 40. The expected places follow from putting each row
  // under the shorter column, the left one on a tie. Row 0 goes left and row 1 goes right. Row 2
  // goes right again, since 40 < 56, and row 3 goes left, since 56 < 80. Each column is W / 2 - 1
  // = 599 wide, which leaves 2 points at x 599 for the separator.
  EXPECT_EQ(panel.rows()[0]->geometry(), QRect(0, 0, W / 2 - 1, 56));
  EXPECT_EQ(panel.rows()[1]->geometry(), QRect(W / 2 + 1, 0, W / 2 - 1, 40));
  EXPECT_EQ(panel.rows()[2]->geometry(), QRect(W / 2 + 1, 40, W / 2 - 1, 40));
  EXPECT_EQ(panel.rows()[3]->geometry(), QRect(0, 56, W / 2 - 1, 56));
  // The content is as tall as the taller column: 56 + 56 on the left against 40 + 40 on the right.
  EXPECT_EQ(panel.content()->height(), 112);
  ASSERT_NE(panel.separator(), nullptr);
  EXPECT_EQ(panel.separator()->geometry(), QRect(W / 2 - 1, 0, 2, 112));

  // Narrower than the two-column width: one column.
  panel.resize(editors::kTwoColumnWidth - 1, 400);
  // In one column the rows stack in list order, so row 3 starts at 56 + 40 + 40 and the content is
  // 136 + 56 = 192 high.
  EXPECT_EQ(panel.rows()[3]->geometry().y(), 56 + 40 + 40);
  EXPECT_EQ(panel.content()->height(), 192);
  EXPECT_EQ(panel.separator(), nullptr);
}

TEST(ParametersPanel, NextSpaceMultiplierLeavesRoomBelowARow) {
  ParameterList records = recordsOf({ParameterTypeFloat, ParameterTypeFloat, ParameterTypeSwitch});
  records[0]->hints.nextSpaceMultiplier = 0.5f;
  ParametersPanel panel;
  panel.resize(1200, 400);
  panel.setParameters(records);
  // The extra room under row 0 leaves the left column taller than the right's 56, so row 2 goes
  // right, at y 56. A content height of 96 = 56 + 40 shows that this room is at most 40 points.
  EXPECT_EQ(panel.rows()[2]->geometry().y(), 56);  // right column, under row 1
  EXPECT_GT(panel.rows()[2]->geometry().x(), 500);
  EXPECT_EQ(panel.content()->height(), 96);
}

TEST(ParametersPanel, RowClassPerType) {
  auto p = recordOfType(0, 0);
  struct Case {
    int type;
    const char *className;
  } cases[] = {{ParameterTypeFloat, "NumberRow"},  {ParameterTypeString, "TextRow"},
               {ParameterTypeSwitch, "SwitchRow"}, {ParameterTypeOption, "OptionRow"},
               {ParameterTypeImage, "PictureRow"}, {ParameterTypeColour, "ColourRow"},
               {ParameterTypeFont, "FontRow"}};
  for (const Case &c : cases) {
    p->type = c.type;
    // makeRow hands over a new row, which the unique_ptr frees. For the unknown types below it
    // returns null, so there is nothing to free.
    std::unique_ptr<ParameterRow> row(makeRow(p));
    ASSERT_NE(row, nullptr) << c.type;
    EXPECT_STREQ(row->metaObject()->className(), c.className);
  }
  for (int unknown : {7, -1, 100}) {
    p->type = unknown;
    EXPECT_EQ(makeRow(p), nullptr) << unknown;
  }
}

TEST(ParametersPanel, UnknownTypeTakesNoRoom) {
  ParametersPanel panel;
  panel.resize(600, 400);
  panel.setParameters(recordsOf({ParameterTypeSwitch, 9, ParameterTypeSwitch}));
  // The panel keeps a row even for the unknown type 9, so its rows stay aligned with parameter
  // indexes; that row takes 0 points, and row 2 sits right under row 0's 40.
  ASSERT_EQ(panel.rows().size(), 3u);
  EXPECT_EQ(panel.rows()[1]->height(), 0);
  EXPECT_EQ(panel.rows()[2]->geometry().y(), 40);
}

TEST(ParametersPanel, RowsKeepTheirColumnWhileValuesAreAddedAndRemoved) {
  EditBench bench;
  bench.provider->parameters = {
      makeListTextParameter("Text 1", 0, "a"), makeListTextParameter("Text 2", 1, "b"),
      makeSwitchParameter("Fill", 2, false), makeNumberParameter("Size", 3, 1, 0, 2)};
  ParametersPanel panel;
  panel.resize(1200, 600);
  panel.setParameters(bench.provider->parameters);
  bench.attach(&panel);
  auto columnsNow = [&] {
    std::vector<int> x;
    for (ParameterRow *row : panel.rows()) x.push_back(row->geometry().x());
    return x;
  };
  const std::vector<int> before = columnsNow();
  // The two text rows take the two columns, and the switch and number rows fill left and right
  // again. Giving row 0 three values must not move any row to the other column.
  EXPECT_EQ(before, (std::vector<int>{0, 601, 0, 601}));
  auto *text1 = dynamic_cast<ListRow *>(panel.rows()[0]);
  for (int i = 0; i < 3; ++i) {
    text1->addButton()->click();
    EXPECT_EQ(columnsNow(), before) << i + 1 << " values";
  }
  // Row 2 keeps the left column and is pushed down to the grown row's bottom, not moved across.
  EXPECT_EQ(panel.rows()[2]->geometry().y(), text1->height());  // stacked under the grown row
  for (int i = 0; i < 3; ++i) {
    text1->removeButtons()[0]->click();
    EXPECT_EQ(columnsNow(), before);
  }
}

TEST(ParametersPanel, PassesEditsOnAndShowsWhatChanged) {
  EditBench bench;
  bench.provider->parameters = recordsOf({ParameterTypeFloat, ParameterTypeSwitch});
  bench.provider->parameters[1]->valueNumber = Value::fromBool(false);
  auto list = makeListNumberParameter("List", 2, 0.5f, 0, 1);
  bench.provider->parameters.push_back(list);
  ParametersPanel panel;
  panel.resize(600, 400);
  panel.setParameters(bench.provider->parameters);
  bench.attach(&panel);

  auto *number = dynamic_cast<NumberRow *>(panel.rows()[0]);
  // The slider's last step is the number's maximum, 1 on this 0-to-1 record.
  number->slider()->setValue(FloatSlider::kSteps);
  EXPECT_FLOAT_EQ(bench.provider->parameters[0]->valueNumber->toFloat(), 1.0f);
  dynamic_cast<SwitchRow *>(panel.rows()[1])->toggle()->click();
  EXPECT_TRUE(bench.provider->parameters[1]->valueNumber->toBool());

  auto *listRow = dynamic_cast<NumberRow *>(panel.rows()[2]);
  listRow->addButton()->click();
  // One value takes the list row from 56 to 88, and the content becomes 56 + 40 + 88 in one
  // column.
  EXPECT_EQ(listRow->height(), 88);  // the panel laid the rows out again
  EXPECT_EQ(panel.content()->height(), 56 + 40 + 88);
  // The bench notes the edits in the order they were made: the number, the switch, then the value
  // added to list 2.
  EXPECT_EQ(bench.take(), (QStringList{"value 0 number:1", "value 1 bool:1", "list 2 1"}));

  // A change made elsewhere (an undo) shows in the rows.
  bench.stack()->undo();
  // The first undo takes back the added value and the row shrinks back to 56. The second undo
  // takes back the switch.
  EXPECT_EQ(listRow->listItems().size(), 0u);
  EXPECT_EQ(listRow->height(), 56);
  bench.stack()->undo();
  EXPECT_FALSE(dynamic_cast<SwitchRow *>(panel.rows()[1])->toggle()->isChecked());
}

TEST(ParametersPanel, WheelScrollsTheRowsAndPassesOverSliders) {
  ParameterList records;
  for (int i = 0; i < 20; ++i) records.push_back(recordOfType(ParameterTypeFloat, i));
  ParametersPanel panel;
  panel.resize(600, 300);
  panel.setParameters(records);
  panel.show();
  QScrollBar *bar = panel.scrollArea()->verticalScrollBar();
  ASSERT_EQ(bar->value(), 0);
  ASSERT_GT(bar->maximum(), 0);
  // Sends one wheel notch downwards (-120) straight to the target. The accepted flag tells whether
  // the target kept the event or left it to a parent.
  auto wheel = [](QWidget *target) {
    const QPointF at = target->rect().center();
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
  };
  // A slider or number field without the focus leaves the wheel to the
  // panel...
  auto *number = dynamic_cast<NumberRow *>(panel.rows()[0]);
  auto *slider = number->slider();
  EXPECT_FALSE(wheel(slider));
  EXPECT_FALSE(wheel(number->field()->spinBox()));
  // The slider still holds 0.5, so the wheel passed through without changing the value.
  EXPECT_FLOAT_EQ(slider->floatValue(), 0.5f);
  // ...which scrolls.
  EXPECT_TRUE(wheel(panel.scrollArea()->viewport()));
  EXPECT_GT(bar->value(), 0);
}

TEST(ParametersPanel, EveryThemeGetsAnEditorPerParameterAndSwitchingRebuilds) {
  qtest::TempHome home;
  ParametersPanel panel;
  panel.resize(1200, 500);
  // Each theme is loaded into the same panel in turn, so every setParameters must drop the
  // previous theme's rows.
  for (int i = 0; i < ThemeManager::getNumThemes(); ++i) {
    ThemePtr theme = ThemeManager::createThemeByIndex(i, nullptr, Rect(0, 0, 320, 180), nullptr);
    ASSERT_NE(theme, nullptr) << i;
    panel.setParameters(parametersOf(theme));
    ASSERT_EQ(int(panel.rows().size()), theme->getNumParameters()) << i;
    for (int k = 0; k < theme->getNumParameters(); ++k) {
      ParameterRow *row = panel.rows()[k];
      // Each row holds the theme's own parameter object at the same index, and takes its
      // accessible name from it.
      EXPECT_EQ(row->parameter(), theme->getParameterWithIndex(k));
      EXPECT_EQ(row->accessibleName(), theme->getParameterWithIndex(k)->parameterName);
      EXPECT_GT(row->height(), 0) << "theme " << i << " parameter " << k;
    }
  }
}
