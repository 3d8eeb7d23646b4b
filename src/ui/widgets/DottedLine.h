#pragma once
// A dotted separator line: the "dottedline" tile when wider than tall, the
// "dottedline_vert" tile otherwise.
#include <QWidget>

class DottedLine : public QWidget {
  Q_OBJECT
 public:
  explicit DottedLine(QWidget *parent = nullptr);

 protected:
  void paintEvent(QPaintEvent *event) override;
};
