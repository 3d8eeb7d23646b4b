#pragma once
// Quorrel's persistent settings, as class-level operations.
//
// The settings live in an INI file, "settings.ini", inside the writable folder
// (WritableFolder); every setter writes its key and syncs the file at once,
// and every getter sees the file's current contents (an in-memory copy is
// re-read whenever the file changes on disk), so a second process or a new
// store over the same file sees every change.
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>

#include "parameters/Colour.h"

class SettingsStore {
 public:
  SettingsStore() = delete;

  // The INI file that holds the settings.
  static QString getSettingsFilePath();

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

  // While one lives on a thread, reads on that thread look at the file only
  // once: everything read under it comes from one state of the file (one
  // frame's settings, read several times a frame).
  class OneLook {
   public:
    OneLook();
    ~OneLook();
    Q_DISABLE_COPY(OneLook)
  };
};
