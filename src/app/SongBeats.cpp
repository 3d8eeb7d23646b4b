/*
 * Finds the beat grid of the loaded song on a worker thread and hands it back on this object's
 * thread. analyze first calls release, which cancels and joins any previous worker and bumps
 * generation_, so a result posted by an older run is dropped in finished. Lookup goes from the
 * in-memory known_ list, keyed by a SHA-1 of the decoded samples, to the JSON file under beats/,
 * and last to a fresh analysis that is then stored. known_ holds the most recent songs, oldest
 * first.
 */
#include "app/SongBeats.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QSaveFile>

#include "audio/AudioEngine.h"
#include "persistence/WritableFolder.h"

namespace {
// Songs whose beats are kept in memory for when they come back, and on disk.
constexpr size_t kKnownSongs = 8;
// store keeps only this many newest files in beats/.
constexpr int kStoredSongs = 32;
// Stored beats of another version of the analysis are found anew.
constexpr int kStoreVersion = 1;

// "beats/<digest>.json" in the writable folder; empty when there is none.
QString storedPath(const QByteArray &fingerprint) {
  // No usable writable folder means an empty path, which readStored and store both treat as
  // nothing.
  if (!WritableFolder::isWritablePathUsable()) return {};
  return WritableFolder::getWritablePath() + QStringLiteral("beats/") +
         QString::fromLatin1(fingerprint.toHex()) + QStringLiteral(".json");
}

// A file of the folder is outside input: anything unexpected reads as none.
std::optional<BeatGrid> readStored(const QString &path) {
  QFile file(path);
  // Files over 16 MiB are refused; an unreadable file makes the song be analysed anew.
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > (16 << 20)) return std::nullopt;
  const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
  if (o.value("version").toInt() != kStoreVersion || !o.value("tempo").isDouble()) return std::nullopt;
  BeatGrid grid;
  grid.tempo = o.value("tempo").toDouble();
  double last = -1;
  for (const QJsonValue &v : o.value("beats").toArray()) {
    const QJsonArray b = v.toArray();
    // Each beat must be [time, downbeat] with strictly increasing times; last starts at -1 so a
    // first beat at 0 passes. Example: [[0.5,true],[0.5,false]] fails because the second time is
    // not above 0.5.
    if (b.size() != 2 || !b[0].isDouble() || !b[1].isBool() || b[0].toDouble() <= last) return std::nullopt;
    last = b[0].toDouble();
    grid.beats.push_back({last, b[1].toBool()});
  }
  for (const QJsonValue &v : o.value("sections").toArray()) {
    const QJsonArray s = v.toArray();
    if (s.size() != 2 || !s[0].isDouble() || !s[1].isDouble()) return std::nullopt;
    grid.sections.push_back({s[0].toDouble(), s[1].toDouble()});
  }
  return grid;
}

void store(const QString &path, const BeatGrid &grid) {
  if (path.isEmpty()) return;
  const QDir folder = QFileInfo(path).dir();
  // If the folder cannot be made, nothing is stored.
  if (!folder.exists() && !QDir().mkpath(folder.path())) return;
  QJsonArray beats, sections;
  for (const Beat &b : grid.beats) beats.append(QJsonArray{b.time, b.downbeat});
  for (const TempoSection &s : grid.sections) sections.append(QJsonArray{s.start, s.bpm});
  const QJsonObject o{
      {"version", kStoreVersion}, {"tempo", grid.tempo}, {"beats", beats}, {"sections", sections}};
  // QSaveFile replaces the file only on commit, so a failed write leaves any old file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
  file.commit();
  // The oldest go when there are too many.
  const QFileInfoList all = folder.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Time);
  for (qsizetype i = kStoredSongs; i < all.size(); ++i) QFile::remove(all[i].filePath());
}
}  // namespace

SongBeats::SongBeats(QObject *parent) : QObject(parent) {}

SongBeats::~SongBeats() {
  release();
}

void SongBeats::release() {
  // Makes a running analyzeBeats stop, and is reset after the join so the next run is not
  // cancelled.
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
  cancel_ = false;
  // Bumping the generation makes any result already posted by the old worker be ignored.
  ++generation_;
  ready_ = false;
  grid_ = BeatGrid{};
}

void SongBeats::analyze(const std::shared_ptr<AudioEngine> &engine) {
  release();
  if (!engine || !engine->isLoaded()) return;
  const int generation = generation_;
  // Hashing and analysing both read the decoded song: off the main thread.
  worker_ = std::thread([this, engine, generation, known = known_] {
    const int16_t *data = engine->getAudioData();
    const int64_t frames = engine->getAudioDataFrames();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // frames * 4 bytes, that is two 16-bit samples per frame.
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(frames * 4)));
    const QByteArray fingerprint = hash.result();
    std::optional<BeatGrid> grid;
    for (const Known &k : known)
      if (k.fingerprint == fingerprint) grid = k.grid;
    const QString path = storedPath(fingerprint);
    if (!grid) grid = readStored(path);
    const bool reused = grid.has_value();
    if (!grid) {
      grid = analyzeBeats(data, frames, AudioEngine::kSampleRate, &cancel_);
      // A cancelled run posts nothing.
      if (!grid) return;  // cancelled
      store(path, *grid);
    }
    QMetaObject::invokeMethod(
        this,
        [this, generation, fingerprint, reused, g = *grid] {
          // runs_ counts fresh analyses only, not results reused from memory or disk.
          if (!reused) ++runs_;
          finished(generation, fingerprint, g);
        },
        Qt::QueuedConnection);
  });
}

void SongBeats::finished(int generation, const QByteArray &fingerprint, const BeatGrid &grid) {
  if (generation != generation_) return;
  // The worker has already posted its result; the join waits for it to return.
  if (worker_.joinable()) worker_.join();
  grid_ = grid;
  ready_ = true;
  // Moves this song to the back, then drops the oldest once there are more than eight.
  std::erase_if(known_, [&](const Known &k) { return k.fingerprint == fingerprint; });
  known_.push_back({fingerprint, grid});
  if (known_.size() > kKnownSongs) known_.erase(known_.begin());
  emit ready();
}
