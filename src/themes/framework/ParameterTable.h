#pragma once
// A theme's parameters as a table: one row per parameter with its index, the
// name users see, its kind, its own value, its range and its options. The
// base class builds the theme's records from the table, so the table is the
// one place a parameter is described.
//
// The index is the parameter's identity in stored states and projects: a row
// keeps its index for good, and new rows take the next free one.
#include <QString>
#include <vector>

#include "parameters/Colour.h"
#include "parameters/ThemeParameter.h"

// Options of a row, each by name (rows set only the ones they need).
struct RowOptions {
  // A list of later values, each reached at a marker along the song (the
  // timeline editor moves the markers).
  bool list = false;
  // Pictures: the user may clear the picture.
  bool optional = false;
  // Pictures: a picked picture is centre-cropped to the frame's shape, without
  // the crop editor.
  bool centreCrop = false;
  // Pictures: the height-to-width ratio the crop editor asks for; a negative
  // one keeps a picked picture's own proportions.
  float aspectRatio = 0.5625f;
  // Editor hints: a slider reports its value only when released (the change
  // is expensive), and extra space after the row, in row heights.
  bool reportOnRelease = false;
  float spaceAfter = 0;
};

struct ParameterTableRow {
  int index = 0;
  const char *name = "";
  ParameterType kind = ParameterTypeFloat;
  // The own value: numbers and switches in `number`, texts, fonts and
  // pictures in `text` (nullptr: none), colours in `colour`.
  float number = 0;
  const char *text = nullptr;
  Colour colour{};
  // Numbers only.
  float min = 0, max = 0;
  RowOptions options;
};

using ParameterTable = std::vector<ParameterTableRow>;

ParameterTableRow numberRow(int index, const char *name, float value, float min, float max,
                            RowOptions options = {});
ParameterTableRow switchRow(int index, const char *name, bool on, RowOptions options = {});
ParameterTableRow textRow(int index, const char *name, const char *text, RowOptions options = {});
ParameterTableRow fontRow(int index, const char *name, const char *fontName, RowOptions options = {});
ParameterTableRow colourRow(int index, const char *name, const Colour &colour, RowOptions options = {});
ParameterTableRow pictureRow(int index, const char *name, const char *fileName, RowOptions options = {});

// The rows of `first` followed by those of `then` and `last` (shared blocks
// and a theme's own rows).
ParameterTable joined(ParameterTable first, const ParameterTable &then, const ParameterTable &last = {});

// The theme's parameter records, one per row, in index order. The rows must
// cover the indices 0 ... n-1 once each (a table that does not is a
// programming error and stops the program with the theme's first row named).
ParameterList makeParameters(const ParameterTable &table);
