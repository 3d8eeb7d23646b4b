#pragma once
// Pictures as the editors show them: the picture a stored value names, a
// picked file read upright, and square thumbnails. Storing pictures is the
// image store's (themes/framework/ImageStore.h), reached through an edit.
#include <QImage>
#include <QString>

namespace editors {

// A square thumbnail of `size` pixels: scaled to fill, centre cut, with a
// transparent border of `border` pixels.
QImage squareThumbnail(const QImage &image, int size, int border);

// The picture a stored value names: a resource of that name, else the file
// in the writable folder; null when neither loads.
QImage loadValueImage(const QString &name);

// Reads a picture file the user picked, turned upright by its EXIF
// orientation; a null image and the reader's error text when it can't.
QImage readPickedPicture(const QString &path, QString *error);

}  // namespace editors
