#pragma once
// Fonts by PostScript name ("AvenirNext-UltraLightItalic", "Futura-Medium",
// "TimesNewRomanPS-ItalicMT", ...). An installed font of exactly that name is
// used when fontconfig knows it; otherwise a free font of the same kind (sans,
// serif, mono, condensed) with the weight and slant the name's style part
// says.
//
// Sizes: one point of ours is one pixel of our bitmaps. A QFont made here
// keeps that size as its point size converted for the default bitmap
// resolution, so it draws at the right pixel size on any new QImage (and
// QFontMetricsF(font) measures in those pixels). fontForDevice() corrects it
// for a paint device of another resolution (a loaded picture with its own
// dots-per-inch, say).
#include <QFont>
#include <QString>

class QPaintDevice;

namespace scene {

// The font for a PostScript name at a size in points (= pixels in our
// bitmaps). Size 0 gives a font of size 0 (draws nothing).
QFont fontWithName(const QString &postScriptName, double size);

// How a PostScript name was resolved (cached per name).
struct FontMatch {
  QString family;  // the family to ask Qt for
  int weight = QFont::Normal;
  bool italic = false;
  int stretch = QFont::Unstretched;
  bool exact = false;  // an installed font of exactly that PostScript name
};
FontMatch resolveFontName(const QString &postScriptName);

// The size in our pixels of a font made by fontWithName (or any QFont with a
// point size); 0 for a font of size 0.
double fontPixelSize(const QFont &font);
// The same font at a size of `pixels` of ours; a size <= 0 gives a font of
// size 0.
QFont fontWithPixelSize(const QFont &font, double pixels);
// The font adjusted so it draws at fontPixelSize(font) pixels on `device`.
QFont fontForDevice(const QFont &font, const QPaintDevice *device);

}  // namespace scene
