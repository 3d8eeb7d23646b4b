#pragma once
// A horizontal slider over a float range, 10000 steps from min to max. It
// reports while dragging, or only when released when tracking is off.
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
};
