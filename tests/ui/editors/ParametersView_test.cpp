// The parameters panel: rows per parameter, the one- and two-column layouts,
// relaying the rows' edits to the theme, scrolling, and every theme's
// parameters getting their editors.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "EditorTestSupport.h"
#include "support/TempDir.h"
#include "ui/editors/DottedLineView.h"
#include "ui/editors/ParameterViewColour.h"
#include "ui/editors/ParameterViewFloat.h"
#include "ui/editors/ParameterViewFont.h"
#include "ui/editors/ParameterViewImage.h"
#include "ui/editors/ParameterViewOption.h"
#include "ui/editors/ParameterViewString.h"
#include "ui/editors/ParameterViewSwitch.h"

using namespace edtest;

namespace {

// Builds a provider with one test record per listed type, indexes numbered in list order.
std::shared_ptr<ListProvider> providerOf(std::initializer_list<int> types) {
  auto provider = std::make_shared<ListProvider>();
  int i = 0;
  for (int t : types) provider->parameters.push_back(recordOfType(t, i++));
  return provider;
}

}  // namespace

TEST(ParametersView, ThemeWithoutParameters) {
  for (int width : {600, 1200}) {
    ParametersView panel;
    panel.resize(width, 400);
    panel.setParameterProvider(std::make_shared<ListProvider>());
    EXPECT_TRUE(panel.rows().empty());
    EXPECT_EQ(panel.content()->height(), 0);
    // At 1200 a separator exists even with no rows, only 0 high; at 600 there is none.
    if (width >= 1000) {
      ASSERT_NE(panel.separator(), nullptr);
      EXPECT_EQ(panel.separator()->height(), 0);
    } else {
      EXPECT_EQ(panel.separator(), nullptr);
    }
  }
}

TEST(ParametersView, TwoColumnsFromAThousandPointsWide) {
  ParametersView panel;
  panel.resize(1200, 400);
  panel.setParameterProvider(
      providerOf({ParameterTypeFloat, ParameterTypeSwitch, ParameterTypeSwitch, ParameterTypeFloat}));
  ASSERT_EQ(panel.rows().size(), 4u);
  panel.show();
  const int W = 1200;
  // Here float rows are 124 high and switch rows 62. Under the shorter-column rule, ties going
  // left, rows 0 and 3 go left and rows 1 and 2 go right. Each column is 599 wide, with the
  // separator's 2 points between them at x 599.
  EXPECT_EQ(panel.rows()[0]->geometry(), QRect(0, 0, W / 2 - 1, 124));
  EXPECT_EQ(panel.rows()[1]->geometry(), QRect(W / 2 + 1, 0, W / 2 - 1, 62));
  EXPECT_EQ(panel.rows()[2]->geometry(), QRect(W / 2 + 1, 62, W / 2 - 1, 62));
  EXPECT_EQ(panel.rows()[3]->geometry(), QRect(0, 124, W / 2 - 1, 124));
  // The left column's 124 + 124 is the taller one, so it sets the content height.
  EXPECT_EQ(panel.content()->height(), 248);
  ASSERT_NE(panel.separator(), nullptr);
  EXPECT_EQ(panel.separator()->geometry(), QRect(W / 2 - 1, 0, 2, 248));

  // Narrower than a thousand points: one column.
  panel.resize(800, 400);
  // At 800 points the rows stack in list order: row 3 starts at 124 + 62 + 62, and the content is
  // 248 + 124 = 372.
  EXPECT_EQ(panel.rows()[3]->geometry().y(), 124 + 62 + 62);
  EXPECT_EQ(panel.content()->height(), 372);
  EXPECT_EQ(panel.separator(), nullptr);
}

TEST(ParametersView, NextSpaceMultiplierLeavesRoomBelowARow) {
  auto provider = providerOf({ParameterTypeFloat, ParameterTypeFloat, ParameterTypeSwitch});
  provider->parameters[0]->hints.nextSpaceMultiplier = 0.5f;
  ParametersView panel;
  panel.resize(1200, 400);
  panel.setParameterProvider(provider);
  // The room under row 0 makes the left column taller than 124, so row 2 goes right under row 1,
  // and the content is 124 + 62 = 186.
  EXPECT_EQ(panel.rows()[2]->geometry().y(), 124);  // right column, under row 1
  EXPECT_GT(panel.rows()[2]->geometry().x(), 500);
  EXPECT_EQ(panel.content()->height(), 186);
}

TEST(ParametersView, RowClassPerType) {
  auto p = recordOfType(0, 0);
  struct Case {
    int type;
    const char *className;
  } cases[] = {{ParameterTypeFloat, "ParameterViewFloat"},   {ParameterTypeString, "ParameterViewString"},
               {ParameterTypeSwitch, "ParameterViewSwitch"}, {ParameterTypeOption, "ParameterViewOption"},
               {ParameterTypeImage, "ParameterViewImage"},   {ParameterTypeColour, "ParameterViewColour"},
               {ParameterTypeFont, "ParameterViewFont"}};
  for (const Case &c : cases) {
    p->type = c.type;
    // makeParameterEditor hands over a new editor, which the unique_ptr frees. Unknown types below
    // give null and so need no freeing.
    std::unique_ptr<ParameterViewBase> row(makeParameterEditor(p));
    ASSERT_NE(row, nullptr) << c.type;
    EXPECT_STREQ(row->metaObject()->className(), c.className);
  }
  for (int unknown : {7, -1, 100}) {
    p->type = unknown;
    EXPECT_EQ(makeParameterEditor(p), nullptr) << unknown;
  }
}

TEST(ParametersView, UnknownTypeTakesNoRoom) {
  ParametersView panel;
  panel.resize(600, 400);
  panel.setParameterProvider(providerOf({ParameterTypeSwitch, 9, ParameterTypeSwitch}));
  ASSERT_EQ(panel.rows().size(), 3u);
  // The unknown type still gets a row, so indexes stay aligned, but it is 0 high and row 2 sits
  // directly under row 0's 62 points.
  EXPECT_EQ(panel.rows()[1]->height(), 0);
  EXPECT_EQ(panel.rows()[2]->geometry().y(), 62);
}

TEST(ParametersView, RelaysEditsAndHeightChanges) {
  auto provider = providerOf({ParameterTypeFloat, ParameterTypeSwitch});
  provider->parameters[1]->valueNumber = Value::fromBool(false);
  auto list = makeListNumberParameter("List", 2, 0.5f, 0, 1);
  provider->parameters.push_back(list);
  ParametersView panel;
  panel.resize(600, 400);
  panel.setParameterProvider(provider);
  std::vector<int> edited, direct;
  QObject::connect(&panel, &ParametersView::parameterEdited, [&](int i) { edited.push_back(i); });
  // Every edit made through a row fires parameterEdited. Only changes that carry no value through
  // the row, like the "+" below, also fire parameterChangedDirectly.
  QObject::connect(&panel, &ParametersView::parameterChangedDirectly, [&](int i) { direct.push_back(i); });

  auto *number = dynamic_cast<ParameterViewFloat *>(panel.rows()[0]);
  number->slider->setValue(FloatSlider::kSteps);
  EXPECT_FLOAT_EQ(provider->parameters[0]->valueNumber->toFloat(), 1.0f);
  dynamic_cast<ParameterViewSwitch *>(panel.rows()[1])->onoff->click();
  EXPECT_TRUE(provider->parameters[1]->valueNumber->toBool());

  auto *listRow = dynamic_cast<ParameterViewFloat *>(panel.rows()[2]);
  listRow->addValueButton->click();
  // One value grows the list row to 186, and the one-column content to 124 + 62 + 186.
  EXPECT_EQ(listRow->height(), 186);  // the panel laid the rows out again
  EXPECT_EQ(panel.content()->height(), 124 + 62 + 186);
  EXPECT_EQ(edited, (std::vector<int>{0, 1, 2}));
  // All three rows report an edit, but only list 2's "+" counts as a direct change.
  EXPECT_EQ(direct, std::vector<int>{2});  // "+" sends no value
  // No player position known: nothing is redrawn.
  EXPECT_TRUE(provider->redrawnAt.empty());

  // Once the panel can ask for a player position, an edit makes the provider redraw at that
  // position, 0.25 here.
  panel.setPlayerPositionSource([] { return 0.25f; });
  number->slider->setValue(0);
  EXPECT_EQ(provider->redrawnAt, std::vector<float>{0.25f});
}

TEST(ParametersView, WheelScrollsTheRowsAndPassesOverSliders) {
  auto provider = std::make_shared<ListProvider>();
  for (int i = 0; i < 20; ++i) provider->parameters.push_back(recordOfType(ParameterTypeFloat, i));
  ParametersView panel;
  panel.resize(600, 300);
  panel.setParameterProvider(provider);
  panel.show();
  QScrollBar *bar = panel.scrollView()->verticalScrollBar();
  ASSERT_EQ(bar->value(), 0);
  ASSERT_GT(bar->maximum(), 0);
  // Sends one downward notch straight to the target. The event's accepted flag shows whether the
  // target kept it.
  auto wheel = [](QWidget *target) {
    const QPointF at = target->rect().center();
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
  };
  // A slider without the focus leaves the wheel to the panel...
  auto *slider = dynamic_cast<ParameterViewFloat *>(panel.rows()[0])->slider;
  EXPECT_FALSE(wheel(slider));
  // The parameter still holds 0.5, so the wheel changed nothing on its way through the slider.
  EXPECT_FLOAT_EQ(provider->parameters[0]->valueNumber->toFloat(), 0.5f);
  // ...which scrolls.
  EXPECT_TRUE(wheel(panel.scrollView()->viewport()));
  EXPECT_GT(bar->value(), 0);
}

TEST(ParametersView, EveryThemeGetsAnEditorPerParameterAndSwitchingRebuilds) {
  qtest::TempHome home;
  ParametersView panel;
  panel.resize(1200, 500);
  for (int i = 0; i < ThemeManager::getNumThemes(); ++i) {
    ThemePtr theme = ThemeManager::createThemeByIndex(i, nullptr, Rect(0, 0, 320, 180), nullptr);
    ASSERT_NE(theme, nullptr) << i;
    // The theme itself serves as the provider, so each row must point at the theme's own parameter
    // objects.
    panel.setParameterProvider(theme);
    ASSERT_EQ(int(panel.rows().size()), theme->getNumParameters()) << i;
    for (int k = 0; k < theme->getNumParameters(); ++k) {
      ParameterViewBase *row = panel.rows()[k];
      EXPECT_EQ(row->parameter(), theme->getParameterWithIndex(k));
      EXPECT_EQ(row->accessibleName(), theme->getParameterWithIndex(k)->parameterName);
      EXPECT_GT(row->height(), 0) << "theme " << i << " parameter " << k;
    }
  }
}
