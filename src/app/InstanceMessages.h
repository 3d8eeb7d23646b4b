#pragma once
// The messages between a second `quorrel [SONG]` and the window already open
// (see ui/SingleInstance): the second process sends one line, the song's
// absolute path in UTF-8 (an empty line only raises the window), and the
// window answers "ok\n". Both ends read what the other sends through these
// readers, which keep a bounded amount whatever arrives.
//
// QtCore only, so the readers are fuzzed without a window.
#include <QByteArray>
#include <QString>

namespace instance {

// The longest request line the window takes, its newline included.
constexpr qsizetype kMaxRequest = 64 * 1024;

// The window's answer to a request it took.
QByteArray okReply();

// The request line for a song ("" raises the window).
QByteArray songRequest(const QString &absolutePath);

// The window's side: the bytes a client sent, in pieces as they arrive.
class RequestReader {
 public:
  enum class State {
    Waiting,  // no complete line yet
    Song,     // a complete, usable line: song() (empty: raise the window)
    Refused,  // too long or not a usable path: refusal() says why
  };

  // Takes the next piece; once the state is no longer Waiting, further
  // pieces change nothing.
  State feed(const QByteArray &piece);
  State state() const { return state_; }
  QString song() const { return song_; }
  QString refusal() const { return refusal_; }
  // How many bytes are kept while waiting (never more than kMaxRequest).
  qsizetype buffered() const { return buffer_.size(); }

 private:
  State refuse(const QString &why);

  QByteArray buffer_;
  State state_ = State::Waiting;
  QString song_;
  QString refusal_;
};

// The second process's side: the window's reply, of which no more than the
// length of "ok\n" is ever taken.
class ReplyReader {
 public:
  // How many more bytes to read (0 once the reply is complete).
  qsizetype wanted() const;
  // Takes at most wanted() bytes of the piece; the rest is left unread.
  void feed(const QByteArray &piece);
  bool isComplete() const { return wanted() == 0; }
  // Whether the window took the request.
  bool isOk() const { return reply_ == okReply(); }
  qsizetype kept() const { return reply_.size(); }

 private:
  QByteArray reply_;
};

}  // namespace instance
