#pragma once
// The parameters panel: a scrolling list of editor rows, one per parameter of
// the current theme, in one column, or two in a panel at least 1000 points
// wide. It passes the rows' edits to the theme, opens the timeline editor,
// and keeps an undo history of the edits (Ctrl+Z / Ctrl+Shift+Z).
#include <QPointer>
#include <QScrollArea>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "audio/BeatAnalysis.h"
#include "themes/framework/ThemeBase.h"
#include "ui/editors/ParameterViewBase.h"
#include "ui/editors/ParameterViewDelegate.h"
#include "ui/editors/PictureUndo.h"
#include "ui/editors/TimelineEditView.h"

class DottedLineView;

// The row for a parameter's type; null for a type that has none.
ParameterViewBase *makeParameterEditor(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);

class ParametersView : public QWidget, public ParameterViewDelegate, public TimelineUpdaterDelegate {
  Q_OBJECT
 public:
  explicit ParametersView(QWidget *parent = nullptr);
  ~ParametersView() override;

  void setParameterProvider(const std::shared_ptr<ParameterProvider> &provider);
  std::shared_ptr<ParameterProvider> getParameterProvider() const { return parameterProvider_; }
  // Where the player stands (fraction of the song), asked after every edit
  // so the theme can redraw there; none: no redraw is asked for.
  void setPlayerPositionSource(std::function<float()> source) { playerPosition_ = std::move(source); }
  // The song's length, its beats and the playhead, in seconds (for the
  // timeline's ruler, snapping and placing values on beats, and lyrics).
  void setSongSource(std::function<double()> seconds, std::function<BeatGrid()> beats,
                     std::function<double()> playhead);
  double songSeconds() const { return songSeconds_ ? songSeconds_() : 0.0; }
  BeatGrid songBeats() const { return songBeats_ ? songBeats_() : BeatGrid{}; }
  double playheadSeconds() const { return playhead_ ? playhead_() : 0.0; }
  // The song's beats were found (or changed): an open timeline shows them.
  void songBeatsChanged();
  // Changes parameter `index` as one edit: one undo step, the rows and an
  // open timeline rebuilt, the preview redrawn. False when nothing changed.
  bool editParameter(int index, const std::function<void(ThemeParameter &)> &change);

  void reloadTable();
  void redrawTable();
  bool twoColumns() const;

  // ParameterViewDelegate
  void parameterValueChanged(const std::optional<Value> &value, int index) override;
  void keyboardWillPresent() override {}
  void keyboardWillDismiss() override {}
  void showParameterValuelistTimelineEditor(const ThemeParameterPtr &parameter) override;
  void heightIsChanged(const ThemeParameterPtr &parameter) override;
  void continuousEditBegan(int index) override;
  void continuousEditEnded(int index) override;
  void pictureFilesWillChange(int index) override;
  void pictureFilesChangeAbandoned(int index) override;
  // TimelineUpdaterDelegate
  void updatePlayerPosition(float factor) override;

  const std::vector<ParameterViewBase *> &rows() const { return theViews_m; }
  QScrollArea *scrollView() const { return scrollView_; }
  QWidget *content() const { return content_; }
  DottedLineView *separator() const { return dlv_m; }
  TimelineEditView *timelineEditView() const { return timelineEditView_; }
  QUndoStack *undoStack() const { return undoStack_; }
  // The last undo or redo that could not be done, as told to the user ("" when
  // none).
  QString lastError() const { return lastError_; }

  // Steps kept in the undo history.
  static constexpr int kUndoLimit = 100;

 signals:
  // A parameter's value, list or timeline changed (the working state is due
  // to be saved; the preview shows it).
  void parameterEdited(int index);
  // The same for the edits the provider was not told about (a list value
  // added with "+", a marker moved, a list restored by undo): whoever redraws
  // and saves after provider edits must do it for these too.
  void parameterChangedDirectly(int index);
  // The theme drew a new frame for the preview (after an edit while stopped,
  // or a timeline scrub to `factor`).
  void previewChanged();
  void previewScrubbed(float factor);

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  // Pushes an undo step when the parameter differs from what was last seen.
  void recordChange(int index);
  void recordPictureChange(int index);
  // Puts the record back; `picturesChanged`: its files were restored too, so
  // the theme must reload them even when the names stayed the same.
  void restoreParameter(int index, const ThemeParameter &record, bool picturesChanged = false);
  bool restorePictures(int index, const ThemeParameter &record, const editors::PictureFiles &files,
                       const editors::PictureFiles &current, QString *error);
  void undoFailed(const QString &reason);
  void forgetHistory(const QString &reason);
  void redrawPreview();
  void closeTimelineEditor();

  std::shared_ptr<ParameterProvider> parameterProvider_;
  std::function<float()> playerPosition_;
  std::function<double()> songSeconds_;
  std::function<BeatGrid()> songBeats_;
  std::function<double()> playhead_;
  QScrollArea *scrollView_ = nullptr;
  QWidget *content_ = nullptr;
  DottedLineView *dlv_m = nullptr;
  std::vector<ParameterViewBase *> theViews_m;
  QPointer<TimelineEditView> timelineEditView_;
  QUndoStack *undoStack_ = nullptr;
  // What each parameter looked like after the last recorded change.
  std::vector<ThemeParameter> lastKnown_;
  int session_ = 0, nextSession_ = 0, sessionIndex_ = -1;
  bool restoring_ = false;
  // The files of a picture parameter a row is changing, taken just before
  // (null files: they could not be kept).
  struct PendingPictures {
    int index = -1;
    std::shared_ptr<editors::PictureFiles> files;
  };
  std::optional<PendingPictures> pendingPictures_;
  QString lastError_;
};
