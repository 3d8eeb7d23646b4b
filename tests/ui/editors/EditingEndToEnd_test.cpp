// Editing Horizon from the panel as a user would, through the edit path: its
// first colour through the colour row, a second text added with "+", its
// marker dragged to the middle of the song; the frames before and after the
// marker show what the timeline says, and undoing every step takes it all back.
#include <gtest/gtest.h>

#include <QTest>

#include "EditorTestSupport.h"
#include "parameters/ParameterCodec.h"
#include "support/TempDir.h"
#include "ui/editors/ColourRow.h"
#include "ui/editors/TextRow.h"

using namespace edtest;

namespace {

int findParameter(const ThemePtr &theme, const QString &name) {
  for (int i = 0; i < theme->getNumParameters(); ++i)
    if (theme->getParameterWithIndex(i)->parameterName == name) return i;
  return -1;
}

}  // namespace

TEST(EditingEndToEnd, HorizonColourTextAndTimeline) {
  qtest::TempHome home;
  NoAnimations still;
  auto engine = makeSong(home.file("song.wav"), 4);
  ASSERT_TRUE(engine && engine->isLoaded());
  const Rect frame(0, 0, 320, 180);
  ThemePtr edited = ThemeManager::createThemeByIndex(0, engine, frame, nullptr);
  ASSERT_NE(edited, nullptr);
  const int colourIndex = findParameter(edited, "Background Colours");
  const int textIndex = findParameter(edited, "Text 1");
  ASSERT_GE(colourIndex, 0);
  ASSERT_GE(textIndex, 0);

  QWidget window;
  window.resize(1000, 700);
  auto *panel = new ParametersPanel(&window);
  panel->setGeometry(0, 250, 1000, 400);
  EditBench bench(edited);
  panel->setParameters(parametersOf(edited));
  bench.attach(panel);
  window.show();
  QApplication::setActiveWindow(&window);

  // The first colour, through the row's colour dialog.
  auto *colourRow = dynamic_cast<ColourRow *>(panel->rows()[colourIndex]);
  ASSERT_NE(colourRow, nullptr);
  colourRow->swatch()->click();
  colourRow->dialog()->setCurrentColor(QColor(200, 30, 40));
  colourRow->closeDialog();
  const Colour c = *edited->getParameterWithIndex(colourIndex)->colour;
  EXPECT_NEAR(c.r, 200 / 255.0, 1e-3);

  // A second text with "+", typed into its field.
  auto *textRow = dynamic_cast<TextRow *>(panel->rows()[textIndex]);
  ASSERT_NE(textRow, nullptr);
  textRow->addButton()->click();
  ASSERT_EQ(textRow->listItems().size(), 1u);
  TextField *field = textRow->listField(0);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, "Second");
  QTest::keyClick(field, Qt::Key_Return);
  auto text = edited->getParameterWithIndex(textIndex);
  ASSERT_EQ(text->valueList->size(), 1u);
  EXPECT_EQ((*text->valueList)[0].toString(), "Second");

  // Its marker to the middle of the song.
  textRow->timelineButton()->click();
  TimelineEditor *editor = panel->timelineEditor();
  ASSERT_NE(editor, nullptr);
  const QPoint head = editor->markers()[0]->getCenter().toPoint();
  const int middleX = (editor->width() - 50) / 2 + 25;
  QTest::mousePress(editor, Qt::LeftButton, {}, head);
  QMouseEvent move(QEvent::MouseMove, QPointF(middleX, head.y()),
                   editor->mapToGlobal(QPointF(middleX, head.y())), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(editor, &move);
  QTest::mouseRelease(editor, Qt::LeftButton, {}, QPoint(middleX, head.y()));
  EXPECT_NEAR((*text->timeline)[0], 0.5, 0.01);

  // The same theme with the same colour but no second text, drawn for the
  // same times: alike before the marker, different after it.
  ThemePtr reference = ThemeManager::createThemeByIndex(0, engine, frame, nullptr);
  reference->setParameterValue(Value::fromColour(c), colourIndex);
  ThemePtr untouched = ThemeManager::createThemeByIndex(0, engine, frame, nullptr);
  const float T = edited->getTotalTime();
  for (ThemePtr t : {edited, reference, untouched}) t->reset();
  const QImage editedBefore = edited->frameForTime(0.3f * T, {});
  const QImage referenceBefore = reference->frameForTime(0.3f * T, {});
  const QImage untouchedBefore = untouched->frameForTime(0.3f * T, {});
  const QImage editedAfter = edited->frameForTime(0.7f * T, {});
  const QImage referenceAfter = reference->frameForTime(0.7f * T, {});
  EXPECT_EQ(editedBefore, referenceBefore);
  EXPECT_NE(editedAfter, referenceAfter);
  EXPECT_NE(editedBefore, untouchedBefore);  // the colour shows

  EXPECT_EQ(bench.stack()->count(), 4);  // colour, "+", text, marker
  while (bench.stack()->canUndo()) bench.stack()->undo();
  for (int i = 0; i < edited->getNumParameters(); ++i)
    EXPECT_EQ(serializeParameter(*edited->getParameterWithIndex(i)),
              serializeParameter(*untouched->getParameterWithIndex(i)))
        << i;
}
