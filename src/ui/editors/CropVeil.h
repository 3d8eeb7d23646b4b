#pragma once
// The veil of the crop screen: a dark grey over everything except a clear
// window, centred, of the size asked for.
#include <QWidget>

class CropVeil : public QWidget {
  Q_OBJECT
 public:
  explicit CropVeil(const QRect &frame, QWidget *parent = nullptr);
  void setSize(QSizeF size);
  QRectF getCoverRect() const { return coverRect_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QSizeF size_;
  QRectF coverRect_;
};
