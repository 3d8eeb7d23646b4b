/*
 * Colour row on the delegate interface: a base swatch and, for list parameters, a swatch and
 * remove button per list value, plus an add button and an optional timeline button. Clicking a
 * swatch points one shared non-modal QColorDialog at that slot (pickerTag_) and opens a continuous
 * edit. Each colour the dialog reports is painted on the swatch and sent to the delegate at once.
 * The edit ends when the dialog finishes, another swatch is clicked, the list changes or the row
 * is destroyed, and pickerEditing_ matches each continuousEditBegan with one continuousEditEnded.
 */
#include "ui/editors/ParameterViewColour.h"

#include <QTimer>

#include "ui/editors/EditorGeometry.h"
#include "ui/editors/EditorStyle.h"
#include "ui/editors/ListRowSupport.h"

using namespace editors;

ParameterViewColour::ParameterViewColour(const ThemeParameterPtr &p, QWidget *parent)
    : ParameterViewBase(p, parent) {
  picker = new QColorDialog(this);
  // With no buttons there is no accept or cancel step: currentColorChanged is the only way a
  // picked colour reaches the row.
  picker->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::NoButtons |
                     QColorDialog::DontUseNativeDialog);
  picker->setModal(false);
  picker->setWindowModality(Qt::NonModal);
  connect(picker, &QColorDialog::currentColorChanged, this, [this](const QColor &c) { colourChanged(c); });
  // Closing the dialog finishes it, which ends the continuous edit that btnClick began.
  connect(picker, &QDialog::finished, this, [this] { endPickerEdit(); });

  button = new QPushButton(this);
  button->setAccessibleName(swatchName(-1));
  button->setToolTip(swatchName(-1));
  button->setCursor(Qt::PointingHandCursor);
  // A parameter without a colour shows a default-constructed Colour.
  styleSwatch(button, toQColor(p->colour.value_or(Colour{})));
  connect(button, &QPushButton::clicked, this, [this] { btnClick(-1); });
  if (p->isList) {
    addColorButton = makeAddButton(this, name());
    connect(addColorButton, &QPushButton::clicked, this, [this] { btnAddColor(); });
    if (p->canEditTimeline) {
      editInTimelineButton =
          makeIconButton(this, QStringLiteral("edit_icon"), QStringLiteral("Edit timeline"));
      editInTimelineButton->setAccessibleDescription(name());
      connect(editInTimelineButton, &QPushButton::clicked, this, [this] { editInTimeline(); });
    }
    // Called after addColorButton exists, because updateArray also updates that button.
    updateArray();
  }
  updateEditInTimelineButton();
}

ParameterViewColour::~ParameterViewColour() {
  // The dialog goes with the row; an edit in progress ends with it.
  picker->disconnect(this);
  // Ends an edit only if one is still open, so the delegate never gets an end without a matching
  // begin.
  if (pickerEditing_ && delegate()) {
    if (auto p = parameter()) delegate()->continuousEditEnded(p->index);
  }
}

QString ParameterViewColour::swatchName(int slot) const {
  // The base colour is colour 1 and list value k colour k + 2, in the order
  // the grid shows them.
  return QStringLiteral("%1, colour %2").arg(name()).arg(slot + 2);
}

void ParameterViewColour::updateArray() {
  auto p = parameter();
  if (!p) return;
  // All list widgets are rebuilt from scratch, so the k captured by each lambda always equals the
  // widget's current position after an add or a remove.
  discardWidgets(listItems);
  discardWidgets(removeButtons);
  const int n = listCount(*p);
  for (int k = 0; k < n; ++k) {
    auto *swatch = new QPushButton(this);
    styleSwatch(swatch, toQColor((*p->valueList)[k].toColour()));
    swatch->setAccessibleName(swatchName(k));
    swatch->setToolTip(swatchName(k));
    swatch->setCursor(Qt::PointingHandCursor);
    connect(swatch, &QPushButton::clicked, this, [this, k] { btnClick(k); });
    swatch->show();
    listItems.push_back(swatch);
    addRemoveButton(this, k, name(), removeButtons, [this, k] { colourRemove(k); });
  }
  updateAddButton(addColorButton, *p);
}

void ParameterViewColour::updateEditInTimelineButton() {
  auto p = parameter();
  if (p) updateEditButton(editInTimelineButton, *p);
}

double ParameterViewColour::getWantedHeight() {
  auto p = parameter();
  // Once the parameter is gone, the row falls back to a fixed 62.
  return p ? colourRowHeight(p->isList, listCount(*p)) : 62;
}

void ParameterViewColour::layoutTextlabel(QLabel *label) {
  auto p = parameter();
  // A list row puts the name at y 16, above the swatch line at y 43; a single colour keeps the
  // vertically centred name.
  if (p && p->isList)
    placeLabelAtTop(label, 16);
  else
    ParameterViewBase::layoutTextlabel(label);
}

void ParameterViewColour::layoutControls() {
  auto p = parameter();
  if (!p) return;
  const int W = width(), H = height();
  if (!p->isList) {
    // Single colour: a 30×30 swatch 60 points from the right edge, centred vertically.
    button->setGeometry(W - 60, H / 2 - 15, 30, 30);
    return;
  }
  if (editInTimelineButton) editInTimelineButton->setGeometry(W - 60, 43, 30, 30);
  // The base swatch takes the first grid cell at x 30, which is why list value k takes cell k + 1.
  button->setGeometry(30, 43, 30, 30);
  for (size_t k = 0; k < listItems.size(); ++k) {
    listItems[k]->setGeometry(colourSwatchFrame(int(k) + 1).toRect());
    removeButtons[k]->setGeometry(colourRemoveFrame(int(k) + 1).toRect());
  }
  addColorButton->setGeometry(colourAddFrame(int(listItems.size())).toRect());
}

void ParameterViewColour::btnClick(int slot) {
  auto p = parameter();
  if (!p) return;
  QColor current;
  if (slot < 0) {
    current = toQColor(p->colour.value_or(Colour{}));
  } else {
    // A slot past the end of the list does nothing.
    if (!p->valueList || slot >= int(p->valueList->size())) return;
    current = toQColor((*p->valueList)[slot].toColour());
  }
  // Closes any edit open on another swatch before this one starts, so each opening of the dialog
  // is its own undo step.
  endPickerEdit();
  pickerTag_ = slot;
  {
    // Blocking the dialog's signals stops setCurrentColor from sending the unchanged colour back
    // as an edit.
    const QSignalBlocker block(picker);
    picker->setCurrentColor(current);
  }
  picker->setWindowTitle(swatchName(slot));
  // The flag is set before the delegate is told, so endPickerEdit will later match this begin.
  pickerEditing_ = true;
  if (delegate()) delegate()->continuousEditBegan(p->index);
  picker->show();
  picker->raise();
  picker->activateWindow();
}

void ParameterViewColour::endPickerEdit() {
  // The guard makes repeated calls harmless, such as finished arriving after closePickerView has
  // already ended the edit.
  if (!pickerEditing_) return;
  pickerEditing_ = false;
  auto p = parameter();
  if (p && delegate()) delegate()->continuousEditEnded(p->index);
}

void ParameterViewColour::closePickerView() {
  picker->hide();
  // Hiding the dialog does not emit finished, so the edit is ended here explicitly.
  endPickerEdit();
}

void ParameterViewColour::colourChanged(const QColor &c) {
  auto p = parameter();
  if (!p) return;
  const Colour colour = fromQColor(c);
  // For the base colour, the new colour goes to the delegate as the parameter's own value.
  if (pickerTag_ < 0) {
    styleSwatch(button, c);
    if (delegate()) delegate()->parameterValueChanged(Value::fromColour(colour), p->index);
    return;
  }
  const int k = pickerTag_;
  // Drops a report for a slot that the list or the swatch grid no longer has.
  if (!p->valueList || k >= int(p->valueList->size()) || k >= int(listItems.size())) return;
  styleSwatch(listItems[k], c);
  (*p->valueList)[k] = Value::fromColour(colour);
  if (delegate())
    delegate()->parameterValueChanged(
        p->colour ? std::optional<Value>(Value::fromColour(*p->colour)) : std::optional<Value>(), p->index);
}

void ParameterViewColour::btnAddColor() {
  auto p = parameter();
  if (!p) return;
  // Ends any picker edit before the list changes.
  closePickerView();
  // The new entry is a copy of the base colour, or a default Colour when there is none.
  appendValue(*p, Value::fromColour(p->colour.value_or(Colour{})));
  updateArray();
  relayout();
  updateEditInTimelineButton();
  if (delegate()) delegate()->heightIsChanged(p);
  // Open the dialog on the new swatch once this click is done.
  QTimer::singleShot(0, this, [this] {
    if (!listItems.empty()) btnClick(int(listItems.size()) - 1);
  });
}

void ParameterViewColour::colourRemove(int k) {
  auto p = parameter();
  if (!p) return;
  // The dialog would otherwise go on editing a slot that now holds another
  // value.
  if (pickerTag_ >= 0) closePickerView();
  // When removeValue refuses the removal, the widgets and the delegate are left untouched.
  if (!removeValue(*p, k)) return;
  updateArray();
  relayout();
  if (delegate())
    delegate()->parameterValueChanged(
        p->colour ? std::optional<Value>(Value::fromColour(*p->colour)) : std::optional<Value>(), p->index);
  updateEditInTimelineButton();
  // The height is reported last, once the widgets and layout match the shorter list.
  if (delegate()) delegate()->heightIsChanged(p);
}

void ParameterViewColour::editInTimeline() {
  auto p = parameter();
  if (p && delegate()) delegate()->showParameterValuelistTimelineEditor(p);
}
