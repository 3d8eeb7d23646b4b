#pragma once
// A setting the user can change on a theme (a ranged number, text, switch,
// picture, colour or font). It may also carry a list of later values, each
// pinned to a point of the song, which is how settings change over time.
//
// Records are shared (ThemeParameterPtr) between the theme that builds them and
// the editors that change them in place; the theme reads them afresh every
// frame, so an edit is seen on the next frame.
//
// Stored form
// -----------
// serialize() writes one binary property list (libplist) whose root is a
// dictionary with the keys "parameterName", "index", "type", "valueString",
// "valueNumber", "min", "max", "colourR", "colourG", "colourB", "colourA",
// "valueList" and "timeline"; a key is present only when its field is set
// ("timeline" is written together with "valueList", empty when the record has
// no timeline). serializeParameterList() writes a binary property list whose
// root is an array with one data blob per parameter, in list order: an archive
// of an array of archives.
//
// Property lists know one real type (double), so numbers are tagged so that a
// restored value has the same kind and exactly the same bits:
//   boolean       -> <true/> / <false/>
//   integer       -> <integer> (two's complement of the 64-bit value)
//   32-bit float  -> <real>, the float widened to double (exact)
//   double        -> a one-entry dictionary { "double": <real> }
//   string        -> <string>
//   colour        -> a dictionary { "colourR", "colourG", "colourB", "colourA" }
//                    of 32-bit floats (list entries of colour parameters)
// Timeline positions are doubles and therefore written in the tagged double
// form; "index" and "type" are integers; "min", "max" and the colour
// components are 32-bit floats.
//
// Stored data is outside input: anything that is not a binary property list of
// the expected shape (wrong root type, wrong value types, list entries of the
// wrong kind, a "type" outside 0...6, "index" outside 32 bits) is rejected with
// an error text and leaves the record untouched. What is accepted is held to
// the record's range afterwards (holdToRange): a number parameter built by a
// theme keeps the theme's min and max, so stored values can't widen them.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "parameters/Colour.h"

enum ParameterType : int32_t {
  ParameterTypeFloat = 0,
  ParameterTypeString,
  ParameterTypeSwitch,
  ParameterTypeOption,
  ParameterTypeImage,
  ParameterTypeColour,
  ParameterTypeFont
};

// One small value: a parameter's own number, one list entry, or an edited
// value handed from an editor to its theme. A default Value is the float 0.
class Value {
 public:
  enum class Kind { Float, Double, Integer, Boolean, String, Colour };

  Value() = default;
  static Value fromFloat(float v);
  static Value fromDouble(double v);
  static Value fromInt(int64_t v);
  static Value fromBool(bool v);
  static Value fromString(const QString &v);
  static Value fromColour(const Colour &v);

  Kind kind() const { return kind_; }
  // Float, Double, Integer or Boolean.
  bool isNumber() const;
  bool isString() const { return kind_ == Kind::String; }
  bool isColour() const { return kind_ == Kind::Colour; }

  // Numeric views: booleans read as 0/1, strings are parsed as a number (0 when
  // they hold none), colours read as 0.
  float toFloat() const { return static_cast<float>(toDouble()); }
  double toDouble() const;
  int64_t toInt() const;
  bool toBool() const;
  // Strings as they are, numbers in their shortest exact form, colours empty.
  QString toString() const;
  // Colours as they are, everything else the default colour.
  Colour toColour() const;

  // Equal when of the same kind with the same content (a float 1 is not the
  // double 1).
  bool operator==(const Value &other) const;
  bool operator!=(const Value &other) const { return !(*this == other); }

 private:
  Kind kind_ = Kind::Float;
  std::variant<float, double, int64_t, bool, QString, Colour> data_ = 0.0f;
};

struct ThemeParameter {
  QString parameterName;
  int32_t index = 0;
  int32_t type = 0;  // ParameterType
  std::optional<QString> valueString;
  std::optional<Value> valueNumber;
  std::optional<float> min, max;
  std::optional<Colour> colour;
  std::optional<std::vector<Value>> valueList;
  // Where in the song each list value is reached, as a fraction in (0, 1];
  // entry i belongs to valueList[i] and extra entries are ignored.
  std::optional<std::vector<double>> timeline;
  int32_t maxListItems = 0;
  // The number a number parameter starts with; a NaN given for it reads as this.
  std::optional<float> defaultNumber;
  bool isList = false;
  bool canEditTimeline = false;
  bool canBeNil = false;
  bool callbackOnRelease = false;
  float nextSpaceMultiplier = 0;

  // A number for this parameter held to its range: NaN gives the default
  // (defaultNumber, else min, else 0) and a value beyond min or max the nearest
  // end. Without a usable range only NaN is replaced. A value already in range
  // keeps its kind.
  Value numberInRange(const Value &v) const;
  // Holds every value of the record to what it may be: numbers (own and list
  // entries of number parameters) to the range, colour components to 0...1
  // (NaN: 0), timeline positions to 0.0001...1 (NaN: 1), and cuts the list to
  // maxListItems entries (a record with maxListItems 0 keeps its list as it is
  // only when `bare`, i.e. not built by a theme; else it keeps no list entries)
  // and the timeline to max(maxListItems, 64) positions.
  void holdToRange(bool bare = false);

  // The stored form of this record (see the header comment).
  QByteArray serialize() const;
  // Lays stored data over this record: index, type, valueString, valueNumber
  // and min are replaced (cleared when missing); max and colour only when
  // present; valueList (and then timeline, when present) only when present.
  // Name, flags, list capacity and spacing keep their values. Returns false
  // and changes nothing for malformed data, with an error text.
  bool deserialize(const QByteArray &data, QString *error = nullptr);
  // A record with every field zero/none, with data laid over it when given;
  // nullptr when the data is malformed.
  static std::shared_ptr<ThemeParameter> initWithData(const QByteArray *data);
};

using ThemeParameterPtr = std::shared_ptr<ThemeParameter>;
using ParameterList = std::vector<ThemeParameterPtr>;

// The nine constructors with which themes build their parameter lists. A null
// QString (as opposed to an empty one) for a text, file or font name leaves
// valueString unset. List constructors seed 64 timeline positions: number, text
// and colour lists by stepping 0.17 around the song (0.17, 0.34, ..., 0.85,
// 0.02, ...), image lists evenly at i/64.
ThemeParameterPtr makeNumberParameter(const QString &name, int index, float def, float min, float max);
ThemeParameterPtr makeListNumberParameter(const QString &name, int index, float def, float min, float max);
ThemeParameterPtr makeTextParameter(const QString &name, int index, const QString &text);
ThemeParameterPtr makeListTextParameter(const QString &name, int index, const QString &text);
ThemeParameterPtr makeFontParameter(const QString &name, int index, const QString &fontName);
ThemeParameterPtr makeSwitchParameter(const QString &name, int index, bool on);
ThemeParameterPtr makeImageParameter(const QString &name, int index, const QString &fileName, bool isList,
                                     bool canEditTimeline, float aspectRatio);
ThemeParameterPtr makeOptionalImageParameter(const QString &name, int index, const QString &fileName,
                                             float aspectRatio);
ThemeParameterPtr makeColourParameter(const QString &name, int index, const Colour &colour, bool isList,
                                      bool canEditTimeline);

// The 64 seeded positions of the two rules.
std::vector<double> steppedTimelinePositions();
std::vector<double> evenTimelinePositions();

// Parameter array data: the stored values of a whole parameter list.
// A null entry of the list is written as an empty blob; on restoring, an empty
// blob leaves its parameter as it is.
QByteArray serializeParameterList(const ParameterList &list);
// Applies stored element i to list[i] for every i below both counts (a longer
// stored array's surplus is ignored, a shorter one leaves the rest untouched).
// The records are a theme's: each keeps its own index, a stored element of
// another type is malformed, and the values are held to range (holdToRange).
// Every element is checked before any is applied: on malformed data returns
// false with an error text and changes nothing.
bool deserializeParameterList(const ParameterList &list, const QByteArray &data, QString *error = nullptr);
