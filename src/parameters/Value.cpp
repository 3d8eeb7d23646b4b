#include "parameters/Value.h"

#include <QLocale>
#include <charconv>
#include <limits>

// Each factory hands make an argument of the type that belongs to its kind, so the kind and the
// held variant member always agree.
Value Value::fromFloat(float v) {
  return make(Kind::Float, v);
}

Value Value::fromDouble(double v) {
  return make(Kind::Double, v);
}

Value Value::fromInt(int64_t v) {
  return make(Kind::Integer, v);
}

Value Value::fromBool(bool v) {
  return make(Kind::Boolean, v);
}

Value Value::fromString(const QString &v) {
  return make(Kind::String, v);
}

Value Value::fromColour(const Colour &v) {
  return make(Kind::Colour, v);
}

bool Value::isNumber() const {
  return kind_ == Kind::Float || kind_ == Kind::Double || kind_ == Kind::Integer || kind_ == Kind::Boolean;
}

double Value::toDouble() const {
  switch (kind_) {
    case Kind::Float:
      return std::get<float>(data_);
    case Kind::Double:
      return std::get<double>(data_);
    case Kind::Integer:
      return static_cast<double>(std::get<int64_t>(data_));
    case Kind::Boolean:
      return std::get<bool>(data_) ? 1.0 : 0.0;
    case Kind::String: {
      bool ok = false;
      // For example, " 2.5 " reads as 2.5. A string such as "abc" leaves ok false and gives 0.
      const double v = std::get<QString>(data_).trimmed().toDouble(&ok);
      return ok ? v : 0.0;
    }
    case Kind::Colour:
      return 0.0;
  }
  return 0.0;
}

int64_t Value::toInt() const {
  // An integer is returned directly, so values above 2^53 do not lose digits in a double.
  if (kind_ == Kind::Integer) return std::get<int64_t>(data_);
  const double d = toDouble();
  // Out-of-range and NaN conversions are undefined; saturate instead.
  if (!(d == d)) return 0;
  // 2^63 lies just past the int64 range, so any double at or above it saturates. Values inside the
  // range truncate toward zero, so 3.9 gives 3.
  if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

bool Value::toBool() const {
  switch (kind_) {
    case Kind::Boolean:
      return std::get<bool>(data_);
    case Kind::Integer:
      return std::get<int64_t>(data_) != 0;
    case Kind::String: {
      const QString s = std::get<QString>(data_).trimmed();
      if (s.compare("true", Qt::CaseInsensitive) == 0 || s.compare("yes", Qt::CaseInsensitive) == 0)
        return true;
      // After "true" or "yes", "2" counts as true; "no" parses to nothing and gives false.
      return toDouble() != 0.0;
    }
    case Kind::Colour:
      return false;
    default:
      return toDouble() != 0.0;
  }
}

QString Value::toString() const {
  switch (kind_) {
    case Kind::Float: {
      // The shortest text that reads back as this float (not as its double widening).
      char buf[48];
      const auto res = std::to_chars(buf, buf + sizeof buf, std::get<float>(data_));
      return QString::fromLatin1(buf, static_cast<qsizetype>(res.ptr - buf));
    }
    case Kind::Double:
      return QString::number(std::get<double>(data_), 'g', QLocale::FloatingPointShortest);
    case Kind::Integer:
      return QString::number(std::get<int64_t>(data_));
    case Kind::Boolean:
      return std::get<bool>(data_) ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::String:
      return std::get<QString>(data_);
    case Kind::Colour:
      return QString();
  }
  return QString();
}

Colour Value::toColour() const {
  if (kind_ == Kind::Colour) return std::get<Colour>(data_);
  return Colour{};
}

bool Value::operator==(const Value &other) const {
  // The boolean true and the integer 1 differ here, although both read as 1.0.
  return kind_ == other.kind_ && data_ == other.data_;
}
