#pragma once
// The common part of every editor row: the parameter's name, the dotted line
// along the bottom and the edited parameter (held weakly: the theme owns it).
// A row shows the parameter's record and never writes into it: each change
// the user makes goes out as an edit (the `edited` signal), and once it has
// been applied, or undone, refresh() shows the record again.
#include <QLabel>
#include <QWidget>

#include "app/ParameterEdit.h"
#include "parameters/ThemeParameter.h"

class DottedLine;

class ParameterRow : public QWidget {
  Q_OBJECT
 public:
  explicit ParameterRow(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);

  // The height the row asks for in the panel.
  virtual double wantedHeight() const;
  // The edited parameter; null once the theme has gone.
  ThemeParameterPtr parameter() const { return parameter_.lock(); }
  QLabel *nameLabel() const { return nameLabel_; }

  // Shows the record's values again (after an edit was applied or undone).
  virtual void refresh() {}
  // Lays the row's children out again for its current size.
  void relayout();

 signals:
  // The user changed the parameter.
  void edited(const ParameterEdit &edit);
  // An edit that goes on over several changes (a slider held down, a colour
  // dialog left open) begins and ends: the panel makes one undo step of it.
  void continuousEditBegan(int index);
  void continuousEditEnded(int index);
  // The timeline editor is asked for this parameter.
  void timelineRequested(const ThemeParameterPtr &parameter);
  // The row wants another height.
  void heightChanged();

 protected:
  // The row's metrics: the name line at the top, the control line under it.
  static constexpr int kMargin = 12;
  static constexpr int kNameTop = 5;
  static constexpr int kControlTop = 27;
  static constexpr int kControlHeight = 24;

  void resizeEvent(QResizeEvent *event) override;
  // Places the row's own controls.
  virtual void layoutControls() {}
  // The name at the left margin: at `top` (rows with a control under it), or
  // centred vertically (-1, the default).
  void setNameTop(int top) { nameTop_ = top; }
  // The parameter's name for accessible names ("Wave Colours").
  QString name() const;
  // Sends an edit of this row's parameter.
  void send(const ParameterEdit &edit) { emit edited(edit); }
  int index() const;

 private:
  std::weak_ptr<ThemeParameter> parameter_;
  QLabel *nameLabel_ = nullptr;
  DottedLine *separator_ = nullptr;
  int nameTop_ = -1;
};
