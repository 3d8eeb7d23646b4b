#pragma once
// PNG encoding for pictures written again at every start (the blurred
// copies): libpng with every row filtered by its left neighbour ("Sub")
// and light zlib compression. For smooth pictures such as blurs that gives
// files about as small as Qt's writer (which tries all five filters on each
// row) at less than half its processor time. The pixels read back are the
// same as with any PNG writer.
#include <QByteArray>
#include <QImage>

namespace scene {

// The PNG of an ARGB32 (straight alpha) or RGB32 picture, 8 bits per
// channel; empty for other formats, a null picture, or when libpng fails.
QByteArray quickPng(const QImage &picture);

}  // namespace scene
