#pragma once
// One value of a list parameter on the timeline editor's track: a stem from
// the value's time at the top edge down to a round head that shows the value
// (its colour, picture, text or, for numbers, a pie of where it lies in the
// range). Heads hang at staggered depths so neighbours rarely overlap.
#include <QImage>
#include <QLabel>
#include <QWidget>

#include "parameters/ThemeParameter.h"

class TimelineEditView;

class TimelineEditMarker : public QWidget {
  Q_OBJECT
 public:
  TimelineEditMarker(const QSize &editorSize, double position, const ThemeParameterPtr &parameter, int index,
                     TimelineEditView *editor);

  void setFinetune(bool on) { finetune_m = on; }
  bool finetune() const { return finetune_m; }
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

  double position() const { return position_m; }
  int index() const { return index_m; }
  QLabel *text = nullptr;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

 private:
  void applyMove(double dx, bool fine, bool free);
  void setPosition(double position);
  // Writes position_m into the parameter and scrubs the preview there.
  void storePosition();
  void updateAccessibleName();

  double position_m;
  int index_m;
  double width_m = 0;
  QPointF lastpos_m;
  // Where the pointer has taken the marker before snapping.
  double rawX_ = 0;
  bool finetune_m = false;
  std::weak_ptr<ThemeParameter> parameter_;
  TimelineEditView *editor_;
  QImage thumb_;
};
