#pragma once
// Applies the user's edits to the current theme's parameters and keeps their
// undo history. Every edit goes through apply(): the value reaches the theme
// through setParameterValue, lists and positions are written into the record
// and the theme is told as for a value, picked pictures are stored (and
// removed ones renamed) in the writable folder, and one undo step records the
// record, and for pictures the files, before and after. Edits made while one
// continuous edit lasts (a slider held, a colour dialog open, a marker
// dragged) fold into one step.
//
// The controller owns one, refuses edits while exporting, and redraws and
// saves when parameterChanged says so. Main thread only.
#include <QObject>
#include <QUndoStack>
#include <memory>

#include "app/ParameterEdit.h"
#include "themes/framework/ThemeBase.h"

class PictureFiles;

class ThemeEditing : public QObject {
  Q_OBJECT
 public:
  explicit ThemeEditing(QObject *parent = nullptr);
  ~ThemeEditing() override;

  // The parameters edited from now on (none: edits are refused); the history
  // starts afresh, which also deletes the files picture steps kept.
  void setParameters(std::shared_ptr<ParameterProvider> parameters);
  // The parameters of the theme switched to, keeping the history: the switch
  // is a step of it, and undoing it brings back the theme the earlier steps
  // were made on.
  void followParameters(std::shared_ptr<ParameterProvider> parameters);

  // Applies the edit and records its undo step. False, with the reason in
  // `error`, when it could not be done; nothing has changed then.
  bool apply(const ParameterEdit &edit, QString *error = nullptr);
  void beginContinuousEdit(int index);
  void endContinuousEdit(int index);

  QUndoStack *undoStack() const { return undoStack_; }
  // The last undo or redo that could not be done ("" when none).
  QString lastError() const { return lastError_; }

  // Steps kept in the history (picture steps keep files on disk; a dropped
  // step deletes what it kept).
  static constexpr int kUndoLimit = 100;

 signals:
  // A parameter changed through an edit, an undo or a redo; `filesChanged`:
  // stored picture files were written, renamed or put back.
  void parameterChanged(int index, bool filesChanged);
  // An undo or redo could not be done; the history has been cleared.
  void undoFailed(const QString &message);

 private:
  class Step;
  friend class Step;

  bool applyPicture(const ParameterEdit &edit, const ThemeParameterPtr &p, QString *error);
  // The theme takes the record's values as after an edit of its own value.
  void themeTakes(const ThemeParameterPtr &p);
  // Undo / redo: the record (and files) back as they were.
  void putBack(int index, const ThemeParameter &record, bool picturesChanged);
  bool putBackPictures(int index, const ThemeParameter &record, const PictureFiles &files,
                       const PictureFiles &current, QString *error);
  void stepFailed(const QString &reason);
  void push(int index, ThemeParameter before, ThemeParameter after,
            std::shared_ptr<PictureFiles> filesBefore = {}, std::shared_ptr<PictureFiles> filesAfter = {});

  std::shared_ptr<ParameterProvider> parameters_;
  QUndoStack *undoStack_;
  int session_ = 0, nextSession_ = 0, sessionIndex_ = -1;
  QString lastError_;
};

// Whether two records hold the same values, list and timeline.
bool sameValues(const ThemeParameter &a, const ThemeParameter &b);
