#pragma once
// One Quorrel window per user and writable folder: a second `quorrel SONG`
// hands the song to the window that is already open and ends.
//
// The window listens on a local socket in a folder only the user can write:
// $XDG_RUNTIME_DIR when it is the user's own private folder, otherwise
// "quorrel-<uid>" in the temporary folder, created with mode 0700 and checked
// to belong to the user (never a name that others could take first in a
// world-writable folder). The second process checks that the listener runs
// as the same user before it sends the song's full path on one line, and
// reads at most the few bytes of the window's "ok".
#include <sys/types.h>
#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstance(QObject *parent = nullptr);
  ~SingleInstance() override;

  // The folder that holds the socket (created when needed), or empty when no
  // folder of the user's own can be found or made.
  static QString socketFolder();
  // The socket's full path for this user and writable folder; empty when
  // there is no safe folder for it.
  static QString serverName();

  // Sends the song to a running window; true when it took it. A listener that
  // runs as another user is never sent anything.
  static bool sendToRunning(const QString &songPath, int timeoutMs = 5000);

  // Whether the process at the other end of a connected local socket runs as
  // `uid`.
  static bool peerIsUser(qintptr socketDescriptor, uid_t uid);

  // Whether `path` is a folder (not a link) that belongs to `uid` and that no
  // one else may write.
  static bool isPrivateFolder(const QString &path, uid_t uid);

  // Starts listening (a socket left behind by a crashed window is taken
  // over); false when another window already listens or listening failed.
  bool listen();
  bool isListening() const;

 signals:
  // A second process asked this window to open a song.
  void songReceived(const QString &path);

 private:
  void accept();

  QLocalServer *server_ = nullptr;
};
