/*
 * Checks how PostScript-style font names become Qt fonts: resolveFontName gives a FontMatch with
 * family, weight, slant, stretch and an exact flag, and fontWithName builds the QFont whose
 * resolved QFontInfo is compared with that match. Installed faces must resolve exactly, while
 * unknown names must fall back to a look-alike of the same kind, weight and slant. Sizes are
 * pixels whatever the device's resolution. The results depend on the fonts installed, so the
 * look-alike test skips families that are not found.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>

#include "scene/Fonts.h"

using namespace scene;

TEST(Fonts, InstalledPostScriptNamesResolveExactly) {
  struct Case {
    const char *name, *family;
    int weight;
    bool italic;
  };
  const Case cases[] = {
      {"DejaVuSans-Bold", "DejaVu Sans", 700, false},
      {"LiberationSerif-Italic", "Liberation Serif", 400, true},
      {"NimbusMonoPS-Regular", "Nimbus Mono PS", 400, false},
  };
  for (const Case &c : cases) {
    const FontMatch m = resolveFontName(c.name);
    EXPECT_TRUE(m.exact) << c.name;
    EXPECT_EQ(m.family, c.family) << c.name;
    EXPECT_EQ(m.weight, c.weight) << c.name;
    EXPECT_EQ(m.italic, c.italic) << c.name;
    const QFontInfo info(fontWithName(c.name, 30));
    EXPECT_TRUE(info.family().startsWith(c.family)) << c.name;  // Qt may add the foundry
    EXPECT_EQ(info.italic(), c.italic) << c.name;
    // Bold is read as weight 600 or more, so the 700 case must report bold and the 400 cases must
    // not.
    EXPECT_EQ(info.bold(), c.weight >= 600) << c.name;
  }
}

TEST(Fonts, UnknownNamesFallBackToTheirKindWeightAndSlant) {
  struct Case {
    const char *name;
    QFont::StyleHint kind;
    int weight;
    bool italic;
    bool condensed;
  };
  const Case cases[] = {
      {"AvenirNext-UltraLightItalic", QFont::SansSerif, 200, true, false},
      {"TimesNewRomanPS-ItalicMT", QFont::Serif, 400, true, false},
      {"Futura-Medium", QFont::SansSerif, 500, false, false},
      {"AvenirNextCondensed-Bold", QFont::SansSerif, 700, false, true},
      {"Menlo-Bold", QFont::Monospace, 700, false, false},
      {"Baskerville-SemiBold", QFont::Serif, 600, false, false},
      {"HelveticaNeue-Light", QFont::SansSerif, 300, false, false},
      {"ArialRoundedMTBold", QFont::SansSerif, 700, false, false},
      {".SFUIText-Light", QFont::SansSerif, 300, false, false},
      {"BodoniSvtyTwoITCTT-Book", QFont::Serif, 400, false, false},
      {"SomethingNew-BoldItalic", QFont::SansSerif, 700, true, false},
      {"AmericanTypewriter-Bold", QFont::Monospace, 700, false, false},
  };
  for (const Case &c : cases) {
    const FontMatch m = resolveFontName(c.name);
    EXPECT_FALSE(m.exact) << c.name;
    EXPECT_EQ(m.weight, c.weight) << c.name;
    EXPECT_EQ(m.italic, c.italic) << c.name;
    // Only condensed is checked: every non-condensed case must resolve to some stretch other than
    // QFont::Condensed.
    EXPECT_EQ(m.stretch == QFont::Condensed, c.condensed) << c.name;
    const QFont font = fontWithName(c.name, 24);
    const QFontInfo info(font);
    EXPECT_EQ(info.italic(), c.italic) << c.name;
    // The look-alike families have few weights: regular and bold at least.
    if (c.weight <= 400) {
      // Light and regular weights may both land on the family's regular face, so only "below bold"
      // is required; 500 and 600 cases are not checked here.
      EXPECT_LT(info.weight(), 600) << c.name << " " << m.family.toStdString();
    }
    if (c.weight >= 700) {
      EXPECT_GE(info.weight(), 600) << c.name << " " << m.family.toStdString();
    }
    const bool fixed = info.fixedPitch();
    EXPECT_EQ(fixed, c.kind == QFont::Monospace) << c.name << " " << m.family.toStdString();
    const QString fam = m.family.toLower();
    // The kind is judged from the chosen family's name: "roman", or "serif" without "sans", or
    // C059 or P052 count as serif, so a serif look-alike named otherwise would fail here.
    const bool serif = fam.contains("roman") || (fam.contains("serif") && !fam.contains("sans")) ||
                       fam == "c059" || fam == "p052";
    EXPECT_EQ(serif, c.kind == QFont::Serif) << c.name << " " << m.family.toStdString();
  }
}

TEST(Fonts, LookAlikesComeFromTheIntendedFamilies) {
  // Qt lists families installed from several foundries as "Family [foundry]";
  // the look-alikes must still be found under their plain names.
  const struct {
    const char *name;
    const char *family;
  } cases[] = {
      {"Futura-Medium", "URW Gothic"},
      {"Palatino-Roman", "P052"},
      {"Georgia-Bold", "C059"},
      {"AvenirNext-UltraLightItalic", "Lato"},
      {"AvenirNextCondensed-Bold", "Nimbus Sans Narrow"},
      {"Helvetica-Bold", "Nimbus Sans"},
  };
  for (const auto &c : cases) {
    // filter matches substrings, so a family listed with a foundry suffix still counts; a case is
    // skipped only when no installed family contains the name.
    if (!QFontDatabase::families().filter(QString::fromLatin1(c.family)).size()) continue;
    EXPECT_EQ(resolveFontName(c.name).family, QString::fromLatin1(c.family)) << c.name;
  }
  // The ultralight italic title face really is light and slanted.
  const QFontInfo info(fontWithName("AvenirNext-UltraLightItalic", 40));
  // Weight and slant are checked only when Lato was really chosen, since Qt may substitute another
  // family.
  if (info.family().startsWith("Lato")) {
    EXPECT_LE(info.weight(), 300);
    EXPECT_TRUE(info.italic());
  }
}

TEST(Fonts, SizesArePixelsOfOurBitmaps) {
  const QFont font = fontWithName("DejaVuSans", 50);
  EXPECT_NEAR(fontPixelSize(font), 50, 1e-6);
  // DejaVu Sans' line height is about 1.164 em.
  EXPECT_NEAR(QFontMetricsF(font).height(), 58.2, 1.5);
  // A device with another resolution gets a font of the same pixel size.
  QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
  // Doubling both resolutions would change a point-sized font's pixel height; fontForDevice must
  // keep the same 58.2-pixel line height on this image.
  img.setDotsPerMeterY(img.dotsPerMeterY() * 2);
  img.setDotsPerMeterX(img.dotsPerMeterX() * 2);
  EXPECT_NEAR(QFontMetricsF(fontForDevice(font, &img), &img).height(), 58.2, 1.5);

  // A zero size and a negative size both read back as 0, and a zero-size font can still be given a
  // fractional size of 12.5 afterwards.
  const QFont zero = fontWithName("Futura-Medium", 0);
  EXPECT_EQ(fontPixelSize(zero), 0);
  EXPECT_EQ(fontPixelSize(fontWithPixelSize(font, -3)), 0);
  EXPECT_NEAR(fontPixelSize(fontWithPixelSize(zero, 12.5)), 12.5, 1e-6);
}
