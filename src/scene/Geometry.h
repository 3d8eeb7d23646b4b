#pragma once
// Plain geometry values of the view toolkit, the themes and the export.
// Points are view units; during an export one point is one pixel. Colour
// lives with the parameters, the lowest layer that uses it.
#include "parameters/Colour.h"

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point &) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size &) const = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  Rect() = default;
  Rect(double x_, double y_, double w_, double h_) : x(x_), y(y_), width(w_), height(h_) {}
  Rect(Point origin, Size size) : x(origin.x), y(origin.y), width(size.width), height(size.height) {}

  Point origin() const { return {x, y}; }
  Size size() const { return {width, height}; }
  double midX() const { return x + width * 0.5; }
  double midY() const { return y + height * 0.5; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  bool operator==(const Rect &) const = default;
};
