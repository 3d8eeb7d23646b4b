#pragma once
// Dictionaries kept as property-list files (the form of a project's
// "state.dict"), read with libplist so both the XML and the binary form are
// accepted.
//
// Value types: bool <-> <true/>/<false/>, integers <-> <integer>, float and
// double <-> <real>, QString <-> <string>, QByteArray <-> <data>,
// QVariantList <-> <array>, QVariantMap <-> <dict>. Integers read back as
// qlonglong, reals as double.
#include <QString>
#include <QVariantMap>
#include <optional>

namespace plistfile {

// Writes the dictionary as an XML property list, atomically: the file is
// either the old one or the complete new one. False with *error when a value
// has a type property lists cannot hold or the file cannot be written.
bool write(const QString &path, const QVariantMap &dictionary, QString *error = nullptr);

// The dictionary in the file; none with *error when the file cannot be read,
// is not a property list, or its root is not a dictionary.
std::optional<QVariantMap> read(const QString &path, QString *error = nullptr);

}  // namespace plistfile
