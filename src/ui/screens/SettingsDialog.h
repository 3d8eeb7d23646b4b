#pragma once
// The settings: export quality, transition curve, default transition factor,
// zoom, and the fade at both ends of the video (on/off, time, colour).
//
// Every change is written to the settings store at once, so closing needs no
// save step. Changes that show in the preview are announced with
// settingsChanged(); the quality is read when a movie is next exported and is
// not announced.
#include <QColorDialog>
#include <QDialog>
#include <QPointer>

#include "parameters/Colour.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SettingsDialog(QWidget *parent = nullptr);

  // Slider scales: the transition factor in hundredths, the fade time in
  // hundredths of a second up to kMaxFadeSeconds.
  static constexpr int kFactorSteps = 100;
  static constexpr double kMaxFadeSeconds = 5.0;

  // Opens beside `anchor` (the window's Settings button) when given.
  void showNear(QWidget *anchor);

  // The fade time as the label shows it: "%.2fs".
  static QString fadeTimeText(double seconds);

  // --- the controls, for the window and the tests
  QButtonGroup *qualityChooser() const { return quality_; }
  QButtonGroup *transCurveChooser() const { return curve_; }
  QSlider *transitionFactor() const { return factor_; }
  QCheckBox *zoomSwitch() const { return zoom_; }
  QCheckBox *fadeSwitch() const { return fade_; }
  QSlider *fadeTime() const { return fadeTime_; }
  QLabel *fadeTimeLabel() const { return fadeTimeLabel_; }
  QPushButton *fadeColourChooser() const { return fadeColour_; }
  // The colour picker while it is open (null otherwise).
  QColorDialog *picker() const { return picker_; }

 signals:
  void settingsChanged();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void qualityChanged(int quality);
  void transCurveChange(int curve);
  void transitionFactorChange(int steps);
  void zoomFlagChange(bool on);
  void fadeFlagChange(bool on);
  void fadeTimeChange(int hundredths);
  void showColourChooser();
  void colourPicked(const QColor &colour);
  void placeFadeTimeLabel();
  void paintSwatch(const QColor &colour);

  QButtonGroup *quality_ = nullptr;
  QButtonGroup *curve_ = nullptr;
  QSlider *factor_ = nullptr;
  QLabel *factorLabel_ = nullptr;
  QCheckBox *zoom_ = nullptr;
  QCheckBox *fade_ = nullptr;
  QSlider *fadeTime_ = nullptr;
  QLabel *fadeTimeLabel_ = nullptr;
  QWidget *fadeTimeRow_ = nullptr;
  QPushButton *fadeColour_ = nullptr;
  QPointer<QColorDialog> picker_;
  Colour pickerStart_;  // the fade colour when the picker opened
};
