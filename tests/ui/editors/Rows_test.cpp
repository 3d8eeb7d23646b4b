// The editor rows: heights, the edit each action sends (in order), that a row
// never writes into its parameter itself, and what it shows once an edit has
// been applied.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>

#include "EditorTestSupport.h"
#include "parameters/ParameterCodec.h"
#include "ui/editors/ColourRow.h"
#include "ui/editors/FontRow.h"
#include "ui/editors/NumberRow.h"
#include "ui/editors/SwitchRow.h"
#include "ui/editors/TextRow.h"

using edtest::EditBench;

namespace {

// A row of the parameter whose edits the bench applies (or, with `applying`
// false, only records).
template <class Row>
std::unique_ptr<Row> makeRow(const ThemeParameterPtr &p, EditBench &bench, int width = 400) {
  bench.provider->parameters.resize(std::max<size_t>(bench.provider->parameters.size(), p->index + 1));
  bench.provider->parameters[p->index] = p;
  auto row = std::make_unique<Row>(p);
  bench.attach(row.get());
  row->resize(width, int(row->wantedHeight()));
  row->relayout();
  return row;
}

ThemeParameterPtr numberList(int entries) {
  auto p = makeListNumberParameter("Wave Alpha", 6, 0.5f, 0.0f, 1.0f);
  for (int i = 0; i < entries; ++i) p->valueList->push_back(Value::fromFloat(0.1f * (i + 1)));
  return p;
}

}  // namespace

TEST(Rows, ListRowHeightsFollowTheEntries) {
  EditBench bench;
  const std::pair<int, double> numbers[] = {{0, 124}, {1, 186}, {2, 248}, {3, 248}, {4, 310}};
  for (auto [n, h] : numbers) {
    EXPECT_EQ(makeRow<NumberRow>(numberList(n), bench)->wantedHeight(), h) << n;
    auto text = makeListTextParameter("Text 1", 1, "a");
    for (int i = 0; i < n; ++i) text->valueList->push_back(Value::fromString("b"));
    EXPECT_EQ(makeRow<TextRow>(text, bench)->wantedHeight(), h) << n;
  }
  for (auto [n, h] : {std::pair<int, double>{5, 124}, {6, 186}}) {
    auto colours = makeColourParameter("Wave Colours", 4, {0, 0, 0, 1}, true, true);
    for (int i = 0; i < n; ++i) colours->valueList->push_back(Value::fromColour({1, 0, 0, 1}));
    EXPECT_EQ(makeRow<ColourRow>(colours, bench)->wantedHeight(), h) << n;
  }
}

TEST(Rows, RowsSendEditsAndNeverWriteTheRecordThemselves) {
  EditBench bench;
  bench.applying = false;
  auto p = numberList(2);
  const QByteArray before = serializeParameter(*p);
  auto row = makeRow<NumberRow>(p, bench);
  row->slider()->setValue(FloatSlider::kSteps / 4);
  row->listSlider(1)->setValue(FloatSlider::kSteps);
  row->addButton()->click();
  row->removeButtons()[0]->click();
  row->timelineButton()->click();
  EXPECT_EQ(bench.take(),
            (QStringList{"value 6 number:0.25", "slot 6 1 number:1", "list 6 3", "list 6 1", "timeline 6"}));
  EXPECT_EQ(serializeParameter(*p), before);
  EXPECT_EQ(row->listItems().size(), 2u);  // nothing applied: the row still shows the record
}

TEST(Rows, NumberRowShowsTheAppliedList) {
  EditBench bench;
  auto p = numberList(2);
  auto row = makeRow<NumberRow>(p, bench);
  row->slider()->setValue(FloatSlider::kSteps / 4);
  EXPECT_FLOAT_EQ(p->valueNumber->toFloat(), 0.25f);

  row->listSlider(1)->setValue(FloatSlider::kSteps);
  EXPECT_FLOAT_EQ((*p->valueList)[1].toFloat(), 1.0f);
  EXPECT_FLOAT_EQ(p->valueNumber->toFloat(), 0.25f);

  row->addButton()->click();
  ASSERT_EQ(p->valueList->size(), 3u);
  EXPECT_FLOAT_EQ((*p->valueList)[2].toFloat(), 0.25f);  // a copy of the main slider's value
  EXPECT_EQ(row->listItems().size(), 3u);

  const std::vector<double> positions(p->timeline->begin(), p->timeline->begin() + 3);
  row->removeButtons()[0]->click();
  ASSERT_EQ(p->valueList->size(), 2u);
  EXPECT_FLOAT_EQ((*p->valueList)[0].toFloat(), 1.0f);
  // Positions stay with their slots: the value from slot 1 now stands at slot 0's place.
  EXPECT_EQ((*p->timeline)[0], positions[0]);
  EXPECT_EQ(row->listItems().size(), 2u);
  EXPECT_FLOAT_EQ(row->listSlider(0)->floatValue(), 1.0f);
  EXPECT_EQ(bench.stack()->count(), 4);
}

TEST(Rows, CallbackOnReleaseSendsOneEditPerDrag) {
  EditBench bench;
  auto p = numberList(1);
  p->hints.callbackOnRelease = true;
  auto row = makeRow<NumberRow>(p, bench);
  for (FloatSlider *s : {row->slider(), row->listSlider(0)}) {
    bench.take();
    s->setSliderDown(true);
    for (int pos : {1000, 2000, 3000, 4000}) s->setSliderPosition(pos);
    s->setSliderDown(false);
    const QStringList sent = bench.take();
    EXPECT_EQ(sent.filter(QRegularExpression("^(value|slot) ")).size(), 1) << sent.join(", ").toStdString();
  }
  EXPECT_FLOAT_EQ((*p->valueList)[0].toFloat(), 0.4f);
}

TEST(Rows, ListButtonsFollowTheList) {
  struct Case {
    int entries, capacity;
    bool timeline;
    double heightAfterRemoval;
  } cases[] = {{1, 5, true, 124}, {3, 3, false, 248}};
  for (const Case &c : cases) {
    EditBench bench;
    auto p = numberList(c.entries);
    p->maxListItems = c.capacity;
    p->canEditTimeline = c.timeline;
    auto row = makeRow<NumberRow>(p, bench);
    row->show();
    EXPECT_EQ(row->addButton()->isVisible(), c.entries < c.capacity);
    EXPECT_EQ(row->timelineButton() != nullptr, c.timeline);
    row->removeButtons()[c.entries - 1]->click();
    EXPECT_TRUE(row->addButton()->isVisible());
    if (row->timelineButton()) {
      EXPECT_EQ(row->timelineButton()->isVisible(), c.entries > 1);
    }
    EXPECT_EQ(row->wantedHeight(), c.heightAfterRemoval);
  }
}

TEST(Rows, SwitchStartsFromTheValueAndSendsABoolean) {
  EditBench bench;
  auto p = makeSwitchParameter("Wave Fill", 9, false);
  auto row = makeRow<SwitchRow>(p, bench);
  EXPECT_FALSE(row->toggle()->isChecked());
  row->toggle()->click();
  EXPECT_EQ(bench.take(), QStringList{"value 9 bool:1"});
  EXPECT_TRUE(p->valueNumber->toBool());
  EXPECT_EQ(row->height(), 62);
  // An undo shows the old state again.
  bench.stack()->undo();
  EXPECT_FALSE(row->toggle()->isChecked());
}

TEST(Rows, TextRowEdits) {
  EditBench bench;
  auto p = makeListTextParameter("Text 1", 13, "Horizon");
  p->valueList->push_back(Value::fromString("one"));
  p->valueList->push_back(Value::fromString("two"));
  auto row = makeRow<TextRow>(p, bench);
  row->show();
  QApplication::setActiveWindow(row.get());

  // Moving from the main field to list field 1: the first text is sent when
  // its field loses the focus.
  row->field()->setFocus();
  QTest::keyClicks(row->field(), " X");
  row->listField(1)->setFocus();
  QTest::keyClicks(row->listField(1), "!");
  QTest::keyClick(row->listField(1), Qt::Key_Return);
  EXPECT_EQ(bench.take(), (QStringList{"value 13 string:Horizon X", "slot 13 1 string:two!"}));
  EXPECT_EQ(p->valueString, "Horizon X");
  EXPECT_EQ((*p->valueList)[1].toString(), "two!");
  EXPECT_FALSE(row->listField(1)->hasFocus());

  row->addButton()->click();
  EXPECT_EQ((*p->valueList)[2].toString(), "Horizon X");  // a copy of the own text
  row->removeButtons()[0]->click();
  EXPECT_EQ(bench.take(), (QStringList{"list 13 3", "list 13 2"}));
  EXPECT_EQ((*p->valueList)[0].toString(), "two!");
  EXPECT_EQ(row->listField(0)->text(), "two!");
}

TEST(Rows, EscapeGivesBackTheOldText) {
  EditBench bench;
  auto p = makeTextParameter("Title", 2, "Old");
  auto row = makeRow<TextRow>(p, bench);
  row->show();
  QApplication::setActiveWindow(row.get());
  row->field()->setFocus();
  QTest::keyClicks(row->field(), "er");
  QTest::keyClick(row->field(), Qt::Key_Escape);
  EXPECT_EQ(row->field()->text(), "Old");
  EXPECT_EQ(p->valueString, "Old");
}

TEST(Rows, ListRebuiltWhileAFieldIsEditedKeepsItsTextInItsSlot) {
  EditBench bench;
  auto p = makeListTextParameter("Text 1", 13, "base");
  for (const char *t : {"zero", "one", "two"}) p->valueList->push_back(Value::fromString(t));
  auto row = makeRow<TextRow>(p, bench);
  row->show();
  QApplication::setActiveWindow(row.get());
  row->listField(2)->setFocus();
  QTest::keyClicks(row->listField(2), " edited");
  // Slot 0 goes while slot 2's field still has the focus: the pending text
  // goes with the list, in its own value.
  row->removeValue(0);
  ASSERT_EQ(p->valueList->size(), 2u);
  EXPECT_EQ((*p->valueList)[0].toString(), "one");
  EXPECT_EQ((*p->valueList)[1].toString(), "two edited");
  QApplication::processEvents();
  EXPECT_EQ((*p->valueList)[0].toString(), "one");
  EXPECT_EQ((*p->valueList)[1].toString(), "two edited");
}

TEST(Rows, FontChooserOffersSixteenFontsAndOutlinesTheCurrentOne) {
  EditBench bench;
  auto p = makeFontParameter("Text 1-2 Font", 21, "Futura-Medium");
  auto row = makeRow<FontRow>(p, bench);
  FontChooser *chooser = row->chooser();
  ASSERT_EQ(chooser->samples().size(), 16u);
  for (size_t i = 0; i < chooser->samples().size(); ++i) {
    EXPECT_EQ(chooser->samples()[i]->text(), "Quorrel");
    EXPECT_EQ(chooser->samples()[i]->property("outlined").toBool(), i == 12) << i;
  }
  EXPECT_EQ(chooser->fontNames()[8], ".SFUIText-Bold");
  EXPECT_EQ(chooser->fontNames()[14], "Party LET");
  // Two columns, five lines per chooser height: sample 3 is on the second line, right.
  EXPECT_EQ(chooser->samples()[3]->geometry(), QRect(180, 88, 160, 68));

  QTest::mouseClick(chooser->samples()[3], Qt::LeftButton);
  EXPECT_EQ(bench.take(), QStringList{"value 21 string:TimesNewRomanPS-ItalicMT"});
  EXPECT_EQ(p->valueString, "TimesNewRomanPS-ItalicMT");
  EXPECT_EQ(row->button()->text(), "TimesNewRomanPS-ItalicMT");
  EXPECT_TRUE(chooser->samples()[3]->property("outlined").toBool());
  EXPECT_FALSE(chooser->samples()[12]->property("outlined").toBool());
  bench.stack()->undo();
  EXPECT_EQ(row->button()->text(), "Futura-Medium");
  EXPECT_TRUE(chooser->samples()[12]->property("outlined").toBool());
}

TEST(Rows, UnknownFontIsShownButNotOutlined) {
  EditBench bench;
  auto p = makeFontParameter("Font", 3, "Comic Sans Stored");
  auto row = makeRow<FontRow>(p, bench);
  EXPECT_EQ(row->button()->text(), "Comic Sans Stored");
  for (QLabel *l : row->chooser()->samples()) EXPECT_FALSE(l->property("outlined").toBool());
}

TEST(Rows, ColourRowEdits) {
  EditBench bench;
  auto p = makeColourParameter("Wave Colours", 4, {0, 0, 0, 1}, true, true);
  for (int i = 0; i < 4; ++i) p->valueList->push_back(Value::fromColour({0.2f * i, 0, 0, 1}));
  auto row = makeRow<ColourRow>(p, bench);
  EXPECT_EQ(row->listItems()[3]->geometry(), QRect(170, 43, 30, 30));
  EXPECT_EQ(row->removeButtons()[3]->geometry(), QRect(170, 73, 30, 30));
  EXPECT_EQ(row->swatch()->accessibleName(), "Wave Colours, colour 1");
  EXPECT_EQ(row->listItems()[0]->accessibleName(), "Wave Colours, colour 2");

  row->listSwatch(3)->click();
  ASSERT_TRUE(row->dialog()->isVisible());
  EXPECT_EQ(row->dialogSlot(), 3);
  EXPECT_EQ(bench.take(), QStringList{"begin 4"});  // opening changes nothing
  for (QColor c : {QColor(255, 0, 0), QColor(0, 255, 0, 128)}) row->dialog()->setCurrentColor(c);
  // Every change is sent at once, for its slot.
  const QStringList sent = bench.take();
  ASSERT_GE(sent.size(), 2);
  for (const QString &m : sent) EXPECT_TRUE(m.startsWith("slot 4 3 colour:")) << m.toStdString();
  EXPECT_FLOAT_EQ((*p->valueList)[3].toColour().g, 1.0f);
  EXPECT_NEAR((*p->valueList)[3].toColour().a, 0.5f, 0.01f);

  row->swatch()->click();
  row->dialog()->setCurrentColor(QColor(0, 0, 255));
  EXPECT_EQ(bench.take(), (QStringList{"end 4", "begin 4", "value 4 colour:0,0,1,1"}));
  row->closeDialog();
  EXPECT_EQ(bench.take(), QStringList{"end 4"});
  EXPECT_EQ(bench.stack()->count(), 2);  // one step per dialog session

  row->addButton()->click();
  EXPECT_EQ(bench.take(), QStringList{"list 4 5"});
  EXPECT_EQ(row->wantedHeight(), 124);  // five list colours still fit the first line
  EXPECT_EQ(row->addButton()->geometry(), QRect(240, 43, 30, 30));
  // The dialog opens on the new swatch once the click is over.
  QApplication::processEvents();
  EXPECT_TRUE(row->dialog()->isVisible());
  EXPECT_EQ(row->dialogSlot(), 4);

  bench.take();
  row->removeButtons()[1]->click();
  EXPECT_EQ(bench.take(), (QStringList{"end 4", "list 4 4"}));
  EXPECT_FALSE(row->dialog()->isVisible());  // it would edit a slot that moved
  EXPECT_EQ(p->valueList->size(), 4u);
}
