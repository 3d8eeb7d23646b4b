#pragma once
// The pictures behind image parameters: the files a picked picture is stored
// under in the writable folder, the renaming when a list entry is removed, and
// the blurred copies themes derive and cache.
//
//   picked picture, own value      "image<P>.png"
//   picked picture, list slot k    "image<P>_<k>.png"
//   square companion               the picked name + ".quad"
//   blurred copy                   "blr_" + the source name
#include <QImage>
#include <QString>
#include <functional>

#include "parameters/ThemeParameter.h"
#include "scene/Geometry.h"

// The stored name of a picked picture: slot < 0 for the parameter's own
// value, else the list slot; `quad` adds the ".quad" suffix.
QString imageFileName(int paramIndex, int slot, bool quad);
// The square companion of a stored picture: name + ".quad".
QString squareCopyName(const QString &name);
// Whether `name` is a file stored for parameter paramIndex: a picked picture
// of any slot, its square companion, or the blurred copy of either.
bool isStoredPictureOf(const QString &name, int paramIndex);

// Where saveImageWithAR puts the picture: the size after the 1080-high and
// 1920 x 1080 fitting, and the centred crop rectangle in that size. `quad`
// says whether the name takes the ".quad" form (the ratio used is exactly 1).
struct ImageSaveGeometry {
  Size scaled;
  Rect crop;
  bool quad = false;
};
ImageSaveGeometry imageSaveGeometry(Size picture, float r);

// Stores a picked picture: ratio r (height / width) > 0 crops it around its
// centre to that ratio, r <= 0 keeps the picture's own ratio (scaled to 1080
// high); either way it is fitted into 1920 x 1080 first. Written atomically as
// PNG to the writable folder; returns the file name, or an empty string (and a
// log line, and the reason in `error` when given) when the picture is empty or
// can't be written.
QString saveImageWithAR(const QImage &picture, float r, int paramIndex, int slot, QString *error = nullptr);

// Removes entry k of an image parameter's value list and moves the files of
// the later entries to their new slot names ("image<P>_<i>.png", the ".quad"
// form when the parameter's aspect ratio is 1). afterMove (may be empty) is called
// after each entry has been renamed, so the caller can save the working
// state. An entry whose file is not in the writable folder (a default picture
// from the resources) keeps its name. File errors are ignored. Returns false
// (and changes nothing) when there is no entry k.
bool removeImageListSlot(ThemeParameter &parameter, int k, const std::function<void()> &afterMove = {});

// The name of the blurred copy of a picture: "blr_" + name.
QString cachedFilename(const QString &name);

// The picture itself when radius <= 1, else its Gaussian blur of that radius
// cut to the picture's extent (edges fade towards transparency).
QImage blurredImageWithImage(const QImage &picture, double radius);

// Writes the blurred copy of `picture` (see blurredImageWithImage) as PNG to
// the writable folder under cachedFilename(name), atomically. When the folder
// can't take it, the copy is kept in memory under that name instead
// (derivedPictureInMemory). A null picture writes nothing and returns false.
bool writeBlurredCopy(const QImage &picture, double radius, const QString &name);

// A derived picture kept in memory because the writable folder could not take
// it; null when there is none under that name.
QImage derivedPictureInMemory(const QString &name);

// The blurred copy last written to `path` by writeBlurredCopy, as reading
// the file back would give it, while the file is still the one written (the
// same size and time); null otherwise (read the file). Only the latest few
// copies are kept.
QImage writtenCopyInMemory(const QString &path);

// The blurred copies of an image parameter's pictures: its own value, then
// each list entry in order, each loaded with `load` (a theme's
// getImageWithFilename). Returns the number of copies written.
int writeBlurredCopies(const ThemeParameter &parameter, double radius,
                       const std::function<QImage(const QString &)> &load);
