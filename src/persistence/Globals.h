#pragma once
// Quorrel's persistent settings and file locations, as class-level operations.
//
// The settings live in an INI file, "settings.ini", inside the writable folder;
// every setter writes its key and syncs the file at once, and every getter
// sees the file's current contents (an in-memory copy is re-read whenever the
// file changes on disk), so a second process or a new store over the same file
// sees every change.
//
// The writable folder is the folder named by $QUORREL_HOME when that is set and
// not empty (re-read on every call), otherwise the per-user application data
// folder ".../Quorrel" (QStandardPaths::GenericDataLocation + "/Quorrel", which
// is the AppDataLocation of an application named "Quorrel" without an
// organisation). It is created on first use and always handed out with a
// trailing "/".
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>

#include "scene/Geometry.h"
#include "themes/framework/ThemeSettings.h"

class Globals {
 public:
  Globals() = delete;

  // --- Files ---------------------------------------------------------------
  // The writable folder, ending in "/". When it can't be created or written
  // to, a warning says so once ("... settings and work cannot be saved").
  static QString getWritablePath();
  // Whether the writable folder exists (or could be made) and takes files.
  static bool isWritablePathUsable();
  // getWritablePath() immediately followed by name. Names that would leave the
  // folder (absolute paths, ".." components that climb out) are refused: the
  // result is then an empty string and a warning is logged.
  static QString getPathToFileInWritablePath(const QString &name);
  // getWritablePath() + "output.mp4".
  static QString getOutputVideoFilePath();
  // When the file (or folder) exists in the writable folder: removes it (a
  // failing removal is not reported) and returns true; else false. A name
  // that means the writable folder itself ("", ".") removes nothing.
  static bool deleteFileInWritablePathIfExist(const QString &name);
  // Whether a file or folder exists at this full path.
  static bool fileExistAtPath(const QString &path);
  // The INI file that holds the settings.
  static QString getSettingsFilePath();

  // --- Process-wide foreground flag (not persisted, initially true) --------
  static void setAppInForeground(bool inForeground);
  static bool isAppInForeground();

  // --- Settings --------------------------------------------------------------
  // "fadeFlag", default false.
  static void setFadeState(bool on);
  static bool getFadeState();
  // "fadeColour", default opaque black (also for a stored colour with a
  // component that is not a number; finite components are held to 0...1).
  static void setFadeColour(const Colour &colour);
  static Colour getFadeColour();
  // "fadeTime" in seconds, default 0.5 (also for a negative or NaN value).
  static void setFadeTime(float seconds);
  static float getFadeTime();
  // "transitionFactor", default 0.2 (also for a value outside 0...1).
  static void setDefaultTransitionFactor(float factor);
  static float getDefaultTransitionFactor();
  // "zoomFlag", default true.
  static void setDefaultZoomFlag(bool on);
  static bool getDefaultZoomFlag();
  // "transitionCurveType", default 1 (the easing codes of easeTransitionFactor).
  static void setTransitionCurveType(int32_t curve);
  static int32_t getTransitionCurveType();
  // "outputQuality", default 1.
  static void setQuality(int32_t quality);
  static int32_t getQualityValue();
  // "maxSongSeconds": the longest song the audio engine accepts, default 1800
  // (also for a value that is not a finite number above 0).
  static void setMaxSongSeconds(double seconds);
  static double getMaxSongSeconds();

  // Export size and bit rate of the saved quality (see exportQuality).
  static Size getVideoOutputSize();
  static Rect getFrameSizeForVideoOutputSize();
  static int64_t getCurrentBitrate();

  // Everything themes draw with (fade, transition, zoom, the foreground flag
  // and the writable folder) from one look at the settings file. Install it
  // with setThemeSettingsSource(&Globals::getThemeSettings).
  static ThemeSettings getThemeSettings();

  // The settings dictionary (as stored in projects): "fadestate" (bool),
  // "fadetime" (float), "transitionfactor" (float), "zoomflag" (bool),
  // "transitioncurvetype" (int), "fadecolour" (list of four floats r, g, b, a).
  static QVariantMap getSettings();
  // The reverse of getSettings: writes each of the six entries through its
  // setter. A project missing an entry gets 0 / false for it (a missing colour
  // becomes transparent black), so loading always leaves every key defined.
  static void setSettings(const QVariantMap &settings);

  // --- Raw access to the same store, for other persisted keys --------------
  static QVariant getStoredValue(const QString &key, const QVariant &defaultValue = QVariant());
  // Writes and syncs at once; returns false (and logs) when the file could not be written.
  static bool setStoredValue(const QString &key, const QVariant &value);
  static bool removeStoredValue(const QString &key);

 private:
  // Creates the folder when needed and checks that it takes files (cached
  // while the folder stays the same).
  static bool checkWritableFolder(const QString &folder);
};
