/*
 * Exercises the application settings held by Globals. Getters read a settings.ini store in the
 * writable folder set up by qtest::TempHome and fall back to a default when a key is missing or
 * unreadable, and setters write through to that file. The tests pin the defaults, the quality
 * table, the theme settings snapshot, the dictionary form used by getSettings and setSettings, and
 * that writes made by another QSettings on the same file are seen at once. The file helpers are
 * checked for path building, folder creation and refusing names that resolve outside the writable
 * folder. The foreground flag needs no TempHome and is set back by any test that clears it.
 */
#include "persistence/Globals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "support/TempDir.h"

namespace {

TEST(Globals, FreshInstallationDefaults) {
  // A TempHome with no settings file yet gives these values; quality 1 fixes both the output size
  // and the bitrate.
  qtest::TempHome home;
  EXPECT_FALSE(Globals::getFadeState());
  EXPECT_EQ(Globals::getFadeColour(), (Colour{0, 0, 0, 1}));
  EXPECT_EQ(Globals::getFadeTime(), 0.5f);
  EXPECT_EQ(Globals::getDefaultTransitionFactor(), 0.2f);
  EXPECT_TRUE(Globals::getDefaultZoomFlag());
  EXPECT_EQ(Globals::getTransitionCurveType(), 1);
  EXPECT_EQ(Globals::getQualityValue(), 1);
  EXPECT_EQ(Globals::getVideoOutputSize(), (Size{1280, 720}));
  EXPECT_EQ(Globals::getFrameSizeForVideoOutputSize(), Rect(0, 0, 1280, 720));
  EXPECT_EQ(Globals::getCurrentBitrate(), 6000000);
  EXPECT_EQ(Globals::getMaxSongSeconds(), 1800.0);
}

// What themes draw with, read in one go, matches the single getters.
TEST(Globals, ThemeSettingsSnapshot) {
  qtest::TempHome home;
  // A fresh snapshot equals ThemeSettings with only the folder set, so the struct's own defaults
  // must match the getters' defaults.
  EXPECT_EQ(Globals::getThemeSettings(), (ThemeSettings{.writableFolder = home.path()}));
  Globals::setFadeState(true);
  Globals::setFadeTime(1.25f);
  Globals::setFadeColour(Colour{0.5f, 0.25f, 1, 1});
  Globals::setDefaultTransitionFactor(0.4f);
  Globals::setTransitionCurveType(3);
  Globals::setDefaultZoomFlag(false);
  // The snapshot captures the foreground flag, which is set back right after because it is shared
  // with later tests.
  Globals::setAppInForeground(false);
  const ThemeSettings s = Globals::getThemeSettings();
  Globals::setAppInForeground(true);
  // The two false values are the zoom flag and the foreground flag set above.
  const ThemeSettings expected{true, 1.25f, Colour{0.5f, 0.25f, 1, 1}, 0.4f, 3, false, false, home.path()};
  EXPECT_EQ(s, expected);
  // A change made on disk by someone else shows in the next snapshot.
  QSettings other(Globals::getSettingsFilePath(), QSettings::IniFormat);
  // Stored as the string "2"; the getter parses it to 2.0.
  other.setValue("fadeTime", "2");
  other.sync();
  EXPECT_EQ(Globals::getThemeSettings().fadeTime, 2.0f);
}

TEST(Globals, QualityTable) {
  qtest::TempHome home;
  struct Case {
    int quality;
    Size size;
    int64_t bitrate;
  };
  // Quality 0 and 1 have their own rows. 2 and any other number, here 5 and −1, give 1920 × 1080
  // at 12 Mbit/s, while getQualityValue still returns the number as set.
  const Case cases[] = {{0, {848, 478}, 3000000},
                        {1, {1280, 720}, 6000000},
                        {2, {1920, 1080}, 12000000},
                        {5, {1920, 1080}, 12000000},
                        {-1, {1920, 1080}, 12000000}};
  for (const Case &k : cases) {
    Globals::setQuality(k.quality);
    EXPECT_EQ(Globals::getQualityValue(), k.quality);
    EXPECT_EQ(Globals::getVideoOutputSize(), k.size) << k.quality;
    EXPECT_EQ(Globals::getFrameSizeForVideoOutputSize(), Rect(Point{}, k.size)) << k.quality;
    EXPECT_EQ(Globals::getCurrentBitrate(), k.bitrate) << k.quality;
  }
}

TEST(Globals, ChangesWrittenByAnotherStoreAreSeenAtOnce) {
  // Getters keep the file's contents in memory; a write by another store (or
  // process) right after a read must still be seen, even within the same
  // millisecond and with a value of the same length.
  qtest::TempHome home;
  Globals::setDefaultTransitionFactor(0.3f);
  EXPECT_EQ(Globals::getDefaultTransitionFactor(), 0.3f);
  // Each value is three characters long and is written by a fresh store whose sync() reaches the
  // disk before the getter runs.
  for (const char *value : {"0.4", "0.5", "0.6"}) {
    QSettings other(Globals::getSettingsFilePath(), QSettings::IniFormat);
    other.setValue("transitionFactor", value);
    other.sync();
    EXPECT_EQ(Globals::getDefaultTransitionFactor(), QString(value).toFloat()) << value;
  }
  // A setter after the outside writes still lands and is read back.
  Globals::setDefaultTransitionFactor(0.7f);
  EXPECT_EQ(Globals::getDefaultTransitionFactor(), 0.7f);
}

TEST(Globals, SettingsSurviveANewStoreOverTheSameFile) {
  qtest::TempHome home;
  Globals::setFadeState(true);
  // 1/3 and 0.94 have no short decimal form, so the colour checks an exact float round trip
  // through the file.
  Globals::setFadeColour(Colour{0.94f, 0.1f, 1.f / 3, 0.7f});
  Globals::setFadeTime(1.25f);
  Globals::setDefaultTransitionFactor(0.1f);
  Globals::setDefaultZoomFlag(false);
  Globals::setTransitionCurveType(3);
  Globals::setQuality(0);
  Globals::setMaxSongSeconds(600.5);

  // Written through: a store opened on the file now sees every key.
  const QString file = Globals::getSettingsFilePath();
  // The store is settings.ini directly in the writable folder.
  EXPECT_EQ(file, home.file("settings.ini"));
  QSettings other(file, QSettings::IniFormat);
  for (const char *key : {"fadeFlag", "fadeColour", "fadeTime", "transitionFactor", "zoomFlag",
                          "transitionCurveType", "outputQuality", "maxSongSeconds"})
    EXPECT_TRUE(other.contains(key)) << key;

  // Another folder starts fresh; returning reads the same values exactly.
  {
    // A second TempHome switches the writable folder while in scope. When it ends the first folder
    // is back, and its file is read again with the values set above.
    qtest::TempHome elsewhere;
    EXPECT_FALSE(Globals::getFadeState());
    EXPECT_EQ(Globals::getQualityValue(), 1);
  }
  EXPECT_TRUE(Globals::getFadeState());
  EXPECT_EQ(Globals::getFadeColour(), (Colour{0.94f, 0.1f, 1.f / 3, 0.7f}));
  EXPECT_EQ(Globals::getFadeTime(), 1.25f);
  EXPECT_EQ(Globals::getDefaultTransitionFactor(), 0.1f);
  EXPECT_FALSE(Globals::getDefaultZoomFlag());
  EXPECT_EQ(Globals::getTransitionCurveType(), 3);
  EXPECT_EQ(Globals::getQualityValue(), 0);
  EXPECT_EQ(Globals::getMaxSongSeconds(), 600.5);
}

TEST(Globals, UnreadableStoredValuesFallBackToDefaults) {
  qtest::TempHome home;
  {
    // The store lives in its own scope, so its destructor writes the file before the getters read
    // it.
    QSettings store(Globals::getSettingsFilePath(), QSettings::IniFormat);
    store.setValue("fadeTime", "soon");
    // Two numbers where a colour needs four.
    store.setValue("fadeColour", "1 2");
    store.setValue("outputQuality", "high");
    store.setValue("zoomFlag", "maybe");
  }
  // Each unreadable value gives that key's fresh-install default.
  EXPECT_EQ(Globals::getFadeTime(), 0.5f);
  EXPECT_EQ(Globals::getFadeColour(), (Colour{0, 0, 0, 1}));
  EXPECT_EQ(Globals::getQualityValue(), 1);
  EXPECT_TRUE(Globals::getDefaultZoomFlag());
}

TEST(Globals, SettingsDictionary) {
  qtest::TempHome home;
  Globals::setFadeState(true);
  Globals::setFadeColour(Colour{0.94f, 0.5f, 0.25f, 0.8f});
  Globals::setFadeTime(2.3f);
  Globals::setDefaultTransitionFactor(0.35f);
  Globals::setDefaultZoomFlag(false);
  Globals::setTransitionCurveType(2);

  const QVariantMap settings = Globals::getSettings();
  // Six entries, with lower-case keys unlike the names in the file.
  EXPECT_EQ(settings.size(), 6);
  EXPECT_EQ(settings.value("fadestate"), QVariant(true));
  EXPECT_EQ(settings.value("fadetime").toFloat(), 2.3f);
  EXPECT_EQ(settings.value("transitioncurvetype").toInt(), 2);
  ASSERT_EQ(settings.value("fadecolour").toList().size(), 4);
  EXPECT_EQ(settings.value("fadecolour").toList()[0].toFloat(), 0.94f);

  // Empty dictionary: everything off or zero, the colour fully transparent.
  Globals::setSettings({});
  // Missing keys read as zero or false here, not as the fresh-install defaults: fade time 0 rather
  // than 0.5, and colour 0, 0, 0, 0.
  EXPECT_FALSE(Globals::getFadeState());
  EXPECT_EQ(Globals::getFadeTime(), 0.f);
  EXPECT_EQ(Globals::getDefaultTransitionFactor(), 0.f);
  EXPECT_FALSE(Globals::getDefaultZoomFlag());
  EXPECT_EQ(Globals::getTransitionCurveType(), 0);
  EXPECT_EQ(Globals::getFadeColour(), (Colour{0, 0, 0, 0}));

  // And back: every setting as it was.
  Globals::setSettings(settings);
  EXPECT_TRUE(Globals::getFadeState());
  EXPECT_EQ(Globals::getFadeColour(), (Colour{0.94f, 0.5f, 0.25f, 0.8f}));
  EXPECT_EQ(Globals::getFadeTime(), 2.3f);
  EXPECT_EQ(Globals::getDefaultTransitionFactor(), 0.35f);
  EXPECT_FALSE(Globals::getDefaultZoomFlag());
  EXPECT_EQ(Globals::getTransitionCurveType(), 2);
  // The round trip gives back an equal dictionary.
  EXPECT_EQ(Globals::getSettings(), settings);
}

TEST(Globals, WritablePathAndFiles) {
  qtest::TempHome home;
  EXPECT_EQ(Globals::getWritablePath(), home.path());
  // The writable path ends with "/", so names are appended directly.
  EXPECT_EQ(Globals::getPathToFileInWritablePath("audio.wav"), home.path() + "audio.wav");
  EXPECT_EQ(Globals::getOutputVideoFilePath(), home.path() + "output.mp4");
  EXPECT_FALSE(Globals::getWritablePath().endsWith("//"));

  // Created on first use, even when nested.
  const QString nested = home.path() + "a/b";
  // QUORREL_HOME chooses the writable folder. Given without a trailing slash it gains one, and the
  // nested folders are created.
  setenv("QUORREL_HOME", nested.toLocal8Bit().constData(), 1);
  EXPECT_EQ(Globals::getWritablePath(), nested + "/");
  EXPECT_TRUE(QDir(nested).exists());
  setenv("QUORREL_HOME", home.path().toLocal8Bit().constData(), 1);  // trailing "/" kept single
  EXPECT_EQ(Globals::getWritablePath(), home.path());

  QFile f(home.file("image0.png"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  EXPECT_TRUE(Globals::fileExistAtPath(home.file("image0.png")));
  // True only when something was removed, so the second call returns false.
  EXPECT_TRUE(Globals::deleteFileInWritablePathIfExist("image0.png"));
  EXPECT_FALSE(Globals::fileExistAtPath(home.file("image0.png")));
  EXPECT_FALSE(Globals::deleteFileInWritablePathIfExist("image0.png"));
  EXPECT_FALSE(Globals::fileExistAtPath(QString()));

  ASSERT_TRUE(QDir().mkpath(home.file("projects/p1")));
  // A name that is a folder removes the folder.
  EXPECT_TRUE(Globals::deleteFileInWritablePathIfExist("projects/p1"));
  EXPECT_FALSE(QDir(home.file("projects/p1")).exists());
}

TEST(Globals, NamesLeavingTheFolderAreRefused) {
  qtest::TempHome home;
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  const QString victim = outside.filePath("keep.txt");
  QFile f(victim);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // Path from the writable folder to a file outside it, starting with "../".
  const QString relativeToVictim = QDir(home.path()).relativeFilePath(victim);
  ASSERT_TRUE(relativeToVictim.startsWith("../"));

  // Parent steps, absolute paths and the outside file reached either way are all refused: the path
  // is empty and nothing is deleted.
  for (const QString &name : {QString("../x"), QString(".."), QString("/etc/passwd"), QString("a/../../x"),
                              QString("./../x"), relativeToVictim, victim}) {
    EXPECT_TRUE(Globals::getPathToFileInWritablePath(name).isEmpty()) << name.toStdString();
    EXPECT_FALSE(Globals::deleteFileInWritablePathIfExist(name)) << name.toStdString();
  }
  EXPECT_TRUE(QFile::exists(victim));
  // The folder itself is never removed through a file name.
  for (const QString &name : {QString(""), QString("."), QString("a/..")})
    EXPECT_FALSE(Globals::deleteFileInWritablePathIfExist(name)) << name.toStdString();
  EXPECT_TRUE(QDir(home.path()).exists());

  // Names that stay inside are accepted and returned as given, not normalised; "..hidden" is an
  // ordinary name.
  for (const QString &name : {QString("a/../b"), QString("projects/p1/state.dict"), QString("..hidden")})
    EXPECT_EQ(Globals::getPathToFileInWritablePath(name), home.path() + name) << name.toStdString();
}

TEST(Globals, ForegroundFlag) {
  // No TempHome is used: the flag starts true in the process, since every test that clears it sets
  // it back.
  EXPECT_TRUE(Globals::isAppInForeground());
  Globals::setAppInForeground(false);
  EXPECT_FALSE(Globals::isAppInForeground());
  Globals::setAppInForeground(true);
  EXPECT_TRUE(Globals::isAppInForeground());
}

}  // namespace
