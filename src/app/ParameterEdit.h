#pragma once
// One change the user asks for on a parameter of the current theme, as the
// editor rows and the timeline editor describe it. Rows never write into the
// theme's records: they send one of these, and the controller applies it
// (Controller::applyEdit), records the undo step, redraws and saves.
#include <QImage>
#include <optional>
#include <vector>

#include "parameters/ThemeParameter.h"

struct ParameterEdit {
  enum class Kind {
    Value,          // the parameter's own value (none clears a picture that may be cleared)
    ListValue,      // list entry `slot`
    List,           // the whole list; with `timeline`, the positions too
    Timeline,       // the positions of the list entries
    Picture,        // a picked picture stored for `slot` (-1: the own picture; the list's size: a new entry)
    RemovePicture,  // list picture `slot` removed; the later files move down a slot
  };

  Kind kind = Kind::Value;
  int index = -1;
  int slot = -1;
  std::optional<Value> value;
  std::vector<Value> list;
  std::optional<std::vector<double>> timeline;
  QImage picture;
  // Where the preview is drawn afterwards, as a fraction of the song (a marker
  // being placed shows its own moment); none: at the player's position.
  std::optional<float> showAt;

  static ParameterEdit ownValue(int index, std::optional<Value> value) {
    ParameterEdit e;
    e.index = index;
    e.value = std::move(value);
    return e;
  }
  static ParameterEdit listValue(int index, int slot, Value value) {
    ParameterEdit e = ownValue(index, std::move(value));
    e.kind = Kind::ListValue;
    e.slot = slot;
    return e;
  }
  // The list replaced as a whole; positions stay with their slots unless
  // `timeline` is given (an import of timed texts sets both in one step).
  static ParameterEdit wholeList(int index, std::vector<Value> list,
                                 std::optional<std::vector<double>> timeline = std::nullopt) {
    ParameterEdit e;
    e.kind = Kind::List;
    e.index = index;
    e.list = std::move(list);
    e.timeline = std::move(timeline);
    return e;
  }
  static ParameterEdit positions(int index, std::vector<double> timeline, std::optional<float> showAt = {}) {
    ParameterEdit e;
    e.kind = Kind::Timeline;
    e.index = index;
    e.timeline = std::move(timeline);
    e.showAt = showAt;
    return e;
  }
  static ParameterEdit storePicture(int index, int slot, QImage picture) {
    ParameterEdit e;
    e.kind = Kind::Picture;
    e.index = index;
    e.slot = slot;
    e.picture = std::move(picture);
    return e;
  }
  static ParameterEdit removePicture(int index, int slot) {
    ParameterEdit e;
    e.kind = Kind::RemovePicture;
    e.index = index;
    e.slot = slot;
    return e;
  }
};
