#pragma once
// Painting one big thing into a bitmap on several cores: the area is cut
// into horizontal bands and each band is painted by its own QPainter on a
// thread of Qt's global pool (inside those threads Qt's painter keeps its
// own work on one thread). Each band's painter maps the same coordinates
// onto the same pixels as one painter over the whole bitmap, so the result
// is the same as painting it once.
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QTransform>
#include <functional>

class QPainter;

namespace scene {

// Paints `area` (pixels of `canvas`, ARGB32_Premultiplied or RGB32) in bands.
// paint is called once per band, possibly at the same time on several
// threads, with a painter already carrying `transform`; it must only read
// what it shares with the other bands (give each band its own copy of a
// QPainterPath, whose lazily built caches are not safe to share). The bands
// depend on the area and the cores the process may use; those no other
// thread is free for are painted here, one after another. Returns false,
// painting nothing, when the area is too small to be worth splitting or the
// canvas has another format or is shared.
// pixelsPerBand: the least area worth a band of its own (a quarter of a
// megapixel suits pictures; outlines, whose cost lies in their edges rather
// than in the pixels they cover, can take smaller bands).
bool paintInBands(QImage &canvas, const QRect &area, const QTransform &transform,
                  const std::function<void(QPainter &)> &paint, qint64 pixelsPerBand = 1 << 18);

// How many bands paintInBands cuts `area` into: the area over
// pixelsPerBand, at most the cores the process may use and 8; below 2 it
// paints nothing. Code that paints the same bands by hand (and so must get
// the same pixels) takes the count from here.
int bandCount(const QRect &area, qint64 pixelsPerBand = 1 << 18);

// Runs band(i) for each i of [0, bands): the others on free threads of Qt's
// global pool, band 0 and those no thread takes here; when no thread is
// free, `alone` (if given) runs here instead of the bands. Returns when all
// are done.
void runBands(int bands, const std::function<void(int)> &band, const std::function<void()> &alone);

// What a band needs to stroke of a closed polyline outline (`path`, made of
// `points` joined in order and closed) with round caps and joins: the runs of
// its segments that come within [top, bottom], a margin of a line width
// included by the caller. The cut ends lie beyond the margin, where their
// caps cannot reach the band, so the band's pixels are those of the whole
// outline, and each band strokes only its part. A band near every segment
// gets a copy of the whole path. It only reads path and points, so bands may
// call it at the same time.
QPainterPath closedOutlineNear(const QPainterPath &path, const QPolygonF &points, double top, double bottom);

}  // namespace scene
