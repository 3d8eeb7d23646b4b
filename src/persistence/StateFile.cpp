#include "persistence/StateFile.h"

#include <QFile>

#include "parameters/PropertyList.h"

bool parseStateData(const QByteArray &data, const QString &name, StateFile *out, QString *error) {
  QString why;
  const propertylist::Node root = propertylist::parse(data, propertylist::Form::Any, &why);
  if (!root) {
    *error = "the state file '" + name + "' is not a property list";
    return false;
  }
  if (plist_get_node_type(root.get()) == PLIST_ARRAY) {
    out->parameters = data;
    return true;
  }
  if (plist_get_node_type(root.get()) != PLIST_DICT) {
    *error = "the state file '" + name + "' holds neither a state dictionary nor parameter data";
    return false;
  }
  plist_t params = plist_dict_get_item(root.get(), "parameters");
  if (!params || plist_get_node_type(params) != PLIST_DATA) {
    *error = "the state file '" + name + "' has no \"parameters\" data";
    return false;
  }
  uint64_t length = 0;
  const char *bytes = plist_get_data_ptr(params, &length);
  out->parameters = QByteArray(bytes, static_cast<qsizetype>(length));
  if (plist_t id = plist_dict_get_item(root.get(), "themeId")) {
    // A theme number is a whole number; anything else is no theme at all.
    if (plist_get_node_type(id) != PLIST_UINT) {
      *error = "the state file '" + name + "' has a \"themeId\" that is not a whole number";
      return false;
    }
    uint64_t v = 0;
    plist_get_uint_val(id, &v);
    out->themeId = static_cast<int64_t>(v);
  }
  return true;
}

bool readStateFile(const QString &path, StateFile *out, QString *error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = "cannot read the state file '" + path + "': " + file.errorString();
    return false;
  }
  return parseStateData(file.readAll(), path, out, error);
}
