#pragma once
// The parameters panel: a scrolling list of editor rows, one per parameter of
// the current theme, in one column, or two in a panel at least
// kTwoColumnWidth points wide. It passes the rows' edits on (the window gives them to the
// controller), shows a parameter again once a change of it has been applied
// or undone, and opens the timeline editor.
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <vector>

#include "app/ParameterEdit.h"
#include "audio/BeatAnalysis.h"
#include "ui/editors/ParameterRow.h"
#include "ui/editors/TimelineEditor.h"

class DottedLine;

// The row for a parameter's type; null for a type that has none.
ParameterRow *makeRow(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);

class ParametersPanel : public QWidget {
  Q_OBJECT
 public:
  explicit ParametersPanel(QWidget *parent = nullptr);
  ~ParametersPanel() override;

  // New rows for these parameters (a new theme).
  void setParameters(const ParameterList &parameters);
  // Parameter `index` changed: its row (and the timeline editor showing it)
  // show the record again.
  void parameterChanged(int index);

  void reloadTable();
  void redrawTable();
  bool twoColumns() const;
  void showTimelineEditor(const ThemeParameterPtr &parameter);
  // The timeline editor opens inside `area` (filling it through the area's
  // layout) instead of over the panel; the area is shown while an editor is
  // open and hidden when it closes.
  void setTimelineArea(QWidget *area);
  // Closes the open timeline editor (Escape); false when none is open.
  bool closeOpenTimelineEditor();

  // The song's length, its beats and the playhead, in seconds (for the
  // timeline's ruler, snapping and placing values on beats, and lyrics).
  void setSongSource(std::function<double()> seconds, std::function<BeatGrid()> beats,
                     std::function<double()> playhead);
  // The song's peaks (0 ... 2 at a fraction of its length), for the outline
  // behind the timeline's markers.
  void setPeakSource(std::function<float(float)> peaks) { peaks_ = std::move(peaks); }
  double songSeconds() const { return songSeconds_ ? songSeconds_() : 0.0; }
  BeatGrid songBeats() const { return songBeats_ ? songBeats_() : BeatGrid{}; }
  double playheadSeconds() const { return playhead_ ? playhead_() : 0.0; }
  // The song's beats were found (or changed): an open timeline shows them.
  void songBeatsChanged();
  // The parameter at `index` as the panel shows it (null when none).
  ThemeParameterPtr parameterAt(int index) const;
  // Asks for an edit as the rows do; between beginEditGroup and
  // endEditGroup the edits make one undo step.
  void requestEdit(const ParameterEdit &edit) { emit edited(edit); }
  void beginEditGroup(const QString &name) { emit editGroupBegan(name); }
  void endEditGroup() { emit editGroupEnded(); }

  const std::vector<ParameterRow *> &rows() const { return rows_; }
  QScrollArea *scrollArea() const { return scrollArea_; }
  QWidget *content() const { return content_; }
  DottedLine *separator() const { return separator_; }
  TimelineEditor *timelineEditor() const { return timelineEditor_; }

 signals:
  // A row or the timeline editor asks for a change.
  void edited(const ParameterEdit &edit);
  void continuousEditBegan(int index);
  void continuousEditEnded(int index);
  void editGroupBegan(const QString &name);
  void editGroupEnded();
  // A timeline editor opened (in the timeline area, when one is set), or the
  // last one closed.
  void timelineEditorOpened();
  void timelineEditorClosed();

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  void closeTimelineEditor();

  ParameterList parameters_;
  QScrollArea *scrollArea_ = nullptr;
  QWidget *content_ = nullptr;
  DottedLine *separator_ = nullptr;
  std::vector<ParameterRow *> rows_;
  QPointer<TimelineEditor> timelineEditor_;
  QPointer<QWidget> timelineArea_;
  std::function<double()> songSeconds_;
  std::function<BeatGrid()> songBeats_;
  std::function<double()> playhead_;
  std::function<float(float)> peaks_;
};
