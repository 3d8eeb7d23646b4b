#pragma once
// The small values parameters hold: numbers of several kinds, texts and
// colours, each keeping its kind so a stored value reads back exactly.
#include <QString>
#include <cstdint>
#include <utility>
#include <variant>

#include "parameters/Colour.h"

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
  template <class T>
  static Value make(Kind kind, T v) {
    Value r;
    r.kind_ = kind;
    r.data_ = std::move(v);
    return r;
  }

  Kind kind_ = Kind::Float;
  std::variant<float, double, int64_t, bool, QString, Colour> data_ = 0.0f;
};
