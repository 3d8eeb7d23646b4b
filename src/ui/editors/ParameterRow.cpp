/*
 * Shared base of the editor rows. It sets the grey panel palette, the name label and the bottom
 * separator, and on each resize places them and then calls the subclass's layoutControls. The
 * name, index and wanted height fall back to empty, -1 and 0 once the parameter has expired.
 */
#include "ui/editors/ParameterRow.h"

#include "ui/editors/EditorGeometry.h"
#include "ui/editors/EditorStyle.h"
#include "ui/widgets/DottedLine.h"

ParameterRow::ParameterRow(const ThemeParameterPtr &parameter, QWidget *parent)
    : QWidget(parent), parameter_(parameter) {
  setGeometry(0, 0, 10, 10);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, editors::panelGrey());
  pal.setColor(QPalette::WindowText, Qt::white);
  setPalette(pal);
  nameLabel_ = new QLabel(this);
  nameLabel_->setFont(editors::editorFont(QStringLiteral("HelveticaNeue-Medium"), 14));
  nameLabel_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  nameLabel_->setText(parameter ? parameter->parameterName : QString());
  separator_ = new DottedLine(this);
  setAccessibleName(name());
}

double ParameterRow::wantedHeight() const {
  auto p = parameter();
  return p ? editors::defaultEditorHeight(*p) : 0;
}

QString ParameterRow::name() const {
  auto p = parameter();
  return p ? p->parameterName : QString();
}

int ParameterRow::index() const {
  auto p = parameter();
  return p ? p->index : -1;
}

void ParameterRow::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  relayout();
}

void ParameterRow::relayout() {
  // The separator takes the bottom two pixels of the row.
  separator_->setGeometry(0, height() - 2, width(), 2);
  // With nameTop_ at -1 the label fills the full row height, so its default vertical centring
  // centres the name. Otherwise it shrinks to its text and sits at nameTop_.
  if (nameTop_ < 0) {
    nameLabel_->setGeometry(kMargin, 0, width() - 2 * kMargin, height());
  } else {
    nameLabel_->adjustSize();
    nameLabel_->move(kMargin, nameTop_);
  }
  layoutControls();
}
