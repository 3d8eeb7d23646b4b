#pragma once
// Fitting a picture to a frame of another shape.
#include <QImage>
#include <QSize>

// The picture scaled to cover a frame of `size` and cut about its centre: it
// keeps its proportions (nothing is stretched) and no edge of the frame is
// left empty. A picture of the frame's own shape (within a pixel) is only
// scaled. Null for a null picture or an empty size.
QImage coverPicture(const QImage &picture, QSize size);
