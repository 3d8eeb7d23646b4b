#pragma once
// Reads a theme state from a file: a project's "state.dict" (a property-list
// dictionary with "parameters" and "themeId") or bare parameter array data (a
// property list whose root is an array).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

struct StateFile {
  // As stored; the reader's caller checks it against the theme registry.
  std::optional<int64_t> themeId;
  QByteArray parameters;
};

// Reads a state from its bytes; `name` is used in messages.
bool parseStateData(const QByteArray &data, const QString &name, StateFile *out, QString *error);

bool readStateFile(const QString &path, StateFile *out, QString *error);
