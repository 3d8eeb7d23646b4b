#include "ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <unistd.h>

#include "persistence/WritableFolder.h"

namespace {

constexpr int kMaxMessage = 64 * 1024;
const QByteArray kOk = "ok\n";

}  // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName() {
  const QByteArray folder = QFileInfo(WritableFolder::getWritablePath()).absoluteFilePath().toUtf8();
  const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12);
  return QString("quorrel-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
}

bool SingleInstance::sendToRunning(const QString &songPath, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(serverName());
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(QFileInfo(songPath).absoluteFilePath().toUtf8() + "\n");
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  QByteArray reply;
  while (!reply.contains('\n') && socket.waitForReadyRead(timeoutMs)) reply += socket.readAll();
  return reply == kOk;
}

bool SingleInstance::listen() {
  if (server_) return server_->isListening();
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(serverName())) {
    // A socket file without a window behind it is left over from a crash.
    QLocalSocket probe;
    probe.connectToServer(serverName());
    if (probe.waitForConnected(1000)) return false;
    QLocalServer::removeServer(serverName());
    if (!server_->listen(serverName())) return false;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
  return true;
}

bool SingleInstance::isListening() const {
  return server_ && server_->isListening();
}

void SingleInstance::accept() {
  while (QLocalSocket *socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QPointer<QLocalSocket> guard(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
      if (!guard) return;
      QByteArray buffer = guard->property("buffer").toByteArray() + guard->readAll();
      if (buffer.size() > kMaxMessage) {
        guard->abort();
        return;
      }
      const qsizetype end = buffer.indexOf('\n');
      if (end < 0) {
        guard->setProperty("buffer", buffer);
        return;
      }
      const QString path = QString::fromUtf8(buffer.left(end));
      guard->write(kOk);
      guard->flush();
      guard->disconnectFromServer();
      if (!path.isEmpty()) emit songReceived(path);
    });
  }
}
