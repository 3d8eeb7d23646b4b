/*
 * Turns stored bytes into owned libplist trees and trees back into bytes, with the checks every
 * reader shares: parse() refuses empty, oversized and (for Form::Binary) non-binary data, and runs
 * the nesting check before libplist reads anything. The encoders copy libplist's output into a
 * QByteArray and free it, and ArrayWalk steps through an array with one libplist iterator.
 */
#include "parameters/PropertyList.h"

#include "parameters/PlistDepth.h"

#include <cstdlib>
#include <limits>

namespace propertylist {

// error must point to a string, since every failure writes *error.
Node parse(const QByteArray &data, Form form, QString *error) {
  if (data.isEmpty()) {
    *error = QStringLiteral("empty data");
    return nullptr;
  }
  // libplist takes lengths as uint32_t, so larger data is refused here rather than cut short by
  // the cast below.
  if (static_cast<quint64>(data.size()) > std::numeric_limits<uint32_t>::max()) {
    *error = QStringLiteral("data too large");
    return nullptr;
  }
  const auto length = static_cast<uint32_t>(data.size());
  if (form == Form::Binary && !plist_is_binary(data.constData(), length)) {
    *error = QStringLiteral("not a binary property list");
    return nullptr;
  }
  // Parsers recurse once per level: a tree nested too deeply is refused
  // before any parser reads it.
  if (!plistdepth::nestingWithin(data.constData(), length)) {
    *error = QStringLiteral("nested too deeply");
    return nullptr;
  }
  plist_t root = nullptr;
  if (form == Form::Binary) {
    plist_from_bin(data.constData(), length, &root);
    // libplist leaves root null on failure, so the returned Node is then null and *error says why.
    if (!root) *error = QStringLiteral("malformed binary property list");
  } else {
    plist_from_memory(data.constData(), length, &root);
    if (!root) *error = QStringLiteral("not a property list");
  }
  return Node(root);
}

namespace {

// Takes libplist's buffer, freeing it with `release`.
template <class Release>
QByteArray takeBytes(char *bytes, uint32_t length, Release release) {
  QByteArray out;
  // A null buffer (nothing encoded) gives an empty QByteArray; otherwise the bytes are copied
  // before release frees libplist's buffer, so the result owns its data.
  if (bytes) {
    out = QByteArray(bytes, static_cast<qsizetype>(length));
    release(bytes);
  }
  return out;
}

}  // namespace

QByteArray toBinary(plist_t root) {
  char *bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  return takeBytes(bytes, length, plist_to_bin_free);
}

QByteArray toXml(plist_t root) {
  char *bytes = nullptr;
  uint32_t length = 0;
  plist_to_xml(root, &bytes, &length);
  return takeBytes(bytes, length, plist_to_xml_free);
}

QString stringOf(plist_t node) {
  uint64_t length = 0;
  const char *ptr = plist_get_string_ptr(node, &length);
  if (!ptr) return QString();
  return QString::fromUtf8(ptr, static_cast<qsizetype>(length));
}

ArrayWalk::ArrayWalk(plist_t array) : array_(array) {
  plist_array_new_iter(array, &iter_);
}

ArrayWalk::~ArrayWalk() {
  std::free(iter_);
}

plist_t ArrayWalk::next() {
  plist_t item = nullptr;
  plist_array_next_item(array_, iter_, &item);
  return item;
}

}  // namespace propertylist
