#pragma once
// The current song's beats: found once per song on a worker thread, kept
// with the song and told with ready(). Loading the same song again (the same
// decoded sound, whatever its file), in this session or a later one, reuses
// the beats found before, without a new analysis: they are kept in memory and
// in the writable folder's "beats" folder, named by a digest of the sound.
#include <QByteArray>
#include <QObject>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "audio/BeatAnalysis.h"

class AudioEngine;

class SongBeats : public QObject {
  Q_OBJECT
 public:
  explicit SongBeats(QObject *parent = nullptr);
  ~SongBeats() override;

  // Starts on a loaded engine, which is kept until the analysis has ended or
  // release() is called.
  void analyze(const std::shared_ptr<AudioEngine> &engine);
  // Stops a running analysis, waits for it and forgets the song's beats;
  // call before the song's engine is released.
  void release();

  bool isReady() const { return ready_; }
  // Empty until ready (and for a song without a beat).
  const BeatGrid &grid() const { return grid_; }
  // How many analyses ran (not counting beats reused), for tests.
  int analysesRun() const { return runs_; }

 signals:
  void ready();

 private:
  void finished(int generation, const QByteArray &fingerprint, const BeatGrid &grid);

  std::thread worker_;
  std::atomic<bool> cancel_{false};
  int generation_ = 0;
  int runs_ = 0;
  bool ready_ = false;
  BeatGrid grid_;
  // The songs analysed so far this session, by a digest of their sound.
  struct Known {
    QByteArray fingerprint;
    BeatGrid grid;
  };
  std::vector<Known> known_;
};
