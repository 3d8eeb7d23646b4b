#include "ui/editors/FontRow.h"

#include <QScreen>

#include "ui/editors/EditorStyle.h"

FontRow::FontRow(const ThemeParameterPtr &p, QWidget *parent) : ParameterRow(p, parent) {
  setNameTop(20);
  const QString font = p->valueString.value_or(QString());
  chooserWindow_ = new QDialog(this, Qt::Tool);
  chooserWindow_->setWindowTitle(name());
  chooserWindow_->setFixedSize(350, 400);
  chooserWindow_->setStyleSheet(QStringLiteral("QDialog { background: black; }"));
  chooser_ = new FontChooser(QRect(0, 0, 350, 400), font, chooserWindow_);
  chooser_->setBackground(Qt::black);
  connect(chooser_, &FontChooser::fontChosen, this,
          [this](const QString &name) { send(ParameterEdit::ownValue(index(), Value::fromString(name))); });

  button_ = new QPushButton(font, this);
  button_->setAccessibleName(name());
  button_->setCursor(Qt::PointingHandCursor);
  button_->setStyleSheet(
      QStringLiteral("QPushButton { color: white; background: transparent;"
                     " border: 2px solid white; border-radius: 2px; }"
                     "QPushButton:focus { border: 2px dotted white; }"));
  connect(button_, &QPushButton::clicked, this, &FontRow::openChooser);
}

void FontRow::refresh() {
  auto p = parameter();
  const QString font = p ? p->valueString.value_or(QString()) : QString();
  button_->setText(font);
  chooser_->setCurrentFont(font);
}

void FontRow::layoutControls() {
  button_->setGeometry(30, 50, width() - 60, 45);
}

void FontRow::openChooser() {
  // Next to the button, kept on the screen.
  QPoint at = button_->mapToGlobal(QPoint(button_->width() + 5, -5));
  if (QScreen *screen = button_->screen()) {
    const QRect area = screen->availableGeometry();
    if (at.x() + chooserWindow_->width() > area.right())
      at.setX(button_->mapToGlobal(QPoint(0, 0)).x() - chooserWindow_->width() - 5);
    at.setX(std::max(at.x(), area.left()));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - chooserWindow_->height())));
  }
  chooserWindow_->move(at);
  chooserWindow_->show();
  chooserWindow_->raise();
  chooserWindow_->activateWindow();
}

void FontRow::closeChooser() {
  chooserWindow_->hide();
}
