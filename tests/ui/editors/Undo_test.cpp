// Undo and redo of the panel's edits: values, list additions and removals,
// marker moves, with a slider drag or a marker drag as one step.
#include <gtest/gtest.h>

#include <QTest>

#include "EditorTestSupport.h"
#include "ui/editors/ParameterViewColour.h"
#include "ui/editors/ParameterViewFloat.h"
#include "ui/editors/ParameterViewString.h"

using namespace edtest;

namespace {

struct Fixture {
  std::shared_ptr<ListProvider> provider = std::make_shared<ListProvider>();
  ParametersView panel;
  Fixture() {
    provider->parameters.push_back(makeListNumberParameter("Size", 0, 0.5f, 0, 1));
    provider->parameters.push_back(makeColourParameter("Colours", 1, {0, 0, 0, 1}, true, true));
    provider->parameters.push_back(makeListTextParameter("Text", 2, "own"));
    panel.resize(600, 500);
    panel.setParameterProvider(provider);
    panel.show();
  }
  template <class Row>
  Row *row(int i) {
    return dynamic_cast<Row *>(panel.rows()[i]);
  }
  ThemeParameterPtr p(int i) { return provider->parameters[i]; }
};

}  // namespace

TEST(Undo, SliderDragIsOneStep) {
  Fixture f;
  FloatSlider *s = f.row<ParameterViewFloat>(0)->slider;
  s->setSliderDown(true);
  for (int pos : {6000, 7000, 8000}) s->setSliderPosition(pos);
  s->setSliderDown(false);
  EXPECT_FLOAT_EQ(f.p(0)->valueNumber->toFloat(), 0.8f);
  EXPECT_EQ(f.panel.undoStack()->count(), 1);
  f.panel.undoStack()->undo();
  EXPECT_FLOAT_EQ(f.p(0)->valueNumber->toFloat(), 0.5f);
  // The rows show the restored value.
  EXPECT_FLOAT_EQ(f.row<ParameterViewFloat>(0)->slider->floatValue(), 0.5f);
  f.panel.undoStack()->redo();
  EXPECT_FLOAT_EQ(f.p(0)->valueNumber->toFloat(), 0.8f);
  // Two separate key presses are two steps.
  FloatSlider *s2 = f.row<ParameterViewFloat>(0)->slider;
  s2->setValue(1000);
  s2->setValue(2000);
  EXPECT_EQ(f.panel.undoStack()->count(), 3);
}

TEST(Undo, ListAdditionsRemovalsAndColourDialogs) {
  Fixture f;
  f.row<ParameterViewColour>(1)->addColorButton->click();
  QApplication::processEvents();  // the dialog opens on the new swatch
  auto *colours = f.row<ParameterViewColour>(1);
  ASSERT_TRUE(colours->picker->isVisible());
  for (QColor c : {QColor(10, 0, 0), QColor(20, 0, 0), QColor(30, 0, 0)}) colours->picker->setCurrentColor(c);
  colours->closePickerView();
  ASSERT_EQ(f.p(1)->valueList->size(), 1u);
  EXPECT_EQ(f.panel.undoStack()->count(), 2);  // "+", then the whole dialog session

  f.panel.undoStack()->undo();
  EXPECT_FLOAT_EQ((*f.p(1)->valueList)[0].toColour().r, 0.0f);  // back to the copied colour
  f.panel.undoStack()->undo();
  EXPECT_TRUE(f.p(1)->valueList->empty());
  EXPECT_EQ(f.row<ParameterViewColour>(1)->listItems.size(), 0u);

  f.row<ParameterViewString>(2)->addTextButton->click();
  f.row<ParameterViewString>(2)->addTextButton->click();
  f.row<ParameterViewString>(2)->removeButtons[0]->click();
  EXPECT_EQ(f.p(2)->valueList->size(), 1u);
  f.panel.undoStack()->undo();
  EXPECT_EQ(f.p(2)->valueList->size(), 2u);
  EXPECT_EQ(f.row<ParameterViewString>(2)->listItems.size(), 2u);
}

TEST(Undo, MarkerDragIsOneStepAndShortcutsWork) {
  NoAnimations still;
  Fixture f;
  std::vector<int> direct;
  QObject::connect(&f.panel, &ParametersView::parameterChangedDirectly, [&](int i) { direct.push_back(i); });
  f.p(0)->valueList->push_back(Value::fromFloat(0.2f));
  f.panel.reloadTable();
  const double start = (*f.p(0)->timeline)[0];
  f.panel.showParameterValuelistTimelineEditor(f.p(0));
  TimelineEditView *editor = f.panel.timelineEditView();
  ASSERT_NE(editor, nullptr);
  const QPoint head = editor->markers[0]->getCenter().toPoint();
  QTest::mousePress(editor, Qt::LeftButton, {}, head);
  for (int dx : {10, 20, 30}) {
    QMouseEvent move(QEvent::MouseMove, QPointF(head + QPoint(dx, 0)), editor->mapToGlobal(QPointF(head)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &move);
  }
  QTest::mouseRelease(editor, Qt::LeftButton, {}, head + QPoint(30, 0));
  const double moved = (*f.p(0)->timeline)[0];
  EXPECT_NE(moved, start);
  EXPECT_EQ(f.panel.undoStack()->count(), 1);
  EXPECT_EQ(direct, std::vector<int>{0});  // the theme was not told: whoever saves must hear of it

  QApplication::setActiveWindow(&f.panel);
  QTest::keyClick(&f.panel, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ((*f.p(0)->timeline)[0], start);
  EXPECT_EQ(editor->markers[0]->position(), start);  // the open editor follows
  QTest::keyClick(&f.panel, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ((*f.p(0)->timeline)[0], moved);
}

TEST(Undo, SwitchingThemeClearsTheHistory) {
  Fixture f;
  f.row<ParameterViewFloat>(0)->slider->setValue(0);
  EXPECT_TRUE(f.panel.undoStack()->canUndo());
  f.panel.setParameterProvider(std::make_shared<ListProvider>());
  EXPECT_FALSE(f.panel.undoStack()->canUndo());
}
