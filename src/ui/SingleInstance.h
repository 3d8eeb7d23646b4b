#pragma once
// One Quorrel window per user and writable folder: a second `quorrel SONG`
// hands the song to the window that is already open and ends.
//
// The window listens on a local socket named after the user and the writable
// folder (only the user may connect); the second process sends the song's
// full path on one line and waits for the window's "ok".
#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstance(QObject *parent = nullptr);
  ~SingleInstance() override;

  // The socket's name for this user and writable folder.
  static QString serverName();

  // Sends the song to a running window; true when it took it.
  static bool sendToRunning(const QString &songPath, int timeoutMs = 5000);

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
