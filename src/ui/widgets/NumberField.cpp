/*
 * Keeps a FloatSlider and a spin box in step, both in the shown unit, without echoing changes back
 * and forth. A slider change is written into the field with the field's signals blocked. A typed
 * value goes into the slider through setFloatValue, which blocks the slider's signals. So each
 * user edit gives one valueEdited, and setValue gives none.
 */
#include "ui/widgets/NumberField.h"

#include <QResizeEvent>
#include <QWheelEvent>
#include <cmath>

namespace {

// The number field turns with the wheel only once it has the focus, like the
// slider: otherwise the wheel scrolls the panel.
class FieldSpinBox : public QDoubleSpinBox {
 public:
  using QDoubleSpinBox::QDoubleSpinBox;

 protected:
  void wheelEvent(QWheelEvent *event) override {
    if (!hasFocus()) {
      event->ignore();
      return;
    }
    QDoubleSpinBox::wheelEvent(event);
  }
};

}  // namespace

NumberField::NumberField(float min, float max, float value, double scale, int decimals, const QString &suffix,
                         QWidget *parent)
    : QWidget(parent), scale_(scale) {
  slider_ = new FloatSlider(min, max, value, this);
  slider_->setUnit(scale, decimals, suffix);
  spin_ = new FieldSpinBox(this);
  spin_->setFocusPolicy(Qt::StrongFocus);
  spin_->setDecimals(decimals);
  spin_->setRange(double(std::min(min, max)) * scale, double(std::max(min, max)) * scale);
  // A hundredth of the shown range, but never finer than the last shown digit: a range of 0 to 0.5
  // with 2 decimals gives max(0.005, 0.01) = 0.01.
  spin_->setSingleStep(std::max((spin_->maximum() - spin_->minimum()) / 100.0, std::pow(10.0, -decimals)));
  spin_->setSuffix(suffix);
  // With keyboard tracking off, valueChanged fires on Enter or when focus leaves, not on every
  // keystroke.
  spin_->setKeyboardTracking(false);
  spin_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  spin_->setAccelerated(true);
  showInField(value);
  connect(slider_, &FloatSlider::floatValueChanged, this, [this](float v) {
    showInField(v);
    emit valueEdited(v);
  });
  // Pressing and releasing the knob marks out one drag, so listeners can group the edits that come
  // in between.
  connect(slider_, &QSlider::sliderPressed, this, &NumberField::editBegan);
  connect(slider_, &QSlider::sliderReleased, this, &NumberField::editEnded);
  connect(spin_, &QDoubleSpinBox::valueChanged, this, [this](double shown) {
    const float v = static_cast<float>(shown / scale_);
    slider_->setFloatValue(v);
    emit valueEdited(v);
  });
}

void NumberField::setValue(float value) {
  // While the knob is held, an outside value is dropped so it does not pull the knob away from the
  // pointer.
  if (slider_->isSliderDown()) return;
  slider_->setFloatValue(value);
  // A field that has the focus keeps whatever the user is typing.
  if (!spin_->hasFocus()) showInField(value);
}

void NumberField::showInField(float value) {
  const QSignalBlocker block(spin_);
  spin_->setValue(double(value) * scale_);
}

void NumberField::setAccessibleNames(const QString &name) {
  // Names stay unique: the slider carries the name, the field says it is
  // the same value to type.
  slider_->setAccessibleName(name);
  spin_->setAccessibleName(QStringLiteral("%1, number").arg(name));
  slider_->setToolTip(name);
}

void NumberField::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  const int w = width(), h = height();
  // The field takes at most kFieldWidth or half the width, and the slider takes the rest less an 8
  // px gap: at width 150 the field is 75 and the slider 67.
  const int field = std::min(kFieldWidth, w / 2);
  slider_->setGeometry(0, 0, w - field - 8, h);
  spin_->setGeometry(w - field, 0, field, h);
}
