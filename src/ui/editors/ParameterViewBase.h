#pragma once
// The common part of every editor row: the parameter's name, the dotted line
// along the bottom, the edited parameter (held weakly: the theme owns it) and
// the panel the row reports to.
#include <QLabel>
#include <QWidget>

#include "parameters/ThemeParameter.h"
#include "ui/editors/ParameterViewDelegate.h"

class DottedLineView;

class ParameterViewBase : public QWidget {
  Q_OBJECT
 public:
  explicit ParameterViewBase(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);

  // The height the row asks for in the panel.
  virtual double getWantedHeight();

  void setDelegate(ParameterViewDelegate *delegate) { delegate_ = delegate; }
  ParameterViewDelegate *delegate() const { return delegate_; }
  // The edited parameter; null once the theme has gone.
  ThemeParameterPtr parameter() const { return parameter_.lock(); }

  QLabel *theLabel = nullptr;
  DottedLineView *bkg = nullptr;

  // Lays the row's children out again for its current size.
  void relayout();

 protected:
  void resizeEvent(QResizeEvent *event) override;
  // Places the name; the base centres it vertically 30 points from the left.
  virtual void layoutTextlabel(QLabel *label);
  // Places the row's own controls.
  virtual void layoutControls() {}
  // The name label at (30, top), as wide as its text.
  void placeLabelAtTop(QLabel *label, int top);
  // The parameter's name for accessible names ("Wave Colours").
  QString name() const;

 private:
  std::weak_ptr<ThemeParameter> parameter_;
  ParameterViewDelegate *delegate_ = nullptr;
};
