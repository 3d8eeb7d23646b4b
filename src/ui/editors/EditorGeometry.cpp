#include "ui/editors/EditorGeometry.h"

#include <cmath>
#include <limits>

namespace editors {

double defaultEditorHeight(const ThemeParameter &p) {
  switch (p.type) {
    case ParameterTypeFloat:
    case ParameterTypeString:
    case ParameterTypeOption:
    case ParameterTypeFont:
      return 124;
    case ParameterTypeSwitch:
      return 62;
    case ParameterTypeImage:
    case ParameterTypeColour:
      return p.isList ? 124 : 62;
    default:
      return 0;
  }
}

double listRowHeight(int entries) {
  if (entries <= 0) return 124;
  // Whole steps of 62 covering 40 points per entry, plus one step.
  const float used = 40.0f * static_cast<float>(entries);
  return used - std::fmod(used, 62.0f) + 62.0f + 124.0f;
}

double colourRowHeight(bool isList, int entries) {
  if (!isList) return 62;
  return 124 + 62 * (std::max(entries, 0) / 6);
}

PanelLayout layoutPanel(const std::vector<double> &heights, const std::vector<float> &spaceMultipliers,
                        double width, bool twoColumns) {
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
  double left = 0, right = 0;
  bool toLeft = true;
  for (size_t i = 0; i < heights.size(); ++i) {
    const double h = heights[i];
    const double extra = h * (i < spaceMultipliers.size() ? spaceMultipliers[i] : 0.0f);
    if (toLeft) {
      out.frames.emplace_back(0, left, width / 2 - 1, h);
      left += h + extra;
    } else {
      out.frames.emplace_back(width / 2 + 1, right, width / 2 - 1, h);
      right += h + extra;
    }
    toLeft = left != right ? left < right : !toLeft;
  }
  out.contentHeight = std::max(left, right);
  out.separator = QRectF(width / 2 - 1, 0, 2, out.contentHeight);
  out.hasSeparator = true;
  return out;
}

QRectF colourSwatchFrame(int g) {
  const int c = g % 6, r = g / 6;
  return {30.0 + 35 * c, 43.0 + 62 * r, 30, 30};
}

QRectF colourRemoveFrame(int g) {
  const int c = g % 6, r = g / 6;
  return {30.0 + 35 * c, 73.0 + 62 * r, 30, 30};
}

QRectF colourAddFrame(int entries) {
  if (entries <= 0) return {65, 43, 30, 30};
  const QRectF last = colourSwatchFrame(entries);
  return last.translated(35, 0);
}

double markerHeight(int slot, double editorHeight) {
  const float period = static_cast<float>(editorHeight) - 120.0f;
  const float stagger = period > 0 ? std::fmod(46.0f * static_cast<float>(slot), period) : 0.0f;
  return 90.0f + stagger;
}

QRectF markerFrame(double position, int slot, double W, double H) {
  return {(W - 50) * position, 0, 51, markerHeight(slot, H)};
}

QPointF markerHeadCentre(const QRectF &f) {
  return {f.x() + 25, f.y() + f.height() - 25};
}

int pickMarker(const std::vector<QPointF> &centres, QPointF p) {
  int best = -1;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (size_t k = 0; k < centres.size(); ++k) {
    const double d = std::hypot(centres[k].x() - p.x(), centres[k].y() - p.y());
    if (d < 96 && d < bestDistance) {
      best = static_cast<int>(k);
      bestDistance = d;
    }
  }
  return best;
}

MarkerMove moveMarker(double x, double dx, double trackWidth, bool fineTune) {
  float step = static_cast<float>(dx);
  if (fineTune) step *= 0.1f;
  double nx = x + step;
  if (nx > trackWidth) nx = trackWidth;
  if (nx < 0) nx = 0;
  MarkerMove m;
  m.x = nx;
  m.position = trackWidth > 0 ? std::max(nx / trackWidth, 0.0001) : 0.0001;
  return m;
}

double markerPieSweep(float value, float min, float max) {
  if (!(max != min)) return 0;
  return 2 * M_PI * (value - min) / (max - min);
}

}  // namespace editors
