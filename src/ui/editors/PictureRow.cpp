/*
 * Shows a picture parameter as thumbnail buttons and turns a picked file into a store edit.
 * choosePicture asks filePicker for a path; pictureChosen reads it, then either opens a CropScreen
 * when the parameter crops in the editor or sends storePicture at once. Slot −1 is the own
 * picture, 0 and up are list entries, and listCount() appends one.
 */
#include "ui/editors/PictureRow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "ui/editors/EditorStyle.h"
#include "ui/editors/PictureLoading.h"

using namespace editors;

namespace {
// A picture that does not load gives an empty icon; a loaded one becomes a 60-pixel square with a
// 2-pixel transparent border.
QIcon thumbnailIcon(const QString &value) {
  const QImage picture = loadValueImage(value);
  return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(squareThumbnail(picture, 60, 2)));
}
}  // namespace

// One static function shared by every row: replacing it changes how all picture rows ask for
// files.
std::function<QString(QWidget *)> &PictureRow::filePicker() {
  static std::function<QString(QWidget *)> picker = [](QWidget *parent) {
    const QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("Choose a picture"), start,
        QStringLiteral(
            "Pictures (*.png *.jpg *.jpeg *.webp *.bmp *.gif *.tif *.tiff *.heic);;All files (*)"));
  };
  return picker;
}

PictureRow::PictureRow(const ThemeParameterPtr &p, QWidget *parent) : ListRow(p, Layout::Strip, parent) {
  if (p->isList) setNameTop(kNameTop);
  thumbnail_ = makeThumbnail(p->valueString.value_or(QString()), -1);
  thumbnail_->setToolTip(QStringLiteral("Choose a picture"));
  if (p->canBeNil) {
    clearButton_ =
        makeIconButton(this, QStringLiteral("trashcan"), QStringLiteral("Remove picture of %1").arg(name()));
    connect(clearButton_, &QPushButton::clicked, this, &PictureRow::clearPicture);
  }
  build(thumbnail_);
}

QPushButton *PictureRow::makeThumbnail(const QString &value, int slot) {
  auto *thumb = new QPushButton(this);
  thumb->setIcon(thumbnailIcon(value));
  thumb->setIconSize(QSize(22, 22));
  thumb->setCursor(Qt::PointingHandCursor);
  thumb->setAccessibleName(slot < 0 ? QStringLiteral("%1, picture").arg(name())
                                    : QStringLiteral("%1, picture %2").arg(name()).arg(slot + 1));
  thumb->setStyleSheet(
      QStringLiteral("QPushButton { background-color: grey; border: 2px solid white;"
                     " border-radius: 2px; } QPushButton:focus { border: 2px dotted white; }"));
  // The slot is captured by value, so each thumbnail always asks for its own slot.
  connect(thumb, &QPushButton::clicked, this, [this, slot] { choosePicture(slot); });
  return thumb;
}

QWidget *PictureRow::makeListItem(int k, const Value &value) {
  return makeThumbnail(value.toString(), k);
}

void PictureRow::showListValue(QWidget *item, const Value &value) {
  // The file may have changed under the same name: always read again.
  static_cast<QPushButton *>(item)->setIcon(thumbnailIcon(value.toString()));
}

void PictureRow::showOwnValue() {
  auto p = parameter();
  thumbnail_->setIcon(thumbnailIcon(p ? p->valueString.value_or(QString()) : QString()));
}

void PictureRow::layoutControls() {
  ListRow::layoutControls();
  // Placed left of the controls ListRow lays out at the right edge, centred vertically.
  if (clearButton_) clearButton_->setGeometry(width() - kMargin - 26 - 34, height() / 2 - 13, 26, 26);
}

void PictureRow::choosePicture(int slot) {
  // An empty picker, or an empty path such as a cancelled dialog gives, does nothing.
  const QString path = filePicker() ? filePicker()(this) : QString();
  if (!path.isEmpty()) pictureChosen(path, slot);
}

void PictureRow::addValue() {
  choosePicture(listCount());
}

void PictureRow::refuse(const QString &text) {
  lastError_ = text;
  showWarning(window(), QStringLiteral("Picture not used"), text);
}

void PictureRow::pictureChosen(const QString &path, int slot) {
  auto p = parameter();
  if (!p) return;
  QString error;
  const QImage picture = readPickedPicture(path, &error);
  if (picture.isNull()) {
    refuse(QStringLiteral("The picture \"%1\" could not be read: %2").arg(QFileInfo(path).fileName(), error));
    return;
  }
  lastError_.clear();
  const int index = p->index;
  if (p->cropsInEditor()) {
    QPointer<PictureRow> self(this);
    // The callback holds a QPointer: when the row is gone by the time framing ends, or the framed
    // image is null, nothing is sent.
    cropScreen_ = new CropScreen(
        picture, *p->aspectRatio,
        [self, index, slot](const QImage &framed) {
          if (self && !framed.isNull()) self->send(ParameterEdit::storePicture(index, slot, framed));
        },
        window());
    cropScreen_->open();
    return;
  }
  send(ParameterEdit::storePicture(index, slot, picture));
}

void PictureRow::clearPicture() {
  auto p = parameter();
  // Sends a cleared value only when there is one to clear.
  if (p && p->valueString) send(ParameterEdit::ownValue(p->index, std::nullopt));
}

void PictureRow::removeValue(int k) {
  // An index outside the list sends nothing.
  if (k >= 0 && k < listCount()) send(ParameterEdit::removePicture(index(), k));
}
