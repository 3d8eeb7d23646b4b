// What the single-instance socket's two ends read from each other: the
// window reads a request line from any process of the user, the second
// `quorrel` reads the window's reply (or whatever a listener sends).
//
// Input: [2 bytes: piece length - 1] then the bytes that arrive, handed to
// both readers in pieces of that length, as a socket delivers them.
#include <QByteArray>
#include <cstdint>

#include "Invariants.h"
#include "app/InstanceMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const qsizetype piece = qsizetype((size_t(data[0]) << 8 | data[1]) + 1);
  const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

  using State = instance::RequestReader::State;
  instance::RequestReader request;
  instance::ReplyReader reply;
  for (qsizetype at = 0; at < bytes.size(); at += piece) {
    const QByteArray part = bytes.mid(at, piece);
    const State state = request.feed(part);
    fuzz::require(request.buffered() < instance::kMaxRequest);
    fuzz::require(state == request.state());
    // The second process reads only what it still wants.
    reply.feed(part.left(reply.wanted()));
    fuzz::require(reply.kept() <= instance::okReply().size());
  }

  const qsizetype newline = bytes.indexOf('\n');
  const qsizetype line = newline < 0 ? bytes.size() : newline;
  // A request is decided once its line is complete or too long, never before.
  if (line >= instance::kMaxRequest) {
    fuzz::require(request.state() == State::Refused);
  } else if (newline < 0) {
    fuzz::require(request.state() == State::Waiting);
  } else {
    fuzz::require(request.state() != State::Waiting);
  }
  if (request.state() == State::Refused) fuzz::require(!request.refusal().isEmpty());
  if (request.state() == State::Song) {
    const QString song = request.song();
    fuzz::require(song.isEmpty() || song.startsWith('/'));
    fuzz::require(!song.contains('\n') && !song.contains(QChar(0)));
    // The song sent again reads back the same.
    instance::RequestReader again;
    fuzz::require(again.feed(instance::songRequest(song)) == State::Song && again.song() == song);
  }
  // Only an exact "ok" line counts as the window's answer.
  fuzz::require(reply.isOk() == bytes.startsWith(instance::okReply()));
  if (bytes.size() >= instance::okReply().size() || newline >= 0) fuzz::require(reply.isComplete());
  return 0;
}
