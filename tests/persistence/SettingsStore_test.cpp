/*
 * Checks SettingsStore's static getters and setters against a settings file in a temporary home
 * folder. Each test opens its own qtest::TempHome, so the store's file path points into a fresh
 * folder and starts from defaults. Setters write through to that file, and getters must pick up
 * writes made by a separate QSettings on the same file. The tests also cover how quality numbers
 * map to export sizes, how unreadable values fall back, and the round trip through the settings
 * dictionary.
 */
#include "persistence/SettingsStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "export/ExportQuality.h"
#include "support/TempDir.h"

namespace {

// With no settings file in the fresh home, every getter returns its built-in default; later tests
// rely on quality 1 and zoom on as the starting state.
TEST(SettingsStore, FreshInstallationDefaults) {
  qtest::TempHome home;
  EXPECT_FALSE(SettingsStore::getFadeState());
  EXPECT_EQ(SettingsStore::getFadeColour(), (Colour{0, 0, 0, 1}));
  EXPECT_EQ(SettingsStore::getFadeTime(), 0.5f);
  EXPECT_EQ(SettingsStore::getDefaultTransitionFactor(), 0.2f);
  EXPECT_TRUE(SettingsStore::getDefaultZoomFlag());
  EXPECT_EQ(SettingsStore::getTransitionCurveType(), 1);
  EXPECT_EQ(SettingsStore::getQualityValue(), 1);
  EXPECT_EQ(SettingsStore::getMaxSongSeconds(), 1800.0);
}

// The stored quality picks the export size and bit rate.
TEST(SettingsStore, QualityTable) {
  qtest::TempHome home;
  struct Case {
    int quality;
    Size size;
    int64_t bitrate;
  };
  // Only 0 and 1 pick smaller sizes; 2, 5 and -1 all give 1920 x 1080 at 12 000 000, so a quality
  // outside 0 to 2 gets the largest export. The store keeps the number as given: -1 reads back as
  // -1.
  const Case cases[] = {{0, {848, 478}, 3000000},
                        {1, {1280, 720}, 6000000},
                        {2, {1920, 1080}, 12000000},
                        {5, {1920, 1080}, 12000000},
                        {-1, {1920, 1080}, 12000000}};
  for (const Case &k : cases) {
    SettingsStore::setQuality(k.quality);
    EXPECT_EQ(SettingsStore::getQualityValue(), k.quality);
    const ExportQuality chosen = exportQuality(SettingsStore::getQualityValue());
    EXPECT_EQ(chosen.size, k.size) << k.quality;
    EXPECT_EQ(chosen.bitrate, k.bitrate) << k.quality;
  }
}

TEST(SettingsStore, ChangesWrittenByAnotherStoreAreSeenAtOnce) {
  // Getters keep the file's contents in memory; a write by another store (or
  // process) right after a read must still be seen, even within the same
  // millisecond and with a value of the same length.
  qtest::TempHome home;
  SettingsStore::setDefaultTransitionFactor(0.3f);
  EXPECT_EQ(SettingsStore::getDefaultTransitionFactor(), 0.3f);
  // Each string is as long as "0.3", so the file's size does not change between writes; the getter
  // must still return the new number each time.
  for (const char *value : {"0.4", "0.5", "0.6"}) {
    QSettings other(SettingsStore::getSettingsFilePath(), QSettings::IniFormat);
    other.setValue("transitionFactor", value);
    // sync() puts the value in the file before the getter reads it; without it the other QSettings
    // could still hold the value only in memory.
    other.sync();
    EXPECT_EQ(SettingsStore::getDefaultTransitionFactor(), QString(value).toFloat()) << value;
  }
  // A write through the store after the outside writes must replace them, not be overwritten by
  // contents the store read earlier.
  SettingsStore::setDefaultTransitionFactor(0.7f);
  EXPECT_EQ(SettingsStore::getDefaultTransitionFactor(), 0.7f);
}

TEST(SettingsStore, SettingsSurviveANewStoreOverTheSameFile) {
  qtest::TempHome home;
  SettingsStore::setFadeState(true);
  SettingsStore::setFadeColour(Colour{0.94f, 0.1f, 1.f / 3, 0.7f});
  SettingsStore::setFadeTime(1.25f);
  SettingsStore::setDefaultTransitionFactor(0.1f);
  SettingsStore::setDefaultZoomFlag(false);
  SettingsStore::setTransitionCurveType(3);
  SettingsStore::setQuality(0);
  SettingsStore::setMaxSongSeconds(600.5);

  // Written through: a store opened on the file now sees every key.
  const QString file = SettingsStore::getSettingsFilePath();
  EXPECT_EQ(file, home.file("settings.ini"));
  QSettings other(file, QSettings::IniFormat);
  for (const char *key : {"fadeFlag", "fadeColour", "fadeTime", "transitionFactor", "zoomFlag",
                          "transitionCurveType", "outputQuality", "maxSongSeconds"})
    EXPECT_TRUE(other.contains(key)) << key;

  // Another folder starts fresh; returning reads the same values exactly.
  {
    // The inner home points the store at another folder only for this scope; leaving it restores
    // the first home, so the values checked next come from the file written above.
    qtest::TempHome elsewhere;
    EXPECT_FALSE(SettingsStore::getFadeState());
    EXPECT_EQ(SettingsStore::getQualityValue(), 1);
  }
  EXPECT_TRUE(SettingsStore::getFadeState());
  // 1.f / 3 has no short decimal form, so exact equality shows the colour survives the file
  // without losing float precision.
  EXPECT_EQ(SettingsStore::getFadeColour(), (Colour{0.94f, 0.1f, 1.f / 3, 0.7f}));
  EXPECT_EQ(SettingsStore::getFadeTime(), 1.25f);
  EXPECT_EQ(SettingsStore::getDefaultTransitionFactor(), 0.1f);
  EXPECT_FALSE(SettingsStore::getDefaultZoomFlag());
  EXPECT_EQ(SettingsStore::getTransitionCurveType(), 3);
  EXPECT_EQ(SettingsStore::getQualityValue(), 0);
  EXPECT_EQ(SettingsStore::getMaxSongSeconds(), 600.5);
}

TEST(SettingsStore, UnreadableStoredValuesFallBackToDefaults) {
  qtest::TempHome home;
  {
    QSettings store(SettingsStore::getSettingsFilePath(), QSettings::IniFormat);
    // Written straight through QSettings, bypassing the setters: "1 2" gives only two numbers for
    // a four-part colour, and the other strings are not numbers or booleans.
    store.setValue("fadeTime", "soon");
    store.setValue("fadeColour", "1 2");
    store.setValue("outputQuality", "high");
    store.setValue("zoomFlag", "maybe");
  }
  EXPECT_EQ(SettingsStore::getFadeTime(), 0.5f);
  EXPECT_EQ(SettingsStore::getFadeColour(), (Colour{0, 0, 0, 1}));
  EXPECT_EQ(SettingsStore::getQualityValue(), 1);
  EXPECT_TRUE(SettingsStore::getDefaultZoomFlag());
}

TEST(SettingsStore, SettingsDictionary) {
  qtest::TempHome home;
  SettingsStore::setFadeState(true);
  SettingsStore::setFadeColour(Colour{0.94f, 0.5f, 0.25f, 0.8f});
  SettingsStore::setFadeTime(2.3f);
  SettingsStore::setDefaultTransitionFactor(0.35f);
  SettingsStore::setDefaultZoomFlag(false);
  SettingsStore::setTransitionCurveType(2);

  const QVariantMap settings = SettingsStore::getSettings();
  EXPECT_EQ(settings.size(), 6);
  EXPECT_EQ(settings.value("fadestate"), QVariant(true));
  EXPECT_EQ(settings.value("fadetime").toFloat(), 2.3f);
  EXPECT_EQ(settings.value("transitioncurvetype").toInt(), 2);
  ASSERT_EQ(settings.value("fadecolour").toList().size(), 4);
  EXPECT_EQ(settings.value("fadecolour").toList()[0].toFloat(), 0.94f);

  // Empty dictionary: everything off or zero, the colour fully transparent.
  SettingsStore::setSettings({});
  EXPECT_FALSE(SettingsStore::getFadeState());
  EXPECT_EQ(SettingsStore::getFadeTime(), 0.f);
  EXPECT_EQ(SettingsStore::getDefaultTransitionFactor(), 0.f);
  EXPECT_FALSE(SettingsStore::getDefaultZoomFlag());
  EXPECT_EQ(SettingsStore::getTransitionCurveType(), 0);
  EXPECT_EQ(SettingsStore::getFadeColour(), (Colour{0, 0, 0, 0}));

  // And back: every setting as it was.
  SettingsStore::setSettings(settings);
  EXPECT_TRUE(SettingsStore::getFadeState());
  EXPECT_EQ(SettingsStore::getFadeColour(), (Colour{0.94f, 0.5f, 0.25f, 0.8f}));
  EXPECT_EQ(SettingsStore::getFadeTime(), 2.3f);
  EXPECT_EQ(SettingsStore::getDefaultTransitionFactor(), 0.35f);
  EXPECT_FALSE(SettingsStore::getDefaultZoomFlag());
  EXPECT_EQ(SettingsStore::getTransitionCurveType(), 2);
  // The dictionary read after restoring equals the one taken before, so setSettings and
  // getSettings undo each other for these six entries.
  EXPECT_EQ(SettingsStore::getSettings(), settings);
}

}  // namespace
