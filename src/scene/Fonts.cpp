#include "scene/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <mutex>

namespace scene {

namespace {

// Point size standing for "size 0": QFont refuses sizes <= 0, and such a font
// must still exist (themes animate text sizes down to 0). Everything below
// kZeroPointSize * 2 reads back as 0 and is not drawn.
constexpr double kZeroPointSize = 1e-3;

// Resolution of a newly made QImage, which is what QFont point sizes and
// QFontMetricsF(font) resolve against by default.
double defaultDpi() {
  static double cached = 0;
  if (cached > 0) return cached;
  const double dpi = QImage(1, 1, QImage::Format_ARGB32_Premultiplied).logicalDpiY();
  const double result = dpi > 0 ? dpi : 96.0;
  if (QGuiApplication::instance()) cached = result;  // fixed once the application exists
  return result;
}

bool qtKnowsFamily(const QString &family) {
  if (!QGuiApplication::instance()) return false;
  static std::mutex m;
  static QSet<QString> known;
  std::lock_guard lock(m);
  if (known.isEmpty()) {
    // Qt names a family found at several foundries "Family [foundry]"; the
    // plain family name selects it as well.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    for (QString f : QFontDatabase::families()) known.insert(f.remove(foundry).toLower());
  }
  return known.contains(family.toLower());
}

// Makes a font file usable by Qt when its family is not in Qt's database and
// returns the family name Qt knows it by (empty when it can't).
QString registerFontFile(const QString &file) {
  if (!QGuiApplication::instance() || file.isEmpty()) return {};
  static std::mutex m;
  static QHash<QString, QString> registered;
  std::lock_guard lock(m);
  auto it = registered.find(file);
  if (it != registered.end()) return *it;
  QString family;
  const int id = QFontDatabase::addApplicationFont(file);
  if (id >= 0) {
    const QStringList fams = QFontDatabase::applicationFontFamilies(id);
    if (!fams.isEmpty()) family = fams.first();
  }
  registered.insert(file, family);
  return family;
}

// An installed font whose PostScript name is exactly `name`.
bool exactMatch(const QString &name, FontMatch &out) {
  if (!FcInit()) return false;
  const QByteArray utf8 = name.toUtf8();
  FcPattern *pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8 *>(utf8.constData()));
  FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                          FC_POSTSCRIPT_NAME, static_cast<char *>(nullptr));
  FcFontSet *set = FcFontList(nullptr, pattern, objects);
  bool found = false;
  if (set) {
    for (int i = 0; i < set->nfont && !found; ++i) {
      FcPattern *font = set->fonts[i];
      FcChar8 *ps = nullptr, *family = nullptr, *file = nullptr;
      if (FcPatternGetString(font, FC_POSTSCRIPT_NAME, 0, &ps) != FcResultMatch) continue;
      if (QString::fromUtf8(reinterpret_cast<const char *>(ps)).compare(name, Qt::CaseInsensitive) != 0)
        continue;
      if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) continue;
      FcPatternGetString(font, FC_FILE, 0, &file);
      int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
      FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(font, FC_SLANT, 0, &slant);
      FcPatternGetInteger(font, FC_WIDTH, 0, &width);
      out.family = QString::fromUtf8(reinterpret_cast<const char *>(family));
      if (!qtKnowsFamily(out.family)) {
        const QString registered = registerFontFile(QString::fromUtf8(reinterpret_cast<const char *>(file)));
        if (!registered.isEmpty()) out.family = registered;
      }
      out.weight = std::clamp(FcWeightToOpenType(weight), 1, 1000);
      out.italic = slant != FC_SLANT_ROMAN;
      out.stretch = width == FC_WIDTH_NORMAL ? int(QFont::Unstretched) : width;
      out.exact = true;
      found = true;
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

bool containsAny(const QString &s, std::initializer_list<const char *> words) {
  for (const char *w : words)
    if (s.contains(QLatin1String(w))) return true;
  return false;
}

// The weight a style part names ("UltraLightItalic", "BoldItalicMT", ...).
int weightFromStyle(const QString &style) {
  static const std::pair<const char *, int> table[] = {
      {"hairline", 100}, {"thin", 100},      {"ultralight", 200}, {"extralight", 200}, {"semilight", 350},
      {"light", 300},    {"extrabold", 800}, {"ultrabold", 800},  {"semibold", 600},   {"demibold", 600},
      {"demi", 600},     {"medium", 500},    {"heavy", 800},      {"black", 900},      {"bold", 700},
  };
  const QString s = style.toLower();
  for (const auto &[word, weight] : table)
    if (s.contains(QLatin1String(word))) return weight;
  return QFont::Normal;
}

bool italicFromStyle(const QString &style) {
  static const QRegularExpression shortItalic(QStringLiteral("It(?=[A-Z]|$)"));
  const QString s = style.toLower();
  return s.contains(QLatin1String("italic")) || s.contains(QLatin1String("oblique")) ||
         shortItalic.match(style).hasMatch();
}

QString firstInstalled(const QStringList &candidates) {
  for (const QString &c : candidates)
    if (qtKnowsFamily(c)) return c;
  return {};
}

// A free look-alike for a family that is not installed.
FontMatch fallbackMatch(const QString &name) {
  QString familyPart = name, stylePart = name;
  const int dash = name.indexOf('-');
  if (dash > 0) {
    familyPart = name.left(dash);
    stylePart = name.mid(dash + 1);
  }
  const QString fam = familyPart.toLower().remove(' ').remove('.');
  FontMatch m;
  m.weight = weightFromStyle(stylePart);
  m.italic = italicFromStyle(stylePart);
  const bool condensed = containsAny(name.toLower(), {"condensed", "narrow", "compressed", "compact"});
  if (condensed) m.stretch = QFont::Condensed;

  // Lato has the hairline, thin and light cuts (with italics) that the
  // light faces of the phone's fonts need.
  const QStringList sans =
      m.weight <= 300 ? QStringList{"Lato", "DejaVu Sans", "Liberation Sans", "Nimbus Sans", "FreeSans"}
                      : QStringList{"Nimbus Sans", "Liberation Sans", "DejaVu Sans", "FreeSans"};
  const QStringList serif{"Nimbus Roman", "Liberation Serif", "DejaVu Serif", "FreeSerif"};
  QStringList candidates;
  if (containsAny(fam, {"courier", "typewriter"})) {
    candidates = {"Nimbus Mono PS", "Liberation Mono", "FreeMono", "DejaVu Sans Mono"};
  } else if (containsAny(fam,
                         {"mono", "menlo", "monaco", "consola", "code", "andale", "lucidaconsole", "ocr"})) {
    // Menlo itself is derived from DejaVu Sans Mono.
    candidates = {"DejaVu Sans Mono", "Liberation Mono", "Nimbus Mono PS", "FreeMono"};
  } else if (containsAny(fam, {"party", "zapfino", "chancery", "snell", "brush", "script", "bradley",
                               "noteworthy", "marker", "chalk", "savoye", "handwriting"})) {
    candidates = QStringList{"Z003"} + serif;
    if (!qtKnowsFamily("Z003")) m.italic = true;  // the nearest thing to a hand on a serif
  } else if (containsAny(fam, {"sans", "grotesk", "grotesque"})) {
    candidates = condensed ? QStringList{"Nimbus Sans Narrow"} + sans : sans;
  } else if (containsAny(fam, {"avenir"})) {
    // A geometric-humanist sans with every weight from hairline to black.
    candidates = condensed ? QStringList{"Nimbus Sans Narrow"} + sans : QStringList{"Lato"} + sans;
  } else if (containsAny(fam, {"futura", "avantgarde", "centurygothic", "urwgothic", "twcen"})) {
    candidates = QStringList{"URW Gothic"} + sans;
  } else if (containsAny(fam, {"palatino", "antiqua", "palladio", "zapfcalligraphic"})) {
    candidates = QStringList{"P052"} + serif;
  } else if (containsAny(fam, {"bookman"})) {
    candidates = QStringList{"URW Bookman"} + serif;
  } else if (containsAny(fam, {"century", "schoolbook", "georgia", "baskerville", "didot", "bodoni",
                               "cheltenham", "clarendon", "rockwell", "charter", "iowan"})) {
    candidates = QStringList{"C059"} + serif;
  } else if (containsAny(fam, {"timesnewroman", "cambria"})) {
    candidates = {"Liberation Serif", "Nimbus Roman", "DejaVu Serif", "FreeSerif"};
  } else if (containsAny(fam,
                         {"times",       "serif",    "garamond",   "cochin",  "hoefler", "minion", "caslon",
                          "goudy",       "perpetua", "constantia", "athelas", "newyork", "roman",  "book",
                          "plantagenet", "mshtakan", "bembo",      "sabon",   "janson",  "utopia"})) {
    candidates = serif;
  } else if (containsAny(fam, {"arial", "verdana", "tahoma", "calibri", "segoe"})) {
    candidates = condensed ? QStringList{"Liberation Sans Narrow", "Nimbus Sans Narrow"} + sans
                           : QStringList{"Liberation Sans"} + sans;
  } else {
    // Helvetica, Avenir, DIN, Optima, Gill Sans, the system UI fonts, and
    // anything unknown: a neutral sans.
    candidates = condensed ? QStringList{"Nimbus Sans Narrow"} + sans : sans;
  }
  m.family = firstInstalled(candidates);
  if (m.family.isEmpty()) m.family = candidates.isEmpty() ? QString() : candidates.first();
  return m;
}

}  // namespace

FontMatch resolveFontName(const QString &postScriptName) {
  static std::mutex m;
  static QHash<QString, FontMatch> cache;
  {
    std::lock_guard lock(m);
    auto it = cache.find(postScriptName);
    if (it != cache.end()) return *it;
  }
  QString name = postScriptName.trimmed();
  while (name.startsWith('.')) name.remove(0, 1);  // the phone's hidden system faces (".SFUIText-Bold")
  FontMatch match;
  if (name.isEmpty() || !exactMatch(name, match)) match = fallbackMatch(name);
  std::lock_guard lock(m);
  cache.insert(postScriptName, match);
  return match;
}

QFont fontWithName(const QString &postScriptName, double size) {
  const FontMatch match = resolveFontName(postScriptName);
  QFont font(match.family);
  font.setWeight(static_cast<QFont::Weight>(match.weight));
  font.setItalic(match.italic);
  font.setStretch(match.stretch);
  font.setHintingPreference(QFont::PreferNoHinting);  // smooth size animation
  return fontWithPixelSize(font, size);
}

double fontPixelSize(const QFont &font) {
  if (font.pointSizeF() > 0) {
    if (font.pointSizeF() < kZeroPointSize * 2) return 0;
    return font.pointSizeF() * defaultDpi() / 72.0;
  }
  return font.pixelSize() > 0 ? font.pixelSize() : 0;
}

QFont fontWithPixelSize(const QFont &font, double pixels) {
  QFont f = font;
  if (!(pixels > 0) || !std::isfinite(pixels)) {
    f.setPointSizeF(kZeroPointSize);
  } else {
    f.setPointSizeF(pixels * 72.0 / defaultDpi());
  }
  return f;
}

QFont fontForDevice(const QFont &font, const QPaintDevice *device) {
  if (!device) return font;
  const double dpi = device->logicalDpiY();
  const double base = defaultDpi();
  if (dpi <= 0 || std::abs(dpi - base) < 1e-9) return font;
  const double px = fontPixelSize(font);
  QFont f = font;
  if (px > 0) f.setPointSizeF(px * 72.0 / dpi);
  return f;
}

}  // namespace scene
