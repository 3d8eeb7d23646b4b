#pragma once
// The picture being framed: a window of the wanted aspect in the middle of
// the view, the picture under it and a dark veil around it. The picture
// always covers the window; zoom goes from "just covers" (1) to 20 times
// that, about the window's centre, and dragging (or the arrow keys) moves
// the picture. The framing stays put when the view is resized.
#include <QImage>
#include <QWidget>

class CropView : public QWidget {
  Q_OBJECT
 public:
  CropView(const QImage &picture, float aspectRatio, QWidget *parent = nullptr);

  static constexpr double kMaxZoom = 20;

  const QImage &picture() const { return picture_; }
  double zoom() const { return zoom_; }
  void setZoom(double zoom);
  void zoomBy(double factor) { setZoom(zoom_ * factor); }
  // Moves the picture by (dx, dy) view pixels, as far as it still covers the
  // window.
  void panBy(double dx, double dy);

  // The window of `aspect` (height / width) as large as fits in `view`, less
  // a margin, centred.
  static QRectF windowFor(QSizeF view, float aspect);
  QRectF window() const { return windowFor(size(), aspect_); }
  // Where the picture is drawn in the view.
  QRectF pictureRect() const;
  // The part of the picture under the window, in its pixels.
  QRect cropRect() const;

 signals:
  void zoomChanged(double zoom);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  double scale() const;  // view pixels per picture pixel
  void keepCovered();
  QImage picture_;
  float aspect_;
  double zoom_ = 1;
  QPointF centre_;  // the picture point (in its pixels) at the window's centre
  QPointF lastDrag_;
};
