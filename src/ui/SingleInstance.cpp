/*
 * Lets one running window receive songs from later launches over a local socket. serverName()
 * picks a private per-user folder (the runtime folder, or one made in the temporary folder) and a
 * name derived from the writable folder. listen() makes the first process the server, while
 * sendToRunning() connects from a later one, writes a song request and waits for the ok reply.
 * Both ends check the peer's user id before exchanging anything, and accepted songs are emitted as
 * songReceived.
 */
#include "ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <cerrno>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/InstanceMessages.h"
#include "persistence/WritableFolder.h"

namespace {

// A socket path must fit sockaddr_un's sun_path with its terminating zero.
constexpr qsizetype kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

}  // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

// True only for a real directory (lstat does not follow a link) owned by `uid` that neither group
// nor others can write.
bool SingleInstance::isPrivateFolder(const QString &path, uid_t uid) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString SingleInstance::socketFolder() {
  const uid_t uid = ::getuid();
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime, uid))
    return QDir::cleanPath(runtime);

  // Our own folder in the temporary folder. Someone else may have made it
  // first: then it belongs to them (or is a link) and is not used.
  const QString folder = QDir::cleanPath(QDir::tempPath()) + QString("/quorrel-%1").arg(uid);
  const QByteArray encoded = QFile::encodeName(folder);
  // EEXIST is accepted here; the checks below decide whether the existing folder can be used.
  if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) return QString();
  struct stat st {};
  if (::lstat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid) {
    qWarning("The folder %s does not belong to this user; no single window", encoded.constData());
    return QString();
  }
  // A folder of ours with group or other bits set is narrowed to 0700, and the final check
  // confirms the result.
  if ((st.st_mode & 077) != 0 && ::chmod(encoded.constData(), 0700) != 0) return QString();
  return isPrivateFolder(folder, uid) ? folder : QString();
}

QString SingleInstance::serverName() {
  const QString folder = socketFolder();
  if (folder.isEmpty()) return QString();
  const QByteArray writable = QFileInfo(WritableFolder::getWritablePath()).absoluteFilePath().toUtf8();
  // Twelve hex characters of the SHA-1 of the writable folder's absolute path, so each writable
  // folder has its own socket name.
  const QByteArray hash = QCryptographicHash::hash(writable, QCryptographicHash::Sha1).toHex().left(12);
  const QString path = folder + "/quorrel-" + QString::fromLatin1(hash);
  // A path this long would not fit sun_path, so no single-window socket is used.
  if (QFile::encodeName(path).size() > kMaxSocketPath) return QString();
  return path;
}

bool SingleInstance::peerIsUser(qintptr socketDescriptor, uid_t uid) {
  if (socketDescriptor < 0) return false;
  ucred credentials{};
  socklen_t length = sizeof credentials;
  // The peer's credentials come from the kernel; a failed or short answer counts as another user.
  if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
      length != sizeof credentials)
    return false;
  return credentials.uid == uid;
}

bool SingleInstance::sendToRunning(const QString &songPath, int timeoutMs) {
  const QString name = serverName();
  if (name.isEmpty()) return false;
  QLocalSocket socket;
  // Never more than the reply can hold is taken from the connection.
  instance::ReplyReader reply;
  // One byte more than the reply wants, so the socket buffers little beyond it.
  socket.setReadBufferSize(reply.wanted() + 1);
  socket.connectToServer(name);
  if (!socket.waitForConnected(timeoutMs)) return false;
  if (!peerIsUser(socket.socketDescriptor(), ::getuid())) {
    qWarning("The socket %s is held by another user; the song is not sent", qPrintable(name));
    return false;
  }
  socket.write(
      instance::songRequest(songPath.isEmpty() ? QString() : QFileInfo(songPath).absoluteFilePath()));
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // Each read takes at most what the reply still wants; a timeout with nothing buffered ends the
  // loop, and the reply is judged as it stands.
  while (!reply.isComplete()) {
    if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs)) break;
    reply.feed(socket.read(reply.wanted()));
  }
  return reply.isOk();
}

bool SingleInstance::listen() {
  if (server_) return server_->isListening();
  const QString name = serverName();
  if (name.isEmpty()) return false;
  // A window that answers keeps its socket; a socket file nobody answers on
  // is left over from a crash and is replaced.
  {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(1000)) return false;
  }
  // Only reached when nobody answered within a second, so the leftover socket file is removed
  // before listening.
  QLocalServer::removeServer(name);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name)) return false;
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
  return true;
}

bool SingleInstance::isListening() const {
  return server_ && server_->isListening();
}

void SingleInstance::accept() {
  while (QLocalSocket *socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Only the user's own processes may hand the window a song.
    if (!peerIsUser(socket->socketDescriptor(), ::getuid())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // The guard lets the readyRead handler notice a socket already deleted after disconnecting.
    QPointer<QLocalSocket> guard(socket);
    // Shared so one reader lasts across several readyRead calls.
    auto request = std::make_shared<instance::RequestReader>();
    connect(socket, &QLocalSocket::readyRead, this, [this, guard, request] {
      if (!guard) return;
      using State = instance::RequestReader::State;
      // Read in pieces: the reader keeps at most one request's worth.
      State state = request->state();
      while (state == State::Waiting && guard->bytesAvailable() > 0)
        state = request->feed(guard->read(instance::kMaxRequest));
      if (state == State::Waiting) return;
      if (state == State::Refused) {
        qWarning("A request to open a song was refused: %s", qUtf8Printable(request->refusal()));
        guard->abort();
        return;
      }
      // The ok reply is written and flushed before disconnecting, then the song is emitted.
      guard->write(instance::okReply());
      guard->flush();
      guard->disconnectFromServer();
      emit songReceived(request->song());
    });
  }
}
