#include "parameters/ThemeParameter.h"

#include "parameters/PlistDepth.h"

#include <plist/plist.h>

#include <QLocale>
#include <QtGlobal>
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

// ---------------------------------------------------------------------------
// Value

Value Value::fromFloat(float v) {
  Value r;
  r.kind_ = Kind::Float;
  r.data_ = v;
  return r;
}

Value Value::fromDouble(double v) {
  Value r;
  r.kind_ = Kind::Double;
  r.data_ = v;
  return r;
}

Value Value::fromInt(int64_t v) {
  Value r;
  r.kind_ = Kind::Integer;
  r.data_ = v;
  return r;
}

Value Value::fromBool(bool v) {
  Value r;
  r.kind_ = Kind::Boolean;
  r.data_ = v;
  return r;
}

Value Value::fromString(const QString &v) {
  Value r;
  r.kind_ = Kind::String;
  r.data_ = v;
  return r;
}

Value Value::fromColour(const Colour &v) {
  Value r;
  r.kind_ = Kind::Colour;
  r.data_ = v;
  return r;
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
      const double v = std::get<QString>(data_).trimmed().toDouble(&ok);
      return ok ? v : 0.0;
    }
    case Kind::Colour:
      return 0.0;
  }
  return 0.0;
}

int64_t Value::toInt() const {
  if (kind_ == Kind::Integer) return std::get<int64_t>(data_);
  const double d = toDouble();
  // Out-of-range and NaN conversions are undefined; saturate instead.
  if (!(d == d)) return 0;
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
  return kind_ == other.kind_ && data_ == other.data_;
}

// ---------------------------------------------------------------------------
// Constructors

std::vector<double> steppedTimelinePositions() {
  std::vector<double> positions;
  positions.reserve(64);
  float h = 0.0f;
  for (int i = 0; i < 64; ++i) {
    h = std::fmod(h + 0.17f, 1.0f);
    positions.push_back(static_cast<double>(h));
  }
  return positions;
}

std::vector<double> evenTimelinePositions() {
  std::vector<double> positions;
  positions.reserve(64);
  for (int i = 1; i <= 64; ++i) positions.push_back(i * 0.015625);
  return positions;
}

static std::optional<QString> optionalString(const QString &s) {
  if (s.isNull()) return std::nullopt;
  return s;
}

static ThemeParameterPtr makeRecord(const QString &name, int index, ParameterType type) {
  auto p = std::make_shared<ThemeParameter>();
  p->parameterName = name;
  p->index = index;
  p->type = type;
  return p;
}

ThemeParameterPtr makeNumberParameter(const QString &name, int index, float def, float min, float max) {
  auto p = makeRecord(name, index, ParameterTypeFloat);
  p->valueNumber = Value::fromFloat(def);
  p->defaultNumber = def;
  p->min = min;
  p->max = max;
  return p;
}

ThemeParameterPtr makeListNumberParameter(const QString &name, int index, float def, float min, float max) {
  auto p = makeNumberParameter(name, index, def, min, max);
  p->isList = true;
  p->canEditTimeline = true;
  p->maxListItems = 64;
  p->valueList.emplace();
  p->timeline = steppedTimelinePositions();
  return p;
}

ThemeParameterPtr makeTextParameter(const QString &name, int index, const QString &text) {
  auto p = makeRecord(name, index, ParameterTypeString);
  p->valueString = optionalString(text);
  return p;
}

ThemeParameterPtr makeListTextParameter(const QString &name, int index, const QString &text) {
  auto p = makeTextParameter(name, index, text);
  p->isList = true;
  p->canEditTimeline = true;
  p->maxListItems = 64;
  p->valueList.emplace();
  p->timeline = steppedTimelinePositions();
  return p;
}

ThemeParameterPtr makeFontParameter(const QString &name, int index, const QString &fontName) {
  auto p = makeRecord(name, index, ParameterTypeFont);
  p->valueString = optionalString(fontName);
  return p;
}

ThemeParameterPtr makeSwitchParameter(const QString &name, int index, bool on) {
  auto p = makeRecord(name, index, ParameterTypeSwitch);
  p->valueNumber = Value::fromBool(on);
  return p;
}

ThemeParameterPtr makeImageParameter(const QString &name, int index, const QString &fileName, bool isList,
                                     bool canEditTimeline, float aspectRatio) {
  auto p = makeRecord(name, index, ParameterTypeImage);
  p->valueString = optionalString(fileName);
  p->isList = isList;
  p->canEditTimeline = canEditTimeline;
  if (isList) {
    p->valueList.emplace();
    p->timeline = evenTimelinePositions();
  }
  p->min = aspectRatio;
  p->max = 1.0f;
  p->maxListItems = 5;
  return p;
}

ThemeParameterPtr makeOptionalImageParameter(const QString &name, int index, const QString &fileName,
                                             float aspectRatio) {
  auto p = makeRecord(name, index, ParameterTypeImage);
  p->valueString = optionalString(fileName);
  p->canBeNil = true;
  p->min = aspectRatio;
  p->max = 1.0f;
  return p;
}

ThemeParameterPtr makeColourParameter(const QString &name, int index, const Colour &colour, bool isList,
                                      bool canEditTimeline) {
  auto p = makeRecord(name, index, ParameterTypeColour);
  p->colour = colour;
  p->isList = isList;
  p->canEditTimeline = canEditTimeline;
  if (isList) {
    p->valueList.emplace();
    p->timeline = steppedTimelinePositions();
  }
  p->maxListItems = 64;
  return p;
}

// ---------------------------------------------------------------------------
// Property-list encoding

namespace {

const char *const kDoubleKey = "double";
const char *const kColourKeys[4] = {"colourR", "colourG", "colourB", "colourA"};

// Owns one plist node tree.
struct PlistHolder {
  plist_t node = nullptr;
  explicit PlistHolder(plist_t n = nullptr) : node(n) {}
  ~PlistHolder() {
    if (node) plist_free(node);
  }
  PlistHolder(const PlistHolder &) = delete;
  PlistHolder &operator=(const PlistHolder &) = delete;
};

QByteArray toBinary(plist_t root) {
  char *bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  QByteArray out;
  if (bytes) {
    out = QByteArray(bytes, static_cast<qsizetype>(length));
    plist_to_bin_free(bytes);
  }
  return out;
}

// Parses a binary property list; only the binary form is accepted because
// that is the only form this program writes.
plist_t fromBinary(const QByteArray &data, QString *error) {
  if (data.isEmpty()) {
    *error = QStringLiteral("empty data");
    return nullptr;
  }
  if (static_cast<quint64>(data.size()) > std::numeric_limits<uint32_t>::max()) {
    *error = QStringLiteral("data too large");
    return nullptr;
  }
  const auto length = static_cast<uint32_t>(data.size());
  if (!plist_is_binary(data.constData(), length)) {
    *error = QStringLiteral("not a binary property list");
    return nullptr;
  }
  if (!plistdepth::nestingWithin(data.constData(), length)) {
    *error = QStringLiteral("nested too deeply");
    return nullptr;
  }
  plist_t root = nullptr;
  plist_from_bin(data.constData(), length, &root);
  if (!root) *error = QStringLiteral("malformed binary property list");
  return root;
}

plist_t encodeFloat(float v) {
  return plist_new_real(static_cast<double>(v));
}

plist_t encodeDouble(double v) {
  plist_t d = plist_new_dict();
  plist_dict_set_item(d, kDoubleKey, plist_new_real(v));
  return d;
}

plist_t encodeColour(const Colour &c) {
  plist_t d = plist_new_dict();
  const float comps[4] = {c.r, c.g, c.b, c.a};
  for (int i = 0; i < 4; ++i) plist_dict_set_item(d, kColourKeys[i], encodeFloat(comps[i]));
  return d;
}

plist_t encodeValue(const Value &v) {
  switch (v.kind()) {
    case Value::Kind::Float:
      return encodeFloat(v.toFloat());
    case Value::Kind::Double:
      return encodeDouble(v.toDouble());
    case Value::Kind::Integer:
      return plist_new_uint(static_cast<uint64_t>(v.toInt()));
    case Value::Kind::Boolean:
      return plist_new_bool(v.toBool() ? 1 : 0);
    case Value::Kind::String:
      return plist_new_string(v.toString().toUtf8().constData());
    case Value::Kind::Colour:
      return encodeColour(v.toColour());
  }
  return plist_new_real(0.0);
}

QString stringOf(plist_t node) {
  uint64_t length = 0;
  const char *ptr = plist_get_string_ptr(node, &length);
  if (!ptr) return QString();
  return QString::fromUtf8(ptr, static_cast<qsizetype>(length));
}

double realOf(plist_t node) {
  double v = 0;
  plist_get_real_val(node, &v);
  return v;
}

bool isDoubleTag(plist_t node) {
  return plist_get_node_type(node) == PLIST_DICT && plist_dict_get_size(node) == 1 &&
         plist_dict_get_item(node, kDoubleKey) &&
         plist_get_node_type(plist_dict_get_item(node, kDoubleKey)) == PLIST_REAL;
}

// A stored real that is meant as a 32-bit float must fit one.
bool narrowToFloat(double d, float *out) {
  if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX)) return false;
  *out = static_cast<float>(d);
  return true;
}

// Any stored number: boolean, integer, float or tagged double.
std::optional<Value> decodeNumber(plist_t node) {
  if (!node) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value::fromBool(b != 0);
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      return Value::fromInt(static_cast<int64_t>(u));
    }
    case PLIST_REAL: {
      float f = 0;
      if (!narrowToFloat(realOf(node), &f)) return std::nullopt;
      return Value::fromFloat(f);
    }
    case PLIST_DICT:
      if (isDoubleTag(node)) return Value::fromDouble(realOf(plist_dict_get_item(node, kDoubleKey)));
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// A number read into a 32-bit float field.
std::optional<float> decodeFloatField(plist_t node) {
  const auto v = decodeNumber(node);
  if (!v) return std::nullopt;
  float f = 0;
  if (v->kind() == Value::Kind::Double) {
    if (!narrowToFloat(v->toDouble(), &f)) return std::nullopt;
    return f;
  }
  return v->toFloat();
}

std::optional<Colour> decodeColourDict(plist_t node) {
  if (!node || plist_get_node_type(node) != PLIST_DICT) return std::nullopt;
  float comps[4];
  for (int i = 0; i < 4; ++i) {
    const auto f = decodeFloatField(plist_dict_get_item(node, kColourKeys[i]));
    if (!f) return std::nullopt;
    comps[i] = *f;
  }
  return Colour{comps[0], comps[1], comps[2], comps[3]};
}

// Everything one stored parameter dictionary says, checked, ready to apply.
struct StoredParameter {
  int32_t index = 0;
  int32_t type = 0;
  std::optional<QString> valueString;
  std::optional<Value> valueNumber;
  std::optional<float> min, max;
  std::optional<Colour> colour;
  bool hasValueList = false;
  std::vector<Value> valueList;
  bool hasTimeline = false;
  std::vector<double> timeline;
};

bool decodeInt32Field(plist_t dict, const char *key, int32_t *out, QString *error) {
  plist_t node = plist_dict_get_item(dict, key);
  if (!node) {
    *out = 0;
    return true;
  }
  const auto v = decodeNumber(node);
  if (!v || v->kind() == Value::Kind::Boolean) {
    *error = QStringLiteral("\"%1\" is not an integer number").arg(QLatin1String(key));
    return false;
  }
  const double d = v->toDouble();
  if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max())) {
    *error = QStringLiteral("\"%1\" is out of range").arg(QLatin1String(key));
    return false;
  }
  *out = static_cast<int32_t>(v->kind() == Value::Kind::Integer ? v->toInt() : static_cast<int64_t>(d));
  return true;
}

bool listEntryFits(int32_t type, const Value &v) {
  switch (type) {
    case ParameterTypeFloat:
    case ParameterTypeSwitch:
    case ParameterTypeOption:
      return v.isNumber();
    case ParameterTypeString:
    case ParameterTypeImage:
    case ParameterTypeFont:
      return v.isString();
    case ParameterTypeColour:
      return v.isColour();
  }
  return false;
}

// The items of an array node in order, one step each.
class ArrayWalk {
 public:
  explicit ArrayWalk(plist_t array) : array_(array) { plist_array_new_iter(array, &iter_); }
  ~ArrayWalk() { std::free(iter_); }
  ArrayWalk(const ArrayWalk &) = delete;
  ArrayWalk &operator=(const ArrayWalk &) = delete;
  plist_t next() {
    plist_t item = nullptr;
    plist_array_next_item(array_, iter_, &item);
    return item;
  }

 private:
  plist_t array_;
  plist_array_iter iter_ = nullptr;
};

bool decodeParameter(const QByteArray &data, StoredParameter *out, QString *error) {
  PlistHolder root(fromBinary(data, error));
  if (!root.node) return false;
  plist_t dict = root.node;
  if (plist_get_node_type(dict) != PLIST_DICT) {
    *error = QStringLiteral("root is not a dictionary");
    return false;
  }
  StoredParameter s;
  if (!decodeInt32Field(dict, "index", &s.index, error)) return false;
  if (!decodeInt32Field(dict, "type", &s.type, error)) return false;
  if (s.type < ParameterTypeFloat || s.type > ParameterTypeFont) {
    *error = QStringLiteral("unknown parameter type %1").arg(s.type);
    return false;
  }

  if (plist_t node = plist_dict_get_item(dict, "valueString")) {
    if (plist_get_node_type(node) != PLIST_STRING) {
      *error = QStringLiteral("\"valueString\" is not a string");
      return false;
    }
    s.valueString = stringOf(node);
  }
  if (plist_t node = plist_dict_get_item(dict, "valueNumber")) {
    s.valueNumber = decodeNumber(node);
    if (!s.valueNumber) {
      *error = QStringLiteral("\"valueNumber\" is not a number");
      return false;
    }
  }
  for (const char *key : {"min", "max"}) {
    plist_t node = plist_dict_get_item(dict, key);
    if (!node) continue;
    const auto f = decodeFloatField(node);
    if (!f) {
      *error = QStringLiteral("\"%1\" is not a 32-bit float number").arg(QLatin1String(key));
      return false;
    }
    (key[1] == 'i' ? s.min : s.max) = *f;
  }
  if (plist_dict_get_item(dict, kColourKeys[0])) {
    s.colour = decodeColourDict(dict);
    if (!s.colour) {
      *error = QStringLiteral("colour components are missing or not numbers");
      return false;
    }
  }

  if (plist_t list = plist_dict_get_item(dict, "valueList")) {
    if (plist_get_node_type(list) != PLIST_ARRAY) {
      *error = QStringLiteral("\"valueList\" is not an array");
      return false;
    }
    s.hasValueList = true;
    const uint32_t count = plist_array_get_size(list);
    s.valueList.reserve(count);
    // Walked with an iterator: reading item i by its index costs i steps in
    // a list read from binary data, which made long lists take minutes.
    ArrayWalk items(list);
    for (uint32_t i = 0; i < count; ++i) {
      plist_t item = items.next();
      std::optional<Value> v;
      if (s.type == ParameterTypeColour) {
        if (const auto c = decodeColourDict(item)) v = Value::fromColour(*c);
      } else if (item && plist_get_node_type(item) == PLIST_STRING) {
        v = Value::fromString(stringOf(item));
      } else {
        v = decodeNumber(item);
      }
      if (!v || !listEntryFits(s.type, *v)) {
        *error =
            QStringLiteral("\"valueList\" entry %1 does not fit a parameter of type %2").arg(i).arg(s.type);
        return false;
      }
      s.valueList.push_back(*v);
    }
    if (plist_t positions = plist_dict_get_item(dict, "timeline")) {
      if (plist_get_node_type(positions) != PLIST_ARRAY) {
        *error = QStringLiteral("\"timeline\" is not an array");
        return false;
      }
      s.hasTimeline = true;
      const uint32_t n = plist_array_get_size(positions);
      s.timeline.reserve(n);
      ArrayWalk items(positions);
      for (uint32_t i = 0; i < n; ++i) {
        const auto v = decodeNumber(items.next());
        if (!v || v->kind() == Value::Kind::Boolean) {
          *error = QStringLiteral("\"timeline\" entry %1 is not a number").arg(i);
          return false;
        }
        s.timeline.push_back(v->toDouble());
      }
    }
  }
  *out = std::move(s);
  return true;
}

// A theme's number parameter: its range is the theme's, whatever was stored.
bool hasThemeRange(const ThemeParameter &p) {
  return p.type == ParameterTypeFloat && p.min && p.max;
}

// Lays checked stored values over a record. A theme's record (themeRecord)
// keeps its index and, for a number parameter, its range; then every value is
// held to range.
void applyStored(ThemeParameter &p, StoredParameter &&s, bool themeRecord) {
  const bool keepRange = themeRecord && hasThemeRange(p);
  if (!themeRecord) p.index = s.index;
  p.type = s.type;
  p.valueString = std::move(s.valueString);
  p.valueNumber = std::move(s.valueNumber);
  if (!keepRange) {
    p.min = s.min;
    if (s.max) p.max = s.max;
  }
  if (s.colour) p.colour = s.colour;
  if (s.hasValueList) {
    p.valueList = std::move(s.valueList);
    if (s.hasTimeline) p.timeline = std::move(s.timeline);
  }
  p.holdToRange(!themeRecord && p.parameterName.isEmpty());
}

float unitComponent(float v) {
  return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;  // NaN: 0
}

}  // namespace

// ---------------------------------------------------------------------------
// ThemeParameter

Value ThemeParameter::numberInRange(const Value &v) const {
  const double d = v.toDouble();
  const bool ranged = min && max && *min <= *max;  // false for NaN ends too
  if (d == d) {
    if (!ranged || (d >= *min && d <= *max)) return v;
    return Value::fromFloat(d < *min ? *min : *max);
  }
  float fallback = defaultNumber.value_or(min && *min == *min ? *min : 0.0f);
  if (!(fallback == fallback)) fallback = 0.0f;
  if (ranged) fallback = std::clamp(fallback, *min, *max);
  return Value::fromFloat(fallback);
}

void ThemeParameter::holdToRange(bool bare) {
  if (type == ParameterTypeFloat && valueNumber) valueNumber = numberInRange(*valueNumber);
  if (colour)
    *colour = Colour{unitComponent(colour->r), unitComponent(colour->g), unitComponent(colour->b),
                     unitComponent(colour->a)};
  if (valueList) {
    if (!bare || maxListItems > 0) {
      const size_t limit = static_cast<size_t>(std::max(0, maxListItems));
      if (valueList->size() > limit) valueList->resize(limit);
    }
    for (Value &v : *valueList) {
      if (type == ParameterTypeFloat && v.isNumber()) {
        v = numberInRange(v);
      } else if (v.isColour()) {
        const Colour c = v.toColour();
        v = Value::fromColour(
            Colour{unitComponent(c.r), unitComponent(c.g), unitComponent(c.b), unitComponent(c.a)});
      }
    }
  }
  if (timeline) {
    const size_t limit = static_cast<size_t>(std::max(64, maxListItems));
    if ((!bare || maxListItems > 0) && timeline->size() > limit) timeline->resize(limit);
    for (double &m : *timeline) m = m >= 0.0001 ? std::min(m, 1.0) : (m == m ? 0.0001 : 1.0);
  }
}

QByteArray ThemeParameter::serialize() const {
  PlistHolder root(plist_new_dict());
  plist_t d = root.node;
  if (!parameterName.isEmpty())
    plist_dict_set_item(d, "parameterName", plist_new_string(parameterName.toUtf8().constData()));
  plist_dict_set_item(d, "index", plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(index))));
  plist_dict_set_item(d, "type", plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(type))));
  if (valueString) plist_dict_set_item(d, "valueString", plist_new_string(valueString->toUtf8().constData()));
  if (valueNumber) plist_dict_set_item(d, "valueNumber", encodeValue(*valueNumber));
  if (min) plist_dict_set_item(d, "min", encodeFloat(*min));
  if (max) plist_dict_set_item(d, "max", encodeFloat(*max));
  if (colour) {
    const float comps[4] = {colour->r, colour->g, colour->b, colour->a};
    for (int i = 0; i < 4; ++i) plist_dict_set_item(d, kColourKeys[i], encodeFloat(comps[i]));
  }
  if (valueList) {
    plist_t list = plist_new_array();
    for (const Value &v : *valueList)
      plist_array_append_item(list,
                              type == ParameterTypeColour ? encodeColour(v.toColour()) : encodeValue(v));
    plist_dict_set_item(d, "valueList", list);
    plist_t positions = plist_new_array();
    if (timeline)
      for (double pos : *timeline) plist_array_append_item(positions, encodeDouble(pos));
    plist_dict_set_item(d, "timeline", positions);
  }
  return toBinary(d);
}

bool ThemeParameter::deserialize(const QByteArray &data, QString *error) {
  QString err;
  StoredParameter stored;
  if (!decodeParameter(data, &stored, &err)) {
    if (error) *error = QStringLiteral("Parameter data rejected: ") + err;
    return false;
  }
  applyStored(*this, std::move(stored), false);
  return true;
}

std::shared_ptr<ThemeParameter> ThemeParameter::initWithData(const QByteArray *data) {
  auto p = std::make_shared<ThemeParameter>();
  if (data) {
    QString error;
    if (!p->deserialize(*data, &error)) {
      qWarning("%s", qPrintable(error));
      return nullptr;
    }
  }
  return p;
}

// ---------------------------------------------------------------------------
// Parameter lists

QByteArray serializeParameterList(const ParameterList &list) {
  PlistHolder root(plist_new_array());
  for (const auto &p : list) {
    const QByteArray blob = p ? p->serialize() : QByteArray();
    plist_array_append_item(root.node, plist_new_data(blob.constData(), static_cast<uint64_t>(blob.size())));
  }
  return toBinary(root.node);
}

bool deserializeParameterList(const ParameterList &list, const QByteArray &data, QString *error) {
  QString err;
  PlistHolder root(fromBinary(data, &err));
  if (root.node && plist_get_node_type(root.node) != PLIST_ARRAY)
    err = QStringLiteral("root is not an array");
  if (!err.isEmpty()) {
    if (error) *error = QStringLiteral("Parameter array data rejected: ") + err;
    return false;
  }
  const size_t count = std::min<size_t>(plist_array_get_size(root.node), list.size());
  // Check every element before touching the list, so a bad element leaves
  // the whole list as it was.
  std::vector<std::optional<StoredParameter>> stored(count);
  for (size_t i = 0; i < count; ++i) {
    plist_t item = plist_array_get_item(root.node, static_cast<uint32_t>(i));
    if (!item || plist_get_node_type(item) != PLIST_DATA) {
      if (error) *error = QStringLiteral("Parameter array data rejected: element %1 is not data").arg(i);
      return false;
    }
    uint64_t length = 0;
    const char *bytes = plist_get_data_ptr(item, &length);
    if (length == 0 || !bytes) continue;  // nothing stored for this slot
    if (length > static_cast<uint64_t>(std::numeric_limits<qsizetype>::max())) {
      if (error) *error = QStringLiteral("Parameter array data rejected: element %1 is too large").arg(i);
      return false;
    }
    StoredParameter s;
    if (!decodeParameter(QByteArray(bytes, static_cast<qsizetype>(length)), &s, &err)) {
      if (error) *error = QStringLiteral("Parameter array data rejected: element %1: %2").arg(i).arg(err);
      return false;
    }
    // The theme built its records: a stored value of another kind is not its.
    if (list[i] && s.type != list[i]->type) {
      if (error)
        *error = QStringLiteral("Parameter array data rejected: element %1 has type %2, the parameter %3")
                     .arg(i)
                     .arg(s.type)
                     .arg(list[i]->type);
      return false;
    }
    stored[i] = std::move(s);
  }
  for (size_t i = 0; i < count; ++i)
    if (stored[i] && list[i]) applyStored(*list[i], std::move(*stored[i]), true);
  return true;
}
