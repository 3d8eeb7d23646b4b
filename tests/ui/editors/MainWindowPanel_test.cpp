// The panel inside the main window: it shows the current theme's parameters,
// its edits reach the preview and the working state through the controller,
// and a new theme gets new rows.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "EditorTestSupport.h"
#include "support/TempDir.h"
#include "support/Wav.h"
#include "ui/MainWindow.h"
#include "ui/editors/ParameterViewColour.h"
#include "ui/editors/ParameterViewFloat.h"

using namespace edtest;

TEST(MainWindowPanel, EditsReachThePreviewAndTheWorkingState) {
  qtest::TempHome home;
  NoAnimations still;
  const QString song = home.file("song.wav");
  ASSERT_TRUE(qtest::writeStereoWav(
      song, 3 * 44100, [](int frame, int) { return 0.5 * std::sin(2 * M_PI * 220 * frame / 44100.0); }));
  MainWindow window;
  window.resize(1100, 800);
  QSignalSpy painted(&window, &MainWindow::firstFramePainted);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.start(song);
  ASSERT_TRUE(painted.wait(60000));
  Controller *c = window.controller();
  ParametersView *panel = window.parametersView();
  ASSERT_EQ(window.panelArea(), panel);
  ASSERT_EQ(int(panel->rows().size()), c->theme()->getNumParameters());
  EXPECT_TRUE(panel->twoColumns());  // 1100 wide

  // A colour edit while stopped: a new preview frame, a save due.
  QSignalSpy frames(c, &Controller::frameReady);
  auto *colours = dynamic_cast<ParameterViewColour *>(panel->rows()[1]);
  ASSERT_NE(colours, nullptr);
  colours->button->click();
  colours->picker->setCurrentColor(QColor(255, 0, 0));
  colours->closePickerView();
  EXPECT_GE(frames.count(), 1);
  EXPECT_TRUE(c->hasUnsavedEdits());
  EXPECT_FLOAT_EQ(c->theme()->getParameterWithIndex(1)->colour->r, 1.0f);

  // A marker moved on the timeline editor: scrubbed there, and saved later.
  c->saveWorkingState();
  auto *alpha = dynamic_cast<ParameterViewFloat *>(panel->rows()[6]);
  ASSERT_NE(alpha, nullptr);
  alpha->addValueButton->click();
  EXPECT_TRUE(c->hasUnsavedEdits());  // "+" sends no value: the panel says so itself
  c->saveWorkingState();
  alpha = dynamic_cast<ParameterViewFloat *>(panel->rows()[6]);
  alpha->editInTimelineButton->click();
  TimelineEditView *editor = panel->timelineEditView();
  ASSERT_NE(editor, nullptr);
  // Over the panel and the navigator below it.
  EXPECT_EQ(editor->geometry(), panel->geometry().adjusted(0, 0, 0, 50));
  frames.clear();
  const QPoint head = editor->markers[0]->getCenter().toPoint();
  QTest::mousePress(editor, Qt::LeftButton, {}, head);
  QMouseEvent move(QEvent::MouseMove, QPointF(head + QPoint(100, 0)), editor->mapToGlobal(QPointF(head)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(editor, &move);
  QTest::mouseRelease(editor, Qt::LeftButton, {}, head + QPoint(100, 0));
  EXPECT_GE(frames.count(), 1);
  EXPECT_TRUE(c->hasUnsavedEdits());

  // Another theme: its rows.
  c->changeTheme(5);
  ASSERT_EQ(int(panel->rows().size()), c->theme()->getNumParameters());
  EXPECT_EQ(panel->rows()[0]->parameter(), c->theme()->getParameterWithIndex(0));
  EXPECT_FALSE(panel->undoStack()->canUndo());
}
