/*
 * Maps a float range onto QSlider's integer positions and keeps the exact float it was given until
 * the user moves the knob. setFloatValue sets the position with signals blocked and stores the
 * exact value. A user move fires valueChanged, which drops the exact value and reports the float
 * worked out from the position. An accessibility factory, installed once, hands screen readers a
 * value interface that reads and writes in the shown unit.
 */
#include "ui/widgets/FloatSlider.h"

#include <QAccessibleWidget>
#include <QWheelEvent>
#include <cmath>

#include "ui/editors/EditorStyle.h"

namespace {

// The slider as screen readers see it: its value, range and step in the
// shown unit.
class FloatSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit FloatSliderAccessible(FloatSlider *slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

  void *interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return slider()->shownText();
    return QAccessibleWidget::text(t);
  }
  QVariant currentValue() const override { return slider()->shownValue(slider()->floatValue()); }
  void setCurrentValue(const QVariant &value) override { slider()->setShownValue(value.toDouble()); }
  QVariant maximumValue() const override {
    return slider()->shownValue(std::max(slider()->minimumValue(), slider()->maximumValue()));
  }
  QVariant minimumValue() const override {
    return slider()->shownValue(std::min(slider()->minimumValue(), slider()->maximumValue()));
  }
  QVariant minimumStepSize() const override {
    // A hundredth of the shown range: for example, a shown range of 0 to 100 gives a step of 1.
    return (maximumValue().toDouble() - minimumValue().toDouble()) / 100.0;
  }

 private:
  FloatSlider *slider() const { return static_cast<FloatSlider *>(widget()); }
};

// Only FloatSlider widgets get this interface; null leaves every other class to Qt's other
// factories.
QAccessibleInterface *sliderInterface(const QString &className, QObject *object) {
  if (className == QLatin1String("FloatSlider") && object && object->isWidgetType())
    return new FloatSliderAccessible(static_cast<FloatSlider *>(object));
  return nullptr;
}

}  // namespace

FloatSlider::FloatSlider(float min, float max, float value, QWidget *parent)
    : QSlider(Qt::Horizontal, parent), min_(min), max_(max), exact_(value) {
  // A function-local static is initialised once, so the first slider installs the factory for the
  // whole process.
  static const bool factoryInstalled = (QAccessible::installFactory(sliderInterface), true);
  Q_UNUSED(factoryInstalled);
  // An empty or reversed range collapses to the single position 0, and floatValue then reports
  // min_.
  setRange(0, max_ > min_ ? kSteps : 0);
  // Arrow keys move 100 positions (1% of the range) and page keys move 1000 (10%).
  setSingleStep(kSteps / 100);
  setPageStep(kSteps / 10);
  setStyleSheet(editors::sliderStyleSheet());
  setFocusPolicy(Qt::StrongFocus);
  setFloatValue(value);
  // Runs only for moves that did not come from setFloatValue, because that call blocks signals.
  connect(this, &QSlider::valueChanged, this, [this](int) {
    exactValid_ = false;
    emit floatValueChanged(floatValue());
  });
}

float FloatSlider::floatValue() const {
  if (exactValid_) return exact_;
  if (!(max_ > min_)) return min_;
  // For example, with min 0, max 2 and position 2500, this gives 0 + 2 × 2500 / 10000 = 0.5.
  return min_ + (max_ - min_) * static_cast<float>(value()) / kSteps;
}

void FloatSlider::setFloatValue(float v) {
  // Blocked, so a value set by code neither reports itself as an edit nor clears the exact value
  // stored below.
  const QSignalBlocker block(this);
  int pos = 0;
  if (max_ > min_)
    pos = static_cast<int>(std::lround((std::clamp(v, min_, max_) - min_) / (max_ - min_) * kSteps));
  setValue(pos);
  exact_ = v;
  exactValid_ = true;
}

void FloatSlider::setUnit(double scale, int decimals, const QString &suffix) {
  // A scale that is not positive becomes 1, so setShownValue never divides by zero or flips the
  // sign.
  scale_ = scale > 0 ? scale : 1;
  decimals_ = decimals;
  suffix_ = suffix;
}

double FloatSlider::shownValue(float value) const {
  const double unit = std::pow(10.0, decimals_);
  // The value is rounded to the shown digits: 0.256 with scale 100 and 1 decimal gives 25.6.
  return std::round(double(value) * scale_ * unit) / unit;
}

QString FloatSlider::shownText() const {
  return QString::number(shownValue(floatValue()), 'f', decimals_) + suffix_;
}

void FloatSlider::setShownValue(double shown) {
  // Converts back to the stored unit and clamps into the range, whichever bound is the larger.
  const float v = std::clamp(static_cast<float>(shown / scale_), std::min(min_, max_), std::max(min_, max_));
  setFloatValue(v);
  // Emitted by hand because setFloatValue blocks the slider's own signals.
  emit floatValueChanged(v);
}

void FloatSlider::wheelEvent(QWheelEvent *event) {
  if (!hasFocus()) {
    // An ignored wheel event goes on to the parent, so the surrounding panel scrolls.
    event->ignore();
    return;
  }
  QSlider::wheelEvent(event);
}
