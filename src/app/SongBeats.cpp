#include "app/SongBeats.h"

#include <QCryptographicHash>
#include <QMetaObject>

#include "audio/AudioEngine.h"

namespace {
// Songs whose beats are kept for when they come back.
constexpr size_t kKnownSongs = 8;
}  // namespace

SongBeats::SongBeats(QObject *parent) : QObject(parent) {}

SongBeats::~SongBeats() {
  release();
}

void SongBeats::release() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
  cancel_ = false;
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
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(frames * 4)));
    const QByteArray fingerprint = hash.result();
    std::optional<BeatGrid> grid;
    for (const Known &k : known)
      if (k.fingerprint == fingerprint) grid = k.grid;
    const bool reused = grid.has_value();
    if (!grid) grid = analyzeBeats(data, frames, AudioEngine::kSampleRate, &cancel_);
    if (!grid) return;  // cancelled
    QMetaObject::invokeMethod(
        this,
        [this, generation, fingerprint, reused, g = *grid] {
          if (!reused) ++runs_;
          finished(generation, fingerprint, g);
        },
        Qt::QueuedConnection);
  });
}

void SongBeats::finished(int generation, const QByteArray &fingerprint, const BeatGrid &grid) {
  if (generation != generation_) return;
  if (worker_.joinable()) worker_.join();
  grid_ = grid;
  ready_ = true;
  std::erase_if(known_, [&](const Known &k) { return k.fingerprint == fingerprint; });
  known_.push_back({fingerprint, grid});
  if (known_.size() > kKnownSongs) known_.erase(known_.begin());
  emit ready();
}
