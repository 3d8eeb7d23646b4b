#pragma once
// The timeline editor: laid over the panel, it shows one marker per list
// value along the song and lets the user drag them (or move them with the
// keyboard). Each move is sent as an edit of the positions that shows the
// preview at the marker's moment; a drag or a key step is one continuous edit.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <vector>

#include "app/ParameterEdit.h"
#include "audio/BeatAnalysis.h"
#include "ui/editors/TimelineMarker.h"

class BeatRuler;

class TimelineEditor : public QWidget {
  Q_OBJECT
 public:
  TimelineEditor(const QRect &frame, const ThemeParameterPtr &parameter, QWidget *parent = nullptr);

  void setFinetune(bool on);
  // Slides out and goes away.
  void closeView();
  // The markers again from the parameter: moved in place, or rebuilt when
  // the list changed size.
  void refresh();

  ThemeParameterPtr parameter() const { return parameter_.lock(); }

  // The song's length and beats: the ruler shows them and dragged markers
  // snap to the nearest beat (unless Shift is held or fine-tuning is on).
  void setSong(double seconds, const BeatGrid &beats);
  // The song's peak (0 ... 2) at a fraction of its length: drawn as an
  // outline behind the markers.
  void setPeakSource(std::function<float(float)> peaks);
  // What a marker's label says: its value and its time in the song.
  QString markerLabel(int slot) const;
  double songSeconds() const { return songSeconds_; }
  bool snaps() const { return !beats_.empty() && songSeconds_ > 0 && !finetuneSwitch_->isChecked(); }
  // A marker position moved onto the nearest beat.
  double snapPosition(double position) const;
  // The position of the beat after (direction > 0) or before the one nearest
  // to `position`.
  double stepToBeat(double position, int direction) const;
  BeatRuler *ruler() const { return ruler_; }
  QPushButton *placeOnBeatsButton() const { return placeOnBeatsButton_; }
  TimelineMarker *movingMarker() const { return movingMarker_; }
  const std::vector<TimelineMarker *> &markers() const { return markers_; }
  QCheckBox *finetuneSwitch() const { return finetuneSwitch_; }
  QPushButton *closeButton() const { return closeButton_; }

  // From the markers: marker moved (a drag or a key), and a key step ended.
  void markerMoved(TimelineMarker *marker);
  void markerStepped(TimelineMarker *marker);

 signals:
  void edited(const ParameterEdit &edit);
  // A drag (or a key step) is about to change positions / has ended.
  void moveStarted(int index);
  void moveFinished(int index);
  void closed();
  // "Place on beats…" was pressed.
  void placeOnBeatsRequested();

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  void rebuildMarkers();
  void select(TimelineMarker *marker);
  void layoutChrome();
  int index() const;

  QLabel *titleLabel_ = nullptr;
  QLabel *finetuneLabel_ = nullptr;
  QCheckBox *finetuneSwitch_ = nullptr;
  QPushButton *closeButton_ = nullptr;
  BeatRuler *ruler_ = nullptr;
  QPushButton *placeOnBeatsButton_ = nullptr;
  double songSeconds_ = 0;
  BeatGrid beats_;
  std::function<float(float)> peaks_;
  std::vector<TimelineMarker *> markers_;
  TimelineMarker *movingMarker_ = nullptr;
  bool dragging_ = false;
  bool closing_ = false;
  std::weak_ptr<ThemeParameter> parameter_;
};
