#pragma once
// A horizontal slider over a float range, 10000 steps from min to max. It
// reports while dragging, or only when released when tracking is off. Screen
// readers get its value in the unit it is shown in ("25.6 %"), not in steps.
#include <QSlider>

class FloatSlider : public QSlider {
  Q_OBJECT
 public:
  FloatSlider(float min, float max, float value, QWidget *parent = nullptr);
  static constexpr int kSteps = 10000;

  float floatValue() const;
  void setFloatValue(float value);
  float minimumValue() const { return min_; }
  float maximumValue() const { return max_; }

  // How the value is shown: stored value x scale, with decimals and suffix.
  void setUnit(double scale, int decimals, const QString &suffix);
  // A stored value in the shown unit, rounded as shown.
  double shownValue(float value) const;
  QString shownText() const;
  // A value set from outside (assistive technology), in the shown unit:
  // moves the slider and reports it as the user's change.
  void setShownValue(double shown);

 signals:
  void floatValueChanged(float value);

 protected:
  // The wheel scrolls the panel; it turns a slider only once the slider has
  // the keyboard focus.
  void wheelEvent(QWheelEvent *event) override;

 private:
  float min_, max_;
  float exact_;  // the value given, until the slider is moved
  bool exactValid_ = true;
  double scale_ = 1;
  int decimals_ = 2;
  QString suffix_;
};
