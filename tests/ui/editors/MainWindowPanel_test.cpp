// The panel inside the main window: it shows the current theme's parameters,
// its edits reach the theme through the controller (one preview frame and a
// save due per edit), undo and redo work from the keyboard, and a new theme
// gets new rows.
#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include "EditorTestSupport.h"
#include "parameters/ParameterCodec.h"
#include "support/TempDir.h"
#include "support/Wav.h"
#include "ui/MainWindow.h"
#include "ui/editors/ColourRow.h"
#include "ui/editors/NumberRow.h"
#include "ui/editors/PictureRow.h"
#include "ui/player/PreviewWidget.h"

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
  ParametersPanel *panel = window.parametersPanel();
  ASSERT_EQ(window.panelArea(), panel);
  ASSERT_EQ(int(panel->rows().size()), c->theme()->getNumParameters());
  // The dock starts narrow, one column; widened, the panel shows two.
  EXPECT_FALSE(panel->twoColumns());
  window.resizeDocks({window.parametersDock()}, {700}, Qt::Horizontal);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->width() >= 640; }));
  EXPECT_TRUE(panel->twoColumns());

  // A colour edit while stopped: one new preview frame, a save due.
  QSignalSpy frames(c, &Controller::frameReady);
  const QByteArray original = serializeParameter(*c->theme()->getParameterWithIndex(1));
  auto *colours = dynamic_cast<ColourRow *>(panel->rows()[1]);
  ASSERT_NE(colours, nullptr);
  colours->swatch()->click();
  colours->dialog()->setCurrentColor(QColor(255, 0, 0));
  colours->closeDialog();
  EXPECT_EQ(frames.count(), 1);
  EXPECT_TRUE(c->hasUnsavedEdits());
  const QByteArray red = serializeParameter(*c->theme()->getParameterWithIndex(1));
  EXPECT_NE(red, original);

  // Undo and redo from the keyboard.
  QApplication::setActiveWindow(&window);
  QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(c->undoStack()->canUndo());
  EXPECT_EQ(serializeParameter(*c->theme()->getParameterWithIndex(1)), original);
  EXPECT_EQ(frames.count(), 2);
  EXPECT_TRUE(window.redoAction()->isEnabled());
  QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(serializeParameter(*c->theme()->getParameterWithIndex(1)), red);

  // "+" and a marker moved on the timeline editor: saved later, and the
  // preview shows the marker's moment.
  c->saveWorkingState();
  auto *alpha = dynamic_cast<NumberRow *>(panel->rows()[6]);
  ASSERT_NE(alpha, nullptr);
  alpha->addButton()->click();
  EXPECT_TRUE(c->hasUnsavedEdits());
  c->saveWorkingState();
  alpha->timelineButton()->click();
  TimelineEditor *editor = panel->timelineEditor();
  ASSERT_NE(editor, nullptr);
  // Under the preview, across its width.
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isVisible() && editor->height() >= 200; }));
  const QRect preview(window.preview()->mapTo(&window, QPoint(0, 0)), window.preview()->size());
  const QRect open(editor->mapTo(&window, QPoint(0, 0)), editor->size());
  EXPECT_EQ(open.left(), preview.left());
  EXPECT_EQ(open.width(), preview.width());
  EXPECT_GT(open.top(), preview.bottom());
  frames.clear();
  const QPoint head = editor->markers()[0]->getCenter().toPoint();
  QTest::mousePress(editor, Qt::LeftButton, {}, head);
  QMouseEvent move(QEvent::MouseMove, QPointF(head + QPoint(100, 0)), editor->mapToGlobal(QPointF(head)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(editor, &move);
  QTest::mouseRelease(editor, Qt::LeftButton, {}, head + QPoint(100, 0));
  EXPECT_EQ(frames.count(), 1);
  EXPECT_TRUE(c->hasUnsavedEdits());

  // Another theme: its rows and a new history.
  c->changeTheme(5);
  ASSERT_EQ(int(panel->rows().size()), c->theme()->getNumParameters());
  EXPECT_EQ(panel->rows()[0]->parameter(), c->theme()->getParameterWithIndex(0));
  EXPECT_FALSE(c->undoStack()->canUndo());
  EXPECT_FALSE(window.undoAction()->isEnabled());
}

TEST(MainWindowPanel, APictureThatCannotBeStoredIsRefusedWithAWarning) {
  qtest::TempHome home;
  const QString song = home.file("song.wav");
  ASSERT_TRUE(qtest::writeStereoWav(song, 44100, [](int, int) { return 0.0; }));
  MainWindow window;
  window.resize(1100, 800);
  QSignalSpy painted(&window, &MainWindow::firstFramePainted);
  window.show();
  window.start(song);
  ASSERT_TRUE(painted.wait(60000));
  Controller *c = window.controller();
  auto *pictures = dynamic_cast<PictureRow *>(window.parametersPanel()->rows()[0]);
  ASSERT_NE(pictures, nullptr);
  const auto before = serializeParameter(*c->theme()->getParameterWithIndex(0));
  QSignalSpy failed(c, &Controller::editFailed);
  // A picture that came to nothing (an empty crop): nothing can be stored.
  const QImage picture;
  EXPECT_FALSE(c->applyEdit(ParameterEdit::storePicture(0, -1, picture)));
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.at(0).at(0).toString(), "Picture not used");
  EXPECT_TRUE(failed.at(0).at(1).toString().startsWith("The picture could not be stored"));
  EXPECT_EQ(serializeParameter(*c->theme()->getParameterWithIndex(0)), before);
  EXPECT_FALSE(c->undoStack()->canUndo());
}
