#pragma once
// A slider with a number field beside it: the field shows the slider's value
// in its unit and takes a typed value (Enter or leaving the field applies
// it). Either one reports the new value through valueEdited.
#include <QDoubleSpinBox>
#include <QWidget>

#include "ui/widgets/FloatSlider.h"

class NumberField : public QWidget {
  Q_OBJECT
 public:
  // Shown value = stored value x scale, with `decimals` and a unit suffix.
  NumberField(float min, float max, float value, double scale, int decimals, const QString &suffix,
              QWidget *parent = nullptr);

  FloatSlider *slider() const { return slider_; }
  QDoubleSpinBox *spinBox() const { return spin_; }
  float value() const { return slider_->floatValue(); }
  // Shows a value (no signal); a slider being dragged keeps what it shows.
  void setValue(float value);
  // Both controls' accessible names follow this one.
  void setAccessibleNames(const QString &name);

  static constexpr int kFieldWidth = 92;

 signals:
  void valueEdited(float value);
  void editBegan();
  void editEnded();

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  void showInField(float value);
  FloatSlider *slider_ = nullptr;
  QDoubleSpinBox *spin_ = nullptr;
  double scale_ = 1;
};
