// The editor rows: heights, the messages each action sends to the panel (in
// order), and what the rows write into the parameter themselves.
#include <gtest/gtest.h>

#include <QTest>

#include "EditorTestSupport.h"
#include "ui/editors/ParameterViewColour.h"
#include "ui/editors/ParameterViewFloat.h"
#include "ui/editors/ParameterViewFont.h"
#include "ui/editors/ParameterViewString.h"
#include "ui/editors/ParameterViewSwitch.h"

using edtest::RecordingDelegate;

namespace {

template <class Row>
std::unique_ptr<Row> makeRow(const ThemeParameterPtr &p, RecordingDelegate &d, int width = 400) {
  auto row = std::make_unique<Row>(p);
  row->setDelegate(&d);
  row->resize(width, int(row->getWantedHeight()));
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
  RecordingDelegate d;
  const std::pair<int, double> numbers[] = {{0, 124}, {1, 186}, {2, 248}, {3, 248}, {4, 310}};
  for (auto [n, h] : numbers) {
    EXPECT_EQ(makeRow<ParameterViewFloat>(numberList(n), d)->getWantedHeight(), h) << n;
    auto text = makeListTextParameter("Text 1", 1, "a");
    for (int i = 0; i < n; ++i) text->valueList->push_back(Value::fromString("b"));
    EXPECT_EQ(makeRow<ParameterViewString>(text, d)->getWantedHeight(), h) << n;
  }
  for (auto [n, h] : {std::pair<int, double>{5, 124}, {6, 186}}) {
    auto colours = makeColourParameter("Wave Colours", 4, {0, 0, 0, 1}, true, true);
    for (int i = 0; i < n; ++i) colours->valueList->push_back(Value::fromColour({1, 0, 0, 1}));
    EXPECT_EQ(makeRow<ParameterViewColour>(colours, d)->getWantedHeight(), h) << n;
  }
}

TEST(Rows, NumberRowMessages) {
  RecordingDelegate d;
  auto p = numberList(2);
  auto row = makeRow<ParameterViewFloat>(p, d);
  ASSERT_EQ(row->listItems.size(), 2u);

  row->slider->setValue(FloatSlider::kSteps / 4);
  EXPECT_EQ(d.messages, QStringList{"value 6 number:0.25"});
  EXPECT_FLOAT_EQ(p->valueNumber->toFloat(), 0.5f);  // the row itself stores nothing

  d.messages.clear();
  row->listItems[1]->setValue(FloatSlider::kSteps);
  EXPECT_FLOAT_EQ((*p->valueList)[1].toFloat(), 1.0f);
  EXPECT_EQ(d.messages, QStringList{"value 6 number:0.5"});  // the own value again

  d.messages.clear();
  row->addValueButton->click();
  EXPECT_EQ(p->valueList->size(), 3u);
  EXPECT_FLOAT_EQ((*p->valueList)[2].toFloat(), 0.25f);  // a copy of the main slider's value
  EXPECT_EQ(d.messages, QStringList{"height 6"});
  EXPECT_EQ(row->listItems.size(), 3u);

  d.messages.clear();
  row->removeButtons[0]->click();
  EXPECT_EQ(p->valueList->size(), 2u);
  EXPECT_FLOAT_EQ((*p->valueList)[0].toFloat(), 1.0f);
  EXPECT_EQ(d.messages, (QStringList{"value 6 number:0.5", "height 6"}));

  d.messages.clear();
  row->editInTimelineButton->click();
  EXPECT_EQ(d.messages, QStringList{"timeline 6"});
}

TEST(Rows, CallbackOnReleaseSendsOneMessagePerDrag) {
  RecordingDelegate d;
  auto p = numberList(1);
  p->hints.callbackOnRelease = true;
  auto row = makeRow<ParameterViewFloat>(p, d);
  for (FloatSlider *s : {row->slider, row->listItems[0]}) {
    d.messages.clear();
    s->setSliderDown(true);
    for (int pos : {1000, 2000, 3000, 4000}) s->setSliderPosition(pos);
    EXPECT_TRUE(d.messages.isEmpty());
    s->setSliderDown(false);
    EXPECT_EQ(d.messages.size(), 1);
  }
  EXPECT_FLOAT_EQ((*p->valueList)[0].toFloat(), 0.4f);
}

TEST(Rows, RemovingTheOnlyEntryHidesTheEditButton) {
  RecordingDelegate d;
  auto p = numberList(1);
  auto row = makeRow<ParameterViewFloat>(p, d);
  row->show();
  EXPECT_TRUE(row->editInTimelineButton->isVisible());
  EXPECT_EQ(row->getWantedHeight(), 186);
  row->removeButtons[0]->click();
  EXPECT_FALSE(row->editInTimelineButton->isVisible());
  EXPECT_EQ(row->getWantedHeight(), 124);
}

TEST(Rows, FullListHidesAddAndNoTimelineMeansNoEditButton) {
  RecordingDelegate d;
  auto p = numberList(3);
  p->maxListItems = 3;
  p->canEditTimeline = false;
  auto row = makeRow<ParameterViewFloat>(p, d);
  row->show();
  EXPECT_FALSE(row->addValueButton->isVisible());
  EXPECT_EQ(row->editInTimelineButton, nullptr);
  EXPECT_EQ(row->removeButtons.size(), 3u);
  row->removeButtons[2]->click();
  EXPECT_TRUE(row->addValueButton->isVisible());
}

TEST(Rows, SwitchStartsFromTheValueAndSendsABoolean) {
  RecordingDelegate d;
  auto p = makeSwitchParameter("Wave Fill", 9, false);
  auto row = makeRow<ParameterViewSwitch>(p, d);
  EXPECT_FALSE(row->onoff->isChecked());
  row->onoff->click();
  EXPECT_EQ(d.messages, QStringList{"value 9 bool:1"});
  EXPECT_EQ(row->height(), 62);
}

TEST(Rows, TextRowMessages) {
  RecordingDelegate d;
  auto p = makeListTextParameter("Text 1", 13, "Horizon");
  p->valueList->push_back(Value::fromString("one"));
  p->valueList->push_back(Value::fromString("two"));
  auto row = makeRow<ParameterViewString>(p, d);
  row->show();
  QApplication::setActiveWindow(row.get());

  // Moving from the main field to list field 1: end of the first editing
  // comes before the second field's start.
  row->caption->setFocus();
  QTest::keyClicks(row->caption, " X");
  row->listItems[1]->setFocus();
  QTest::keyClicks(row->listItems[1], "!");
  QTest::keyClick(row->listItems[1], Qt::Key_Return);
  EXPECT_EQ(d.messages, (QStringList{"present", "value 13 string:Horizon X", "dismiss", "present",
                                     "value 13 string:Horizon", "dismiss"}));
  EXPECT_EQ((*p->valueList)[1].toString(), "two!");
  EXPECT_FALSE(row->listItems[1]->hasFocus());

  d.messages.clear();
  row->addTextButton->click();
  EXPECT_EQ((*p->valueList)[2].toString(), "Horizon");  // a copy of the own text
  EXPECT_EQ(d.messages, QStringList{"height 13"});
  d.messages.clear();
  row->removeButtons[0]->click();
  EXPECT_EQ(d.messages, (QStringList{"value 13 string:Horizon", "height 13"}));
  EXPECT_EQ((*p->valueList)[0].toString(), "two!");
}

TEST(Rows, EscapeGivesBackTheOldText) {
  RecordingDelegate d;
  auto p = makeTextParameter("Title", 2, "Old");
  auto row = makeRow<ParameterViewString>(p, d);
  row->show();
  QApplication::setActiveWindow(row.get());
  row->caption->setFocus();
  QTest::keyClicks(row->caption, "er");
  QTest::keyClick(row->caption, Qt::Key_Escape);
  EXPECT_EQ(row->caption->text(), "Old");
  EXPECT_FALSE(d.messages.contains("value 2 string:Older"));
}

TEST(Rows, ListRebuiltWhileAFieldIsEditedKeepsItsTextInItsSlot) {
  RecordingDelegate d;
  auto p = makeListTextParameter("Text 1", 13, "base");
  for (const char *t : {"zero", "one", "two"}) p->valueList->push_back(Value::fromString(t));
  auto row = makeRow<ParameterViewString>(p, d);
  row->show();
  QApplication::setActiveWindow(row.get());
  row->listItems[2]->setFocus();
  QTest::keyClicks(row->listItems[2], " edited");
  // Slot 0 goes while slot 2's field still has the focus: the pending text is
  // stored in its own value before the list moves down.
  row->textRemove(0);
  ASSERT_EQ(p->valueList->size(), 2u);
  EXPECT_EQ((*p->valueList)[0].toString(), "one");
  EXPECT_EQ((*p->valueList)[1].toString(), "two edited");
  QApplication::processEvents();
  EXPECT_EQ((*p->valueList)[0].toString(), "one");
  EXPECT_EQ((*p->valueList)[1].toString(), "two edited");
}

TEST(Rows, FontChooserOffersSixteenFontsAndOutlinesTheCurrentOne) {
  RecordingDelegate d;
  auto p = makeFontParameter("Text 1-2 Font", 21, "Futura-Medium");
  auto row = makeRow<ParameterViewFont>(p, d);
  FontChooserView *chooser = row->fontChooser;
  ASSERT_EQ(chooser->labels.size(), 16u);
  for (size_t i = 0; i < chooser->labels.size(); ++i) {
    EXPECT_EQ(chooser->labels[i]->text(), "Quorrel");
    EXPECT_EQ(chooser->labels[i]->property("outlined").toBool(), i == 12) << i;
  }
  EXPECT_EQ(chooser->fontNames[8], ".SFUIText-Bold");
  EXPECT_EQ(chooser->fontNames[14], "Party LET");
  // Two columns, five lines per chooser height: label 3 is on the second line, right.
  EXPECT_EQ(chooser->labels[3]->geometry(), QRect(180, 88, 160, 68));

  QTest::mouseClick(chooser->labels[3], Qt::LeftButton);
  EXPECT_EQ(p->valueString, "TimesNewRomanPS-ItalicMT");
  EXPECT_EQ(row->button->text(), "TimesNewRomanPS-ItalicMT");
  EXPECT_EQ(d.messages, QStringList{"value 21 string:TimesNewRomanPS-ItalicMT"});
  EXPECT_TRUE(chooser->labels[3]->property("outlined").toBool());
  EXPECT_FALSE(chooser->labels[12]->property("outlined").toBool());
}

TEST(Rows, UnknownFontIsShownButNotOutlined) {
  RecordingDelegate d;
  auto p = makeFontParameter("Font", 3, "Comic Sans Stored");
  auto row = makeRow<ParameterViewFont>(p, d);
  EXPECT_EQ(row->button->text(), "Comic Sans Stored");
  for (QLabel *l : row->fontChooser->labels) EXPECT_FALSE(l->property("outlined").toBool());
}

TEST(Rows, ColourRowMessages) {
  RecordingDelegate d;
  auto p = makeColourParameter("Wave Colours", 4, {0, 0, 0, 1}, true, true);
  for (int i = 0; i < 4; ++i) p->valueList->push_back(Value::fromColour({0.2f * i, 0, 0, 1}));
  auto row = makeRow<ParameterViewColour>(p, d);
  EXPECT_EQ(row->listItems[3]->geometry(), QRect(170, 43, 30, 30));
  EXPECT_EQ(row->removeButtons[3]->geometry(), QRect(170, 73, 30, 30));
  EXPECT_EQ(row->button->accessibleName(), "Wave Colours, colour 1");
  EXPECT_EQ(row->listItems[0]->accessibleName(), "Wave Colours, colour 2");

  row->listItems[3]->click();
  ASSERT_TRUE(row->picker->isVisible());
  EXPECT_EQ(row->pickerTag(), 3);
  EXPECT_TRUE(d.messages.isEmpty());  // opening sends nothing
  for (QColor c : {QColor(255, 0, 0), QColor(0, 255, 0, 128)}) row->picker->setCurrentColor(c);
  // Every change is sent at once, each with the own colour.
  EXPECT_GE(d.messages.size(), 2);
  for (const QString &m : d.messages) EXPECT_EQ(m, "value 4 colour:0,0,0,1");
  EXPECT_FLOAT_EQ((*p->valueList)[3].toColour().g, 1.0f);
  EXPECT_NEAR((*p->valueList)[3].toColour().a, 0.5f, 0.01f);

  d.messages.clear();
  row->button->click();
  row->picker->setCurrentColor(QColor(0, 0, 255));
  EXPECT_EQ(d.messages, QStringList{"value 4 colour:0,0,1,1"});
  row->closePickerView();

  d.messages.clear();
  row->addColorButton->click();
  EXPECT_EQ(d.messages, QStringList{"height 4"});
  EXPECT_EQ(row->getWantedHeight(), 124);  // five list colours still fit the first line
  EXPECT_EQ(row->addColorButton->geometry(), QRect(240, 43, 30, 30));
  // The dialog opens on the new swatch once the click is over.
  QApplication::processEvents();
  EXPECT_TRUE(row->picker->isVisible());
  EXPECT_EQ(row->pickerTag(), 4);

  d.messages.clear();
  row->removeButtons[1]->click();
  EXPECT_EQ(d.messages, (QStringList{"value 4 colour:0,0,0,1", "height 4"}));
  EXPECT_FALSE(row->picker->isVisible());  // it would edit a slot that moved
  EXPECT_EQ(p->valueList->size(), 4u);
}
