// The timeline editor: markers per list value at staggered depths, picking
// the nearest head, dragging with clamping and fine-tuning, the keyboard, and
// the scrub position sent to the panel.
#include <gtest/gtest.h>

#include <QTest>

#include "EditorTestSupport.h"
#include "ui/editors/ParameterViewFloat.h"

using namespace edtest;

namespace {

// Keeps every scrub position the editor reports, in the order it reports them.
struct ScrubRecorder : TimelineUpdaterDelegate {
  std::vector<float> positions;
  void updatePlayerPosition(float f) override { positions.push_back(f); }
};

// Index 13 with an own text and n list values "t0", "t1" and so on.
ThemeParameterPtr textList(int n) {
  auto p = makeListTextParameter("Text 1", 13, "own");
  for (int k = 0; k < n; ++k) p->valueList->push_back(Value::fromString(QStringLiteral("t%1").arg(k)));
  return p;
}

// An editor 450 x 230: a track of 400 points.
std::unique_ptr<TimelineEditView> editorFor(const ThemeParameterPtr &p, ScrubRecorder &r) {
  // A marker stands at x = 400 · position and its head is 25 to the right, so position 0.25 gives
  // x 100 and a head at 125.
  auto editor = std::make_unique<TimelineEditView>(QRect(0, 0, 450, 230), p, 50, &r);
  editor->show();
  return editor;
}

void press(QWidget *w, QPoint at, Qt::KeyboardModifiers m = {}) {
  QTest::mousePress(w, Qt::LeftButton, m, at);
}
void drag(QWidget *w, QPoint to, Qt::KeyboardModifiers m = {}) {
  // A move with the left button held but never released, so a drag carries on from one call to the
  // next.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   m);
  QApplication::sendEvent(w, &move);
}

}  // namespace

TEST(TimelineEditView, MarkersHangAtStaggeredDepths) {
  ScrubRecorder r;
  auto p = textList(5);
  for (int k = 0; k < 5; ++k) (*p->timeline)[k] = 0.2 * k;
  auto editor = editorFor(p, r);
  ASSERT_EQ(editor->markers.size(), 5u);
  // Marker heights step by 46 in the order 90, 136, 182, 118, 164, and each head sits 25 above a
  // marker's bottom: 90 gives 65, 136 gives 111.
  const int heights[] = {90, 136, 182, 118, 164};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(editor->markers[k]->geometry(), QRect(qRound(80.0 * k), 0, 51, heights[k])) << k;
    EXPECT_EQ(editor->markers[k]->text->text(), QStringLiteral("t%1").arg(k));
  }
  EXPECT_EQ(editor->parameterLabel->text(), "Editing \"Text 1\"");
  EXPECT_EQ(editor->finetuneLabel->text(), "Finetune");
  EXPECT_EQ(editor->closeBtn->geometry(), QRect(405, 15, 30, 30));
}

TEST(TimelineEditView, EmptyListSelectsNothing) {
  ScrubRecorder r;
  auto editor = editorFor(textList(0), r);
  EXPECT_TRUE(editor->markers.empty());
  // With no markers, a press picks nothing and the drag sends no scrub.
  press(editor.get(), {100, 100});
  drag(editor.get(), {200, 100});
  EXPECT_EQ(editor->movingObject(), nullptr);
  EXPECT_TRUE(r.positions.empty());
}

TEST(TimelineEditView, DragWritesThePositionAndScrubs) {
  ScrubRecorder r;
  auto p = textList(2);
  (*p->timeline)[0] = 0.25;  // head at (125, 65)
  (*p->timeline)[1] = 0.75;  // head at (325, 111)
  auto editor = editorFor(p, r);
  // The press at (320, 100) is nearest head 1 at (325, 111).
  press(editor.get(), {320, 100});
  ASSERT_EQ(editor->movingObject(), editor->markers[1]);
  drag(editor.get(), {340, 100});
  // A 20-point move takes the marker from x 300 to 320, so the position is 320 / 400 = 0.8, and
  // the scrub reports that plus 0.00001.
  EXPECT_DOUBLE_EQ((*p->timeline)[1], 320.0 / 400);
  ASSERT_EQ(r.positions.size(), 1u);
  EXPECT_FLOAT_EQ(r.positions[0], float(320.0 / 400 + 0.00001));
  EXPECT_DOUBLE_EQ((*p->timeline)[0], 0.25);  // the other marker stays

  // Past the right end it stops at the track's end; past the left at 0.0001.
  drag(editor.get(), {1000, 100});
  EXPECT_EQ(editor->markers[1]->x(), 400);
  EXPECT_DOUBLE_EQ((*p->timeline)[1], 1.0);
  drag(editor.get(), {-1000, 100});
  EXPECT_EQ(editor->markers[1]->x(), 0);
  // At the left the marker stops at x 0, but the stored position is 0.0001, not 0.
  EXPECT_DOUBLE_EQ((*p->timeline)[1], 0.0001);
  // The marker follows the pointer's moves from event to event.
  drag(editor.get(), {-950, 100});
  EXPECT_EQ(editor->markers[1]->x(), 50);
}

TEST(TimelineEditView, FineTuneMovesATenth) {
  ScrubRecorder r;
  auto p = textList(1);
  (*p->timeline)[0] = 0.25;  // x = 100
  auto editor = editorFor(p, r);
  // With fine-tune on, a 100-point move shifts the marker by 10, from 100 to 110; switched off
  // again, the next 100 points move it by 100, to 210.
  editor->finetuneSwitch->click();
  press(editor.get(), {125, 65});
  drag(editor.get(), {225, 65});
  EXPECT_EQ(editor->markers[0]->x(), 110);
  editor->finetuneSwitch->click();
  drag(editor.get(), {325, 65});
  EXPECT_EQ(editor->markers[0]->x(), 210);
}

TEST(TimelineEditView, PickingTiesAndDistance) {
  ScrubRecorder r;
  auto p = textList(2);
  (*p->timeline)[0] = 0.5;  // head (225, 65)
  (*p->timeline)[1] = 0.5;  // head (225, 111)
  auto editor = editorFor(p, r);
  // At an equal distance from two heads, the first marker is picked.
  press(editor.get(), {225, 88});  // as far from both
  EXPECT_EQ(editor->movingObject(), editor->markers[0]);
  // At 96 points from the nearest head, nothing is picked, and the drag below moves no marker.
  press(editor.get(), {225, 111 + 96});  // 96 from head 1, further from head 0
  EXPECT_EQ(editor->movingObject(), nullptr);
  drag(editor.get(), {300, 207});
  EXPECT_DOUBLE_EQ((*p->timeline)[0], 0.5);
  EXPECT_DOUBLE_EQ((*p->timeline)[1], 0.5);
}

TEST(TimelineEditView, KeyboardSelectsAndMovesMarkers) {
  ScrubRecorder r;
  auto p = textList(2);
  (*p->timeline)[0] = 0.25;
  (*p->timeline)[1] = 0.5;
  auto editor = editorFor(p, r);
  QApplication::setActiveWindow(editor.get());
  int finished = 0;
  QObject::connect(editor.get(), &TimelineEditView::moveFinished, [&] { ++finished; });
  editor->markers[0]->setFocus(Qt::TabFocusReason);
  // Tab moves the focus on to the next marker.
  QTest::keyClick(editor->markers[0], Qt::Key_Tab);
  ASSERT_TRUE(editor->markers[1]->hasFocus());
  // Right moves the marker 10 points, from 200 to 210, and Shift with Left moves it 1 point back,
  // to 209.
  QTest::keyClick(editor->markers[1], Qt::Key_Right);
  EXPECT_EQ(editor->markers[1]->x(), 210);
  QTest::keyClick(editor->markers[1], Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(editor->markers[1]->x(), 209);
  EXPECT_DOUBLE_EQ((*p->timeline)[1], 209.0 / 400);
  EXPECT_EQ(finished, 2);  // each key is one step
  // 209 / 400 is 52.25 %, named as 52%.
  EXPECT_EQ(editor->markers[1]->accessibleName(), "Text 1, value 2 at 52%");
}

TEST(TimelineEditView, RemovingAValueShiftsValuesNotPositions) {
  RecordingDelegate d;
  auto p = makeListNumberParameter("Size", 3, 0.5f, 0, 1);
  for (float v : {0.1f, 0.2f, 0.3f}) p->valueList->push_back(Value::fromFloat(v));
  const std::vector<double> positions(p->timeline->begin(), p->timeline->begin() + 3);
  ParameterViewFloat row(p);
  row.setDelegate(&d);
  // Removing slot 1 moves 0.3 down into it, while the timeline keeps its position for slot 1.
  row.removeButtons[1]->click();
  ASSERT_EQ(p->valueList->size(), 2u);
  EXPECT_FLOAT_EQ((*p->valueList)[1].toFloat(), 0.3f);
  EXPECT_EQ((*p->timeline)[1], positions[1]);  // the value from slot 2 now stands at slot 1's place
  ScrubRecorder r;
  auto editor = editorFor(p, r);
  EXPECT_EQ(editor->markers.size(), 2u);
  // The editor places the remaining markers at the positions kept from before the removal.
  EXPECT_EQ(editor->markers[1]->x(), qRound(400 * positions[1]));
}

TEST(TimelineEditView, PanelOpensItOverItselfAndRelaysTheScrub) {
  NoAnimations still;
  auto provider = std::make_shared<ListProvider>();
  auto p = textList(1);
  // The parameter is given index 0 to match its place in the provider's list.
  p->index = 0;
  provider->parameters.push_back(p);
  QWidget window;
  window.resize(800, 600);
  auto *panel = new ParametersView(&window);
  panel->setGeometry(0, 300, 800, 250);
  panel->setParameterProvider(provider);
  window.show();
  panel->showParameterValuelistTimelineEditor(p);
  // The editor is parented to the window, not to the panel, and covers the panel plus 50 points
  // below it.
  TimelineEditView *editor = panel->timelineEditView();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->parentWidget(), &window);
  EXPECT_EQ(editor->geometry(), QRect(0, 300, 800, 300));  // the panel and 50 below
  press(editor, editor->markers[0]->getCenter().toPoint());
  // A 75-point drag causes exactly one redraw, at the new position plus 0.00001.
  drag(editor, editor->markers[0]->getCenter().toPoint() + QPoint(75, 0));
  ASSERT_EQ(provider->redrawnAt.size(), 1u);
  EXPECT_FLOAT_EQ(provider->redrawnAt[0], float((*p->timeline)[0] + 0.00001));
  editor->closeBtn->click();
  QApplication::processEvents();
  // Deferred deletions are flushed explicitly, since processEvents alone does not run them, so an
  // editor closed with deleteLater is gone before the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(panel->timelineEditView(), nullptr);
}
