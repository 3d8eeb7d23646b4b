#pragma once
// Reads a theme state from a file: a project's "state.dict" (a property-list
// dictionary with "parameters" and "themeId") or bare parameter array data (a
// property list whose root is an array).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdlib>
#include <optional>

#include <plist/plist.h>

struct StateFile {
  std::optional<int> themeId;
  QByteArray parameters;
};

inline bool readStateFile(const QString &path, StateFile *out, QString *error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = "cannot read the state file '" + path + "': " + file.errorString();
    return false;
  }
  const QByteArray data = file.readAll();
  plist_t root = nullptr;
  if (!data.isEmpty()) plist_from_memory(data.constData(), static_cast<uint32_t>(data.size()), &root);
  if (!root) {
    *error = "the state file '" + path + "' is not a property list";
    return false;
  }
  bool ok = true;
  if (plist_get_node_type(root) == PLIST_ARRAY) {
    out->parameters = data;
  } else if (plist_get_node_type(root) == PLIST_DICT) {
    plist_t params = plist_dict_get_item(root, "parameters");
    if (!params || plist_get_node_type(params) != PLIST_DATA) {
      *error = "the state file '" + path + "' has no \"parameters\" data";
      ok = false;
    } else {
      char *bytes = nullptr;
      uint64_t length = 0;
      plist_get_data_val(params, &bytes, &length);
      out->parameters = QByteArray(bytes, static_cast<qsizetype>(length));
      std::free(bytes);
    }
    plist_t id = plist_dict_get_item(root, "themeId");
    if (ok && id && plist_get_node_type(id) == PLIST_UINT) {
      uint64_t v = 0;
      plist_get_uint_val(id, &v);
      out->themeId = static_cast<int>(static_cast<int64_t>(v));
    }
  } else {
    *error = "the state file '" + path + "' holds neither a state dictionary nor parameter data";
    ok = false;
  }
  plist_free(root);
  return ok;
}
