/*
 * Tests the parameter constructors for each kind, the Value type's kinds and conversions, and the
 * binary plist stored form written by serializeParameter and serializeParameterList and read back
 * by deserializeParameter and deserializeParameterList. Restoring lays stored values over
 * parameters the receiving theme has already built, so names, flags and list capacities stay the
 * theme's while values, lists and timelines are replaced, kept or cleared key by key. freshTheme
 * and editedTheme give a before and after pair of the same nine-parameter list for round trips.
 * The malformed-data tests build plist dictionaries by hand with libplist and qtest::binaryPlist,
 * and check that any rejected input leaves every parameter exactly as it was.
 */
#include "parameters/ThemeParameter.h"

#include "parameters/ParameterCodec.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <set>

#include "support/Plist.h"

namespace {

// ---------------------------------------------------------------------------
// Constructors

TEST(Constructors, NumberAndListNumber) {
  // The arguments are name, index, value, min and max, in that order, as the checks below confirm.
  auto n = makeNumberParameter("Wave Alpha", 3, 0.5f, 0.1f, 2.f);
  EXPECT_EQ(n->parameterName, "Wave Alpha");
  EXPECT_EQ(n->index, 3);
  EXPECT_EQ(n->type, ParameterTypeFloat);
  EXPECT_EQ(n->valueNumber, Value::fromFloat(0.5f));
  EXPECT_EQ(n->min, 0.1f);
  EXPECT_EQ(n->max, 2.f);
  // valueList and timeline are optionals, and a plain number has neither of them; having no list
  // differs from having an empty one.
  EXPECT_FALSE(n->valueList);  // none, not empty
  EXPECT_FALSE(n->timeline);
  EXPECT_FALSE(n->isList || n->canEditTimeline || n->hints.callbackOnRelease || n->canBeNil);
  EXPECT_EQ(n->maxListItems, 0);

  // A list number starts with an empty list, room for 64 values, and a timeline already seeded
  // with the stepped positions.
  auto l = makeListNumberParameter("L", 1, 0.5f, 0, 1);
  ASSERT_TRUE(l->valueList && l->timeline);
  EXPECT_TRUE(l->valueList->empty());
  EXPECT_TRUE(l->isList && l->canEditTimeline);
  EXPECT_EQ(l->maxListItems, 64);
  EXPECT_EQ(*l->timeline, steppedTimelinePositions());
}

TEST(Constructors, SteppedPositionsWrapAround) {
  const std::vector<double> s = steppedTimelinePositions();
  ASSERT_EQ(s.size(), 64u);
  // The positions advance by 0.17 and drop back by 1 once they pass 1: 0.85 + 0.17 = 1.02 becomes
  // 0.02 at slot 5, and then 0.02 + 0.17 = 0.19.
  const double expected[] = {0.17, 0.34, 0.51, 0.68, 0.85, 0.02, 0.19, 0.36, 0.53, 0.70, 0.87, 0.04};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_NEAR(s[i], expected[i], 1e-5) << i;
  // Built in 32-bit float steps, so each is exactly a float.
  for (double v : s) EXPECT_EQ(v, static_cast<double>(static_cast<float>(v)));
  // The wrap never lands on an earlier value, so all 64 positions differ, and each stays between
  // 0.01 and 0.99 within float rounding.
  const std::set<double> distinct(s.begin(), s.end());
  EXPECT_EQ(distinct.size(), 64u);
  for (double v : s) {
    EXPECT_GT(v, 0.01 - 1e-6);
    EXPECT_LT(v, 0.99 + 1e-6);
  }
}

TEST(Constructors, TextFontSwitch) {
  auto t = makeTextParameter("Title", 0, "Hello");
  EXPECT_EQ(t->type, ParameterTypeString);
  EXPECT_EQ(t->valueString, "Hello");
  EXPECT_FALSE(t->isList || t->valueList || t->timeline);
  auto lt = makeListTextParameter("Lyrics", 1, "first");
  EXPECT_EQ(lt->valueString, "first");
  EXPECT_TRUE(lt->isList && lt->canEditTimeline);
  EXPECT_EQ(lt->maxListItems, 64);
  EXPECT_EQ(lt->timeline->size(), 64u);
  // Slot 5 is the first wrapped position, 0.02, which shows that text lists share the stepped
  // layout.
  EXPECT_NEAR((*lt->timeline)[5], 0.02, 1e-6);

  auto f = makeFontParameter("Font", 2, "DejaVu Sans");
  EXPECT_EQ(f->type, ParameterTypeFont);
  EXPECT_EQ(f->valueString, "DejaVu Sans");
  auto sw = makeSwitchParameter("On", 3, true);
  EXPECT_EQ(sw->type, ParameterTypeSwitch);
  EXPECT_EQ(sw->valueNumber, Value::fromBool(true));
  EXPECT_EQ(makeSwitchParameter("Off", 4, false)->valueNumber, Value::fromBool(false));
  // A null text means no value at all; an empty one is a value.
  EXPECT_FALSE(makeTextParameter("None", 5, QString())->valueString);
  EXPECT_EQ(makeTextParameter("Empty", 5, QString(""))->valueString, QString(""));
}

TEST(Constructors, ImagesAndColours) {
  // The two booleans are false, so no list and no timeline are made, yet the capacity of 5 and the
  // crop settings are still set.
  auto single = makeImageParameter("Picture", 0, "image0.png", false, false, 0.75f);
  EXPECT_EQ(single->type, ParameterTypeImage);
  EXPECT_EQ(single->valueString, "image0.png");
  EXPECT_EQ(single->maxListItems, 5);
  EXPECT_FALSE(single->timeline || single->valueList);
  EXPECT_EQ(single->aspectRatio, 0.75f);
  EXPECT_TRUE(single->cropInEditor && single->cropsInEditor());

  auto list = makeImageParameter("Pictures", 1, "image1.png", true, true, -1.f);
  ASSERT_TRUE(list->timeline);
  ASSERT_EQ(list->timeline->size(), 64u);
  // Image lists use even positions (i + 1) / 64, not the stepped ones: slot 0 is 1/64, slot 4 is
  // 5/64, and the last slot is exactly 1.
  EXPECT_EQ((*list->timeline)[0], 1.0 / 64);
  EXPECT_EQ((*list->timeline)[4], 5.0 / 64);
  EXPECT_EQ((*list->timeline)[63], 1.0);
  EXPECT_TRUE(list->valueList && list->valueList->empty());
  EXPECT_TRUE(list->isList && list->canEditTimeline);

  auto optional = makeOptionalImageParameter("Logo", 2, "logo.png", 1.f);
  EXPECT_TRUE(optional->canBeNil);
  EXPECT_FALSE(optional->isList);
  EXPECT_EQ(optional->aspectRatio, 1.f);
  EXPECT_TRUE(optional->cropsInEditor());

  auto colour = makeColourParameter("Colour", 3, Colour{0.94f, 0.5f, 0.f, 1.f}, false, false);
  EXPECT_EQ(colour->type, ParameterTypeColour);
  EXPECT_EQ(colour->colour, (Colour{0.94f, 0.5f, 0.f, 1.f}));
  EXPECT_EQ(colour->maxListItems, 64);
  EXPECT_FALSE(colour->timeline);
  auto colours = makeColourParameter("Colours", 4, Colour{}, true, true);
  EXPECT_EQ(*colours->timeline, steppedTimelinePositions());
}

// Positions belong to slots, not to values: erasing the first value leaves all 64 positions where
// they were.
TEST(Constructors, RemovingAListValueKeepsThePositions) {
  auto p = makeListNumberParameter("L", 0, 0, 0, 10);
  for (float v : {1.f, 2.f, 3.f}) p->valueList->push_back(Value::fromFloat(v));
  const std::vector<double> before = *p->timeline;
  p->valueList->erase(p->valueList->begin());
  EXPECT_EQ(*p->timeline, before);
}

TEST(Values, OwnValueByKind) {
  const Colour red{1, 0, 0, 1};
  auto colourWithout = makeColourParameter("C", 0, red, false, false);
  colourWithout->colour.reset();
  // Each case gives the parameter's own value and whether choosing "none" clears it: text and
  // image kinds clear, while number, switch, colour and font do not, even when they hold no value.
  const struct {
    ThemeParameterPtr p;
    std::optional<Value> own;
    bool noneClears;
  } cases[] = {
      {makeNumberParameter("N", 0, 0.5f, 0, 1), Value::fromFloat(0.5f), false},
      {makeSwitchParameter("S", 0, true), Value::fromBool(true), false},
      {makeColourParameter("C", 0, red, false, false), Value::fromColour(red), false},
      {colourWithout, std::nullopt, false},
      {makeTextParameter("T", 0, "words"), Value::fromString("words"), true},
      {makeTextParameter("T", 0, QString()), std::nullopt, true},
      {makeFontParameter("F", 0, "Menlo-Bold"), Value::fromString("Menlo-Bold"), false},
      {makeOptionalImageParameter("I", 0, QString(), -1), std::nullopt, true},
      {makeImageParameter("I", 0, "a.png", false, false, -1), Value::fromString("a.png"), true},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(c.p->ownValue(), c.own) << c.p->parameterName.toStdString() << " " << c.p->type;
    EXPECT_EQ(c.p->noneClears(), c.noneClears) << c.p->parameterName.toStdString();
  }
}

TEST(Values, KindsAndConversions) {
  // Equality compares kinds as well as numbers, so float 1 differs from double 1, and integer 1
  // from true.
  EXPECT_NE(Value::fromFloat(1), Value::fromDouble(1));
  EXPECT_NE(Value::fromInt(1), Value::fromBool(true));
  EXPECT_EQ(Value::fromString("2.5").toFloat(), 2.5f);
  // Text that does not parse as a number reads as 0 rather than failing.
  EXPECT_EQ(Value::fromString("x").toFloat(), 0.f);
  EXPECT_EQ(Value::fromBool(true).toFloat(), 1.f);
  EXPECT_EQ(Value::fromFloat(0.1f).toString(), "0.1");
  EXPECT_EQ(Value::fromInt(-7).toString(), "-7");
  EXPECT_TRUE(Value::fromDouble(0.5).isNumber());
  EXPECT_FALSE(Value::fromColour(Colour{}).isNumber());
  EXPECT_EQ(Value::fromColour(Colour{0.1f, 0.2f, 0.3f, 0.4f}).toColour(), (Colour{0.1f, 0.2f, 0.3f, 0.4f}));
  // A default-constructed Value has the Float kind.
  EXPECT_EQ(Value().kind(), Value::Kind::Float);
}

// ---------------------------------------------------------------------------
// Stored form

void expectSameValues(const ThemeParameter &a, const ThemeParameter &b, const char *what) {
  // Compares only the fields that a restore carries over; expectSameRecord adds the name and the
  // flags, which come from the receiving theme.
  SCOPED_TRACE(what);
  EXPECT_EQ(a.index, b.index);
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.valueString, b.valueString);
  EXPECT_EQ(a.valueNumber, b.valueNumber);
  EXPECT_EQ(a.min, b.min);
  EXPECT_EQ(a.max, b.max);
  EXPECT_EQ(a.aspectRatio, b.aspectRatio);
  EXPECT_EQ(a.cropInEditor, b.cropInEditor);
  EXPECT_EQ(a.colour, b.colour);
  EXPECT_EQ(a.valueList, b.valueList);
  EXPECT_EQ(a.timeline, b.timeline);
}

void expectSameRecord(const ThemeParameter &a, const ThemeParameter &b, const char *what) {
  expectSameValues(a, b, what);
  EXPECT_EQ(a.parameterName, b.parameterName) << what;
  EXPECT_EQ(a.isList, b.isList) << what;
  EXPECT_EQ(a.canEditTimeline, b.canEditTimeline) << what;
  EXPECT_EQ(a.maxListItems, b.maxListItems) << what;
  EXPECT_EQ(a.canBeNil, b.canBeNil) << what;
  EXPECT_EQ(a.hints.callbackOnRelease, b.hints.callbackOnRelease) << what;
  EXPECT_EQ(a.hints.nextSpaceMultiplier, b.hints.nextSpaceMultiplier) << what;
}

// A theme's list as its constructors make it.
ParameterList freshTheme() {
  // One parameter of each constructor, with each index equal to its place in the list, which the
  // restore tests rely on.
  return {
      makeNumberParameter("Blur", 0, 4.f, 0.f, 20.f),
      makeListNumberParameter("Speed", 1, 0.3f, -5.f, 1.f),
      makeListTextParameter("Title", 2, "Quorrel"),
      makeFontParameter("Font", 3, "DejaVu Sans"),
      makeSwitchParameter("Glow", 4, false),
      makeImageParameter("Pictures", 5, "image5.png", true, true, 0.5625f),
      makeOptionalImageParameter("Logo", 6, QString(), 1.f),
      makeColourParameter("Colours", 7, Colour{1, 1, 1, 1}, true, true),
      makeColourParameter("Shadow", 8, Colour{0, 0, 0, 0.5f}, false, false),
  };
}

// The same theme after the user edited every kind of value.
ParameterList editedTheme() {
  // Every value differs from freshTheme's, so a round trip that dropped or defaulted a field would
  // fail in expectSameValues.
  ParameterList list = freshTheme();
  list[0]->valueNumber = Value::fromFloat(12.345f);
  list[0]->hints.callbackOnRelease = true;  // flags come from the receiving theme
  list[0]->hints.nextSpaceMultiplier = 3;
  // Renamed so the round trip can show that stored names are not applied.
  list[0]->parameterName = "Renamed";
  *list[1]->valueList = {Value::fromFloat(0.1f), Value::fromDouble(0.7), Value::fromInt(-3),
                         Value::fromFloat(-1e-30f)};
  (*list[1]->timeline)[0] = 0.3333333333333333;
  (*list[1]->timeline)[1] = 0.0001;
  // Non-ASCII text that includes a four-byte UTF-8 sequence, to check text encoding in the stored
  // form.
  list[2]->valueString = QString::fromUtf8("Grüße \xF0\x9F\x8E\xB5");
  *list[2]->valueList = {Value::fromString("second"), Value::fromString("")};
  list[3]->valueString = "Noto Serif";
  list[4]->valueNumber = Value::fromBool(true);
  list[5]->valueString = "image5_0.png";
  *list[5]->valueList = {Value::fromString("image5_1.png"), Value::fromString("image5_2.png")};
  (*list[5]->timeline)[1] = 0.9;
  list[5]->cropInEditor = false;
  list[6]->valueString = "logo.png";
  *list[7]->valueList = {Value::fromColour(Colour{0.94f, 0.1f, 0.2f, 1.f}),
                         Value::fromColour(Colour{0.f, 1.f, 0.5f, 0.25f}),
                         Value::fromColour(Colour{1.f / 3, 2.f / 3, 0.f, 1.f})};
  list[8]->colour = Colour{0.94f, 0.1f, 0.2f, 0.3f};
  return list;
}

TEST(StoredForm, RoundTripOfAWholeTheme) {
  const ParameterList edited = editedTheme();
  const QByteArray data = serializeParameterList(edited);
  ASSERT_FALSE(data.isEmpty());

  ParameterList restored = freshTheme();
  const ParameterList untouched = freshTheme();
  QString error;
  // Restoring into freshTheme, not into a blank list, is what lets names and flags stay the
  // receiver's while values come from the data.
  ASSERT_TRUE(deserializeParameterList(restored, data, &error)) << error.toStdString();
  ASSERT_EQ(restored.size(), edited.size());
  for (size_t i = 0; i < restored.size(); ++i) {
    expectSameValues(*restored[i], *edited[i], qPrintable(edited[i]->parameterName));
    // Names and flags are the receiving theme's.
    EXPECT_EQ(restored[i]->parameterName, untouched[i]->parameterName);
    EXPECT_EQ(restored[i]->hints.callbackOnRelease, untouched[i]->hints.callbackOnRelease);
    EXPECT_EQ(restored[i]->hints.nextSpaceMultiplier, untouched[i]->hints.nextSpaceMultiplier);
    EXPECT_EQ(restored[i]->maxListItems, untouched[i]->maxListItems);
  }
  // Kinds survive: the double stays a double, the integer an integer.
  EXPECT_EQ((*restored[1]->valueList)[1].kind(), Value::Kind::Double);
  EXPECT_EQ((*restored[1]->valueList)[2].kind(), Value::Kind::Integer);
  EXPECT_EQ(restored[4]->valueNumber->kind(), Value::Kind::Boolean);
  // 0.94f must read back as that exact float, so colour components must not pass through a
  // narrower form.
  EXPECT_EQ((*restored[7]->valueList)[0].toColour().r, 0.94f);
}

// A picture's cut is stored under the keys of a number's range: the aspect
// ratio as "min", the crop choice as "max" (1: framed by the user, -1:
// centred), as 32-bit floats.
TEST(StoredForm, PictureCutIsKeptAsMinAndMax) {
  struct Case {
    float ratio;
    bool inEditor;
    double max;
  };
  // The first case frames in the editor with ratio 0.5625 and expects "max" 1; the second is
  // centred with ratio 1 and expects "max" -1.
  for (const Case &k : {Case{0.5625f, true, 1.0}, Case{1.0f, false, -1.0}}) {
    auto p = makeImageParameter("P", 0, "a.png", false, false, k.ratio);
    p->cropInEditor = k.inEditor;
    const QByteArray data = serializeParameter(*p);
    plist_t root = nullptr;
    // The raw bytes are parsed with libplist to inspect the keys directly, without going through
    // the codec.
    plist_from_bin(data.constData(), uint32_t(data.size()), &root);
    ASSERT_TRUE(root);
    double min = 0, max = 0;
    plist_get_real_val(plist_dict_get_item(root, "min"), &min);
    plist_get_real_val(plist_dict_get_item(root, "max"), &max);
    plist_free(root);
    EXPECT_EQ(min, double(k.ratio));
    EXPECT_EQ(max, k.max);

    auto back = makeImageParameter("P", 0, "b.png", false, false, 0.25f);
    ASSERT_TRUE(deserializeParameter(*back, data));
    EXPECT_EQ(back->aspectRatio, k.ratio);
    EXPECT_EQ(back->cropInEditor, k.inEditor);
    // For images, "min" and "max" feed aspectRatio and cropInEditor, so the number range fields
    // stay empty after reading.
    EXPECT_FALSE(back->min || back->max);
  }
  // Stored without "min": the picture keeps its own ratio; any "max" above 0
  // frames in the editor.
  plist_t dict = plist_new_dict();
  plist_dict_set_item(dict, "type", plist_new_uint(ParameterTypeImage));
  plist_dict_set_item(dict, "max", plist_new_real(0.5));
  auto p = makeImageParameter("P", 0, "a.png", false, false, 0.75f);
  p->cropInEditor = false;
  ASSERT_TRUE(deserializeParameter(*p, qtest::binaryPlist(dict)));
  EXPECT_FALSE(p->aspectRatio);
  EXPECT_TRUE(p->cropInEditor);
  // With no ratio, cropsInEditor() is false even though cropInEditor is true.
  EXPECT_FALSE(p->cropsInEditor());
}

TEST(StoredForm, ParameterFromData) {
  const ParameterList edited = editedTheme();
  // Null data gives a default-constructed record, never a null pointer.
  auto blank = parameterFromData(nullptr);
  ASSERT_TRUE(blank);
  expectSameRecord(*blank, ThemeParameter{}, "blank");
  const QByteArray data = serializeParameter(*edited[7]);
  auto p = parameterFromData(&data);
  ASSERT_TRUE(p);
  expectSameValues(*p, *edited[7], "colours");
  // With no theme to take them from, the name stays empty and the flags stay at their defaults,
  // though every value is restored.
  EXPECT_TRUE(p->parameterName.isEmpty());
  EXPECT_FALSE(p->canEditTimeline);
  const QByteArray junk("junk");
  // Bytes that do not parse give a null pointer.
  EXPECT_FALSE(parameterFromData(&junk));
}

TEST(RestoreRules, WhatIsReplacedKeptOrCleared) {
  // Stored: a number parameter that had no min, max, string or colour.
  ThemeParameter stored;
  stored.index = 0;
  stored.type = ParameterTypeFloat;
  stored.valueNumber = Value::fromFloat(7);
  // Only the fields that hold values are written, so this record lacks the min, max, valueString,
  // colour and valueList keys.
  const QByteArray data = serializeParameter(stored);

  auto target = makeListNumberParameter("Speed", 0, 1, 0.5f, 9);
  target->valueString = "stale";
  target->colour = Colour{1, 0, 0, 1};
  target->valueList->push_back(Value::fromFloat(3));
  // Copies of the optionals, taken so the list and timeline can be compared after the restore.
  const auto listBefore = target->valueList;
  const auto timelineBefore = target->timeline;
  ASSERT_TRUE(deserializeParameter(*target, data));
  EXPECT_EQ(target->valueNumber, Value::fromFloat(7));
  EXPECT_FALSE(target->min);                        // missing "min" clears
  EXPECT_EQ(target->max, 9.f);                      // missing "max" keeps
  EXPECT_FALSE(target->valueString);                // missing "valueString" clears
  EXPECT_EQ(target->colour, (Colour{1, 0, 0, 1}));  // no colour keys: kept
  EXPECT_EQ(target->valueList, listBefore);         // no "valueList": list and timeline kept
  EXPECT_EQ(target->timeline, timelineBefore);
  EXPECT_EQ(target->parameterName, "Speed");
}

// The stored form of a plain number has no "valueList", so the list parameter keeps its empty list
// and its 64 seeded positions while only valueNumber changes.
TEST(RestoreRules, NumberWithoutValueListKeepsSeededPositions) {
  const QByteArray data = serializeParameter(*makeNumberParameter("Speed", 1, 0.4f, 0, 1));
  auto fresh = makeListNumberParameter("Speed", 1, 0.3f, 0, 1);
  ASSERT_TRUE(deserializeParameter(*fresh, data));
  EXPECT_EQ(fresh->valueNumber, Value::fromFloat(0.4f));
  ASSERT_TRUE(fresh->valueList && fresh->timeline);
  EXPECT_TRUE(fresh->valueList->empty());
  EXPECT_EQ(fresh->timeline->size(), 64u);
}

TEST(RestoreRules, ValueListWithoutTimelineKeepsPositions) {
  // A list without a timeline writes an empty "timeline" array, which replaces.
  ThemeParameter stored = *makeListTextParameter("T", 0, "a");
  stored.timeline.reset();
  stored.valueList->push_back(Value::fromString("b"));
  auto target = makeListTextParameter("T", 0, "x");
  ASSERT_TRUE(deserializeParameter(*target, serializeParameter(stored)));
  EXPECT_EQ(target->valueList->size(), 1u);
  ASSERT_TRUE(target->timeline);
  EXPECT_TRUE(target->timeline->empty());

  // Hand-made data with "valueList" but no "timeline" keeps the positions.
  plist_t dict = plist_new_dict();
  plist_dict_set_item(dict, "type", plist_new_uint(ParameterTypeString));
  plist_t list = plist_new_array();
  plist_array_append_item(list, plist_new_string("c"));
  plist_dict_set_item(dict, "valueList", list);
  const QByteArray data = qtest::binaryPlist(dict);
  auto other = makeListTextParameter("T", 0, "x");
  ASSERT_TRUE(deserializeParameter(*other, data));
  EXPECT_EQ(*other->valueList, std::vector<Value>{Value::fromString("c")});
  EXPECT_EQ(*other->timeline, steppedTimelinePositions());
}

// A default record holds no colour and writes no colour keys, so the target's colour survives.
TEST(RestoreRules, NoColourWritesNoColourKeys) {
  ThemeParameter stored;
  stored.type = ParameterTypeColour;
  auto target = makeColourParameter("C", 0, Colour{0.2f, 0.3f, 0.4f, 0.5f}, false, false);
  ASSERT_TRUE(deserializeParameter(*target, serializeParameter(stored)));
  EXPECT_EQ(target->colour, (Colour{0.2f, 0.3f, 0.4f, 0.5f}));
}

TEST(RestoreRules, ArrayLengths) {
  const ParameterList edited = editedTheme();
  // Empty array: nothing changes.
  ParameterList list = freshTheme();
  ASSERT_TRUE(deserializeParameterList(list, serializeParameterList({})));
  const ParameterList fresh = freshTheme();
  for (size_t i = 0; i < list.size(); ++i) expectSameRecord(*list[i], *fresh[i], "empty array");

  // Shorter stored array: the rest keeps its constructor values.
  ParameterList shortList(edited.begin(), edited.begin() + 2);
  ASSERT_TRUE(deserializeParameterList(list, serializeParameterList(shortList)));
  expectSameValues(*list[1], *edited[1], "stored");
  expectSameRecord(*list[2], *fresh[2], "beyond the stored count");

  // Longer stored array: the surplus is not applied anywhere.
  ParameterList two = freshTheme();
  // Only two receiving parameters, so stored records 2 to 8 have nowhere to go.
  two.resize(2);
  ASSERT_TRUE(deserializeParameterList(two, serializeParameterList(edited)));
  expectSameValues(*two[1], *edited[1], "first two");

  // A null entry is stored as an empty blob and restores nothing.
  ParameterList withHole = edited;
  // serializeParameterList writes an empty blob for a null entry; the receiver keeps its fresh
  // record at that index, and later entries still apply by position.
  withHole[1] = nullptr;
  ParameterList target = freshTheme();
  ASSERT_TRUE(deserializeParameterList(target, serializeParameterList(withHole)));
  expectSameRecord(*target[1], *fresh[1], "hole");
  expectSameValues(*target[2], *edited[2], "after the hole");
}

// ---------------------------------------------------------------------------
// Malformed data

// A valid colour-list parameter dictionary with one key replaced.
QByteArray parameterWith(const char *key, plist_t value, int32_t type = ParameterTypeColour) {
  // Builds a valid colour-list parameter with index 0, the given type and an empty valueList;
  // setting the key last replaces any of these that share its name.
  plist_t dict = plist_new_dict();
  plist_dict_set_item(dict, "index", plist_new_uint(0));
  plist_dict_set_item(dict, "type", plist_new_uint(type));
  plist_dict_set_item(dict, "valueList", plist_new_array());
  plist_dict_set_item(dict, key, value);
  return qtest::binaryPlist(dict);
}

// The array takes over the item, so the caller frees only the outer value, or hands it on as these
// tests do.
plist_t arrayOf(plist_t item) {
  plist_t a = plist_new_array();
  plist_array_append_item(a, item);
  return a;
}

TEST(Malformed, SingleParameterRejectedAndUntouched) {
  // An XML plist holding a valid-looking record is rejected, because only the binary form is read.
  const char xml[] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>index</key>"
      "<integer>0</integer></dict></plist>";
  // A colour dictionary with only its red component, used to check that an incomplete list entry
  // is refused.
  plist_t colourDict = plist_new_dict();
  plist_dict_set_item(colourDict, "colourR", plist_new_real(1));
  struct Case {
    const char *what;
    QByteArray data;
  };
  const Case cases[] = {
      {"empty", QByteArray()},
      {"garbage", QByteArray("\x00\x01garbage\xff\xfe", 11)},
      {"binary header only", QByteArray("bplist00")},
      {"xml plist", QByteArray(xml)},
      {"root is an array", qtest::binaryPlist(plist_new_array())},
      {"root is a string", qtest::binaryPlist(plist_new_string("x"))},
      {"index is a string", parameterWith("index", plist_new_string("0"))},
      {"index out of range", parameterWith("index", plist_new_uint(1ull << 40))},
      {"type unknown", parameterWith("type", plist_new_uint(42))},
      {"valueString is a number", parameterWith("valueString", plist_new_real(1))},
      {"valueNumber is a string", parameterWith("valueNumber", plist_new_string("1"))},
      {"valueNumber is data", parameterWith("valueNumber", plist_new_data("ab", 2))},
      {"min is a string", parameterWith("min", plist_new_string("0"))},
      {"max beyond float", parameterWith("max", plist_new_real(1e300))},
      {"colourR is a string", parameterWith("colourR", plist_new_string("1"))},
      {"colour components incomplete", parameterWith("colourR", plist_new_real(1))},
      {"valueList is a dict", parameterWith("valueList", plist_new_dict())},
      {"colour list of numbers", parameterWith("valueList", arrayOf(plist_new_real(1)))},
      {"colour list entry incomplete", parameterWith("valueList", arrayOf(colourDict))},
      {"number list of strings",
       parameterWith("valueList", arrayOf(plist_new_string("1")), ParameterTypeFloat)},
      {"text list of numbers", parameterWith("valueList", arrayOf(plist_new_real(1)), ParameterTypeString)},
      {"timeline is a string", parameterWith("timeline", plist_new_string("0.5"))},
      {"timeline of strings", parameterWith("timeline", arrayOf(plist_new_string("0.5")))},
  };
  for (const Case &k : cases) {
    // Each case gets a fresh parameter and a copy of it, so a failed read must report an error and
    // leave every field unchanged, flags included.
    auto p = makeColourParameter("C", 4, Colour{0.1f, 0.2f, 0.3f, 0.4f}, true, true);
    const ThemeParameter before = *p;
    QString error;
    EXPECT_FALSE(deserializeParameter(*p, k.data, &error)) << k.what;
    EXPECT_FALSE(error.isEmpty()) << k.what;
    expectSameRecord(*p, before, k.what);
  }
}

TEST(Malformed, ParameterListRejectedAndUntouched) {
  const QByteArray good = serializeParameterList(editedTheme());
  const QByteArray goodParameter = serializeParameter(*editedTheme()[0]);
  // The first element is a valid record and the second is not; the whole list must be refused
  // without the first being applied, as the loop below checks on every entry.
  plist_t mixed = plist_new_array();
  plist_array_append_item(mixed, plist_new_data(goodParameter.constData(), goodParameter.size()));
  plist_array_append_item(mixed, plist_new_data("nonsense", 8));
  struct Case {
    const char *what;
    QByteArray data;
  };
  const Case cases[] = {
      {"garbage", QByteArray(300, 'x')},
      {"truncated", good.left(good.size() / 2)},
      {"root is a dictionary", qtest::binaryPlist(plist_new_dict())},
      {"root is a single parameter", goodParameter},
      {"array of strings", qtest::binaryPlist(arrayOf(plist_new_string("x")))},
      {"array of arrays", qtest::binaryPlist(arrayOf(plist_new_array()))},
      {"second element is not a parameter", qtest::binaryPlist(mixed)},
  };
  for (const Case &k : cases) {
    ParameterList list = freshTheme();
    const ParameterList fresh = freshTheme();
    QString error;
    EXPECT_FALSE(deserializeParameterList(list, k.data, &error)) << k.what;
    EXPECT_FALSE(error.isEmpty()) << k.what;
    for (size_t i = 0; i < list.size(); ++i) expectSameRecord(*list[i], *fresh[i], k.what);
  }
}

// Every prefix and every single-byte change of real data must be handled
// without reading outside it (the sanitizer build checks that); whatever is
// accepted must still be a well-formed record.
TEST(Malformed, TruncationsAndByteFlipsAreSafe) {
  // Every strict prefix of the data must be refused, from 0 bytes up to one byte short of the
  // whole.
  const QByteArray one = serializeParameter(*editedTheme()[7]);
  const QByteArray all = serializeParameterList(editedTheme());
  for (qsizetype n = 0; n < one.size(); ++n) {
    auto p = makeColourParameter("C", 0, Colour{}, true, true);
    EXPECT_FALSE(deserializeParameter(*p, one.left(n))) << n;
  }
  for (qsizetype n = 0; n < all.size(); ++n) {
    ParameterList list = freshTheme();
    EXPECT_FALSE(deserializeParameterList(list, all.left(n))) << n;
  }
  for (const QByteArray &data : {one, all}) {
    for (qsizetype i = 0; i < data.size(); ++i) {
      // 0x01 changes one bit and 0xff inverts the whole byte, at every position of both blobs.
      for (unsigned char flip : {0x01, 0xff}) {
        QByteArray bad = data;
        bad[i] = static_cast<char>(static_cast<unsigned char>(bad[i]) ^ flip);
        auto p = makeColourParameter("C", 0, Colour{}, true, true);
        if (deserializeParameter(*p, bad)) {
          // A flipped byte may still parse, but the type it yields must be one of the known kinds,
          // 0 to 6.
          EXPECT_GE(p->type, 0);
          EXPECT_LE(p->type, 6);
        }
        ParameterList list = freshTheme();
        // The result is not checked here; the list read only has to finish without reading outside
        // the data.
        deserializeParameterList(list, bad);
      }
    }
  }
}

}  // namespace
