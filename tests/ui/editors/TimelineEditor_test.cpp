// The timeline editor: markers per list value at staggered depths, picking
// the nearest head, dragging with clamping and fine-tuning, the keyboard, and
// the positions and preview moment it sends.
#include <gtest/gtest.h>

#include <QTest>

#include "EditorTestSupport.h"
#include "ui/editors/NumberRow.h"

using namespace edtest;

namespace {

// Applies the editor's edits to its parameter and notes the moments it asks
// the preview to show.
struct ScrubRecorder {
  // The bench whose apply() receives every edit the editor sends, so the parameter's values and
  // the undo stack change as they would in the panel.
  EditBench bench;
  // Each showAt carried by an edit, in order; an edit without one adds nothing here.
  std::vector<float> positions;
  // "start i" and "end i" for each moveStarted and moveFinished; the tests see i = 13, the
  // parameter's index from textList, not a marker number.
  std::vector<QString> moves;
};

// A list text parameter at index 13 with n values "t0", "t1", …; the tests then set each value's
// timeline place, 0 to 1 along the track.
ThemeParameterPtr textList(int n) {
  auto p = makeListTextParameter("Text 1", 13, "own");
  for (int k = 0; k < n; ++k) p->valueList->push_back(Value::fromString(QStringLiteral("t%1").arg(k)));
  return p;
}

// An editor 450 x 230: a track of 400 points.
std::unique_ptr<TimelineEditor> editorFor(const ThemeParameterPtr &p, ScrubRecorder &r) {
  // Grows the provider's list without ever shrinking it, so that p->index is a valid slot (index
  // 13 needs 14 entries), then stores p there for apply() to find.
  r.bench.provider->parameters.resize(std::max<size_t>(r.bench.provider->parameters.size(), p->index + 1));
  r.bench.provider->parameters[p->index] = p;
  auto editor = std::make_unique<TimelineEditor>(QRect(0, 0, 450, 230), p);
  // Notes the preview moment of each edit before passing the edit on to the bench.
  QObject::connect(editor.get(), &TimelineEditor::edited, [&r](const ParameterEdit &e) {
    if (e.showAt) r.positions.push_back(*e.showAt);
    r.bench.apply(e);
  });
  QObject::connect(editor.get(), &TimelineEditor::moveStarted,
                   [&r](int i) { r.moves.push_back(QStringLiteral("start %1").arg(i)); });
  QObject::connect(editor.get(), &TimelineEditor::moveFinished,
                   [&r](int i) { r.moves.push_back(QStringLiteral("end %1").arg(i)); });
  // Rereads the parameter whenever the bench reports a change, so undo or redo also moves the
  // markers of an open editor.
  QObject::connect(&r.bench.editing, &ThemeEditing::parameterChanged, editor.get(),
                   [e = editor.get()] { e->refresh(); });
  editor->show();
  return editor;
}

void press(QWidget *w, QPoint at, Qt::KeyboardModifiers m = {}) {
  QTest::mousePress(w, Qt::LeftButton, m, at);
}
// Builds the move by hand so that it reports the left button as held in buttons() while no button
// changes, which is how a drag arrives at the editor.
void drag(QWidget *w, QPoint to, Qt::KeyboardModifiers m = {}) {
  QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   m);
  QApplication::sendEvent(w, &move);
}

}  // namespace

// A marker at place v has its left edge at v × 400 and is 51 wide; its head sits 25 in from the
// left and 25 up from its bottom, so marker 1 at x = 80 with height 136 has its head at (105,
// 111).
TEST(TimelineEditor, MarkersHangAtStaggeredDepths) {
  ScrubRecorder r;
  auto p = textList(5);
  for (int k = 0; k < 5; ++k) (*p->timeline)[k] = 0.2 * k;
  auto editor = editorFor(p, r);
  ASSERT_EQ(editor->markers().size(), 5u);
  const int heights[] = {90, 136, 182, 118, 164};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(editor->markers()[k]->geometry(), QRect(qRound(80.0 * k), 0, 51, heights[k])) << k;
    EXPECT_EQ(editor->markers()[k]->textLabel()->text(), QStringLiteral("t%1").arg(k));
  }
  QStringList texts;
  for (QLabel *label : editor->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) texts << label->text();
  EXPECT_TRUE(texts.contains("Editing \"Text 1\""));
  EXPECT_TRUE(texts.contains("Finetune"));
  // The close button sits 15 from the top and 15 from the right edge: 450 − 15 − 30 = 405.
  EXPECT_EQ(editor->closeButton()->geometry(), QRect(405, 15, 30, 30));
}

// With no markers, a press picks nothing and the following move sends no edit.
TEST(TimelineEditor, EmptyListSelectsNothing) {
  ScrubRecorder r;
  auto editor = editorFor(textList(0), r);
  EXPECT_TRUE(editor->markers().empty());
  press(editor.get(), {100, 100});
  drag(editor.get(), {200, 100});
  EXPECT_EQ(editor->movingMarker(), nullptr);
  EXPECT_TRUE(r.positions.empty());
}

TEST(TimelineEditor, DragWritesThePositionAndScrubs) {
  ScrubRecorder r;
  auto p = textList(2);
  (*p->timeline)[0] = 0.25;  // head at (125, 65)
  (*p->timeline)[1] = 0.75;  // head at (325, 111)
  auto editor = editorFor(p, r);
  // Head 1 at (325, 111) is about 12 away and head 0 at (125, 65) about 198, so marker 1 is
  // picked.
  press(editor.get(), {320, 100});
  ASSERT_EQ(editor->movingMarker(), editor->markers()[1]);
  // The marker moves by the pointer's 20 points since the press rather than jumping to the
  // pointer: its left edge goes from 300 to 320, so the place becomes 320 / 400 = 0.8.
  drag(editor.get(), {340, 100});
  EXPECT_DOUBLE_EQ((*p->timeline)[1], 320.0 / 400);
  ASSERT_EQ(r.positions.size(), 1u);
  // The preview is asked for the place plus 0.00001.
  EXPECT_FLOAT_EQ(r.positions[0], float(320.0 / 400 + 0.00001));
  EXPECT_DOUBLE_EQ((*p->timeline)[0], 0.25);  // the other marker stays

  // Past the right end it stops at the track's end; past the left at 0.0001.
  drag(editor.get(), {1000, 100});
  // Far past the right end, x clamps to 400 and the place to 1.0.
  EXPECT_EQ(editor->markers()[1]->x(), 400);
  EXPECT_DOUBLE_EQ((*p->timeline)[1], 1.0);
  drag(editor.get(), {-1000, 100});
  EXPECT_EQ(editor->markers()[1]->x(), 0);
  EXPECT_DOUBLE_EQ((*p->timeline)[1], 0.0001);
  // The marker follows the pointer's moves from event to event.
  drag(editor.get(), {-950, 100});
  // The step of 50 is added to the clamped x of 0, not to the pointer's path out at −1000.
  EXPECT_EQ(editor->markers()[1]->x(), 50);
}

// With fine-tune on, a pointer move counts a tenth: +100 takes x from 100 to 110; once it is
// switched off again, the next +100 counts in full, 110 → 210.
TEST(TimelineEditor, FineTuneMovesATenth) {
  ScrubRecorder r;
  auto p = textList(1);
  (*p->timeline)[0] = 0.25;  // x = 100
  auto editor = editorFor(p, r);
  editor->finetuneSwitch()->click();
  press(editor.get(), {125, 65});
  drag(editor.get(), {225, 65});
  EXPECT_EQ(editor->markers()[0]->x(), 110);
  editor->finetuneSwitch()->click();
  drag(editor.get(), {325, 65});
  EXPECT_EQ(editor->markers()[0]->x(), 210);
}

TEST(TimelineEditor, PickingTiesAndDistance) {
  ScrubRecorder r;
  auto p = textList(2);
  (*p->timeline)[0] = 0.5;  // head (225, 65)
  (*p->timeline)[1] = 0.5;  // head (225, 111)
  auto editor = editorFor(p, r);
  // Both heads are 23 away; the tie goes to the first marker.
  press(editor.get(), {225, 88});  // as far from both
  EXPECT_EQ(editor->movingMarker(), editor->markers()[0]);
  // A press this far from every head selects nothing, so the drag that follows changes neither
  // place.
  press(editor.get(), {225, 111 + 96});  // 96 from head 1, further from head 0
  EXPECT_EQ(editor->movingMarker(), nullptr);
  drag(editor.get(), {300, 207});
  EXPECT_DOUBLE_EQ((*p->timeline)[0], 0.5);
  EXPECT_DOUBLE_EQ((*p->timeline)[1], 0.5);
}

// Tab passes focus to the next marker; Right moves the focused marker 10 points (200 → 210) and
// Shift+Left 1 point (210 → 209), each as its own undo step.
TEST(TimelineEditor, KeyboardSelectsAndMovesMarkers) {
  ScrubRecorder r;
  auto p = textList(2);
  (*p->timeline)[0] = 0.25;
  (*p->timeline)[1] = 0.5;
  auto editor = editorFor(p, r);
  QApplication::setActiveWindow(editor.get());
  editor->markers()[0]->setFocus(Qt::TabFocusReason);
  QTest::keyClick(editor->markers()[0], Qt::Key_Tab);
  ASSERT_TRUE(editor->markers()[1]->hasFocus());
  QTest::keyClick(editor->markers()[1], Qt::Key_Right);
  EXPECT_EQ(editor->markers()[1]->x(), 210);
  QTest::keyClick(editor->markers()[1], Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(editor->markers()[1]->x(), 209);
  EXPECT_DOUBLE_EQ((*p->timeline)[1], 209.0 / 400);
  EXPECT_EQ(r.bench.stack()->count(), 2);  // each key is one step
  // Without a song the place is a share of it; with one, its time.
  EXPECT_EQ(editor->markers()[1]->accessibleName(), "Text 1, marker 2 at 52 %");
  editor->setSong(125.0, {});
  // With a 125 s song, 0.5225 × 125 ≈ 65.3 s reads 1:05.3 and 0.25 × 125 = 31.25 s reads 0:31.3.
  EXPECT_EQ(editor->markers()[1]->accessibleName(), "Text 1, marker 2 at 1:05.3");
  EXPECT_EQ(editor->markers()[0]->accessibleName(), "Text 1, marker 1 at 0:31.3");
}

TEST(TimelineEditor, ADragIsOneContinuousEditShowingTheMarkersMoment) {
  ScrubRecorder r;
  auto p = textList(1);
  (*p->timeline)[0] = 0.25;
  auto editor = editorFor(p, r);
  // Pressing on the head at x = 100 and moving the pointer 25, 50, then 75 points sends three
  // edits, but only one start and one end.
  press(editor.get(), {125, 65});
  for (int x : {150, 175, 200}) drag(editor.get(), {x, 65});
  QTest::mouseRelease(editor.get(), Qt::LeftButton, {}, {200, 65});
  // 13 is the parameter's index.
  EXPECT_EQ(r.moves, (std::vector<QString>{"start 13", "end 13"}));
  ASSERT_EQ(r.positions.size(), 3u);
  EXPECT_FLOAT_EQ(r.positions.back(), float(175.0 / 400 + 0.00001));
  EXPECT_DOUBLE_EQ((*p->timeline)[0], 175.0 / 400);
}

// The panel places the editor on its window, covering the panel plus 50 points below it: 800 × 300
// at (0, 300). The track is then 800 − 50 = 750 long, so a 75-point drag moves the place by 0.1.
TEST(TimelineEditor, PanelOpensItOverItselfAndPassesItsEditsOn) {
  NoAnimations still;
  EditBench bench;
  auto p = textList(1);
  p->index = 0;
  bench.provider->parameters.push_back(p);
  QWidget window;
  window.resize(800, 600);
  auto *panel = new ParametersPanel(&window);
  panel->setGeometry(0, 300, 800, 250);
  panel->setParameters(bench.provider->parameters);
  bench.attach(panel);
  window.show();
  panel->showTimelineEditor(p);
  TimelineEditor *editor = panel->timelineEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->parentWidget(), &window);
  EXPECT_EQ(editor->geometry(), QRect(0, 300, 800, 300));  // the panel and 50 below
  const double start = (*p->timeline)[0];
  const QPoint head = editor->markers()[0]->getCenter().toPoint();
  press(editor, head);
  drag(editor, head + QPoint(75, 0));
  EXPECT_EQ(bench.take(), (QStringList{"begin 0", "positions 0"}));
  EXPECT_NEAR((*p->timeline)[0], start + 75.0 / 750, 2.0 / 750);
  editor->closeButton()->click();
  // Runs the close and then the deferred deletion, so timelineEditor() is null afterwards.
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(panel->timelineEditor(), nullptr);
  EXPECT_EQ(bench.take(), QStringList{"end 0"});  // closing ends the drag
}
