// Undo and redo of the panel's edits: values, list additions and removals,
// marker moves, with a slider drag, a colour dialog session or a marker drag
// as one step.
#include <gtest/gtest.h>

#include <QTest>

#include "EditorTestSupport.h"
#include "ui/editors/ColourRow.h"
#include "ui/editors/NumberRow.h"
#include "ui/editors/TextRow.h"

using namespace edtest;

namespace {

// Three parameters at indexes 0, 1 and 2 (a number list Size over 0 to 1 starting at 0.5, a colour
// list and a text list), shown by a panel attached to the bench, so every edit lands on the
// bench's undo stack.
struct Fixture {
  EditBench bench;
  ParametersPanel panel;
  Fixture() {
    bench.provider->parameters.push_back(makeListNumberParameter("Size", 0, 0.5f, 0, 1));
    bench.provider->parameters.push_back(makeColourParameter("Colours", 1, {0, 0, 0, 1}, true, true));
    bench.provider->parameters.push_back(makeListTextParameter("Text", 2, "own"));
    panel.resize(600, 500);
    panel.setParameters(bench.provider->parameters);
    bench.attach(&panel);
    panel.show();
  }
  template <class Row>
  Row *row(int i) {
    // dynamic_cast gives null when row i is not a Row.
    return dynamic_cast<Row *>(panel.rows()[i]);
  }
  ThemeParameterPtr p(int i) { return bench.provider->parameters[i]; }
  QUndoStack *stack() { return bench.stack(); }
};

}  // namespace

TEST(Undo, SliderDragIsOneStep) {
  Fixture f;
  FloatSlider *s = f.row<NumberRow>(0)->slider();
  // While the slider is held down, its moves count as one step; position 8000 gives 0.8, so 10000
  // positions span the range 0 to 1.
  s->setSliderDown(true);
  for (int pos : {6000, 7000, 8000}) s->setSliderPosition(pos);
  s->setSliderDown(false);
  EXPECT_FLOAT_EQ(f.p(0)->valueNumber->toFloat(), 0.8f);
  EXPECT_EQ(f.stack()->count(), 1);
  f.stack()->undo();
  EXPECT_FLOAT_EQ(f.p(0)->valueNumber->toFloat(), 0.5f);
  // The row shows the restored value.
  EXPECT_FLOAT_EQ(f.row<NumberRow>(0)->slider()->floatValue(), 0.5f);
  f.stack()->redo();
  EXPECT_FLOAT_EQ(f.p(0)->valueNumber->toFloat(), 0.8f);
  // Two separate key presses are two steps.
  s->setValue(1000);
  s->setValue(2000);
  EXPECT_EQ(f.stack()->count(), 3);
}

TEST(Undo, ListAdditionsRemovalsAndColourDialogs) {
  Fixture f;
  auto *colours = f.row<ColourRow>(1);
  // "+" is its own step and opens the colour dialog on the new swatch.
  colours->addButton()->click();
  QApplication::processEvents();  // the dialog opens on the new swatch
  ASSERT_TRUE(colours->dialog()->isVisible());
  for (QColor c : {QColor(10, 0, 0), QColor(20, 0, 0), QColor(30, 0, 0)})
    colours->dialog()->setCurrentColor(c);
  colours->closeDialog();
  ASSERT_EQ(f.p(1)->valueList->size(), 1u);
  EXPECT_EQ(f.stack()->count(), 2);  // "+", then the whole dialog session

  f.stack()->undo();
  // Undoing the dialog session restores the colour the new swatch started with, whose red is 0.
  EXPECT_FLOAT_EQ((*f.p(1)->valueList)[0].toColour().r, 0.0f);  // back to the copied colour
  f.stack()->undo();
  EXPECT_TRUE(f.p(1)->valueList->empty());
  EXPECT_EQ(colours->listItems().size(), 0u);

  auto *text = f.row<TextRow>(2);
  text->addButton()->click();
  text->addButton()->click();
  // Two additions and a removal make three steps; one undo restores only the removed entry.
  text->removeButtons()[0]->click();
  EXPECT_EQ(f.p(2)->valueList->size(), 1u);
  f.stack()->undo();
  EXPECT_EQ(f.p(2)->valueList->size(), 2u);
  EXPECT_EQ(text->listItems().size(), 2u);
}

TEST(Undo, MarkerDragIsOneStep) {
  NoAnimations still;
  Fixture f;
  // Adding an entry also gives it a timeline place, which the editor shows as marker 0.
  f.row<NumberRow>(0)->addButton()->click();
  const double start = (*f.p(0)->timeline)[0];
  f.panel.showTimelineEditor(f.p(0));
  TimelineEditor *editor = f.panel.timelineEditor();
  ASSERT_NE(editor, nullptr);
  const QPoint head = editor->markers()[0]->getCenter().toPoint();
  QTest::mousePress(editor, Qt::LeftButton, {}, head);
  for (int dx : {10, 20, 30}) {
    QMouseEvent move(QEvent::MouseMove, QPointF(head + QPoint(dx, 0)), editor->mapToGlobal(QPointF(head)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &move);
  }
  QTest::mouseRelease(editor, Qt::LeftButton, {}, head + QPoint(30, 0));
  const double moved = (*f.p(0)->timeline)[0];
  EXPECT_NE(moved, start);
  EXPECT_EQ(f.stack()->count(), 2);  // "+" and the drag

  f.stack()->undo();
  EXPECT_EQ((*f.p(0)->timeline)[0], start);
  // The open editor follows because it refreshes on each change the bench reports.
  EXPECT_EQ(editor->markers()[0]->position(), start);  // the open editor follows
  f.stack()->redo();
  EXPECT_EQ((*f.p(0)->timeline)[0], moved);
  EXPECT_EQ(editor->markers()[0]->position(), moved);
}

TEST(Undo, NewParametersStartANewHistory) {
  Fixture f;
  f.row<NumberRow>(0)->slider()->setValue(0);
  EXPECT_TRUE(f.stack()->canUndo());
  // Replacing the provider clears the history.
  f.bench.editing.setParameters(std::make_shared<ListProvider>());
  EXPECT_FALSE(f.stack()->canUndo());
}
