#pragma once
// How a picked picture is stored for an image parameter: capped at
// 1920 x 1080, cut to the parameter's aspect (height / width) about its
// centre, written as PNG into the writable folder under a name made from the
// parameter and the slot, and renamed when list entries move down.
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

#include "parameters/ThemeParameter.h"

namespace editors {

struct ImageSavePlan {
  QSize scaledSize;  // the size the picture is scaled to (its own size when not scaled)
  bool scaled = false;
  QRect crop;  // the part kept, in the scaled picture
  bool cropped = false;
  float aspect = 0;     // the aspect actually used (the picture's own for a negative request)
  bool square = false;  // aspect exactly 1: stored under the ".quad" name
};
// The plan for a w x h picture and a wanted aspect ar (negative: its own).
ImageSavePlan planImageSave(int width, int height, float aspect);

// "image<P>.png" for the base picture (slot < 0), "image<P>_<slot>.png" for a
// list entry; with ".quad" appended for square copies.
QString storedImageName(int parameterIndex, int slot, bool square);

// Scales and crops the picture as planned and writes it to the writable
// folder. Returns the file name, or an empty string (and an error text) when
// the picture is empty or the file could not be written.
QString saveImageWithAR(const QImage &image, float aspect, int parameterIndex, int slot,
                        QString *error = nullptr);

// A square thumbnail of `size` pixels: scaled to fill, centre cut, with a
// transparent border of `border` pixels.
QImage squareThumbnail(const QImage &image, int size, int border);

// The picture a stored value names: a resource of that name, else the file
// in the writable folder; null when neither loads.
QImage loadValueImage(const QString &name);

// Reads a picture file the user picked, turned upright by its EXIF
// orientation; a null image and the reader's error text when it can't.
QImage readPickedPicture(const QString &path, QString *error);

// After list entry `removed` of an image list has been taken out: moves the
// stored file of every later entry to the name of its new slot and writes the
// new names into the list. Entries that are not files of the writable folder
// (pictures shipped with the program) keep their names. File errors are
// ignored.
void renumberStoredImages(std::vector<Value> &valueList, int removed, int parameterIndex, bool square);

}  // namespace editors
