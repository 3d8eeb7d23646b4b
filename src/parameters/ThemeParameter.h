#pragma once
// A setting the user can change on a theme (a ranged number, text, switch,
// picture, colour or font). It may also carry a list of later values, each
// pinned to a point of the song, which is how settings change over time.
//
// Records are shared (ThemeParameterPtr) between the theme that builds them and
// the editors that show them; the theme reads them afresh every frame, so a
// change is seen on the next frame. Themes build their records with the
// makers below; ParameterCodec.h holds their stored form.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "parameters/Colour.h"
#include "parameters/Value.h"

enum ParameterType : int32_t {
  ParameterTypeFloat = 0,
  ParameterTypeString,
  ParameterTypeSwitch,
  ParameterTypeOption,
  ParameterTypeImage,
  ParameterTypeColour,
  ParameterTypeFont
};

// How the parameters panel lays out and drives a parameter's row. Not part
// of the value: never stored, never read by the theme.
struct EditorHints {
  // Extra space below the row, as a multiple of the row's height.
  float nextSpaceMultiplier = 0;
  // The slider reports a new value only when it is released, not while it
  // moves (for parameters that are costly to apply, such as a blur radius).
  bool callbackOnRelease = false;
};

struct ThemeParameter {
  QString parameterName;
  int32_t index = 0;
  int32_t type = 0;  // ParameterType
  std::optional<QString> valueString;
  std::optional<Value> valueNumber;
  // The range of a number parameter.
  std::optional<float> min, max;
  // Image parameters: the height / width ratio a picked picture is cut to
  // (none, 0 or below: the picture keeps its own ratio), and whether the user
  // frames that cut in the crop editor rather than having it centred.
  std::optional<float> aspectRatio;
  bool cropInEditor = true;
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
  EditorHints hints;

  // Whether a picked picture is cut to a ratio the user frames in the crop
  // editor (an image parameter with a ratio above 0 that asks for it).
  bool cropsInEditor() const { return aspectRatio.value_or(0) > 0 && cropInEditor; }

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

  // The own value as an edit carries it, by kind: the colour, the text (texts,
  // fonts, picture names) or the number; none when the record holds none.
  std::optional<Value> ownValue() const;
  // Whether none is an own value of this kind: it clears a text or a picture.
  bool noneClears() const { return type == ParameterTypeString || type == ParameterTypeImage; }
};

using ThemeParameterPtr = std::shared_ptr<ThemeParameter>;
using ParameterList = std::vector<ThemeParameterPtr>;

// The nine makers with which themes build their parameter lists. A null
// QString (as opposed to an empty one) for a text, file or font name leaves
// valueString unset. List makers seed 64 timeline positions: number, text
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
