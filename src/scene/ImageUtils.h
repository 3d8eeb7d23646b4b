#pragma once
// Picture helpers shared by the themes and the image store: blur, scaling,
// cropping and safe PNG writes.
#include <QImage>
#include <QString>

#include "scene/Geometry.h"

namespace scene {

// What lies outside a picture for the blur.
enum class BlurEdges {
  Transparent,  // nothing: the edges fade towards transparency
  Clamp         // copies of the edge pixels: a flat picture stays flat
};

// Gaussian blur whose standard deviation is the radius in pixels (the meaning
// of the usual "inputRadius" of platform blur filters, which grow a picture's
// extent by about three radii). Radius <= 1 returns the picture unchanged.
// The result has the input's size and is ARGB32_Premultiplied: the blurred
// picture cut back to the input's extent, so with the default Transparent
// edges its border fades towards transparency. Three box passes per axis
// (within a few percent of a true Gaussian), parallel over rows.
QImage gaussianBlur(const QImage &image, double radius);
QImage gaussianBlur(const QImage &image, double radius, BlurEdges edges);

// High-quality scaling to an exact size.
QImage scaledHighQuality(const QImage &image, Size size);

// Crops to the rectangle (in pixels, clipped to the picture).
QImage cropped(const QImage &image, const Rect &rect);

// Writes the picture as PNG through the one safe writer (OutputFile.h): the
// whole file under a temporary name renamed into place, never over a folder,
// FIFO or device, and any failure (a full disk) is false with *error.
// quality: as QImageWriter takes it for PNG (-1: zlib's default; higher
// values compress less and faster, the pixels are the same).
bool writePngAtomically(const QImage &image, const QString &path, int quality = -1, QString *error = nullptr);
// The same with the quick encoder of pictures written again at every start
// (QuickPng.h); pictures of a format it does not take are written as above
// with light compression.
bool writeQuickPngAtomically(const QImage &image, const QString &path, QString *error = nullptr);

// The largest picture themes are given: pictures are read at most this many
// pixels on their longer side, and at most this many times longer than wide
// (or wide than long); a picture outside these bounds is scaled down and has
// its middle cut out.
constexpr int kMaxPictureSide = 8192;
constexpr int kMaxPictureProportion = 32;

// Reads a picture file (any format Qt reads, in the format it decodes to)
// within the bounds above; a null image (and *error) when it can't. Only
// plain files are read (never a FIFO or a device).
QImage readBoundedPicture(const QString &path, QString *error = nullptr);

// readBoundedPicture in premultiplied ARGB32.
QImage loadImage(const QString &path);

}  // namespace scene
