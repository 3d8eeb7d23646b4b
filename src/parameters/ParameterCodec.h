#pragma once
// The stored form of parameter records, as the working state and projects
// keep them.
//
// serializeParameter() writes one binary property list whose root is a
// dictionary with the keys "parameterName", "index", "type", "valueString",
// "valueNumber", "min", "max", "colourR", "colourG", "colourB", "colourA",
// "valueList" and "timeline"; a key is present only when its field is set
// ("timeline" is written together with "valueList", empty when the record has
// no timeline). An image parameter keeps its picture's aspect ratio in "min"
// and whether the user frames the cut in "max" (1, else -1).
// serializeParameterList() writes a binary property list whose root is an
// array with one data blob per parameter, in list order: an archive of an
// array of archives.
//
// Property lists know one real type (double), so numbers are tagged so that a
// restored value has the same kind and exactly the same bits:
//   boolean       -> <true/> / <false/>
//   integer       -> <integer> (two's complement of the 64-bit value)
//   32-bit float  -> <real>, the float widened to double (exact)
//   double        -> a one-entry dictionary { "double": <real> }
//   string        -> <string>
//   colour        -> a dictionary { "colourR", "colourG", "colourB", "colourA" }
//                    of 32-bit floats (list entries of colour parameters)
// Timeline positions are doubles and therefore written in the tagged double
// form; "index" and "type" are integers; "min", "max" and the colour
// components are 32-bit floats.
//
// Stored data is outside input: anything that is not a binary property list of
// the expected shape (wrong root type, wrong value types, list entries of the
// wrong kind, a "type" outside 0...6, "index" outside 32 bits) is rejected with
// an error text and leaves the record untouched. What is accepted is held to
// the record's range afterwards (holdToRange): a number parameter built by a
// theme keeps the theme's min and max, so stored values can't widen them.
#include <QByteArray>
#include <QString>

#include "parameters/ThemeParameter.h"

// The stored form of one record (see above).
QByteArray serializeParameter(const ThemeParameter &p);
// Lays stored data over a record: index, type, valueString, valueNumber and
// min (an image's aspect ratio) are replaced (cleared when missing); max (an
// image's crop choice) and colour only when present; valueList (and then
// timeline, when present) only when present. Name, flags, list capacity and
// editor hints keep their values. Returns false and changes nothing for
// malformed data, with an error text.
bool deserializeParameter(ThemeParameter &p, const QByteArray &data, QString *error = nullptr);
// A record with every field zero/none, with data laid over it when given;
// nullptr when the data is malformed.
ThemeParameterPtr parameterFromData(const QByteArray *data);

// Parameter array data: the stored values of a whole parameter list.
// A null entry of the list is written as an empty blob; on restoring, an empty
// blob leaves its parameter as it is.
QByteArray serializeParameterList(const ParameterList &list);
// Applies stored element i to list[i] for every i below both counts (a longer
// stored array's surplus is ignored, a shorter one leaves the rest untouched).
// The records are a theme's: each keeps its own index, a stored element of
// another type is malformed, and the values are held to range (holdToRange).
// Every element is checked before any is applied: on malformed data returns
// false with an error text and changes nothing.
bool deserializeParameterList(const ParameterList &list, const QByteArray &data, QString *error = nullptr);
