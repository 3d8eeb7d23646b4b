#pragma once
// The arithmetic of the editing panel, kept apart from the widgets so it can be
// checked on its own: row heights, the column layout of the panel, the colour
// swatch grid and the timeline markers.
#include <QPointF>
#include <QRectF>
#include <vector>

#include "parameters/ThemeParameter.h"

namespace editors {

// Rows are sized for a mouse: a name line over one line of controls.
constexpr double kLineRowHeight = 56;   // numbers, texts, fonts
constexpr double kSmallRowHeight = 40;  // switches, options, single colours and pictures
constexpr double kEntryHeight = 32;     // each further list value of a number or text row
constexpr double kGridRowHeight = 84;   // colour and picture lists: swatches over remove buttons
constexpr double kGridLineHeight = 52;  // each further line of six colours
constexpr double kSwatchStep = 32;      // from one swatch or thumbnail to the next

// Height of a row that has no rule of its own: kLineRowHeight for numbers,
// texts and fonts, kSmallRowHeight for switches, options and single images and
// colours, kGridRowHeight for image and colour lists, 0 for an unknown type.
double defaultEditorHeight(const ThemeParameter &p);
// Number and text rows: a line for the own value, then one per list entry.
double listRowHeight(int entries);
// Colour rows: a list grows by one grid line for every six entries.
double colourRowHeight(bool isList, int entries);

// Which column (0 left, 1 right) each row goes to: the shorter column (the
// other column on a tie), counting nextSpaceMultiplier x height of room below
// a row. The panel decides this from the rows' heights without list values,
// so a row keeps its column while values are added or removed.
std::vector<int> panelColumns(const std::vector<double> &heights, const std::vector<float> &spaceMultipliers);
// Where the panel puts its rows: one column stacks them; two columns stack
// each column's rows as `columns` says (panelColumns of `heights` when it is
// not given).
struct PanelLayout {
  std::vector<QRectF> frames;
  double contentHeight = 0;
  QRectF separator;  // two columns only: the line between them
  bool hasSeparator = false;
};
PanelLayout layoutPanel(const std::vector<double> &heights, const std::vector<float> &spaceMultipliers,
                        double width, bool twoColumns, const std::vector<int> &columns = {});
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
