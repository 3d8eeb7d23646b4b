#include "ui/editors/ColourRow.h"

#include <QTimer>

#include "ui/editors/EditorStyle.h"
#include "ui/widgets/OnScreen.h"

using namespace editors;

ColourRow::ColourRow(const ThemeParameterPtr &p, QWidget *parent) : ListRow(p, Layout::Grid, parent) {
  if (p->isList) setNameTop(kNameTop);
  dialog_ = new QColorDialog(this);
  dialog_->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
  dialog_->setWindowModality(Qt::WindowModal);
  // Every change shows at once; OK keeps it as one undo step, Cancel (or
  // Escape, or closing the window) puts the colour back.
  connect(dialog_, &QColorDialog::currentColorChanged, this, &ColourRow::dialogChanged);
  connect(dialog_, &QDialog::accepted, this, [this] { endDialogEdit(); });
  connect(dialog_, &QDialog::rejected, this, [this] { revertDialogEdit(); });
  swatch_ = makeSwatch(toQColor(p->colour.value_or(Colour{})), -1);
  build(swatch_);
}

ColourRow::~ColourRow() {
  // The dialog goes with the row; an edit in progress ends with it.
  dialog_->disconnect(this);
  if (dialogEditing_) emit continuousEditEnded(index());
}

QString ColourRow::swatchName(int slot) const {
  // The base colour is colour 1 and list value k colour k + 2, in the order
  // the grid shows them.
  return QStringLiteral("%1, colour %2").arg(name()).arg(slot + 2);
}

QPushButton *ColourRow::makeSwatch(const QColor &colour, int slot) {
  auto *button = new QPushButton(this);
  styleSwatch(button, colour);
  button->setAccessibleName(swatchName(slot));
  button->setToolTip(swatchName(slot));
  button->setCursor(Qt::PointingHandCursor);
  connect(button, &QPushButton::clicked, this, [this, slot] { openDialog(slot); });
  return button;
}

QWidget *ColourRow::makeListItem(int k, const Value &value) {
  return makeSwatch(toQColor(value.toColour()), k);
}

void ColourRow::showListValue(QWidget *item, const Value &value) {
  styleSwatch(static_cast<QPushButton *>(item), toQColor(value.toColour()));
}

void ColourRow::showOwnValue() {
  auto p = parameter();
  if (p) styleSwatch(swatch_, toQColor(p->colour.value_or(Colour{})));
}

void ColourRow::openDialog(int slot) {
  auto p = parameter();
  if (!p) return;
  Colour start;
  if (slot < 0) {
    start = p->colour.value_or(Colour{});
  } else {
    if (slot >= listCount()) return;
    start = (*p->valueList)[slot].toColour();
  }
  const QColor current = toQColor(start);
  endDialogEdit();
  dialogSlot_ = slot;
  dialogStart_ = start;
  {
    const QSignalBlocker block(dialog_);
    dialog_->setCurrentColor(current);
  }
  dialog_->setWindowTitle(swatchName(slot));
  dialogEditing_ = true;
  emit continuousEditBegan(p->index);
  widgets::placeOnScreen(dialog_, swatch_);
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
}

void ColourRow::endDialogEdit() {
  if (!dialogEditing_) return;
  dialogEditing_ = false;
  emit continuousEditEnded(index());
}

void ColourRow::revertDialogEdit() {
  if (!dialogEditing_) return;
  // The colour the dialog opened with, sent within the same edit: the step
  // then changes nothing and leaves no trace in the history.
  auto p = parameter();
  const Value colour = Value::fromColour(dialogStart_);
  if (p && dialogSlot_ < 0)
    send(ParameterEdit::ownValue(p->index, colour));
  else if (p && dialogSlot_ < listCount())
    send(ParameterEdit::listValue(p->index, dialogSlot_, colour));
  endDialogEdit();
}

void ColourRow::closeDialog() {
  dialog_->hide();
  endDialogEdit();
}

void ColourRow::dialogChanged(const QColor &c) {
  auto p = parameter();
  if (!p) return;
  const Value colour = Value::fromColour(fromQColor(c));
  if (dialogSlot_ < 0)
    send(ParameterEdit::ownValue(p->index, colour));
  else if (dialogSlot_ < listCount())
    send(ParameterEdit::listValue(p->index, dialogSlot_, colour));
}

void ColourRow::addValue() {
  closeDialog();
  const int before = listCount();
  ListRow::addValue();
  // The dialog opens on the new swatch once this click is done.
  if (listCount() > before)
    QTimer::singleShot(0, this, [this] {
      if (listCount() > 0) openDialog(listCount() - 1);
    });
}

void ColourRow::removeValue(int k) {
  // The dialog would otherwise go on editing a slot that now holds another
  // value.
  if (dialogSlot_ >= 0) closeDialog();
  ListRow::removeValue(k);
}
