#pragma once
// Shows the theme's frames: the largest picture of the movie's shape (16:9
// unless set: square, portrait, vertical) that fits the widget, centred on
// black. The frames are drawn for the widget's size in device
// pixels (pixelSize), so each one is painted pixel for pixel, sharp on
// high-density screens, straight from the image it came in (no copy).
//
// When the widget's size changes it asks for frames of the new size through
// pixelSizeChanged, at most once per 100 ms while the window is being
// resized (the last size always follows); until they arrive the last frame
// is scaled to fit.
#include <QImage>
#include <QSize>
#include <QTimer>
#include <QWidget>

class PreviewWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kResizeIntervalMs = 100;

  explicit PreviewWidget(QWidget *parent = nullptr);

  // The rectangle the frame fills, in widget coordinates.
  QRectF pictureRect() const;
  // The frame size the widget wants, in device pixels.
  QSize pixelSize() const;
  const QImage &frame() const { return frame_; }
  // How many frames have been painted since the widget was made.
  int paintedFrames() const { return painted_; }

  // The largest 16:9 rectangle inside `area`, centred in it.
  static QRectF fit16by9(const QRectF &area);
  // The largest rectangle of shape's proportions inside `area`, centred.
  static QRectF fitShape(const QRectF &area, QSize shape);
  // The movie's width and height (only their ratio counts); the frames
  // asked for follow at once.
  void setShape(QSize shape);
  QSize shape() const { return shape_; }

  QSize sizeHint() const override { return QSize(1024, 576); }

 public slots:
  void setFrame(const QImage &frame);

 signals:
  void pixelSizeChanged(QSize pixels);
  // A frame of the widget's own size has been painted for the first time.
  void firstFramePainted();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;

 private:
  void sizeMayHaveChanged();
  void announceSize();

  QImage frame_;
  QSize shape_{16, 9};
  QSize announced_;
  QTimer throttle_;
  bool pending_ = false;
  int painted_ = 0;
  bool exactPainted_ = false;
  bool keyboardFocus_ = false;
};
