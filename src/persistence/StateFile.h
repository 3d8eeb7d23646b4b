#pragma once
// Reads a theme state from a file: a project's "state.dict" (a property-list
// dictionary with "parameters" and "themeId") or bare parameter array data (a
// property list whose root is an array).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <limits>
#include <optional>

#include <plist/plist.h>

#include "export/OutputFile.h"
#include "parameters/PlistDepth.h"

struct StateFile {
  // As stored; the reader's caller checks it against the theme registry.
  std::optional<int64_t> themeId;
  QByteArray parameters;
};

// Reads a state from its bytes; `name` is used in messages.
inline bool parseStateData(const QByteArray &data, const QString &name, StateFile *out, QString *error) {
  if (!plistdepth::nestingWithin(data.constData(), size_t(data.size()))) {
    *error = "the state file '" + name + "' is nested too deeply to be a state";
    return false;
  }
  plist_t root = nullptr;
  if (!data.isEmpty() && data.size() <= std::numeric_limits<uint32_t>::max())
    plist_from_memory(data.constData(), static_cast<uint32_t>(data.size()), &root);
  if (!root) {
    *error = "the state file '" + name + "' is not a property list";
    return false;
  }
  bool ok = true;
  if (plist_get_node_type(root) == PLIST_ARRAY) {
    out->parameters = data;
  } else if (plist_get_node_type(root) == PLIST_DICT) {
    plist_t params = plist_dict_get_item(root, "parameters");
    if (!params || plist_get_node_type(params) != PLIST_DATA) {
      *error = "the state file '" + name + "' has no \"parameters\" data";
      ok = false;
    } else {
      uint64_t length = 0;
      const char *bytes = plist_get_data_ptr(params, &length);
      out->parameters = QByteArray(bytes, static_cast<qsizetype>(length));
    }
    plist_t id = plist_dict_get_item(root, "themeId");
    if (ok && id) {
      // A theme number is a whole number; anything else is no theme at all.
      if (plist_get_node_type(id) != PLIST_UINT) {
        *error = "the state file '" + name + "' has a \"themeId\" that is not a whole number";
        ok = false;
      } else {
        uint64_t v = 0;
        plist_get_uint_val(id, &v);
        out->themeId = static_cast<int64_t>(v);
      }
    }
  } else {
    *error = "the state file '" + name + "' holds neither a state dictionary nor parameter data";
    ok = false;
  }
  plist_free(root);
  return ok;
}

inline bool readStateFile(const QString &path, StateFile *out, QString *error) {
  // Never waits on a FIFO or reads a device.
  QByteArray data;
  QString why;
  if (!output::readFile(path, 256LL << 20, &data, &why)) {
    *error = "cannot read the state file: " + why;
    return false;
  }
  return parseStateData(data, path, out, error);
}
