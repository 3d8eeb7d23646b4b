// The editor rows: heights, the edit each action sends (in order), that a row
// never writes into its parameter itself, and what it shows once an edit has
// been applied.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include "EditorTestSupport.h"
#include "parameters/ParameterCodec.h"
#include "support/TempDir.h"
#include "ui/editors/ColourRow.h"
#include "ui/editors/EditorStyle.h"
#include "ui/editors/FontRow.h"
#include "ui/editors/NumberRow.h"
#include "ui/editors/PictureRow.h"
#include "ui/editors/SwitchRow.h"
#include "ui/editors/TextRow.h"

using edtest::EditBench;

namespace {

// A row of the parameter whose edits the bench applies (or, with `applying`
// false, only records).
template <class Row>
std::unique_ptr<Row> makeRow(const ThemeParameterPtr &p, EditBench &bench, int width = 400) {
  // The provider's list only grows, to hold at least index + 1 entries: a parameter with index 6
  // in an empty list makes it 7 long, and parameters already placed at other indices keep their
  // slots.
  bench.provider->parameters.resize(std::max<size_t>(bench.provider->parameters.size(), p->index + 1));
  // The parameter is stored at its own index, which is the number every recorded edit names, as in
  // "value 6 number:0.25".
  bench.provider->parameters[p->index] = p;
  auto row = std::make_unique<Row>(p);
  // The bench is attached before the first layout, so any edit the row sends while it is sized and
  // laid out is recorded too.
  bench.attach(row.get());
  // The height comes from the row's own wantedHeight, and relayout then places its children for
  // that size, so the geometry checks in the tests see a settled layout.
  row->resize(width, int(row->wantedHeight()));
  row->relayout();
  return row;
}

// Index 6 with an own value of 0.5 in the range 0 to 1, plus `entries` list values 0.1, 0.2 and so
// on: three entries give 0.1, 0.2 and 0.3.
ThemeParameterPtr numberList(int entries) {
  auto p = makeListNumberParameter("Wave Alpha", 6, 0.5f, 0.0f, 1.0f);
  for (int i = 0; i < entries; ++i) p->valueList->push_back(Value::fromFloat(0.1f * (i + 1)));
  return p;
}

}  // namespace

TEST(Rows, ListRowHeightsFollowTheEntries) {
  EditBench bench;
  // A name line over a control line, then a line per value.
  const std::pair<int, double> numbers[] = {{0, 56}, {1, 88}, {2, 120}, {3, 152}, {4, 184}};
  for (auto [n, h] : numbers) {
    EXPECT_EQ(makeRow<NumberRow>(numberList(n), bench)->wantedHeight(), h) << n;
    auto text = makeListTextParameter("Text 1", 1, "a");
    for (int i = 0; i < n; ++i) text->valueList->push_back(Value::fromString("b"));
    EXPECT_EQ(makeRow<TextRow>(text, bench)->wantedHeight(), h) << n;
  }
  // Colour swatches share lines: five list colours still fit at 84, and a sixth starts a new line,
  // giving 136.
  for (auto [n, h] : {std::pair<int, double>{5, 84}, {6, 136}}) {
    auto colours = makeColourParameter("Wave Colours", 4, {0, 0, 0, 1}, true, true);
    for (int i = 0; i < n; ++i) colours->valueList->push_back(Value::fromColour({1, 0, 0, 1}));
    EXPECT_EQ(makeRow<ColourRow>(colours, bench)->wantedHeight(), h) << n;
  }
}

TEST(Rows, RowsSendEditsAndNeverWriteTheRecordThemselves) {
  EditBench bench;
  // With applying off, the bench records each edit without carrying it out, so any change to the
  // record could only come from the row itself.
  bench.applying = false;
  auto p = numberList(2);
  // The serialized form is compared byte for byte at the end, which catches a change to any field
  // and not only the values.
  const QByteArray before = serializeParameter(*p);
  auto row = makeRow<NumberRow>(p, bench);
  row->slider()->setValue(FloatSlider::kSteps / 4);
  row->listSlider(1)->setValue(FloatSlider::kSteps);
  // The row still holds two values, so adding sends the new length 3, and the removal after it is
  // counted from the same unchanged two, giving "list 6 1".
  row->addButton()->click();
  row->removeButtons()[0]->click();
  row->timelineButton()->click();
  EXPECT_EQ(bench.take(),
            (QStringList{"value 6 number:0.25", "slot 6 1 number:1", "list 6 3", "list 6 1", "timeline 6"}));
  EXPECT_EQ(serializeParameter(*p), before);
  EXPECT_EQ(row->listItems().size(), 2u);  // nothing applied: the row still shows the record
}

TEST(Rows, NumberRowShowsTheAppliedList) {
  // Here the bench applies each edit, so the record changes and the row has to redraw from it.
  EditBench bench;
  auto p = numberList(2);
  auto row = makeRow<NumberRow>(p, bench);
  // A quarter of the slider's steps over the range 0 to 1 gives 0.25.
  row->slider()->setValue(FloatSlider::kSteps / 4);
  EXPECT_FLOAT_EQ(p->valueNumber->toFloat(), 0.25f);

  row->listSlider(1)->setValue(FloatSlider::kSteps);
  EXPECT_FLOAT_EQ((*p->valueList)[1].toFloat(), 1.0f);
  // A slot edit changes only its list value and leaves the own value as it was.
  EXPECT_FLOAT_EQ(p->valueNumber->toFloat(), 0.25f);

  row->addButton()->click();
  ASSERT_EQ(p->valueList->size(), 3u);
  EXPECT_FLOAT_EQ((*p->valueList)[2].toFloat(), 0.25f);  // a copy of the main slider's value
  EXPECT_EQ(row->listItems().size(), 3u);

  // The positions are copied before the removal, so the check compares with what slot 0 held
  // beforehand.
  const std::vector<double> positions(p->timeline->begin(), p->timeline->begin() + 3);
  row->removeButtons()[0]->click();
  ASSERT_EQ(p->valueList->size(), 2u);
  // Slot 0 held 0.1, so removing it moves slot 1's value of 1.0 down to index 0.
  EXPECT_FLOAT_EQ((*p->valueList)[0].toFloat(), 1.0f);
  // Positions stay with their slots: the value from slot 1 now stands at slot 0's place.
  EXPECT_EQ((*p->timeline)[0], positions[0]);
  EXPECT_EQ(row->listItems().size(), 2u);
  EXPECT_FLOAT_EQ(row->listSlider(0)->floatValue(), 1.0f);
  // Four applied edits give four undo steps: the main value, the slot, the addition and the
  // removal.
  EXPECT_EQ(bench.stack()->count(), 4);
}

// Screen readers tell the own value from each list value, also for values
// added after the row was built.
TEST(Rows, ValueWidgetsAreNamedForTheirSlot) {
  qtest::TempHome home;
  EditBench bench;
  auto number = makeRow<NumberRow>(numberList(1), bench);
  auto textList = makeListTextParameter("Text 1", 1, "a");
  textList->valueList->push_back(Value::fromString("b"));
  auto text = makeRow<TextRow>(textList, bench);
  auto pictureList = makeImageParameter("Images", 0, "a.png", true, true, 0);
  // The picture list is replaced outright, so it holds exactly one list entry.
  pictureList->valueList = std::vector<Value>{Value::fromString("b.png")};
  auto picture = makeRow<PictureRow>(pictureList, bench);
  // Both additions come after the rows were built, so the names of the new list widgets show that
  // naming also follows later changes.
  number->addButton()->click();
  text->addButton()->click();

  // List widgets are numbered from 1 while the indices start at 0, so listSlider(0) is "value 1";
  // picture rows say "picture" in place of "value".
  const std::pair<QWidget *, QString> cases[] = {
      {number->slider(), "Wave Alpha"},
      {number->listSlider(0), "Wave Alpha, value 1"},
      {number->listSlider(1), "Wave Alpha, value 2"},
      {text->field(), "Text 1"},
      {text->listField(1), "Text 1, value 2"},
      {picture->thumbnail(), "Images, picture"},
      {picture->listThumbnail(0), "Images, picture 1"},
  };
  for (const auto &[widget, name] : cases) EXPECT_EQ(widget->accessibleName(), name);
}

TEST(Rows, CallbackOnReleaseSendsOneEditPerDrag) {
  EditBench bench;
  auto p = numberList(1);
  // With this hint set, a drag must report only its final position, not each step along the way.
  p->hints.callbackOnRelease = true;
  auto row = makeRow<NumberRow>(p, bench);
  for (FloatSlider *s : {row->slider(), row->listSlider(0)}) {
    // Earlier messages are discarded so the count covers this one drag only.
    bench.take();
    s->setSliderDown(true);
    for (int pos : {1000, 2000, 3000, 4000}) s->setSliderPosition(pos);
    s->setSliderDown(false);
    const QStringList sent = bench.take();
    // Only "value" and "slot" lines are counted; other kinds of message that the drag may send are
    // left out of the count.
    EXPECT_EQ(sent.filter(QRegularExpression("^(value|slot) ")).size(), 1) << sent.join(", ").toStdString();
  }
  // Only the last position before the release is stored in the list slot.
  EXPECT_FLOAT_EQ((*p->valueList)[0].toFloat(), 0.4f);
}

TEST(Rows, ListButtonsFollowTheList) {
  struct Case {
    int entries, capacity;
    bool timeline;
    double heightAfterRemoval;
  } cases[] = {{1, 5, true, 56}, {3, 3, false, 120}};
  for (const Case &c : cases) {
    EditBench bench;
    auto p = numberList(c.entries);
    p->maxListItems = c.capacity;
    p->canEditTimeline = c.timeline;
    auto row = makeRow<NumberRow>(p, bench);
    // The row is shown because isVisible reports true only for widgets whose window is shown.
    row->show();
    EXPECT_EQ(row->addButton()->isVisible(), c.entries < c.capacity);
    EXPECT_EQ(row->timelineButton() != nullptr, c.timeline);
    // The last remove button is clicked, which drops the final list entry.
    row->removeButtons()[c.entries - 1]->click();
    EXPECT_TRUE(row->addButton()->isVisible());
    if (row->timelineButton()) {
      // The timeline button stays visible only while the list still has at least one value: one
      // entry removed leaves none, and it hides.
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
  // A switch sends its state as a boolean encoded as 1, not as a number in the parameter's range.
  EXPECT_EQ(bench.take(), QStringList{"value 9 bool:1"});
  EXPECT_TRUE(p->valueNumber->toBool());
  EXPECT_EQ(row->height(), 40);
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
  // Focus and key input in Qt reach only widgets in the active window, so the row is made active
  // before typing.
  QApplication::setActiveWindow(row.get());

  // Moving from the main field to list field 1: the first text is sent when
  // its field loses the focus.
  row->field()->setFocus();
  QTest::keyClicks(row->field(), " X");
  // Moving the focus is what commits the main field, so its edit comes before the list field's
  // edit in the message order.
  row->listField(1)->setFocus();
  QTest::keyClicks(row->listField(1), "!");
  QTest::keyClick(row->listField(1), Qt::Key_Return);
  EXPECT_EQ(bench.take(), (QStringList{"value 13 string:Horizon X", "slot 13 1 string:two!"}));
  EXPECT_EQ(p->valueString, "Horizon X");
  EXPECT_EQ((*p->valueList)[1].toString(), "two!");
  // Return commits the text and also drops the focus, so a later loss of focus cannot send it a
  // second time.
  EXPECT_FALSE(row->listField(1)->hasFocus());

  row->addButton()->click();
  EXPECT_EQ((*p->valueList)[2].toString(), "Horizon X");  // a copy of the own text
  row->removeButtons()[0]->click();
  // The list grows to 3 and then shrinks to 2, each change sent as the new length.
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
  // Escape puts the field back to the stored text, and the record never saw the typed letters.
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
  // Queued events, such as the old field losing focus, now run; the values must stay as they were,
  // with no second write and no write into a moved slot.
  QApplication::processEvents();
  EXPECT_EQ((*p->valueList)[0].toString(), "one");
  EXPECT_EQ((*p->valueList)[1].toString(), "two edited");
}

TEST(Rows, FontChooserOffersSixteenFontsByReadableNames) {
  EditBench bench;
  auto p = makeFontParameter("Text 1-2 Font", 21, "Futura-Medium");
  auto row = makeRow<FontRow>(p, bench);
  FontChooser *chooser = row->chooser();
  // Sixteen samples; the starting font "Futura-Medium" matches sample 12, which the loop below
  // expects to be the only current one.
  ASSERT_EQ(chooser->samples().size(), 16u);
  EXPECT_EQ(chooser->fontNames()[8], ".SFUIText-Bold");
  EXPECT_EQ(chooser->fontNames()[14], "Party LET");
  QStringList names;
  for (size_t i = 0; i < chooser->samples().size(); ++i) {
    FontSample *sample = chooser->samples()[i];
    // Each sample shows its own name, drawn in its own font, and says which
    // installed font draws it.
    EXPECT_EQ(sample->text(), FontChooser::readableName(chooser->fontNames()[int(i)]));
    EXPECT_EQ(sample->accessibleName(), sample->text());
    // Each sample is drawn in its own font at size 17.
    EXPECT_EQ(sample->font(), editors::editorFont(chooser->fontNames()[int(i)], 17));
    EXPECT_FALSE(sample->drawnWith().isEmpty());
    EXPECT_FALSE(sample->drawnWith().contains('['));  // no foundry
    // The first word of the reported installed font has to begin the family that Qt actually
    // resolved for the sample's font.
    EXPECT_TRUE(QFontInfo(sample->font()).family().startsWith(sample->drawnWith().section(' ', 0, 0)));
    EXPECT_TRUE(sample->accessibleDescription().contains(sample->drawnWith()));
    EXPECT_EQ(sample->isCurrent(), i == 12) << i;
    names << sample->text();
  }
  // removeDuplicates returns how many entries it dropped, so 0 means all sixteen readable names
  // differ.
  EXPECT_EQ(names.removeDuplicates(), 0);
  EXPECT_EQ(names[1], "Avenir Next Ultra Light Italic");
  EXPECT_EQ(row->button()->text(), "Futura Medium");

  // A mouse click on a sample sends its stored name, not its readable name.
  QTest::mouseClick(chooser->samples()[3], Qt::LeftButton);
  EXPECT_EQ(bench.take(), QStringList{"value 21 string:TimesNewRomanPS-ItalicMT"});
  EXPECT_EQ(p->valueString, "TimesNewRomanPS-ItalicMT");
  EXPECT_EQ(row->button()->text(), "Times New Roman Italic");
  EXPECT_TRUE(chooser->samples()[3]->isCurrent());
  EXPECT_FALSE(chooser->samples()[12]->isCurrent());
  EXPECT_TRUE(chooser->samples()[3]->accessibleDescription().startsWith("Chosen. "));
  EXPECT_FALSE(chooser->samples()[12]->accessibleDescription().startsWith("Chosen. "));
  // Clicking the chosen font again keeps it chosen.
  QTest::mouseClick(chooser->samples()[3], Qt::LeftButton);
  EXPECT_TRUE(chooser->samples()[3]->isCurrent());
  // Whatever the repeated click sent is discarded before the screen reader check.
  bench.take();
  // A screen reader presses a sample as a button.
  QAccessibleInterface *optima = QAccessible::queryAccessibleInterface(chooser->samples()[11]);
  EXPECT_EQ(optima->role(), QAccessible::Button);
  EXPECT_EQ(optima->text(QAccessible::Name), "Optima Bold");
  EXPECT_TRUE(optima->state().focusable);
  optima->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The press action is waited for rather than checked at once, so its edit may only arrive after
  // a turn of the event loop.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !bench.messages.isEmpty(); }));
  EXPECT_EQ(bench.take(), QStringList{"value 21 string:Optima-Bold"});
  // Keyboard: Enter on a focused sample chooses it.
  row->openChooser();
  // The chooser window is made active so the keyboard focus given to a sample takes effect.
  QApplication::setActiveWindow(row->chooserWindow());
  chooser->samples()[5]->setFocus();
  QTest::keyClick(chooser->samples()[5], Qt::Key_Return);
  EXPECT_EQ(bench.take(), QStringList{"value 21 string:AmericanTypewriter-Bold"});
  // Three undos lead back to the starting font, and the button text and current sample follow the
  // restored record.
  bench.stack()->undo();
  bench.stack()->undo();
  bench.stack()->undo();
  EXPECT_EQ(row->button()->text(), "Futura Medium");
  EXPECT_TRUE(chooser->samples()[12]->isCurrent());
  row->closeChooser();
}

TEST(Rows, ReadableFontNames) {
  // Readable names split words at case changes and hyphens and drop a leading dot; names that
  // already contain spaces come back unchanged, and empty stays empty.
  const std::pair<const char *, const char *> cases[] = {
      {"AvenirNext-UltraLightItalic", "Avenir Next Ultra Light Italic"},
      {"ArialRoundedMTBold", "Arial Rounded MT Bold"},
      {"DINAlternate-Bold", "DIN Alternate Bold"},
      {".SFUIText-Light", "SF UI Text Light"},
      {"TimesNewRomanPS-ItalicMT", "Times New Roman Italic"},
      {"Party LET", "Party LET"},
      {"HelveticaNeue-Light", "Helvetica Neue Light"},
      {"Comic Sans Stored", "Comic Sans Stored"},
      {"", ""},
  };
  for (auto [ps, readable] : cases) EXPECT_EQ(FontChooser::readableName(ps), readable) << ps;
}

TEST(Rows, FontChooserOpensFullyOnTheScreen) {
  EditBench bench;
  auto p = makeFontParameter("Font", 3, "Futura-Medium");
  QWidget window;
  const QRect area = window.screen()->availableGeometry();
  // The button near the screen's bottom-right corner: the chooser opens to
  // its left and above, never past the screen's edges.
  window.setGeometry(area.right() - 420, area.bottom() - 120, 400, 100);
  // The row is built directly, not through makeRow, so it gets the placed window as its parent;
  // the provider is never filled here.
  auto row = std::make_unique<FontRow>(p, &window);
  bench.attach(row.get());
  row->setGeometry(0, 0, 400, 56);
  window.show();
  row->openChooser();
  // The window is waited for until it is exposed, so its frame geometry is the one the window
  // system actually placed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(row->chooserWindow()));
  EXPECT_TRUE(area.contains(row->chooserWindow()->frameGeometry()))
      << row->chooserWindow()->frameGeometry().x() << "," << row->chooserWindow()->frameGeometry().y();
  row->closeChooser();
}

TEST(Rows, UnknownFontIsShownButNotChecked) {
  EditBench bench;
  // The name matches none of the sixteen samples, so no sample is current.
  auto p = makeFontParameter("Font", 3, "Comic Sans Stored");
  auto row = makeRow<FontRow>(p, bench);
  // An unknown name is shown exactly as stored.
  EXPECT_EQ(row->button()->text(), "Comic Sans Stored");
  for (FontSample *s : row->chooser()->samples()) EXPECT_FALSE(s->isCurrent());
}

TEST(Rows, ColourRowEdits) {
  EditBench bench;
  auto p = makeColourParameter("Wave Colours", 4, {0, 0, 0, 1}, true, true);
  // Four list colours with red at 0, 0.2, 0.4 and 0.6.
  for (int i = 0; i < 4; ++i) p->valueList->push_back(Value::fromColour({0.2f * i, 0, 0, 1}));
  auto row = makeRow<ColourRow>(p, bench);
  // Swatches step 32 points, so list item 3 sits at x 140, and with five items the add button
  // lands at 140 + 2·32 = 204, as checked further down.
  EXPECT_EQ(row->listItems()[3]->geometry(), QRect(140, 28, 26, 26));
  EXPECT_EQ(row->removeButtons()[3]->geometry(), QRect(140, 56, 26, 22));
  // For colours the own swatch is "colour 1" and the list values start at "colour 2", unlike
  // number rows, where list value 1 is the first list slot.
  EXPECT_EQ(row->swatch()->accessibleName(), "Wave Colours, colour 1");
  EXPECT_EQ(row->listItems()[0]->accessibleName(), "Wave Colours, colour 2");

  row->listSwatch(3)->click();
  ASSERT_TRUE(row->dialog()->isVisible());
  EXPECT_EQ(row->dialogSlot(), 3);
  // Opening the dialog begins a session but sends no colour.
  EXPECT_EQ(bench.take(), QStringList{"begin 4"});  // opening changes nothing
  for (QColor c : {QColor(255, 0, 0), QColor(0, 255, 0, 128)}) row->dialog()->setCurrentColor(c);
  // Every change is sent at once, for its slot.
  const QStringList sent = bench.take();
  ASSERT_GE(sent.size(), 2);
  for (const QString &m : sent) EXPECT_TRUE(m.startsWith("slot 4 3 colour:")) << m.toStdString();
  EXPECT_FLOAT_EQ((*p->valueList)[3].toColour().g, 1.0f);
  // An alpha of 128 out of 255 is about 0.502, hence the tolerance.
  EXPECT_NEAR((*p->valueList)[3].toColour().a, 0.5f, 0.01f);

  row->swatch()->click();
  row->dialog()->setCurrentColor(QColor(0, 0, 255));
  // Switching to the own swatch ends the open session before beginning the next one, so its colour
  // goes out as "value", not "slot".
  EXPECT_EQ(bench.take(), (QStringList{"end 4", "begin 4", "value 4 colour:0,0,1,1"}));
  row->closeDialog();
  EXPECT_EQ(bench.take(), QStringList{"end 4"});
  // Two dialog sessions give two undo steps, however many colours each one sent.
  EXPECT_EQ(bench.stack()->count(), 2);  // one step per dialog session

  row->addButton()->click();
  EXPECT_EQ(bench.take(), QStringList{"list 4 5"});
  // Five list colours still fit the first line, so the height stays 84.
  EXPECT_EQ(row->wantedHeight(), 84);  // five list colours still fit the first line
  EXPECT_EQ(row->addButton()->geometry(), QRect(204, 28, 26, 26));
  // The dialog opens on the new swatch once the click is over.
  QApplication::processEvents();
  EXPECT_TRUE(row->dialog()->isVisible());
  EXPECT_EQ(row->dialogSlot(), 4);

  bench.take();
  row->removeButtons()[1]->click();
  // Removing a value ends the open session before the list shrinks.
  EXPECT_EQ(bench.take(), (QStringList{"end 4", "list 4 4"}));
  EXPECT_FALSE(row->dialog()->isVisible());  // it would edit a slot that moved
  EXPECT_EQ(p->valueList->size(), 4u);
}

TEST(Rows, ColourDialogOkKeepsOneStepCancelAndEscapePutTheColourBack) {
  enum class Close { Ok, Cancel, Escape };
  const struct {
    Close close;
    bool kept;
  } cases[] = {{Close::Ok, true}, {Close::Cancel, false}, {Close::Escape, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.close));
    EditBench bench;
    // These starting components are compared exactly once Cancel or Escape has put them back.
    const Colour old{0.1f, 0.2f, 0.3f, 1};
    auto p = makeColourParameter("Text 1 Colour", 2, old, false, false);
    auto row = makeRow<ColourRow>(p, bench);
    row->show();
    row->swatch()->click();
    QColorDialog *dialog = row->dialog();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->screen()->availableGeometry().contains(dialog->frameGeometry()));
    // Each change shows at once.
    for (QColor colour : {QColor(255, 0, 0), QColor(0, 255, 0)}) {
      dialog->setCurrentColor(colour);
      // Each colour is written to the record as soon as it is picked, before any button is
      // pressed.
      EXPECT_FLOAT_EQ(p->colour->r, float(colour.redF()));
    }
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    switch (c.close) {
      case Close::Ok:
        buttons->button(QDialogButtonBox::Ok)->click();
        break;
      case Close::Cancel:
        buttons->button(QDialogButtonBox::Cancel)->click();
        break;
      case Close::Escape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    }
    EXPECT_FALSE(dialog->isVisible());
    if (c.kept) {
      EXPECT_FLOAT_EQ(p->colour->g, 1.0f);
      ASSERT_EQ(bench.stack()->count(), 1);  // the whole session is one step
      bench.stack()->undo();
      // The single undo step takes the colour back to its green before the session, 0.2.
      EXPECT_FLOAT_EQ(p->colour->g, 0.2f);
    } else {
      EXPECT_EQ(p->colour->r, old.r);
      EXPECT_EQ(p->colour->g, old.g);
      EXPECT_EQ(p->colour->b, old.b);
      // A cancelled session leaves no undo step at all, even though colours were applied along the
      // way.
      EXPECT_EQ(bench.stack()->count(), 0);  // nothing to undo
    }
    // Every way of closing sends "end 2" as its last message.
    EXPECT_EQ(bench.take().last(), "end 2");
  }
}

TEST(Rows, NumberFieldShowsTheUnitAndTakesTypedValues) {
  EditBench bench;
  auto p = makeListNumberParameter("Text 1 Size", 4, 0.5f, 0, 1);
  p->valueList->push_back(Value::fromFloat(0.25f));
  auto row = makeRow<NumberRow>(p, bench);
  row->show();
  QApplication::setActiveWindow(row.get());
  EXPECT_EQ(row->height(), 88);
  // The slider and its field share the control line.
  EXPECT_EQ(row->field()->geometry().top(), 27);
  EXPECT_LE(row->field()->geometry().bottom(), 56);
  // The range 0 to 1 is shown as a percentage with one decimal, so 0.5 reads "50.0 %".
  EXPECT_EQ(row->field()->spinBox()->text(), "50.0 %");
  EXPECT_EQ(row->listField(0)->spinBox()->text(), "25.0 %");
  // Typing a value and pressing Enter is one edit, in the stored unit.
  QDoubleSpinBox *spin = row->listField(0)->spinBox();
  spin->setFocus();
  // Selecting everything first makes the typed text replace the old value.
  spin->selectAll();
  QTest::keyClicks(spin, "62.5");
  EXPECT_TRUE(bench.take().isEmpty());  // nothing while typing
  QTest::keyClick(spin, Qt::Key_Return);
  // Typed 62.5 % is stored as 0.625.
  EXPECT_EQ(bench.take(), QStringList{"slot 4 0 number:0.625"});
  EXPECT_FLOAT_EQ(row->listSlider(0)->floatValue(), 0.625f);
  // The range's ends; the slider follows the field.
  for (auto [typed, stored, steps] : {std::tuple{"100", 1.0f, FloatSlider::kSteps}, {"0", 0.0f, 0}}) {
    spin->selectAll();
    QTest::keyClicks(spin, typed);
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_FLOAT_EQ((*p->valueList)[0].toFloat(), stored) << typed;
    EXPECT_EQ(row->listSlider(0)->value(), steps) << typed;
  }
  // Dragging the slider shows in the field.
  row->slider()->setValue(FloatSlider::kSteps / 10);
  EXPECT_EQ(row->field()->spinBox()->text(), "10.0 %");
  // Undo takes back the last edit, the slider move, and the field shows 50.0 % again.
  bench.stack()->undo();
  EXPECT_EQ(row->field()->spinBox()->text(), "50.0 %");
}
