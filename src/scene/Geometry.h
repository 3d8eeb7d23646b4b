#pragma once
// Plain geometry and colour values shared by the view toolkit, the themes and
// the parameters. Points are view units; during an export one point is one
// pixel.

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

// Red, green, blue and alpha in 0...1.
struct Colour {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;
  bool operator==(const Colour &) const = default;
};
