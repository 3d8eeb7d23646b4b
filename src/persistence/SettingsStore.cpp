#include "persistence/SettingsStore.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include <sys/stat.h>

#include "persistence/SettingsGuard.h"
#include "persistence/WritableFolder.h"

namespace {

const char *const kFadeFlag = "fadeFlag";
const char *const kFadeColour = "fadeColour";
const char *const kFadeTime = "fadeTime";
const char *const kTransitionFactor = "transitionFactor";
const char *const kZoomFlag = "zoomFlag";
const char *const kTransitionCurveType = "transitionCurveType";
const char *const kOutputQuality = "outputQuality";
const char *const kMaxSongSeconds = "maxSongSeconds";

// Floats are kept as their shortest decimal text, which reads back to exactly
// the same float.
QString floatText(float v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return QString::fromLatin1(buf, static_cast<qsizetype>(res.ptr - buf));
}

bool parseFloat(const QString &text, float *out) {
  const QByteArray bytes = text.trimmed().toLatin1();
  if (bytes.isEmpty()) return false;
  float v = 0;
  const auto res = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), v);
  if (res.ec != std::errc() || res.ptr != bytes.constData() + bytes.size()) return false;
  *out = v;
  return true;
}

float readFloat(const char *key, float def) {
  const QVariant v = SettingsStore::getStoredValue(QString::fromLatin1(key));
  float f = def;
  if (!v.isValid() || !parseFloat(v.toString(), &f)) return def;
  return f;
}

bool readBool(const char *key, bool def) {
  const QVariant v = SettingsStore::getStoredValue(QString::fromLatin1(key));
  if (!v.isValid()) return def;
  const QString s = v.toString().trimmed().toLower();
  if (s == "true" || s == "1") return true;
  if (s == "false" || s == "0") return false;
  return def;
}

int32_t readInt(const char *key, int32_t def) {
  const QVariant v = SettingsStore::getStoredValue(QString::fromLatin1(key));
  if (!v.isValid()) return def;
  bool ok = false;
  const int i = v.toString().trimmed().toInt(&ok);
  return ok ? i : def;
}

}  // namespace

QString SettingsStore::getSettingsFilePath() {
  return WritableFolder::getWritablePath() + QStringLiteral("settings.ini");
}

// --- Raw store -------------------------------------------------------------------

namespace {

// Themes read several settings for every frame they draw, so the file's
// contents are kept in memory and read again only when the file changes on
// disk (another store or process wrote it) or this process writes it.
struct StoreSnapshot {
  QString path;
  qint64 modifiedNs = -1;
  qint64 size = -1;
  bool valid = false;
  QHash<QString, QVariant> values;
};

std::mutex g_snapshotMutex;
StoreSnapshot g_snapshot;

// While a OneLook is alive on a thread, reads after its first one use the
// in-memory copy without looking at the file again.
thread_local int t_oneLookDepth = 0;
thread_local bool t_looked = false;

void invalidateSnapshot() {
  std::lock_guard lock(g_snapshotMutex);
  g_snapshot.valid = false;
}

}  // namespace

SettingsStore::OneLook::OneLook() {
  if (t_oneLookDepth++ == 0) t_looked = false;
}

SettingsStore::OneLook::~OneLook() {
  --t_oneLookDepth;
}

QVariant SettingsStore::getStoredValue(const QString &key, const QVariant &defaultValue) {
  if (t_oneLookDepth > 0 && t_looked) {
    std::lock_guard lock(g_snapshotMutex);
    if (g_snapshot.valid) return g_snapshot.values.value(key, defaultValue);
  }
  if (t_oneLookDepth > 0) t_looked = true;
  const QString path = getSettingsFilePath();
  // Nanosecond modification times: two writes within a millisecond still differ.
  struct stat st {};
  const bool exists = ::stat(QFile::encodeName(path).constData(), &st) == 0;
  const qint64 modifiedNs = exists ? qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -1;
  const qint64 size = exists ? qint64(st.st_size) : -1;
  std::lock_guard lock(g_snapshotMutex);
  if (!g_snapshot.valid || g_snapshot.path != path || g_snapshot.modifiedNs != modifiedNs ||
      g_snapshot.size != size) {
    g_snapshot.values.clear();
    // A file that cannot be made safe to parse reads as empty.
    if (settingsguard::makeSafe(path)) {
      QSettings store(path, QSettings::IniFormat);
      for (const QString &k : store.allKeys()) g_snapshot.values.insert(k, store.value(k));
    }
    g_snapshot.path = path;
    g_snapshot.modifiedNs = modifiedNs;
    g_snapshot.size = size;
    g_snapshot.valid = true;
  }
  return g_snapshot.values.value(key, defaultValue);
}

// Writes a changed store to its file and forgets the snapshot read before;
// false with `failure` (naming the key and the file) in the log when the
// file could not be written.
static bool writtenOut(QSettings &store, const char *failure, const QString &key) {
  store.sync();
  invalidateSnapshot();
  if (store.status() == QSettings::NoError) return true;
  qWarning(failure, qPrintable(key), qPrintable(store.fileName()));
  return false;
}

bool SettingsStore::setStoredValue(const QString &key, const QVariant &value) {
  // QSettings reads the whole file before it writes a key.
  if (!settingsguard::makeSafe(getSettingsFilePath())) {
    qWarning("Could not write the setting %s: the settings file cannot be read safely", qPrintable(key));
    return false;
  }
  QSettings store(getSettingsFilePath(), QSettings::IniFormat);
  store.setValue(key, value);
  return writtenOut(store, "Could not write the setting %s to %s", key);
}

bool SettingsStore::removeStoredValue(const QString &key) {
  if (!settingsguard::makeSafe(getSettingsFilePath())) return false;
  QSettings store(getSettingsFilePath(), QSettings::IniFormat);
  store.remove(key);
  return writtenOut(store, "Could not remove the setting %s from %s", key);
}

// --- Settings --------------------------------------------------------------------

void SettingsStore::setFadeState(bool on) {
  setStoredValue(kFadeFlag, on);
}
bool SettingsStore::getFadeState() {
  return readBool(kFadeFlag, false);
}

void SettingsStore::setFadeColour(const Colour &colour) {
  const QStringList parts{floatText(colour.r), floatText(colour.g), floatText(colour.b), floatText(colour.a)};
  setStoredValue(kFadeColour, parts.join(' '));
}

Colour SettingsStore::getFadeColour() {
  const Colour black{0, 0, 0, 1};
  const QVariant v = getStoredValue(kFadeColour);
  if (!v.isValid()) return black;
  const QStringList parts = v.toString().split(' ', Qt::SkipEmptyParts);
  if (parts.size() != 4) return black;
  float c[4];
  for (int i = 0; i < 4; ++i)
    if (!parseFloat(parts[i], &c[i]) || !std::isfinite(c[i])) return black;
  for (float &component : c) component = std::clamp(component, 0.0f, 1.0f);
  return Colour{c[0], c[1], c[2], c[3]};
}

void SettingsStore::setFadeTime(float seconds) {
  setStoredValue(kFadeTime, floatText(seconds));
}
float SettingsStore::getFadeTime() {
  const float seconds = readFloat(kFadeTime, 0.5f);
  return std::isfinite(seconds) && seconds >= 0 ? seconds : 0.5f;
}

void SettingsStore::setDefaultTransitionFactor(float factor) {
  setStoredValue(kTransitionFactor, floatText(factor));
}
float SettingsStore::getDefaultTransitionFactor() {
  const float factor = readFloat(kTransitionFactor, 0.2f);
  return factor >= 0 && factor <= 1 ? factor : 0.2f;  // NaN too
}

void SettingsStore::setDefaultZoomFlag(bool on) {
  setStoredValue(kZoomFlag, on);
}
bool SettingsStore::getDefaultZoomFlag() {
  return readBool(kZoomFlag, true);
}

void SettingsStore::setTransitionCurveType(int32_t curve) {
  setStoredValue(kTransitionCurveType, curve);
}
int32_t SettingsStore::getTransitionCurveType() {
  return readInt(kTransitionCurveType, 1);
}

void SettingsStore::setQuality(int32_t quality) {
  setStoredValue(kOutputQuality, quality);
}
int32_t SettingsStore::getQualityValue() {
  return readInt(kOutputQuality, 1);
}

void SettingsStore::setMaxSongSeconds(double seconds) {
  setStoredValue(kMaxSongSeconds, QString::number(seconds, 'g', QLocale::FloatingPointShortest));
}

double SettingsStore::getMaxSongSeconds() {
  const QVariant v = getStoredValue(kMaxSongSeconds);
  bool ok = false;
  const double d = v.toString().trimmed().toDouble(&ok);
  // A limit of nothing (0, negative, NaN, infinite) would refuse or admit every
  // song: such a value counts as unset.
  return v.isValid() && ok && std::isfinite(d) && d > 0 ? d : 1800.0;
}

QVariantMap SettingsStore::getSettings() {
  const Colour c = getFadeColour();
  QVariantMap m;
  m.insert("fadestate", getFadeState());
  m.insert("fadetime", getFadeTime());
  m.insert("transitionfactor", getDefaultTransitionFactor());
  m.insert("zoomflag", getDefaultZoomFlag());
  m.insert("transitioncurvetype", getTransitionCurveType());
  m.insert("fadecolour", QVariantList{c.r, c.g, c.b, c.a});
  return m;
}

void SettingsStore::setSettings(const QVariantMap &settings) {
  setFadeState(settings.value("fadestate").toBool());
  setFadeTime(settings.value("fadetime").toFloat());
  setDefaultTransitionFactor(settings.value("transitionfactor").toFloat());
  setDefaultZoomFlag(settings.value("zoomflag").toBool());
  setTransitionCurveType(settings.value("transitioncurvetype").toInt());
  const QVariantList parts = settings.value("fadecolour").toList();
  float c[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && i < parts.size(); ++i) c[i] = parts[i].toFloat();
  setFadeColour(Colour{c[0], c[1], c[2], c[3]});
}
