// The song's beats and lyrics in the editors: the timeline's ruler, markers
// snapping to beats, values placed on beats, lyrics in and out of a text list,
// each change one undo step.
#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "EditorTestSupport.h"
#include "support/TempDir.h"
#include "ui/editors/BeatRuler.h"
#include "ui/editors/ListActions.h"
#include "ui/editors/TextRow.h"

using namespace edtest;

using qtest::writeFile;

namespace {

// Ten seconds, a beat every half second from 0.25 s, bars of four.
BeatGrid halfSecondBeats() {
  BeatGrid grid;
  grid.tempo = 120;
  for (int i = 0; i < 20; ++i) grid.beats.push_back({0.25 + 0.5 * i, i % 4 == 0});
  return grid;
}

// A panel whose edits are applied as in the window.
struct Panel {
  EditBench bench;
  ParametersPanel panel;
  double playhead = 0;
  Panel() {
    auto &list = bench.provider->parameters;
    list.push_back(makeListNumberParameter("Size", 0, 0.5f, 0, 1));
    list.push_back(makeListTextParameter("Words", 1, "own"));
    list.push_back(makeListTextParameter("More words", 2, "own"));
    for (float v : {0.1f, 0.2f, 0.3f}) list[0]->valueList->push_back(Value::fromFloat(v));
    bench.attach(&panel);
    QObject::connect(&panel, &ParametersPanel::editGroupBegan,
                     [this](const QString &name) { bench.stack()->beginMacro(name); });
    QObject::connect(&panel, &ParametersPanel::editGroupEnded, [this] { bench.stack()->endMacro(); });
    panel.resize(600, 500);
    panel.setParameters(list);
    panel.setSongSource([] { return 10.0; }, [] { return halfSecondBeats(); }, [this] { return playhead; });
    panel.show();
  }
  ThemeParameterPtr p(int i) { return bench.provider->parameters[i]; }
  std::vector<double> positions(int i) {
    const size_t n = p(i)->valueList->size();
    return std::vector<double>(p(i)->timeline->begin(), p(i)->timeline->begin() + n);
  }
  QUndoStack *stack() { return bench.stack(); }
};

void drag(QWidget *w, QPoint to, Qt::KeyboardModifiers m = {}) {
  QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   m);
  QApplication::sendEvent(w, &move);
}

}  // namespace

TEST(MusicEditing, DraggedMarkersSnapToBeatsUnlessShiftIsHeld) {
  auto p = makeListTextParameter("Words", 0, "own");
  p->valueList->push_back(Value::fromString("a"));
  (*p->timeline)[0] = 0.25;  // x = 100 on a 400-point track
  EditBench bench;
  bench.provider->parameters.push_back(p);
  TimelineEditor editor(QRect(0, 0, 450, 230), p);
  QObject::connect(&editor, &TimelineEditor::edited, [&](const ParameterEdit &e) { bench.apply(e); });
  editor.setSong(10, halfSecondBeats());
  editor.show();
  QTest::mousePress(&editor, Qt::LeftButton, {}, editor.markers()[0]->getCenter().toPoint());
  const QPoint head = editor.markers()[0]->getCenter().toPoint();
  struct Step {
    int dx;
    Qt::KeyboardModifiers mods;
    double want;  // fraction of the song
  };
  // 40 points are one second; beats lie at 0.25 s + k / 2 s.
  const Step steps[] = {
      {33, {}, 0.325},                  // 3.325 s: onto the beat at 3.25 s
      {44, {}, 0.375},                  // 3.6 s: onto 3.75 s
      {50, Qt::ShiftModifier, 0.375},   // Shift: free, 3.75 s exactly by chance
      {57, Qt::ShiftModifier, 0.3925},  // 3.925 s, between beats
      {57, {}, 0.375},                  // without Shift back on the nearest beat
  };
  for (const Step &s : steps) {
    drag(&editor, head + QPoint(s.dx, 0), s.mods);
    EXPECT_NEAR((*p->timeline)[0], s.want, 1e-9) << s.dx;
    EXPECT_EQ(editor.markers()[0]->x(), qRound(s.want * 400)) << s.dx;
  }
  // Fine-tuning is free too.
  editor.finetuneSwitch()->click();
  EXPECT_FALSE(editor.snaps());
  // Keys step from beat to beat.
  editor.finetuneSwitch()->click();
  QTest::keyClick(editor.markers()[0], Qt::Key_Right);
  EXPECT_NEAR((*p->timeline)[0], 0.425, 1e-9);
  QTest::keyClick(editor.markers()[0], Qt::Key_Left);
  QTest::keyClick(editor.markers()[0], Qt::Key_Left);
  EXPECT_NEAR((*p->timeline)[0], 0.325, 1e-9);
}

TEST(MusicEditing, TheRulerShowsBeatsUnderTheStemsWithBarStartsStronger) {
  auto p = makeListTextParameter("Words", 0, "own");
  TimelineEditor editor(QRect(0, 0, 450, 230), p);
  editor.setSong(10, halfSecondBeats());
  editor.show();
  BeatRuler *ruler = editor.ruler();
  ASSERT_EQ(ruler->geometry(), QRect(0, 0, 450, BeatRuler::kHeight));
  // A marker at a time has its stem where the ruler puts that time.
  EXPECT_DOUBLE_EQ(ruler->xForTime(2.5), 50 + 400 * 0.25);
  EXPECT_EQ(ruler->labelStep(), 2.0);  // 80 points between labels
  // The editor's grey shows through the ruler.
  const QImage image = editor.grab(ruler->geometry()).toImage();
  auto brightness = [&](double seconds) {
    int best = 0;
    const int x = int(std::round(ruler->xForTime(seconds)));
    for (int dx = -1; dx <= 1; ++dx)
      best = std::max(best, qGray(image.pixel(x + dx, BeatRuler::kHeight - 3)));
    return best;
  };
  const int background = qGray(image.pixel(int(ruler->xForTime(2.5)), BeatRuler::kHeight - 3));
  EXPECT_GT(brightness(0.25), brightness(0.75));      // a bar start over a beat
  EXPECT_GT(brightness(0.75), brightness(1.0) + 20);  // a beat over nothing
  EXPECT_LT(background, brightness(0.75));
  // High above the beat ticks only bar starts reach.
  EXPECT_GT(qGray(image.pixel(int(std::round(ruler->xForTime(2.25))), BeatRuler::kHeight - 10)),
            qGray(image.pixel(int(std::round(ruler->xForTime(2.75))), BeatRuler::kHeight - 10)) + 40);
}

TEST(MusicEditing, PlaceOnBeatsSpreadsTheValuesFromThePlayheadInOneStep) {
  NoAnimations still;
  Panel f;
  const std::vector<double> before = f.positions(0);
  struct Case {
    double playhead;
    int every;
    bool bars;
    std::vector<double> want;  // fractions of the 10 s song
    bool allPlaced;
  };
  const Case cases[] = {
      {1.0, 1, false, {0.125, 0.175, 0.225}, true},
      {0.0, 1, true, {0.025, 0.225, 0.425}, true},
      {2.0, 2, false, {0.225, 0.325, 0.425}, true},
      {8.0, 1, true, {0.825, before[1], before[2]}, false},
  };
  for (const Case &c : cases) {
    f.playhead = c.playhead;
    const ListActions::Outcome out = ListActions::placeOnBeats(&f.panel, 0, c.every, c.bars);
    const std::vector<double> got = f.positions(0);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t k = 0; k < got.size(); ++k)
      EXPECT_NEAR(got[k], c.want[k], 1e-9) << c.playhead << " value " << k;
    EXPECT_EQ(out.message.isEmpty(), c.allPlaced) << out.message.toStdString();
    // One step undoes it.
    f.stack()->undo();
    EXPECT_EQ(f.positions(0), before);
    f.stack()->redo();
    EXPECT_EQ(f.positions(0), got);
    f.stack()->undo();
  }
}

TEST(MusicEditing, LyricsComeInAsOneStepAndGoOutAsSubtitles) {
  NoAnimations still;
  qtest::TempHome home;
  Panel f;
  const QString lrc = home.file("song.lrc"), bad = home.file("bad.srt"), srt = home.file("out.srt");
  ASSERT_TRUE(writeFile(lrc, "[00:01.00]One\n[00:04.50]Two\n[00:12.00]After the end\n"));
  ASSERT_TRUE(writeFile(bad, "1\n00:00:01,000 --> 00:00:02,000\nOne\n\nx\n"));

  ListActions::Outcome out = ListActions::importLyrics(&f.panel, 1, lrc);
  EXPECT_TRUE(out.changed);
  EXPECT_EQ(out.message, "1 lines after the song's end (0:10) were dropped.");
  ASSERT_EQ(f.p(1)->valueList->size(), 2u);
  EXPECT_EQ(f.positions(1), (std::vector<double>{0.1, 0.45}));
  EXPECT_EQ(f.stack()->count(), 1);
  // The row shows the texts at once.
  auto *row = dynamic_cast<TextRow *>(f.panel.rows()[1]);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->listItems().size(), 2u);
  EXPECT_EQ(row->listField(1)->text(), "Two");

  out = ListActions::exportSubtitles(&f.panel, 1, srt);
  EXPECT_TRUE(out.changed) << out.message.toStdString();
  QFile written(srt);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(
      written.readAll().toStdString(),
      "1\r\n00:00:01,000 --> 00:00:04,500\r\nOne\r\n\r\n2\r\n00:00:04,500 --> 00:00:10,000\r\nTwo\r\n\r\n");

  // A malformed file changes nothing and names its line.
  out = ListActions::importLyrics(&f.panel, 1, bad);
  EXPECT_FALSE(out.changed);
  EXPECT_TRUE(out.message.contains("line 5:")) << out.message.toStdString();
  EXPECT_EQ(f.p(1)->valueList->size(), 2u);
  EXPECT_EQ(f.stack()->count(), 1);

  f.stack()->undo();
  EXPECT_TRUE(f.p(1)->valueList->empty());
}

TEST(MusicEditing, LinesBeyondTheListGoToTheSecondListInTheSameStep) {
  NoAnimations still;
  qtest::TempHome home;
  Panel f;
  QByteArray lrc;
  for (int i = 0; i < 66; ++i)
    lrc += QStringLiteral("[00:0%1.%2]L%3\n").arg(i / 10).arg(i % 10).arg(i).toUtf8();
  const QString file = home.file("long.lrc");
  ASSERT_TRUE(writeFile(file, lrc));
  const ListActions::Outcome out = ListActions::importLyrics(&f.panel, 1, file, 2);
  EXPECT_TRUE(out.changed);
  EXPECT_EQ(f.p(1)->valueList->size(), 64u);
  ASSERT_EQ(f.p(2)->valueList->size(), 3u);
  EXPECT_EQ((*f.p(2)->valueList)[0].toString(), "L63");
  EXPECT_TRUE(out.message.contains("\"More words\"")) << out.message.toStdString();
  EXPECT_EQ(f.stack()->count(), 1);
  f.stack()->undo();
  EXPECT_TRUE(f.p(1)->valueList->empty());
  EXPECT_TRUE(f.p(2)->valueList->empty());
}

TEST(MusicEditing, ListRowsOfferTheirActionsInAMenu) {
  Panel f;
  auto actionsOf = [&](int i) {
    QStringList texts;
    for (QToolButton *b : f.panel.rows()[i]->findChildren<QToolButton *>())
      if (b->menu())
        for (QAction *a : b->menu()->actions())
          if (!a->isSeparator()) texts << a->text();
    return texts;
  };
  EXPECT_EQ(actionsOf(0), QStringList{"Place on Beats…"});
  EXPECT_EQ(actionsOf(1), (QStringList{"Place on Beats…", "Import Lyrics…", "Export as Subtitles…"}));
}
