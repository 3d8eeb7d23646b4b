// Songs loaded from memory: any bytes through the decoder that the analysis
// and the movie's audio share.
#include <atomic>

#include "FuzzSupport.h"
#include "Invariants.h"
#include "audio/BufferPlayer.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::startApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  std::atomic<bool> cancel{false};
  QString error;
  // At most 5 seconds: longer songs are refused, which bounds the memory and
  // the time of each input.
  auto song = BufferPlayer::load(bytes, 5.0, cancel, &error);
  if (!song) {
    fuzz::require(!error.isEmpty());
    return 0;
  }
  fuzz::require(song->frames() > 0 && song->frames() <= 5 * 44100);
  return 0;
}
