/*
 * Stores a ThemeParameter as a binary property list built with libplist through the propertylist
 * helpers, and reads it back. serializeParameter writes each field that is set. decodeParameter
 * checks a stored dictionary field by field into a StoredParameter without touching any record,
 * and applyStored then lays that over a ThemeParameter and finishes with holdToRange.
 * deserializeParameterList runs the same decode over an array of such blobs and applies nothing
 * until every element has passed. Numbers carry their kind in their encoding: a bare real is a
 * 32-bit float, while a real in a one-key "double" dictionary is a double.
 */
#include "parameters/ParameterCodec.h"

#include <QtGlobal>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "parameters/PropertyList.h"

namespace {

const char *const kDoubleKey = "double";
const char *const kColourKeys[4] = {"colourR", "colourG", "colourB", "colourA"};

plist_t encodeFloat(float v) {
  return plist_new_real(static_cast<double>(v));
}

// A double is wrapped in a one-key dictionary so that reading can tell it from a float, which is
// stored as a bare real.
plist_t encodeDouble(double v) {
  plist_t d = plist_new_dict();
  plist_dict_set_item(d, kDoubleKey, plist_new_real(v));
  return d;
}

// The four colour keys, set in a dictionary.
void setColourKeys(plist_t dict, const Colour &c) {
  // Components go in as floats. serializeParameter puts these keys straight into the parameter's
  // own dictionary, and encodeColour into a dictionary of their own.
  const float comps[4] = {c.r, c.g, c.b, c.a};
  for (int i = 0; i < 4; ++i) plist_dict_set_item(dict, kColourKeys[i], encodeFloat(comps[i]));
}

plist_t encodeColour(const Colour &c) {
  plist_t d = plist_new_dict();
  setColourKeys(d, c);
  return d;
}

plist_t encodeValue(const Value &v) {
  switch (v.kind()) {
    case Value::Kind::Float:
      return encodeFloat(v.toFloat());
    case Value::Kind::Double:
      return encodeDouble(v.toDouble());
    case Value::Kind::Integer:
      // Negative integers wrap to large unsigned values here. decodeNumber casts them back to
      // int64, so -1 returns as -1.
      return plist_new_uint(static_cast<uint64_t>(v.toInt()));
    case Value::Kind::Boolean:
      return plist_new_bool(v.toBool() ? 1 : 0);
    case Value::Kind::String:
      return plist_new_string(v.toString().toUtf8().constData());
    case Value::Kind::Colour:
      return encodeColour(v.toColour());
  }
  // Reached only for a kind the switch does not list.
  return plist_new_real(0.0);
}

double realOf(plist_t node) {
  double v = 0;
  plist_get_real_val(node, &v);
  return v;
}

bool isDoubleTag(plist_t node) {
  // Exactly one key, "double", holding a real. A dictionary with anything more is not read as a
  // double.
  return plist_get_node_type(node) == PLIST_DICT && plist_dict_get_size(node) == 1 &&
         plist_dict_get_item(node, kDoubleKey) &&
         plist_get_node_type(plist_dict_get_item(node, kDoubleKey)) == PLIST_REAL;
}

// A stored real that is meant as a 32-bit float must fit one.
bool narrowToFloat(double d, float *out) {
  // Only finite values beyond the float range are refused, such as 1e39. Infinities and NaN pass
  // unchanged.
  if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX)) return false;
  *out = static_cast<float>(d);
  return true;
}

// Any stored number: boolean, integer, float or tagged double.
std::optional<Value> decodeNumber(plist_t node) {
  // A missing key reads as no number, so callers can pass a dictionary lookup straight in.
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
    // A bare real is read as a float and must fit one. Doubles come only from the tagged
    // dictionary.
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
  // A tagged double is narrowed under the same rule as a bare real. Booleans and integers go
  // through Value::toFloat.
  if (v->kind() == Value::Kind::Double) {
    if (!narrowToFloat(v->toDouble(), &f)) return std::nullopt;
    return f;
  }
  return v->toFloat();
}

std::optional<Colour> decodeColourDict(plist_t node) {
  // All four keys are required. The same keys are read whether node is a colour dictionary of its
  // own or the parameter's whole dictionary.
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
  // Each optional is empty when its key was absent, and applyStored treats that differently per
  // field.
  std::optional<QString> valueString;
  std::optional<Value> valueNumber;
  std::optional<float> min, max;
  std::optional<Colour> colour;
  // Set when the key is present at all, so an empty stored list can be told from no list.
  bool hasValueList = false;
  std::vector<Value> valueList;
  // Set only when a value list is present too.
  bool hasTimeline = false;
  std::vector<double> timeline;
};

bool decodeInt32Field(plist_t dict, const char *key, int32_t *out, QString *error) {
  plist_t node = plist_dict_get_item(dict, key);
  // A missing key gives 0 rather than an error.
  if (!node) {
    *out = 0;
    return true;
  }
  const auto v = decodeNumber(node);
  // Booleans are refused, while integers, floats and doubles pass.
  if (!v || v->kind() == Value::Kind::Boolean) {
    *error = QStringLiteral("\"%1\" is not an integer number").arg(QLatin1String(key));
    return false;
  }
  // Floats and doubles are truncated toward zero by the cast below, so 3.7 gives 3.
  const double d = v->toDouble();
  // The negated test fails NaN as well. 2^31 is out of range, while -1 wrapped by
  // serializeParameter reads back as -1.
  if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max())) {
    *error = QStringLiteral("\"%1\" is out of range").arg(QLatin1String(key));
    return false;
  }
  *out = static_cast<int32_t>(v->kind() == Value::Kind::Integer ? v->toInt() : static_cast<int64_t>(d));
  return true;
}

bool listEntryFits(int32_t type, const Value &v) {
  // Float, switch and option take any number kind, booleans included. String, image and font take
  // only strings, colour takes only colours, and an unknown type takes nothing.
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

// Reads the array stored under `key` item by item through
// read(item, i, error). *present says whether the key is there; false (with
// *error) when it holds something else or an item does not read.
template <class Read>
bool readArray(plist_t dict, const char *key, bool *present, QString *error, const Read &read) {
  plist_t array = plist_dict_get_item(dict, key);
  *present = array != nullptr;
  if (!array) return true;
  if (plist_get_node_type(array) != PLIST_ARRAY) {
    *error = QStringLiteral("\"%1\" is not an array").arg(QLatin1String(key));
    return false;
  }
  // Items are walked with ArrayWalk for the reported count. The first item that does not read
  // stops the walk with its error.
  const uint32_t count = plist_array_get_size(array);
  propertylist::ArrayWalk items(array);
  for (uint32_t i = 0; i < count; ++i)
    if (!read(items.next(), i, error)) return false;
  return true;
}

// *out is written only once every check has passed, so a failure leaves it untouched.
bool decodeParameter(const QByteArray &data, StoredParameter *out, QString *error) {
  const propertylist::Node root = propertylist::parse(data, propertylist::Form::Binary, error);
  if (!root) return false;
  plist_t dict = root.get();
  if (plist_get_node_type(dict) != PLIST_DICT) {
    *error = QStringLiteral("root is not a dictionary");
    return false;
  }
  StoredParameter s;
  if (!decodeInt32Field(dict, "index", &s.index, error)) return false;
  if (!decodeInt32Field(dict, "type", &s.type, error)) return false;
  // A missing type reads as 0 and faces this check like any stored value.
  if (s.type < ParameterTypeFloat || s.type > ParameterTypeFont) {
    *error = QStringLiteral("unknown parameter type %1").arg(s.type);
    return false;
  }

  if (plist_t node = plist_dict_get_item(dict, "valueString")) {
    if (plist_get_node_type(node) != PLIST_STRING) {
      *error = QStringLiteral("\"valueString\" is not a string");
      return false;
    }
    s.valueString = propertylist::stringOf(node);
  }
  if (plist_t node = plist_dict_get_item(dict, "valueNumber")) {
    s.valueNumber = decodeNumber(node);
    if (!s.valueNumber) {
      *error = QStringLiteral("\"valueNumber\" is not a number");
      return false;
    }
  }
  // key[1] tells "min" ('i') from "max" ('a'). For an image these hold the crop ratio and flag,
  // which applyStored sorts out.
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
  // The first colour key decides whether a colour is stored at all. Once it is there, all four
  // must read.
  if (plist_dict_get_item(dict, kColourKeys[0])) {
    s.colour = decodeColourDict(dict);
    if (!s.colour) {
      *error = QStringLiteral("colour components are missing or not numbers");
      return false;
    }
  }

  // An entry is read by the parameter's type: a colour dictionary for colour lists, a string node
  // as a string, and anything else as a number. It then has to fit the type, so a number in a
  // string list is refused.
  const auto listEntry = [&s](plist_t item, uint32_t i, QString *error) {
    std::optional<Value> v;
    if (s.type == ParameterTypeColour) {
      if (const auto c = decodeColourDict(item)) v = Value::fromColour(*c);
    } else if (item && plist_get_node_type(item) == PLIST_STRING) {
      v = Value::fromString(propertylist::stringOf(item));
    } else {
      v = decodeNumber(item);
    }
    if (!v || !listEntryFits(s.type, *v)) {
      *error =
          QStringLiteral("\"valueList\" entry %1 does not fit a parameter of type %2").arg(i).arg(s.type);
      return false;
    }
    s.valueList.push_back(*v);
    return true;
  };
  // Any number except a boolean is taken, bare float reals included, and widened to double.
  const auto timelineEntry = [&s](plist_t item, uint32_t i, QString *error) {
    const auto v = decodeNumber(item);
    if (!v || v->kind() == Value::Kind::Boolean) {
      *error = QStringLiteral("\"timeline\" entry %1 is not a number").arg(i);
      return false;
    }
    s.timeline.push_back(v->toDouble());
    return true;
  };
  // The marker positions are read only along with a value list.
  if (!readArray(dict, "valueList", &s.hasValueList, error, listEntry)) return false;
  // Without a value list a stored timeline is never looked at, even a malformed one.
  if (s.hasValueList && !readArray(dict, "timeline", &s.hasTimeline, error, timelineEntry)) return false;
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
  // A theme record keeps its range only when it has both ends. Otherwise the stored min and max
  // apply as they do for any record.
  const bool keepRange = themeRecord && hasThemeRange(p);
  if (!themeRecord) p.index = s.index;
  p.type = s.type;
  // Both are replaced even when absent, which clears the record's own values.
  p.valueString = std::move(s.valueString);
  p.valueNumber = std::move(s.valueNumber);
  if (p.type == ParameterTypeImage) {
    // A picture's cut is kept as "min" (the ratio) and "max" (above 0: framed
    // in the crop editor).
    p.aspectRatio = s.min;
    // A missing stored min clears aspectRatio, and a missing max leaves cropInEditor as it was.
    if (s.max) p.cropInEditor = *s.max > 0;
  } else if (!keepRange) {
    // min is replaced, and cleared when absent. max is replaced only when stored.
    p.min = s.min;
    if (s.max) p.max = s.max;
  }
  if (s.colour) p.colour = s.colour;
  if (s.hasValueList) {
    p.valueList = std::move(s.valueList);
    // A timeline is taken only along with a value list, matching decodeParameter.
    if (s.hasTimeline) p.timeline = std::move(s.timeline);
  }
  // Runs last, so the range check sees the final min, max and values.
  p.holdToRange(!themeRecord && p.parameterName.isEmpty());
}

}  // namespace

// Writes only what is set. parameterName goes out, but decodeParameter never reads it back.
QByteArray serializeParameter(const ThemeParameter &p) {
  const propertylist::Node root(plist_new_dict());
  plist_t d = root.get();
  if (!p.parameterName.isEmpty())
    plist_dict_set_item(d, "parameterName", plist_new_string(p.parameterName.toUtf8().constData()));
  // index and type go through int64 to uint64, so negatives wrap and come back through
  // decodeInt32Field.
  plist_dict_set_item(d, "index", plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(p.index))));
  plist_dict_set_item(d, "type", plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(p.type))));
  if (p.valueString)
    plist_dict_set_item(d, "valueString", plist_new_string(p.valueString->toUtf8().constData()));
  if (p.valueNumber) plist_dict_set_item(d, "valueNumber", encodeValue(*p.valueNumber));
  if (p.type == ParameterTypeImage) {
    if (p.aspectRatio) plist_dict_set_item(d, "min", encodeFloat(*p.aspectRatio));
    // An image always writes max as 1 or -1, so reading it back sets cropInEditor either way.
    plist_dict_set_item(d, "max", encodeFloat(p.cropInEditor ? 1.0f : -1.0f));
  } else {
    if (p.min) plist_dict_set_item(d, "min", encodeFloat(*p.min));
    if (p.max) plist_dict_set_item(d, "max", encodeFloat(*p.max));
  }
  // Colour keys go flat into the parameter's dictionary, where decodeParameter looks for them.
  if (p.colour) setColourKeys(d, *p.colour);
  if (p.valueList) {
    plist_t list = plist_new_array();
    // A colour list encodes every entry as a colour dictionary, the form listEntry reads for that
    // type.
    for (const Value &v : *p.valueList)
      plist_array_append_item(list,
                              p.type == ParameterTypeColour ? encodeColour(v.toColour()) : encodeValue(v));
    plist_dict_set_item(d, "valueList", list);
    plist_t positions = plist_new_array();
    // A timeline array is always written with a list, empty when there is none. Each position is a
    // tagged double, so it keeps double precision on reading.
    if (p.timeline)
      for (double pos : *p.timeline) plist_array_append_item(positions, encodeDouble(pos));
    plist_dict_set_item(d, "timeline", positions);
  }
  return propertylist::toBinary(d);
}

bool deserializeParameter(ThemeParameter &p, const QByteArray &data, QString *error) {
  QString err;
  StoredParameter stored;
  // p changes only after the whole blob has decoded.
  if (!decodeParameter(data, &stored, &err)) {
    if (error) *error = QStringLiteral("Parameter data rejected: ") + err;
    return false;
  }
  applyStored(p, std::move(stored), false);
  return true;
}

ThemeParameterPtr parameterFromData(const QByteArray *data) {
  auto p = std::make_shared<ThemeParameter>();
  // No data gives a default parameter. Bad data logs a warning and gives nullptr.
  if (data) {
    QString error;
    if (!deserializeParameter(*p, *data, &error)) {
      qWarning("%s", qPrintable(error));
      return nullptr;
    }
  }
  return p;
}

// ---------------------------------------------------------------------------
// Parameter lists

QByteArray serializeParameterList(const ParameterList &list) {
  const propertylist::Node root(plist_new_array());
  for (const auto &p : list) {
    // A null record is stored as empty data, which deserializeParameterList skips.
    const QByteArray blob = p ? serializeParameter(*p) : QByteArray();
    plist_array_append_item(root.get(), plist_new_data(blob.constData(), static_cast<uint64_t>(blob.size())));
  }
  return propertylist::toBinary(root.get());
}

bool deserializeParameterList(const ParameterList &list, const QByteArray &data, QString *error) {
  QString err;
  const propertylist::Node root = propertylist::parse(data, propertylist::Form::Binary, &err);
  if (root && plist_get_node_type(root.get()) != PLIST_ARRAY) err = QStringLiteral("root is not an array");
  if (!err.isEmpty()) {
    if (error) *error = QStringLiteral("Parameter array data rejected: ") + err;
    return false;
  }
  // Array elements beyond the list, and records beyond the array, are left alone.
  const size_t count = std::min<size_t>(plist_array_get_size(root.get()), list.size());
  // Check every element before touching the list, so a bad element leaves
  // the whole list as it was.
  std::vector<std::optional<StoredParameter>> stored(count);
  for (size_t i = 0; i < count; ++i) {
    plist_t item = plist_array_get_item(root.get(), static_cast<uint32_t>(i));
    if (!item || plist_get_node_type(item) != PLIST_DATA) {
      if (error) *error = QStringLiteral("Parameter array data rejected: element %1 is not data").arg(i);
      return false;
    }
    uint64_t length = 0;
    const char *bytes = plist_get_data_ptr(item, &length);
    // An empty element leaves its record untouched.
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
  // Only now is anything applied, with the theme's rules. An element whose record is null was
  // checked but is never applied.
  for (size_t i = 0; i < count; ++i)
    if (stored[i] && list[i]) applyStored(*list[i], std::move(*stored[i]), true);
  return true;
}
