#pragma once
// The timeline editor: laid over the panel, it shows one marker per list
// value along the song and lets the user drag them (or move them with the
// keyboard). Each move writes the position straight into the parameter and
// scrubs the preview there.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <vector>

#include "audio/BeatAnalysis.h"
#include "parameters/ThemeParameter.h"
#include "ui/editors/TimelineEditMarker.h"

class TimelineUpdaterDelegate {
 public:
  virtual ~TimelineUpdaterDelegate() = default;
  virtual void updatePlayerPosition(float factor) = 0;
};

class BeatRuler;

class TimelineEditView : public QWidget {
  Q_OBJECT
 public:
  TimelineEditView(const QRect &frame, const ThemeParameterPtr &parameter, float xoffset,
                   TimelineUpdaterDelegate *delegate, QWidget *parent = nullptr);

  // Marker k's position changed (from a drag or a key).
  void updatePlayerPosition(float factor);
  void finetuneChanged(bool on);
  // Slides out and goes away.
  void closeView();
  // The markers again from the parameter (after an undo changed it).
  void rebuildMarkers();

  ThemeParameterPtr parameter() const { return parameter_.lock(); }

  // The song's length and beats: the ruler shows them and dragged markers
  // snap to the nearest beat (unless Shift is held or fine-tuning is on).
  void setSong(double seconds, const BeatGrid &beats);
  bool snaps() const { return !beats_.empty() && songSeconds_ > 0 && !finetuneSwitch->isChecked(); }
  // A marker position moved onto the nearest beat.
  double snapPosition(double position) const;
  // The position of the beat after (direction > 0) or before the one nearest
  // to `position`.
  double stepToBeat(double position, int direction) const;
  TimelineEditMarker *movingObject() const { return movingObject_m; }

  QLabel *parameterLabel = nullptr;
  QLabel *finetuneLabel = nullptr;
  QCheckBox *finetuneSwitch = nullptr;
  std::vector<TimelineEditMarker *> markers;
  QPushButton *closeBtn = nullptr;
  BeatRuler *ruler = nullptr;
  QPushButton *placeOnBeatsBtn = nullptr;

  // Called by markers moved from the keyboard: one step each.
  void markerStepped(TimelineEditMarker *marker);

 signals:
  // A drag (or a key step) is about to change positions / has ended.
  void moveStarted();
  void moveFinished();
  void closed();
  // "Place on beats…" was pressed.
  void placeOnBeatsRequested();

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void select(TimelineEditMarker *marker);
  void layoutChrome();

  float xoffset_m;
  TimelineUpdaterDelegate *delegate_m;
  TimelineEditMarker *movingObject_m = nullptr;
  bool dragging_ = false;
  bool closing_ = false;
  std::weak_ptr<ThemeParameter> parameter_;
  double songSeconds_ = 0;
  BeatGrid beats_;
};
