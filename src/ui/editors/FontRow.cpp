/*
 * A parameter row for a font value. A button shows the readable name of the current font and opens
 * a chooser window that is built once and reused. Each fontChosen from the chooser is sent at once
 * as an own-value edit of this row. refresh reads the parameter back into the button and the
 * chooser's highlight, so after an undo both follow without emitting again.
 */
#include "ui/editors/FontRow.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "ui/editors/EditorStyle.h"
#include "ui/widgets/OnScreen.h"

FontRow::FontRow(const ThemeParameterPtr &p, QWidget *parent) : ParameterRow(p, parent) {
  setNameTop(kNameTop);
  // A parameter with no string value shows an empty name, and no sample is highlighted.
  const QString font = p->valueString.value_or(QString());
  // A window of its own that stays open while fonts are tried; each choice
  // is applied at once (and undone one by one).
  chooserWindow_ = new QDialog(this);
  chooserWindow_->setWindowTitle(QStringLiteral("Font of %1").arg(name()));
  chooserWindow_->resize(600, 640);
  chooser_ = new FontChooser(font, chooserWindow_);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, chooserWindow_);
  // Close rejects the dialog, which only hides it; the chooser and its state stay for the next
  // opening.
  connect(buttons, &QDialogButtonBox::rejected, chooserWindow_, &QDialog::reject);
  auto *layout = new QVBoxLayout(chooserWindow_);
  layout->addWidget(chooser_, 1);
  layout->addWidget(buttons);
  connect(chooser_, &FontChooser::fontChosen, this,
          [this](const QString &name) { send(ParameterEdit::ownValue(index(), Value::fromString(name))); });

  button_ = new QPushButton(this);
  button_->setAccessibleName(name());
  button_->setCursor(Qt::PointingHandCursor);
  button_->setStyleSheet(QStringLiteral(
      "QPushButton { color: white; background: transparent; text-align: left; padding-left: 8px;"
      " border: 1px solid #9a9a9a; border-radius: 3px; }"
      "QPushButton:focus { border: 1px dotted white; }"));
  connect(button_, &QPushButton::clicked, this, &FontRow::openChooser);
  showFont(font);
}

void FontRow::showFont(const QString &font) {
  const QString readable = FontChooser::readableName(font);
  button_->setText(readable);
  button_->setAccessibleDescription(readable);
  button_->setToolTip(font);
}

void FontRow::refresh() {
  auto p = parameter();
  // A row whose parameter is gone is shown as having no font.
  const QString font = p ? p->valueString.value_or(QString()) : QString();
  showFont(font);
  chooser_->setCurrentFont(font);
}

void FontRow::layoutControls() {
  button_->setGeometry(kMargin, kControlTop, width() - 2 * kMargin, kControlHeight);
}

void FontRow::openChooser() {
  // Beside the button when there is room, always all of it on the screen.
  const QPoint beside = button_->mapToGlobal(QPoint(button_->width() + 8, -8));
  // The window is resized before it is placed, so placement always works with the 600 x 640 size
  // even if it was resized last time.
  chooserWindow_->resize(600, 640);
  widgets::placeOnScreen(chooserWindow_, button_, &beside);
  chooserWindow_->show();
  // Raising and activating bring a window that is already open to the front.
  chooserWindow_->raise();
  chooserWindow_->activateWindow();
}

void FontRow::closeChooser() {
  chooserWindow_->hide();
}
