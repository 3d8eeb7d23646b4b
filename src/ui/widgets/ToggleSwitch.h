#pragma once
// An on/off switch: a rounded track with a knob, filled with the highlight
// colour and the knob at the right when on, dark with the knob at the left
// when off, and the word "On" or "Off" beside it. It is a check box to the
// keyboard (Space toggles) and to screen readers.
#include <QCheckBox>

class ToggleSwitch : public QCheckBox {
  Q_OBJECT
 public:
  explicit ToggleSwitch(QWidget *parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent *event) override;
  bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};
