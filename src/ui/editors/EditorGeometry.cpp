/*
 * Pure geometry for the parameter editors: it takes heights and counts and returns sizes and
 * frames, with no widgets involved. It covers row heights by parameter type, the split of rows
 * into one or two panel columns, and the colour grid's swatch and button frames. It also places
 * timeline markers, picks one near a point and works out how a drag moves one. panelColumns and
 * layoutPanel use the same height-plus-extra rule, so columns chosen earlier can be handed back to
 * layoutPanel.
 */
#include "ui/editors/EditorGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace editors {

double defaultEditorHeight(const ThemeParameter &p) {
  switch (p.type) {
    case ParameterTypeFloat:
    case ParameterTypeString:
    case ParameterTypeFont:
      return kLineRowHeight;
    case ParameterTypeSwitch:
    case ParameterTypeOption:
      return kSmallRowHeight;
    case ParameterTypeImage:
    case ParameterTypeColour:
      return p.isList ? kGridRowHeight : kSmallRowHeight;
    default:
      // Types without a case get no height.
      return 0;
  }
}

double listRowHeight(int entries) {
  return kLineRowHeight + kEntryHeight * std::max(entries, 0);
}

double colourRowHeight(bool isList, int entries) {
  if (!isList) return kSmallRowHeight;
  // One more grid line for every six entries: 5 entries add none, 6 add one, 13 add two.
  return kGridRowHeight + kGridLineHeight * (std::max(entries, 0) / 6);
}

std::vector<int> panelColumns(const std::vector<double> &heights,
                              const std::vector<float> &spaceMultipliers) {
  std::vector<int> columns;
  columns.reserve(heights.size());
  double left = 0, right = 0;
  bool toLeft = true;
  for (size_t i = 0; i < heights.size(); ++i) {
    const double h = heights[i];
    // The gap below a row is its height times its multiplier; rows beyond the multipliers get no
    // gap.
    const double extra = h * (i < spaceMultipliers.size() ? spaceMultipliers[i] : 0.0f);
    columns.push_back(toLeft ? 0 : 1);
    (toLeft ? left : right) += h + extra;
    // The next row goes to the shorter column, and on a tie it switches sides. Heights 100, 50, 50
    // go left (100), right (50), right (100), giving columns 0, 1, 1; a fourth row would go left.
    toLeft = left != right ? left < right : !toLeft;
  }
  return columns;
}

PanelLayout layoutPanel(const std::vector<double> &heights, const std::vector<float> &spaceMultipliers,
                        double width, bool twoColumns, const std::vector<int> &columns) {
  PanelLayout out;
  out.frames.reserve(heights.size());
  if (!twoColumns) {
    double y = 0;
    for (double h : heights) {
      out.frames.emplace_back(0, y, width, h);
      y += h;
    }
    out.contentHeight = y;
    return out;
  }
  // A column list of the wrong length is ignored and the columns are worked out again.
  const std::vector<int> placed =
      columns.size() == heights.size() ? columns : panelColumns(heights, spaceMultipliers);
  double bottom[2] = {0, 0};
  for (size_t i = 0; i < heights.size(); ++i) {
    const double h = heights[i];
    const double extra = h * (i < spaceMultipliers.size() ? spaceMultipliers[i] : 0.0f);
    const int c = placed[i] ? 1 : 0;
    // Each column is half the width less one point, which leaves two points at the middle for the
    // separator.
    out.frames.emplace_back(c ? width / 2 + 1 : 0, bottom[c], width / 2 - 1, h);
    bottom[c] += h + extra;
  }
  out.contentHeight = std::max(bottom[0], bottom[1]);
  out.separator = QRectF(width / 2 - 1, 0, 2, out.contentHeight);
  out.hasSeparator = true;
  return out;
}

QRectF colourSwatchFrame(int g) {
  // g counts slots across the grid in rows of six, so g = 7 is row 1, column 1; the remove button
  // sits under its swatch at y 56.
  const int c = g % 6, r = g / 6;
  return {12.0 + kSwatchStep * c, 28.0 + kGridLineHeight * r, 26, 26};
}

QRectF colourRemoveFrame(int g) {
  const int c = g % 6, r = g / 6;
  return {12.0 + kSwatchStep * c, 56.0 + kGridLineHeight * r, 26, 22};
}

QRectF colourAddFrame(int entries) {
  // With two entries, slot 2 is at column 2 and the add button one step right, at column 3.
  if (entries <= 0) return colourSwatchFrame(1);
  const QRectF last = colourSwatchFrame(entries);
  return last.translated(kSwatchStep, 0);
}

double markerHeight(int slot, double editorHeight) {
  const float period = static_cast<float>(editorHeight) - 120.0f;
  // Markers are staggered 46 points per slot and wrap within the editor height less 120. With H
  // 300 the period is 180, so slot 4 gives 184 mod 180 = 4 and a height of 94. A period of 0 or
  // less gives every marker 90.
  const float stagger = period > 0 ? std::fmod(46.0f * static_cast<float>(slot), period) : 0.0f;
  return 90.0f + stagger;
}

QRectF markerFrame(double position, int slot, double W, double H) {
  return {(W - 50) * position, 0, 51, markerHeight(slot, H)};
}

QPointF markerHeadCentre(const QRectF &f) {
  // 25 right of the frame's left edge, so x = (W - 50) * position + 25, and 25 above its bottom.
  return {f.x() + 25, f.y() + f.height() - 25};
}

int pickMarker(const std::vector<QPointF> &centres, QPointF p) {
  int best = -1;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (size_t k = 0; k < centres.size(); ++k) {
    const double d = std::hypot(centres[k].x() - p.x(), centres[k].y() - p.y());
    // Only centres closer than 96 count. The nearest one wins, a tie keeps the earlier one, and -1
    // means none is near.
    if (d < 96 && d < bestDistance) {
      best = static_cast<int>(k);
      bestDistance = d;
    }
  }
  return best;
}

MarkerMove moveMarker(double x, double dx, double trackWidth, bool fineTune) {
  float step = static_cast<float>(dx);
  // Fine-tuning moves a tenth of the drag, so 30 points become 3.
  if (fineTune) step *= 0.1f;
  double nx = x + step;
  if (nx > trackWidth) nx = trackWidth;
  if (nx < 0) nx = 0;
  MarkerMove m;
  m.x = nx;
  // Position is at least 0.0001, so a marker at the left end never reads as 0.
  m.position = trackWidth > 0 ? std::max(nx / trackWidth, 0.0001) : 0.0001;
  return m;
}

double markerPieSweep(float value, float min, float max) {
  if (!(max != min)) return 0;
  // Equal bounds return 0 above; otherwise the sweep is the value's fraction of the range in
  // radians, so 5 in 0..10 gives π.
  return 2 * M_PI * (value - min) / (max - min);
}

}  // namespace editors
