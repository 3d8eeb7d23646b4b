#pragma once
// Puts the parts of one movie (`quorrel render --segment K/N`, each a video
// without sound) together into the whole movie: their encoded video is
// copied in order, not encoded again, and the song's audio is added once,
// as the renderer writes it.
//
// Parts fit together when they are the parts 1 ... N of one N-part movie
// given in order, each complete, their frames follow on without a gap and
// cover the song's frames, and they were encoded alike (same size and
// encoder parameters). Otherwise nothing is written and the reason is told.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace movie {

struct JoinResult {
  bool ok = false;
  QString error;
  int64_t frames = 0;
};

// songFrames: the frames of the whole movie of the song (30 per second,
// rounded up).
JoinResult joinParts(const QStringList &parts, const QString &songPath, int64_t songFrames,
                     const QString &output);

}  // namespace movie
