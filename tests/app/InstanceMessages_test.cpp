// What the open window takes from a second `quorrel` over its socket, and
// what the second process takes back.
#include "app/InstanceMessages.h"

#include <gtest/gtest.h>

namespace {

using State = instance::RequestReader::State;

struct RequestCase {
  const char *what;
  QByteArray bytes;
  qsizetype piece;  // the bytes arrive in pieces of this length
  State state;
  QString song;
};

}  // namespace

// A request is taken once its line is complete, as a song path or as a bare
// "raise the window"; a line that is too long, holds a zero byte, is not
// UTF-8 or is not an absolute path is refused, however it arrives.
TEST(InstanceMessages, RequestsAreTakenOrRefusedByTheirLine) {
  const QString accented = QString::fromUtf8("/home/u/\xc3\xa9t\xc3\xa9.wav");
  const std::vector<RequestCase> cases = {
      {"a path", instance::songRequest("/home/u/song.wav"), 1 << 16, State::Song, "/home/u/song.wav"},
      {"a path byte by byte", instance::songRequest(accented), 1, State::Song, accented},
      {"an empty line raises", "\n", 1, State::Song, ""},
      {"bytes after the line are not read", "/a.wav\n/b.wav\n", 3, State::Song, "/a.wav"},
      {"no line yet", "/home/u/so", 4, State::Waiting, ""},
      {"a line one byte too long", QByteArray(instance::kMaxRequest, '/') + "\n", 4096, State::Refused, ""},
      {"an endless line", QByteArray(4 * instance::kMaxRequest, 'x'), 65536, State::Refused, ""},
      {"a zero byte", QByteArray("/a\0b.wav\n", 9), 16, State::Refused, ""},
      {"not UTF-8", "/a\xff\xfe.wav\n", 16, State::Refused, ""},
      {"a relative path", "song.wav\n", 16, State::Refused, ""},
  };
  for (const RequestCase &c : cases) {
    SCOPED_TRACE(c.what);
    instance::RequestReader reader;
    for (qsizetype at = 0; at < c.bytes.size(); at += c.piece) {
      reader.feed(c.bytes.mid(at, c.piece));
      EXPECT_LT(reader.buffered(), instance::kMaxRequest);
    }
    EXPECT_EQ(reader.state(), c.state);
    if (c.state == State::Song) {
      EXPECT_EQ(reader.song(), c.song);
    }
    if (c.state == State::Refused) {
      EXPECT_FALSE(reader.refusal().isEmpty());
    }
  }
}

// The second process keeps no more of the reply than "ok\n" and takes only
// that exact line as a yes.
TEST(InstanceMessages, OnlyAnOkLineIsAYes) {
  const std::vector<std::pair<QByteArray, bool>> cases = {{"ok\n", true},
                                                          {"ok\nmore", true},
                                                          {"ok", false},
                                                          {"okay\n", false},
                                                          {"no\n", false},
                                                          {"\n", false},
                                                          {QByteArray(1 << 20, 'x'), false}};
  for (const auto &[bytes, ok] : cases) {
    SCOPED_TRACE(bytes.left(16).toStdString());
    instance::ReplyReader reply;
    // Read as the socket is read: no more than the reader still wants.
    for (qsizetype at = 0; at < bytes.size() && !reply.isComplete();) {
      const QByteArray part = bytes.mid(at, reply.wanted());
      reply.feed(part);
      at += part.size();
    }
    EXPECT_LE(reply.kept(), instance::okReply().size());
    EXPECT_EQ(reply.isOk(), ok);
  }
}
