#pragma once
// One value of a list parameter on the timeline editor's track: a stem from
// the value's time at the top edge down to a round head that shows the value
// (its colour, picture, text or, for numbers, a pie of where it lies in the
// range). Heads hang at staggered depths so neighbours rarely overlap.
#include <QImage>
#include <QLabel>
#include <QWidget>

#include "parameters/ThemeParameter.h"

class TimelineEditor;

class TimelineMarker : public QWidget {
  Q_OBJECT
 public:
  TimelineMarker(const QSize &editorSize, double position, const ThemeParameterPtr &parameter, int index,
                 TimelineEditor *editor);

  void setFinetune(bool on) { finetune_ = on; }
  bool finetune() const { return finetune_; }
  // The head's centre in the editor's coordinates.
  QPointF getCenter() const;
  void touchDown(QPointF point);
  // Follows the pointer horizontally, onto the nearest beat when the editor
  // snaps, unless `free`.
  void touchMove(QPointF point, bool free = false);
  // Moves by dx points as a drag would (keyboard steps).
  void moveBy(double dx, bool fine = false);
  // Re-places the marker for a new editor size.
  void placeInEditor(const QSize &editorSize);
  // Shows the value at another position (the record changed).
  void setPosition(double position, const QSize &editorSize);

  double position() const { return position_; }
  int index() const { return index_; }
  QLabel *textLabel() const { return text_; }
  // "Text 1, marker 2 at 1:05.3": the value's slot and its time in the song.
  void updateAccessibleName();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  void applyMove(double dx, bool fine, bool free);
  // Moves to a position chosen by the editor (a beat).
  void moveTo(double position);

  double position_;
  int index_;
  double trackWidth_ = 0;
  QPointF lastPoint_;
  // Where the pointer has taken the marker before snapping.
  double rawX_ = 0;
  bool finetune_ = false;
  std::weak_ptr<ThemeParameter> parameter_;
  TimelineEditor *editor_;
  QImage thumb_;
  QLabel *text_ = nullptr;
};
