#pragma once
// Fonts by PostScript name ("AvenirNext-UltraLightItalic", "Futura-Medium",
// "TimesNewRomanPS-ItalicMT", ...). An installed font of exactly that name is
// used when fontconfig knows it; otherwise a free font of the same kind (sans,
// serif, mono, condensed) with the weight and slant the name's style part
// says.
#include <QFont>
#include <QString>

namespace scene {

// The font for a PostScript name at a size in points (= pixels in our
// bitmaps). Size 0 gives a font of size 0 (draws nothing).
QFont fontWithName(const QString &postScriptName, double size);

}  // namespace scene
