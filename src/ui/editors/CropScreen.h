#pragma once
// The crop screen: covers the window with the picture and a veil whose clear
// window has the wanted aspect. The wheel (or + and -) zooms, dragging pans,
// and the picture always covers the window. Enter or the tick accepts (the
// part under the window is handed back), Esc or the cross cancels.
#include <QImage>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "ui/editors/CropVeil.h"

class CropScreen : public QWidget {
  Q_OBJECT
 public:
  // Called once: the framed picture, or a null image on cancel.
  using Completion = std::function<void(const QImage &)>;
  CropScreen(const QRect &frame, const QImage &image, float aspectRatio, Completion completion,
             QWidget *parent = nullptr);

  void accept();
  void cancel();
  // Zoom by `delta` (clamped to minZoom ... 20) / pan by (dx, dy) points.
  void zoomBy(double delta);
  void panBy(double dx, double dy);
  void updateOrigImage();

  // The picture's displayed rectangle inside a view of `bounds` showing a
  // picture of `image` size fitted whole.
  static QRectF getImageRect(QSizeF bounds, QSizeF image);
  // The crop window for a screen of `screen` size and an aspect.
  static QSizeF coverSize(QSizeF screen, float aspectRatio);
  // The pixel rectangle of the picture under the window.
  static QRect cropRect(const QRectF &imageViewFrame, QSize picture, const QRectF &window);

  double zoom() const { return zoom_; }
  double minZoom() const { return minZoom_; }
  QRectF imageViewFrame() const { return imageFrame_; }
  QImage origImage() const { return origImage_; }
  CropVeil *coverView() const { return coverView_; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  void finish(const QImage &result);
  CropVeil *coverView_ = nullptr;
  QPushButton *acceptButton_ = nullptr;
  QPushButton *cancelButton_ = nullptr;
  Completion completionHandler_;
  QImage origImage_;
  double zoom_ = 1, minZoom_ = 1;
  double offsx_ = 0, offsy_ = 0;
  QRect initialFrame_;
  QRectF imageFrame_;
  QPointF lastDrag_;
  bool finished_ = false;
};
