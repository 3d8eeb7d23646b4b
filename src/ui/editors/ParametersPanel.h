#pragma once
// The parameters panel: a scrolling list of editor rows, one per parameter of
// the current theme, in one column, or two in a panel at least 1000 points
// wide. It passes the rows' edits on (the window gives them to the
// controller), shows a parameter again once a change of it has been applied
// or undone, and opens the timeline editor.
#include <QPointer>
#include <QScrollArea>
#include <vector>

#include "app/ParameterEdit.h"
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
};
