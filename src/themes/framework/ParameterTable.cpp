/*
 * Turns a theme's parameter table into its records. Each public row builder fills a
 * ParameterTableRow for one kind, and joined strings blocks of rows together. makeParameters puts
 * one record per row at that row's index. makeRecord chooses the factory from the row's kind and
 * its list and optional options, then copies the editor hints onto the record. A kind with no
 * case, an index outside the table or an index used twice stops the program with qFatal.
 */
#include "themes/framework/ParameterTable.h"

#include <QtGlobal>

namespace {

// Sets only the fields every kind shares; the kind's own fields keep the struct's defaults (number
// 0, text nullptr) until the caller fills them.
ParameterTableRow makeRow(int index, const char *name, ParameterType kind, RowOptions options) {
  ParameterTableRow row;
  row.index = index;
  row.name = name;
  row.kind = kind;
  row.options = options;
  return row;
}

// A row whose own value is a text: a text, a font name or a file name.
ParameterTableRow namedRow(int index, const char *name, ParameterType kind, const char *text,
                           RowOptions options) {
  ParameterTableRow row = makeRow(index, name, kind, options);
  row.text = text;
  return row;
}

// A text as the record keeps it: none stays none (a null QString).
QString textOf(const char *text) {
  return text ? QString(text) : QString();
}

ThemeParameterPtr makeRecord(const ParameterTableRow &row) {
  const QString name = QString::fromUtf8(row.name);
  const RowOptions &o = row.options;
  ThemeParameterPtr p;
  switch (row.kind) {
    case ParameterTypeFloat:
      // A list number and a plain number take the same value and range; only the factory differs.
      p = o.list ? makeListNumberParameter(name, row.index, row.number, row.min, row.max)
                 : makeNumberParameter(name, row.index, row.number, row.min, row.max);
      break;
    case ParameterTypeSwitch:
      p = makeSwitchParameter(name, row.index, row.number != 0);
      break;
    case ParameterTypeString:
      p = o.list ? makeListTextParameter(name, row.index, textOf(row.text))
                 : makeTextParameter(name, row.index, textOf(row.text));
      break;
    case ParameterTypeFont:
      p = makeFontParameter(name, row.index, textOf(row.text));
      break;
    case ParameterTypeColour:
      // The list option is handed to both of the factory's flags.
      p = makeColourParameter(name, row.index, row.colour, o.list, o.list);
      break;
    case ParameterTypeImage:
      p = o.optional ? makeOptionalImageParameter(name, row.index, textOf(row.text), o.aspectRatio)
                     : makeImageParameter(name, row.index, textOf(row.text), o.list, o.list, o.aspectRatio);
      // Applied after the factory, so centreCrop turns the crop editor off for optional and plain
      // pictures alike.
      if (o.centreCrop) p->cropInEditor = false;
      break;
    default:
      // qFatal does not return, so p is never used while still empty below.
      qFatal("Parameter \"%s\" has a kind no row describes", row.name);
  }
  // Set for every kind, so a row without these options gives its record false and 0.
  p->hints.callbackOnRelease = o.reportOnRelease;
  p->hints.nextSpaceMultiplier = o.spaceAfter;
  return p;
}

}  // namespace

ParameterTableRow numberRow(int index, const char *name, float value, float min, float max,
                            RowOptions options) {
  ParameterTableRow row = makeRow(index, name, ParameterTypeFloat, options);
  row.number = value;
  row.min = min;
  row.max = max;
  return row;
}

ParameterTableRow switchRow(int index, const char *name, bool on, RowOptions options) {
  ParameterTableRow row = makeRow(index, name, ParameterTypeSwitch, options);
  // A switch keeps its state in number as 1 or 0; makeRecord reads any non-zero number as on.
  row.number = on ? 1 : 0;
  return row;
}

ParameterTableRow textRow(int index, const char *name, const char *text, RowOptions options) {
  return namedRow(index, name, ParameterTypeString, text, options);
}

ParameterTableRow fontRow(int index, const char *name, const char *fontName, RowOptions options) {
  return namedRow(index, name, ParameterTypeFont, fontName, options);
}

ParameterTableRow colourRow(int index, const char *name, const Colour &colour, RowOptions options) {
  ParameterTableRow row = makeRow(index, name, ParameterTypeColour, options);
  row.colour = colour;
  return row;
}

ParameterTableRow pictureRow(int index, const char *name, const char *fileName, RowOptions options) {
  return namedRow(index, name, ParameterTypeImage, fileName, options);
}

ParameterTable joined(ParameterTable first, const ParameterTable &then, const ParameterTable &last) {
  // first is taken by value, so the caller's table is untouched; the rows keep their order:
  // first's, then then's, then last's.
  first.insert(first.end(), then.begin(), then.end());
  first.insert(first.end(), last.begin(), last.end());
  return first;
}

ParameterList makeParameters(const ParameterTable &table) {
  // One empty record per row, so a slot already filled marks an index used twice. With n rows for
  // n slots, rejecting repeats and out-of-range indices is enough to fill every slot once. An
  // empty table never enters the loop, so table.front() is not reached.
  ParameterList list(table.size());
  for (const ParameterTableRow &row : table) {
    const bool inRange = row.index >= 0 && row.index < static_cast<int>(table.size());
    // Example: in a three-row table the indices 0, 2, 1 fill slots 0, 2 and 1. The indices 0, 1, 1
    // stop at the third row ("taken twice"), and 0, 3, 1 stop at 3 ("out of range").
    if (!inRange || list[row.index])
      qFatal("Parameter table starting with \"%s\": index %d of \"%s\" is %s", table.front().name, row.index,
             row.name, inRange ? "taken twice" : "out of range");
    list[row.index] = makeRecord(row);
  }
  return list;
}
