/*
 * Converts a QVariantMap to a libplist node tree and back. toNode and fromNode recurse through
 * lists and dictionaries. write turns the tree into XML and replaces the file atomically with
 * QSaveFile. read loads at most kMaxFileBytes, parses either XML or binary form, and accepts only
 * a dictionary root.
 */
#include "persistence/PropertyListFile.h"

#include <QFile>
#include <QSaveFile>
#include <cstdlib>

#include "parameters/PropertyList.h"
#include "scene/OutputFile.h"

namespace plistfile {

namespace {

// 256 << 20 is 268435456 bytes (256 MiB); read refuses any file larger than this.
constexpr qint64 kMaxFileBytes = 256LL << 20;

void setError(QString *error, const QString &text) {
  if (error) *error = text;
}

// A new node for the value, or null for a type property lists cannot hold.
plist_t toNode(const QVariant &value) {
  // Types that are not listed, such as dates, fall to default and yield null; a null anywhere in
  // the nesting makes the whole conversion fail.
  switch (value.typeId()) {
    case QMetaType::Bool:
      return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
      // libplist keeps integers as 64-bit two's complement.
      return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return plist_new_uint(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double:
      return plist_new_real(value.toDouble());
    case QMetaType::QString: {
      // The UTF-8 copy is held in a local so that constData() stays valid during the call.
      const QByteArray utf8 = value.toString().toUtf8();
      return plist_new_string(utf8.constData());
    }
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    case QMetaType::QVariantList: {
      plist_t array = plist_new_array();
      for (const QVariant &item : value.toList()) {
        plist_t node = toNode(item);
        if (!node) {
          // Frees the partly built array and passes the null up, so write reports the error
          // instead of storing part of the list.
          plist_free(array);
          return nullptr;
        }
        plist_array_append_item(array, node);
      }
      return array;
    }
    case QMetaType::QVariantMap: {
      plist_t dict = plist_new_dict();
      const QVariantMap map = value.toMap();
      for (auto it = map.begin(); it != map.end(); ++it) {
        plist_t node = toNode(it.value());
        if (!node) {
          // Frees the partly built dictionary and passes the null up, as the array case does.
          plist_free(dict);
          return nullptr;
        }
        plist_dict_set_item(dict, it.key().toUtf8().constData(), node);
      }
      return dict;
    }
    default:
      return nullptr;
  }
}

QVariant fromNode(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return QVariant(b != 0);
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      // Every integer comes back as qlonglong, whatever type it was written with.
      return QVariant(static_cast<qlonglong>(v));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return QVariant(d);
    }
    case PLIST_STRING:
      return QVariant(propertylist::stringOf(node));
    case PLIST_DATA: {
      char *bytes = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &bytes, &length);
      const QByteArray data(bytes, static_cast<qsizetype>(length));
      // The library's buffer has been copied into data and is released here.
      std::free(bytes);
      return QVariant(data);
    }
    case PLIST_ARRAY: {
      QVariantList list;
      propertylist::ArrayWalk items(node);
      while (plist_t item = items.next()) list << fromNode(item);
      return QVariant(list);
    }
    case PLIST_DICT: {
      QVariantMap map;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      // The loop ends when the iterator yields no key; each key is freed once it has been copied
      // into the map.
      while (it) {
        char *key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!key) break;
        map.insert(QString::fromUtf8(key), fromNode(item));
        std::free(key);
      }
      std::free(it);
      return QVariant(map);
    }
    default:
      // Dates, keys and unknown nodes are not used by Quorrel.
      return QVariant();
  }
}

}  // namespace

bool write(const QString &path, const QVariantMap &dictionary, QString *error) {
  const propertylist::Node root(toNode(QVariant(dictionary)));
  // A null root means that some value, at any depth, has a type a property list cannot hold.
  if (!root) {
    setError(error, "a value of the dictionary cannot be kept in a property list");
    return false;
  }
  const QByteArray bytes = propertylist::toXml(root.get());
  // An empty encoding is treated as a failure, so a zero-byte file is never written.
  if (bytes.isEmpty()) {
    setError(error, "the property list could not be encoded");
    return false;
  }

  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    setError(error, "cannot write '" + path + "': " + file.errorString());
    return false;
  }
  // A short write or a failed commit leaves the old file in place, because QSaveFile discards its
  // temporary file when it is not committed.
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    setError(error, "cannot write '" + path + "': " + file.errorString());
    return false;
  }
  return true;
}

std::optional<QVariantMap> read(const QString &path, QString *error) {
  // Never waits on a FIFO or reads a device; a state is far below the limit.
  QByteArray data;
  QString readError;
  if (!output::readFile(path, kMaxFileBytes, &data, &readError)) {
    setError(error, readError);
    return std::nullopt;
  }
  QString why;
  // Form::Any lets the parser take both the XML and the binary form.
  const propertylist::Node root = propertylist::parse(data, propertylist::Form::Any, &why);
  if (!root) {
    // Only this exact reason from the parser gets its own message; every other parse failure reads
    // as "not a property list".
    const bool deep = why == QStringLiteral("nested too deeply");
    setError(error, "'" + path + (deep ? "' is nested too deeply" : "' is not a property list"));
    return std::nullopt;
  }
  // A file that parses but has an array or scalar root is refused.
  if (plist_get_node_type(root.get()) != PLIST_DICT) {
    setError(error, "'" + path + "' does not hold a dictionary");
    return std::nullopt;
  }
  return fromNode(root.get()).toMap();
}

}  // namespace plistfile
