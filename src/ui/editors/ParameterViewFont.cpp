/*
 * Font row: a bordered button shows the current font name and opens a tool dialog holding a
 * FontChooserView. A chosen name goes through fontChanged, which writes it into the record,
 * relabels the button and sends it to the delegate. No continuous edit is opened around the
 * dialog.
 */
#include "ui/editors/ParameterViewFont.h"

#include <QScreen>

#include "ui/editors/EditorStyle.h"

ParameterViewFont::ParameterViewFont(const ThemeParameterPtr &p, QWidget *parent)
    : ParameterViewBase(p, parent) {
  pickerView = new QDialog(this, Qt::Tool);
  pickerView->setWindowTitle(name());
  pickerView->setFixedSize(350, 400);
  pickerView->setStyleSheet(QStringLiteral("QDialog { background: black; }"));
  // The chooser fills the dialog's 350×400 area and is given this row as well as the dialog.
  fontChooser = new FontChooserView(QRect(0, 0, 350, 400), this, pickerView);
  fontChooser->setBackground(Qt::black);

  button = new QPushButton(p->valueString.value_or(QString()), this);
  button->setAccessibleName(name());
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      QStringLiteral("QPushButton { color: white; background: transparent;"
                     " border: 2px solid white; border-radius: 2px; }"
                     "QPushButton:focus { border: 2px dotted white; }"));
  connect(button, &QPushButton::clicked, this, [this] { btnClick(); });
}

void ParameterViewFont::layoutTextlabel(QLabel *label) {
  placeLabelAtTop(label, 20);
}

void ParameterViewFont::layoutControls() {
  button->setGeometry(30, 50, width() - 60, 45);
}

void ParameterViewFont::btnClick() {
  // Next to the button, kept on the screen.
  QPoint at = button->mapToGlobal(QPoint(button->width() + 5, -5));
  if (QScreen *screen = button->screen()) {
    const QRect area = screen->availableGeometry();
    // If the dialog would run past the screen's right edge, it goes to the button's left instead,
    // 5 points away.
    if (at.x() + pickerView->width() > area.right())
      at.setX(button->mapToGlobal(QPoint(0, 0)).x() - pickerView->width() - 5);
    at.setX(std::max(at.x(), area.left()));
    // The y position is clamped so the dialog's bottom stays on screen. The max keeps clamp's
    // upper bound from falling below its lower bound on a screen shorter than the dialog.
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - pickerView->height())));
  }
  pickerView->move(at);
  pickerView->show();
  pickerView->raise();
  pickerView->activateWindow();
}

void ParameterViewFont::closePickerView() {
  pickerView->hide();
}

QString ParameterViewFont::getCurrentFontName() {
  auto p = parameter();
  return p ? p->valueString.value_or(QString()) : QString();
}

void ParameterViewFont::fontChanged(const QString &fontName) {
  auto p = parameter();
  if (!p) return;
  // The font name is written into the record before it is sent, so getCurrentFontName returns it
  // at once.
  p->valueString = fontName;
  button->setText(*p->valueString);
  if (delegate()) delegate()->parameterValueChanged(Value::fromString(fontName), p->index);
}
