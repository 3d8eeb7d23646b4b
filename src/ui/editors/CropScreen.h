#pragma once
// The crop dialog: the picture in a frame of the wanted aspect, a zoom slider
// beside the wheel, dragging to move the picture, and OK and Cancel. It is
// modal to its window; OK (or Enter) hands back the framed part, Cancel (or
// Escape, or closing it) hands back nothing. The dialog deletes itself once
// it has answered.
#include <QDialog>
#include <QImage>
#include <functional>

#include "ui/editors/CropView.h"

class QLabel;
class QSlider;

class CropScreen : public QDialog {
  Q_OBJECT
 public:
  // Called once: the framed picture, or a null image on cancel.
  using Completion = std::function<void(const QImage &)>;
  CropScreen(const QImage &image, float aspectRatio, Completion completion, QWidget *parent = nullptr);

  // The picture as framed: a picture under 1080 pixels high is scaled up to
  // 1080 first, so a small picture still gives a usable part.
  static QImage workingPicture(const QImage &image);

  CropView *view() const { return view_; }
  QSlider *zoomSlider() const { return zoomSlider_; }
  // The part of the picture under the frame, as OK would hand it back.
  QImage framedPicture() const;

 public slots:
  void accept() override;
  void reject() override;

 private:
  void finish(const QImage &result);
  void showZoom(double zoom);
  CropView *view_ = nullptr;
  QSlider *zoomSlider_ = nullptr;
  QLabel *zoomLabel_ = nullptr;
  Completion completion_;
  bool finished_ = false;
};
