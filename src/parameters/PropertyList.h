#pragma once
// Property lists (libplist): the one way stored bytes become a property-list
// tree and trees become bytes again. Parameter data, state files and project
// files all come through parse(), so what every reader accepts is decided
// here.
#include <QByteArray>
#include <QString>
#include <memory>

#include <plist/plist.h>

namespace propertylist {

struct NodeDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
// Owns one tree (null when there is none).
using Node = std::unique_ptr<void, NodeDeleter>;

enum class Form {
  Binary,  // only the binary form (what Quorrel writes for parameter data)
  Any,     // binary or XML (files a person may have edited)
};

// The tree stored in `data`; null with *error when the bytes are empty, too
// large for libplist or not a property list of the accepted form.
Node parse(const QByteArray &data, Form form, QString *error);

// The tree as binary or XML bytes; empty when it cannot be encoded.
QByteArray toBinary(plist_t root);
QByteArray toXml(plist_t root);

// The text of a string node (empty for any other node).
QString stringOf(plist_t node);

// The items of an array node in order, one step each: reading item i by its
// index costs i steps in a list read from binary data.
class ArrayWalk {
 public:
  explicit ArrayWalk(plist_t array);
  ~ArrayWalk();
  Q_DISABLE_COPY(ArrayWalk)
  // The next item; null after the last.
  plist_t next();

 private:
  plist_t array_;
  plist_array_iter iter_ = nullptr;
};

}  // namespace propertylist
