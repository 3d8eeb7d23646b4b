/*
 * Shows the stored settings as controls and writes every change straight to SettingsStore. The
 * constructor builds the form and loads the stored values with signals blocked, so loading writes
 * nothing back. Only after loading does it connect each control to its slot. Each slot stores the
 * new value, and all except quality emit settingsChanged. The fade time label is placed by hand
 * over the slider's thumb on every row resize, every show and every value change. The fade colour
 * picker is built on first use, previews each colour as it changes, and restores the starting
 * colour when cancelled.
 */
#include "ui/screens/SettingsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <cmath>

#include "export/ExportQuality.h"
#include "persistence/SettingsStore.h"
#include "ui/widgets/OnScreen.h"
#include "ui/widgets/Popup.h"

namespace {

QColor toQColor(const Colour &c) {
  // The Colour fields are used as fractions from 0 to 1, as fromRgbF expects.
  return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

Colour fromQColor(const QColor &c) {
  return Colour{float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF())};
}

// A row of radio buttons, the desktop form of a segmented control (screen
// readers announce them as one choice of several); button i stands for value i.
QButtonGroup *segments(QWidget *owner, QHBoxLayout *row, const QStringList &titles) {
  // The group is parented to the owner, so it is deleted with the dialog. Being exclusive keeps
  // exactly one button checked once any is checked.
  auto *group = new QButtonGroup(owner);
  group->setExclusive(true);
  row->setSpacing(12);
  for (int i = 0; i < titles.size(); ++i) {
    auto *button = new QRadioButton(titles[i], owner);
    group->addButton(button, i);
    row->addWidget(button);
  }
  // The trailing stretch keeps the buttons packed to the left.
  row->addStretch(1);
  return group;
}

void check(QButtonGroup *group, int id) {
  // Group signals are blocked while the button is checked. An id with no button checks nothing and
  // leaves the group as it was.
  const QSignalBlocker block(group);
  if (QAbstractButton *b = group->button(id)) b->setChecked(true);
}

}  // namespace

SettingsDialog::SettingsDialog(QWidget *parent) : QDialog(parent) {
  setWindowTitle("Settings");
  setObjectName("settings");
  auto *form = new QFormLayout;
  form->setRowWrapPolicy(QFormLayout::DontWrapRows);
  form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto *qualityRow = new QHBoxLayout;
  quality_ =
      segments(this, qualityRow, {exportQualityLabel(0), exportQualityLabel(1), exportQualityLabel(2)});
  form->addRow("Master video size", qualityRow);

  auto *curveRow = new QHBoxLayout;
  curve_ = segments(this, curveRow, {"Linear", "Smooth", "Fast start", "Slow start"});
  form->addRow("Transition curve", curveRow);

  auto *factorRow = new QHBoxLayout;
  factor_ = new QSlider(Qt::Horizontal, this);
  factor_->setRange(0, kFactorSteps);
  factorLabel_ = new QLabel(this);
  // The minimum width is fixed to a four-digit text, so the slider does not jump as the label's
  // text changes.
  factorLabel_->setMinimumWidth(fontMetrics().horizontalAdvance("0.000"));
  factorRow->addWidget(factor_);
  factorRow->addWidget(factorLabel_);
  form->addRow("Transition length", factorRow);

  zoom_ = new QCheckBox("Pictures pulse with the music", this);
  form->addRow("Zoom", zoom_);

  fade_ = new QCheckBox("Fade in at the start, out at the end", this);
  form->addRow("Fade", fade_);

  // The fade time's label rides above the slider's thumb.
  fadeTimeRow_ = new QWidget(this);
  fadeTime_ = new QSlider(Qt::Horizontal, fadeTimeRow_);
  // The slider counts hundredths of a second: 0 to 500 for the five-second limit.
  fadeTime_->setRange(0, int(std::lround(kMaxFadeSeconds * 100)));
  fadeTimeLabel_ = new QLabel(fadeTimeRow_);
  fadeTimeLabel_->setAlignment(Qt::AlignCenter);
  fadeTimeLabel_->setFixedWidth(fontMetrics().horizontalAdvance("00.00s") + 8);
  fadeTimeLabel_->setFixedHeight(fontMetrics().height());
  // The row has no layout, so its minimum height must hold the label stacked above the slider.
  fadeTimeRow_->setMinimumHeight(fadeTimeLabel_->height() + fadeTime_->sizeHint().height() + 2);
  // Resizes of the row arrive in eventFilter, which places the slider and label by hand.
  fadeTimeRow_->installEventFilter(this);
  form->addRow("Fade time", fadeTimeRow_);

  fadeColour_ = new QPushButton(this);
  fadeColour_->setFixedSize(48, 24);
  fadeColour_->setAutoDefault(false);
  fadeColour_->setToolTip("Choose the fade colour");
  auto *colourRow = new QHBoxLayout;
  colourRow->addWidget(fadeColour_);
  colourRow->addStretch();
  form->addRow("Fade colour", colourRow);

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addStretch();
  layout->addWidget(buttons);

  // The stored values.
  check(quality_, std::clamp(SettingsStore::getQualityValue(), 0, 2));
  check(curve_, SettingsStore::getTransitionCurveType());
  {
    // With these blockers, setting the stored values does not run the change slots, which would
    // write them back and emit settingsChanged during construction.
    const QSignalBlocker b1(factor_), b2(zoom_), b3(fade_), b4(fadeTime_);
    // For example, a stored factor of 0.5 becomes slider step 50.
    factor_->setValue(int(std::lround(SettingsStore::getDefaultTransitionFactor() * kFactorSteps)));
    zoom_->setChecked(SettingsStore::getDefaultZoomFlag());
    fade_->setChecked(SettingsStore::getFadeState());
    fadeTime_->setValue(int(std::lround(SettingsStore::getFadeTime() * 100)));
  }
  // The labels are filled here because the blocked valueChanged did not reach the slots that
  // normally set them.
  factorLabel_->setText(QString::asprintf("%.2f", SettingsStore::getDefaultTransitionFactor()));
  fadeTimeLabel_->setText(fadeTimeText(SettingsStore::getFadeTime()));
  paintSwatch(toQColor(SettingsStore::getFadeColour()));

  connect(quality_, &QButtonGroup::idClicked, this, &SettingsDialog::qualityChanged);
  connect(curve_, &QButtonGroup::idClicked, this, &SettingsDialog::transCurveChange);
  connect(factor_, &QSlider::valueChanged, this, &SettingsDialog::transitionFactorChange);
  connect(zoom_, &QCheckBox::toggled, this, &SettingsDialog::zoomFlagChange);
  connect(fade_, &QCheckBox::toggled, this, &SettingsDialog::fadeFlagChange);
  connect(fadeTime_, &QSlider::valueChanged, this, &SettingsDialog::fadeTimeChange);
  connect(fadeColour_, &QPushButton::clicked, this, &SettingsDialog::showColourChooser);

  // The dialog is at least 460 px wide; the height stays at the size hint.
  resize(sizeHint().expandedTo(QSize(460, 0)));
}

QString SettingsDialog::fadeTimeText(double seconds) {
  return QString::asprintf("%.2fs", seconds);
}

void SettingsDialog::showNear(QWidget *anchor) {
  showAbove(this, anchor);
}

void SettingsDialog::qualityChanged(int quality) {
  // No settingsChanged is emitted here.
  SettingsStore::setQuality(quality);
}

void SettingsDialog::transCurveChange(int curve) {
  SettingsStore::setTransitionCurveType(curve);
  // The preview shows the new easing at once, also while stopped.
  emit settingsChanged();
}

void SettingsDialog::transitionFactorChange(int steps) {
  // The slider step is turned back into a factor: step 37 stores 0.37 and shows "0.37".
  const float factor = float(steps) / kFactorSteps;
  SettingsStore::setDefaultTransitionFactor(factor);
  factorLabel_->setText(QString::asprintf("%.2f", double(factor)));
  emit settingsChanged();
}

void SettingsDialog::zoomFlagChange(bool on) {
  SettingsStore::setDefaultZoomFlag(on);
  emit settingsChanged();
}

void SettingsDialog::fadeFlagChange(bool on) {
  SettingsStore::setFadeState(on);
  emit settingsChanged();
}

void SettingsDialog::fadeTimeChange(int hundredths) {
  // For example, 250 hundredths stores 2.5 seconds.
  const float seconds = float(hundredths) / 100.0f;
  SettingsStore::setFadeTime(seconds);
  // This call also rewrites the label text, then moves the label over the thumb's new position.
  placeFadeTimeLabel();
  emit settingsChanged();
}

void SettingsDialog::showColourChooser() {
  // picker_ is a QPointer and the picker deletes itself when closed, so after deletion this test
  // finds null and builds a new one.
  if (!picker_) {
    picker_ = new QColorDialog(this);
    picker_->setWindowTitle("Fade colour");
    picker_->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
    picker_->setWindowModality(Qt::WindowModal);
    picker_->setAttribute(Qt::WA_DeleteOnClose);
    // Changes show at once; Cancel (or Escape) puts the colour back.
    connect(picker_, &QColorDialog::currentColorChanged, this, &SettingsDialog::colourPicked);
    // On Cancel, the swatch and the stored colour both go back to the colour held when the picker
    // opened, and the preview is told.
    connect(picker_, &QDialog::rejected, this, [this] {
      paintSwatch(toQColor(pickerStart_));
      SettingsStore::setFadeColour(pickerStart_);
      emit settingsChanged();
    });
  }
  // The starting colour is taken at each opening, so Cancel undoes only the changes made since
  // then.
  pickerStart_ = SettingsStore::getFadeColour();
  {
    // The blocker keeps this initial colour from reaching colourPicked as if the user had chosen
    // it.
    const QSignalBlocker block(picker_);
    picker_->setCurrentColor(toQColor(pickerStart_));
  }
  widgets::placeOnScreen(picker_, fadeColour_);
  picker_->show();
  picker_->raise();
}

void SettingsDialog::colourPicked(const QColor &colour) {
  // The picker may report one colour more than once.
  if (!colour.isValid() || colour == fadeColour_->property("colour").value<QColor>()) return;
  paintSwatch(colour);
  SettingsStore::setFadeColour(fromQColor(colour));
  emit settingsChanged();
}

void SettingsDialog::paintSwatch(const QColor &colour) {
  // The colour over a checkerboard would need painting; a border shows the
  // swatch even when the colour is the dialog's own.
  fadeColour_->setStyleSheet(QString("QPushButton { background-color: %1; border: 2px solid palette(text); "
                                     "border-radius: 2px; }")
                                 .arg(colour.name(QColor::HexArgb)));
  // This property is what colourPicked compares against to skip repeats.
  fadeColour_->setProperty("colour", colour);
}

void SettingsDialog::placeFadeTimeLabel() {
  fadeTimeLabel_->setText(fadeTimeText(fadeTime_->value() / 100.0));
  // The slider under the label, inset by half a label on both sides so the
  // label centred over the thumb always fits.
  const int labelHeight = fadeTimeLabel_->height(), inset = fadeTimeLabel_->width() / 2;
  // The slider sits under the label and is inset by half the label's width on each side. With a 60
  // px label in a 300 px row, it starts at x 30 and is 240 px wide.
  fadeTime_->setGeometry(inset, labelHeight, std::max(0, fadeTimeRow_->width() - 2 * inset),
                         fadeTimeRow_->height() - labelHeight);
  QStyleOptionSlider option;
  option.initFrom(fadeTime_);
  option.orientation = Qt::Horizontal;
  option.minimum = fadeTime_->minimum();
  option.maximum = fadeTime_->maximum();
  option.sliderPosition = fadeTime_->sliderPosition();
  option.sliderValue = fadeTime_->value();
  option.rect = fadeTime_->rect();
  const QRect handle =
      fadeTime_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, fadeTime_);
  // The style gives the handle rectangle in the slider's own coordinates, so the slider's x is
  // added to get row coordinates.
  const int centre = fadeTime_->x() + handle.center().x();
  fadeTimeLabel_->move(centre - fadeTimeLabel_->width() / 2, 0);
}

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event) {
  // Only resizes of the fade time row re-place the label; every event still goes on to the base
  // filter.
  if (watched == fadeTimeRow_ && event->type() == QEvent::Resize) placeFadeTimeLabel();
  return QDialog::eventFilter(watched, event);
}

void SettingsDialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Placing again after showing uses the real sizes that layout gives the row once it is visible.
  placeFadeTimeLabel();
}
