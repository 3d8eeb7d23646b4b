#pragma once
// Keeps "settings.ini" safe to hand to QSettings.
//
// QSettings converts every value of the file when it reads any one of them,
// and the values it stores as "@Variant(...)" are read by a recursive
// decoder: one value nested thousands of levels deep would exhaust the stack
// of every command at start, until the file was deleted. Before any QSettings
// reads the file, each entry is checked on its own, without recursion:
//  - the keys Quorrel keeps have a size each may not pass, every other key a
//    small one;
//  - a stored variant may hold only plain values (numbers, texts, data) and
//    lists and dictionaries of them, nested at most kMaxVariantDepth deep.
// Entries that fail are taken out of the file (the rest stays as it was) and
// a warning names them; a file that cannot be checked or repaired is not read
// at all (its keys read as unset, and it is not written).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace settingsguard {

constexpr int kMaxVariantDepth = 8;
// A settings file larger than this is not read.
constexpr qint64 kMaxFileBytes = 256LL << 20;

// The largest value a key may hold in the file, in bytes of its text.
qint64 maxValueBytes(const QString &key);

// Whether the text of one entry's value (as it stands after "=") is safe for
// QSettings to convert.
bool valueIsSafe(const QString &key, const QByteArray &rawValue);

// Whether a stored variant's bytes (the part between "@Variant(" and ")")
// hold only the allowed types, nested at most maxDepth deep.
bool variantIsSafe(const QByteArray &bytes, int maxDepth = kMaxVariantDepth);

// Checks the file and takes out the entries that fail; `dropped` gets their
// keys. False when the file cannot be read safely (too large, unreadable) or
// a repair could not be written: it must then not be given to QSettings.
bool makeSafe(const QString &path, QStringList *dropped = nullptr);

}  // namespace settingsguard
