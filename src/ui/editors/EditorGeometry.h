#pragma once
// The arithmetic of the editing panel, kept apart from the widgets so it can be
// checked on its own: row heights, the column layout of the panel, the colour
// swatch grid and the timeline markers.
#include <QPointF>
#include <QRectF>
#include <vector>

#include "parameters/ThemeParameter.h"

namespace editors {

// Height of a row that has no rule of its own: 124 for numbers, texts,
// options and fonts, 62 for switches, 124 for image and colour lists and 62
// for single images and colours, 0 for an unknown type.
double defaultEditorHeight(const ThemeParameter &p);
// Number and text rows: 124 with an empty list, then steps of 62 as list
// entries (40 points each) are added.
double listRowHeight(int entries);
// Colour rows: a list grows by 62 for every six entries; a single colour is 62.
double colourRowHeight(bool isList, int entries);

// Where the panel puts its rows. Two columns put each row into the shorter
// column (the other column on a tie) and leave nextSpaceMultiplier x height
// of room below it; one column stacks them.
struct PanelLayout {
  std::vector<QRectF> frames;
  double contentHeight = 0;
  QRectF separator;  // two columns only: the line between them
  bool hasSeparator = false;
};
PanelLayout layoutPanel(const std::vector<double> &heights, const std::vector<float> &spaceMultipliers,
                        double width, bool twoColumns);
// Panels at least this wide show two columns (two of 320 points or more).
constexpr int kTwoColumnWidth = 640;

// Colour list rows: grid position g (0 is the base colour, entry k is g = k+1)
// in rows of six.
QRectF colourSwatchFrame(int gridPosition);
QRectF colourRemoveFrame(int gridPosition);
// "+" sits one step right of the last swatch of `entries` list colours.
QRectF colourAddFrame(int entries);

// Timeline markers for slot k at position p in an editor of W x H.
double markerHeight(int slot, double editorHeight);
QRectF markerFrame(double position, int slot, double editorWidth, double editorHeight);
// The head's centre, in the editor's coordinates.
QPointF markerHeadCentre(const QRectF &frame);
// The nearest head strictly closer than 96 points to the point; ties go to the
// lower slot. -1 when none.
int pickMarker(const std::vector<QPointF> &headCentres, QPointF point);
// A horizontal move of dx (a tenth with fine-tuning) of a marker whose left
// edge is at x, on a track `trackWidth` wide.
struct MarkerMove {
  double x = 0;         // new left edge, 0 ... trackWidth
  double position = 0;  // new position, 0.0001 ... 1
};
MarkerMove moveMarker(double x, double dx, double trackWidth, bool fineTune);
// The sweep of a number marker's pie, radians clockwise from twelve o'clock;
// 0 when the range is empty.
double markerPieSweep(float value, float min, float max);

}  // namespace editors
