/*
 * Reads a theme state from bytes or from a file. parseStateData accepts any property-list form and
 * branches on the root. An array root means the bytes are bare parameter data and are kept whole.
 * A dictionary root must hold "parameters" as data and may hold "themeId" as an unsigned integer.
 * readStateFile loads the file with a size cap and hands the bytes to parseStateData, using the
 * path as the name in messages.
 */
#include "persistence/StateFile.h"

#include "parameters/PropertyList.h"
#include "scene/OutputFile.h"

bool parseStateData(const QByteArray &data, const QString &name, StateFile *out, QString *error) {
  QString why;
  const propertylist::Node root = propertylist::parse(data, propertylist::Form::Any, &why);
  // Only the "nested too deeply" reason gets its own message; every other parse failure reads as
  // "not a property list".
  if (!root) {
    *error = why == QStringLiteral("nested too deeply")
                 ? "the state file '" + name + "' is nested too deeply to be a state"
                 : "the state file '" + name + "' is not a property list";
    return false;
  }
  // The whole input is kept, not a re-encoding, and themeId is left as the caller set it.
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
  // From here on `out->parameters` is filled, so a false return for a bad "themeId" still leaves
  // the data in `out`.
  out->parameters = QByteArray(bytes, static_cast<qsizetype>(length));
  // A missing "themeId" leaves `out->themeId` untouched.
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
  // Never waits on a FIFO or reads a device.
  QByteArray data;
  QString why;
  // Caps the read at 256 MiB.
  if (!output::readFile(path, 256LL << 20, &data, &why)) {
    *error = "cannot read the state file: " + why;
    return false;
  }
  return parseStateData(data, path, out, error);
}
