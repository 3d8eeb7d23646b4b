/*
 * Shows the parameter's picture as a thumbnail button and, for list parameters, one thumbnail per
 * list entry with its own remove button, an add button and an optional timeline button. Every
 * picture action goes through one slot: btnClick records it in currentIndex_m (-1 for the own
 * picture, a list index to replace an entry, the list size to append), asks filePicker for a path,
 * and pictureChosen reads the file. pictureChosen either opens the crop screen or calls
 * storePicture directly. storePicture reads the slot recorded by the last click, including when
 * the crop screen's callback arrives later.
 */
#include "ui/editors/ParameterViewImage.h"

#include <QFileDialog>
#include <QStandardPaths>

#include "ui/editors/EditorStyle.h"
#include "ui/editors/ImageSaving.h"
#include "ui/editors/ListRowSupport.h"
#include "ui/editors/PictureUndo.h"

using namespace editors;

namespace {
// A null image gives an empty icon, so a missing or unreadable value shows a blank button.
QIcon thumbnailIcon(const QImage &picture) {
  return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(squareThumbnail(picture, 60, 2)));
}
}  // namespace

// The picker is one static function shared by all rows, so assigning to it replaces it for every
// instance. btnClick treats an empty function like a cancelled dialog.
std::function<QString(QWidget *)> &ParameterViewImage::filePicker() {
  static std::function<QString(QWidget *)> picker = [](QWidget *parent) {
    const QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("Choose a picture"), start,
        QStringLiteral(
            "Pictures (*.png *.jpg *.jpeg *.webp *.bmp *.gif *.tif *.tiff *.heic);;All files (*)"));
  };
  return picker;
}

ParameterViewImage::ParameterViewImage(const ThemeParameterPtr &p, QWidget *parent)
    : ParameterViewBase(p, parent) {
  // Slot -1 makes this button write the parameter's own value, not a list entry.
  button = makeThumbnail(p->valueString.value_or(QString()), -1);
  button->setAccessibleName(QStringLiteral("%1, picture").arg(name()));
  button->setToolTip(QStringLiteral("Choose a picture"));
  if (p->isList) {
    addImageButton = makeAddButton(this, name());
    connect(addImageButton, &QPushButton::clicked, this, [this] { btnAddImage(); });
    if (p->canEditTimeline) {
      editInTimelineButton =
          makeIconButton(this, QStringLiteral("edit_icon"), QStringLiteral("Edit timeline"));
      editInTimelineButton->setAccessibleDescription(name());
      connect(editInTimelineButton, &QPushButton::clicked, this, [this] { editInTimeline(); });
    }
    // Runs after addImageButton is created, because updateArray passes that button to
    // updateAddButton.
    updateArray();
  }
  if (p->canBeNil) {
    removeButton = makeIconButton(this, QStringLiteral("trashcan"), QStringLiteral("Remove picture"));
    removeButton->setAccessibleDescription(name());
    connect(removeButton, &QPushButton::clicked, this, [this] { removeBtnClick(); });
  }
  updateEditInTimelineButton();
}

// The slot is captured by value, so each button remembers which entry it edits until updateArray
// rebuilds the buttons.
QPushButton *ParameterViewImage::makeThumbnail(const QString &value, int slot) {
  auto *thumb = new QPushButton(this);
  thumb->setIcon(thumbnailIcon(loadValueImage(value)));
  thumb->setIconSize(QSize(26, 26));
  thumb->setCursor(Qt::PointingHandCursor);
  thumb->setStyleSheet(
      QStringLiteral("QPushButton { background-color: grey; border: 2px solid white;"
                     " border-radius: 2px; } QPushButton:focus { border: 2px dotted white; }"));
  connect(thumb, &QPushButton::clicked, this, [this, slot] { btnClick(slot); });
  thumb->show();
  return thumb;
}

void ParameterViewImage::updateArray() {
  auto p = parameter();
  if (!p) return;
  // All list buttons are rebuilt from scratch, so the index captured by each click and remove
  // lambda matches the current list after a removal or an append.
  discardWidgets(listItems);
  discardWidgets(removeButtons);
  const int n = listCount(*p);
  for (int k = 0; k < n; ++k) {
    QPushButton *thumb = makeThumbnail((*p->valueList)[k].toString(), k);
    thumb->setAccessibleName(QStringLiteral("%1, picture %2").arg(name()).arg(k + 1));
    listItems.push_back(thumb);
    addRemoveButton(this, k, name(), removeButtons, [this, k] { listImageRemove(k); });
  }
  updateAddButton(addImageButton, *p);
}

void ParameterViewImage::updateEditInTimelineButton() {
  auto p = parameter();
  if (p) updateEditButton(editInTimelineButton, *p);
}

void ParameterViewImage::layoutTextlabel(QLabel *label) {
  auto p = parameter();
  if (p && p->isList)
    placeLabelAtTop(label, 16);
  else
    ParameterViewBase::layoutTextlabel(label);
}

void ParameterViewImage::layoutControls() {
  auto p = parameter();
  if (!p) return;
  const int W = width(), H = height();
  // A single picture sits 60 from the right edge, centred vertically. In a list, entry k goes at x
  // = 65 + 35k (k = 2 gives 135), its remove button 35 lower at y = 78, and "+" after the last
  // entry (3 entries give x = 170).
  if (!p->isList) {
    button->setGeometry(W - 60, H / 2 - 15, 30, 30);
  } else {
    if (editInTimelineButton) editInTimelineButton->setGeometry(W - 60, 43, 30, 30);
    button->setGeometry(30, 43, 30, 30);
    for (size_t k = 0; k < listItems.size(); ++k) {
      listItems[k]->setGeometry(65 + 35 * int(k), 43, 30, 30);
      removeButtons[k]->setGeometry(65 + 35 * int(k), 78, 30, 30);
    }
    addImageButton->setGeometry(65 + 35 * int(listItems.size()), 43, 30, 30);
  }
  if (removeButton) removeButton->setGeometry(W - 100, H / 2 - 15, 30, 30);
}

// A cancelled dialog returns an empty path and changes nothing, but the slot is still recorded.
void ParameterViewImage::btnClick(int slot) {
  currentIndex_m = slot;
  const QString path = filePicker() ? filePicker()(this) : QString();
  if (!path.isEmpty()) pictureChosen(path);
}

// A slot equal to the list size makes storePicture append instead of replace.
void ParameterViewImage::btnAddImage() {
  btnClick(int(listItems.size()));
}

void ParameterViewImage::refuse(const QString &text) {
  lastError_ = text;
  showWarning(window(), QStringLiteral("Picture not used"), text);
}

// A failed read names only the file, not its full path, in the warning. A successful read clears
// the last refusal.
void ParameterViewImage::pictureChosen(const QString &path) {
  auto p = parameter();
  if (!p) return;
  QString error;
  const QImage picture = readPickedPicture(path, &error);
  if (picture.isNull()) {
    refuse(QStringLiteral("The picture \"%1\" could not be read: %2").arg(QFileInfo(path).fileName(), error));
    return;
  }
  lastError_.clear();
  if (p->cropsInEditor()) {
    QWidget *host = window();
    // The guarded pointer drops the framed picture if this row was destroyed while the crop screen
    // was open. A null result (nothing framed) is dropped too.
    QPointer<ParameterViewImage> self(this);
    resizer = new ImageResizerView(
        host->rect(), picture, *p->aspectRatio,
        [self](const QImage &framed) {
          if (self && !framed.isNull()) self->storePicture(framed);
        },
        host);
    resizer->show();
    resizer->raise();
    resizer->setFocus();
    return;
  }
  storePicture(picture);
}

// Each failure after pictureFilesWillChange calls pictureFilesChangeAbandoned, so the delegate
// always hears how the change ended. Without an aspect ratio, -1 is passed.
void ParameterViewImage::storePicture(const QImage &picture) {
  auto p = parameter();
  if (!p) return;
  if (delegate()) delegate()->pictureFilesWillChange(p->index);
  auto abandon = [&] {
    if (delegate()) delegate()->pictureFilesChangeAbandoned(p->index);
  };
  QString error;
  const QString name =
      saveImageWithAR(picture, p->aspectRatio.value_or(-1), p->index, currentIndex_m, &error);
  // When the value file is itself the square copy (aspect 1), writing the
  // copy again would replace it with an unscaled one.
  QString square = name;
  if (!name.isEmpty() && !name.endsWith(QStringLiteral(".quad")))
    square = saveImageWithAR(picture, 1, p->index, currentIndex_m, &error);
  if (name.isEmpty() || square.isEmpty()) {
    abandon();
    refuse(QStringLiteral("The picture could not be stored: %1").arg(error));
    return;
  }
  // The thumbnail comes from the square copy.
  const QIcon thumb = thumbnailIcon(loadValueImage(square));
  auto own = [&]() {
    return p->valueString ? std::optional<Value>(Value::fromString(*p->valueString)) : std::optional<Value>();
  };
  const int n = listCount(*p);
  // Slot -1 reports the new file name as the own value. A list slot is changed in place and
  // reports the parameter's own value string unchanged.
  if (currentIndex_m < 0) {
    button->setIcon(thumb);
    if (delegate()) delegate()->parameterValueChanged(Value::fromString(name), p->index);
  } else if (currentIndex_m < n) {
    if (currentIndex_m < int(listItems.size())) listItems[currentIndex_m]->setIcon(thumb);
    (*p->valueList)[currentIndex_m] = Value::fromString(name);
    if (delegate()) delegate()->parameterValueChanged(own(), p->index);
  } else {
    // With 3 entries and a maximum of 3, slot 3 is abandoned silently, without a warning.
    if (n >= p->maxListItems) {
      abandon();
      return;
    }
    appendValue(*p, Value::fromString(name));
    updateArray();
    relayout();
    updateEditInTimelineButton();
    if (delegate()) delegate()->parameterValueChanged(own(), p->index);
  }
}

// Does nothing when there is no picture to clear. Sending no value asks the delegate to clear it.
void ParameterViewImage::removeBtnClick() {
  auto p = parameter();
  if (!p || !delegate() || !p->valueString) return;
  delegate()->parameterValueChanged(std::nullopt, p->index);
  button->setIcon(QIcon());
}

// The last argument tells renumberStoredImages whether the entries are stored at aspect 1.
void ParameterViewImage::listImageRemove(int k) {
  auto p = parameter();
  if (!p || k < 0 || k >= listCount(*p)) return;
  if (delegate()) delegate()->pictureFilesWillChange(p->index);
  removeValue(*p, k);
  renumberStoredImages(*p->valueList, k, p->index, p->aspectRatio == 1.0f);
  // The stored names changed on disk: the working state follows at once.
  saveWorkingStateNow();
  updateArray();
  relayout();
  if (delegate())
    delegate()->parameterValueChanged(
        p->valueString ? std::optional<Value>(Value::fromString(*p->valueString)) : std::optional<Value>(),
        p->index);
  updateEditInTimelineButton();
}

// The delegate gets the shared parameter itself, not a copy of its list.
void ParameterViewImage::editInTimeline() {
  auto p = parameter();
  if (p && delegate()) delegate()->showParameterValuelistTimelineEditor(p);
}
