/*
 * Base of the delegate-based editor rows: a grey panel, a name label 30 points from the left and a
 * dotted bottom line. Each resize runs relayout, which calls layoutTextlabel and then
 * layoutControls; subclasses override both to place the name and their own controls. The row
 * reports to its panel through the ParameterViewDelegate pointer, which may be null.
 */
#include "ui/editors/ParameterViewBase.h"

#include "ui/editors/DottedLineView.h"
#include "ui/editors/EditorGeometry.h"
#include "ui/editors/EditorStyle.h"

ParameterViewBase::ParameterViewBase(const ThemeParameterPtr &parameter, QWidget *parent)
    : QWidget(parent), parameter_(parameter) {
  setGeometry(0, 0, 10, 10);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, editors::panelGrey());
  pal.setColor(QPalette::WindowText, Qt::white);
  setPalette(pal);
  theLabel = new QLabel(this);
  theLabel->setFont(editors::editorFont(QStringLiteral("HelveticaNeue-Medium"), 16));
  theLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  theLabel->setText(parameter ? parameter->parameterName : QString());
  bkg = new DottedLineView(this);
  setAccessibleName(name());
}

double ParameterViewBase::getWantedHeight() {
  auto p = parameter();
  return p ? editors::defaultEditorHeight(*p) : 0;
}

QString ParameterViewBase::name() const {
  auto p = parameter();
  return p ? p->parameterName : QString();
}

void ParameterViewBase::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  relayout();
}

void ParameterViewBase::relayout() {
  // The dotted line takes the bottom two pixels of the row.
  bkg->setGeometry(0, height() - 2, width(), 2);
  layoutTextlabel(theLabel);
  layoutControls();
}

void ParameterViewBase::layoutTextlabel(QLabel *label) {
  // The label spans the full row height, so the label's default vertical centring places the name
  // in the middle of the row.
  label->setGeometry(30, 0, width(), height());
}

void ParameterViewBase::placeLabelAtTop(QLabel *label, int top) {
  // Sizing the label to its text first means that moving it only changes its position, not its
  // height.
  label->adjustSize();
  label->move(30, top);
}
