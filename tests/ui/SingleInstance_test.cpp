// The single-window socket: where it lives, who may answer on it, and how
// much of an answer is read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"
#include "ui/SingleInstance.h"

namespace {

constexpr uid_t kOtherUser = 65534;  // "nobody"

// Sets an environment variable for one test.
class EnvScope {
 public:
  EnvScope(const char *name, const QByteArray &value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
    old_ = qgetenv(name);
    qputenv(name, value);
  }
  ~EnvScope() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

 private:
  const char *name_;
  bool had_;
  QByteArray old_;
};

int listenAt(const QString &path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray encoded = QFile::encodeName(path);
  std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()) + 1);
  if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Runs `body` in a child process that has become another user; its exit
// status.
template <typename Body>
int asOtherUser(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST(SingleInstance, TheSocketLivesInAFolderOnlyTheUserCanWrite) {
  qtest::TempHome home, runtime, tmp;
  ::chmod(QFile::encodeName(tmp.path()).constData(), 01777);
  const EnvScope tmpdir("TMPDIR", QFile::encodeName(tmp.path()));

  // A runtime folder others may write is not trusted; the private one in the
  // temporary folder is used instead.
  ::chmod(QFile::encodeName(runtime.path()).constData(), 0777);
  {
    const EnvScope xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString folder = SingleInstance::socketFolder();
    EXPECT_EQ(folder, QDir::cleanPath(tmp.path()) + QString("/quorrel-%1").arg(::getuid()));
    EXPECT_TRUE(SingleInstance::isPrivateFolder(folder, ::getuid()));
    EXPECT_TRUE(SingleInstance::serverName().startsWith(folder + "/"));
  }
  // A private runtime folder holds the socket itself.
  ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
  const EnvScope xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  EXPECT_EQ(SingleInstance::socketFolder(), QDir::cleanPath(runtime.path()));

  if (::getuid() != 0) GTEST_SKIP() << "taking the name as another user needs root";
  // Another user cannot put a listener where the window's socket goes.
  const QString name = SingleInstance::serverName();
  ASSERT_FALSE(name.isEmpty());
  EXPECT_EQ(asOtherUser([&] { return listenAt(name) >= 0 ? 1 : 0; }), 0);
  EXPECT_FALSE(QFile::exists(name));
}

TEST(SingleInstance, AFolderAnotherUserMadeFirstIsNotUsed) {
  if (::getuid() != 0) GTEST_SKIP() << "making a folder as another user needs root";
  qtest::TempHome home, tmp;
  ::chmod(QFile::encodeName(tmp.path()).constData(), 01777);
  const EnvScope tmpdir("TMPDIR", QFile::encodeName(tmp.path()));
  const EnvScope xdg("XDG_RUNTIME_DIR", QByteArray());
  const QString squatted = QDir::cleanPath(tmp.path()) + QString("/quorrel-%1").arg(::getuid());
  ASSERT_EQ(asOtherUser([&] { return ::mkdir(QFile::encodeName(squatted).constData(), 0777); }), 0);
  EXPECT_TRUE(SingleInstance::socketFolder().isEmpty());
  EXPECT_TRUE(SingleInstance::serverName().isEmpty());
  EXPECT_FALSE(SingleInstance::sendToRunning("song.wav", 200));
}

TEST(SingleInstance, OnlyTheUsersOwnProcessesCountAsPeers) {
  qtest::TempHome home, runtime;
  ::chmod(QFile::encodeName(runtime.path()).constData(), 0711);
  const QString path = runtime.file("peer");
  QLocalServer server;
  server.setSocketOptions(QLocalServer::WorldAccessOption);
  ASSERT_TRUE(server.listen(path));

  QLocalSocket own;
  own.connectToServer(path);
  ASSERT_TRUE(own.waitForConnected(5000));
  EXPECT_TRUE(SingleInstance::peerIsUser(own.socketDescriptor(), ::getuid()));
  EXPECT_FALSE(SingleInstance::peerIsUser(own.socketDescriptor(), ::getuid() + 1));
  EXPECT_FALSE(SingleInstance::peerIsUser(-1, ::getuid()));

  if (::getuid() != 0) GTEST_SKIP() << "connecting as another user needs root";
  ASSERT_TRUE(server.waitForNewConnection(5000));
  server.nextPendingConnection();
  // A process of another user is seen as such from the listening side.
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(99);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, QFile::encodeName(path).constData());
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) ::_exit(1);
    char byte;
    [[maybe_unused]] const ssize_t n = ::read(fd, &byte, 1);
    ::_exit(0);
  }
  ASSERT_TRUE(server.waitForNewConnection(5000));
  QLocalSocket *other = server.nextPendingConnection();
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(SingleInstance::peerIsUser(other->socketDescriptor(), ::getuid()));
  other->abort();
  int status = 0;
  ::waitpid(child, &status, 0);
}

TEST(SingleInstance, AnEndlessReplyIsReadOnlyAsFarAsOkGoes) {
  qtest::TempHome home, runtime;
  ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
  const EnvScope xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  const int listener = listenAt(SingleInstance::serverName());
  ASSERT_GE(listener, 0);

  // A listener that answers with an endless line (stopped at 64 MB).
  constexpr qint64 kCap = 64 << 20;
  std::atomic<qint64> sent{0};
  std::thread squatter([&] {
    const int fd = ::accept(listener, nullptr, nullptr);
    char request[4096];
    [[maybe_unused]] const ssize_t got = ::read(fd, request, sizeof request);
    std::vector<char> chunk(64 * 1024, 'x');
    while (sent < kCap) {
      const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += n;
    }
    ::close(fd);
  });
  EXPECT_FALSE(SingleInstance::sendToRunning("song.wav", 2000));
  squatter.join();
  ::close(listener);
  // The sender stopped reading after a few bytes: what was sent is what the
  // socket's buffers take, far below the cap.
  EXPECT_LT(sent.load(), kCap / 4);
}

TEST(SingleInstance, AStaleSocketIsTakenOver) {
  qtest::TempHome home, runtime;
  ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
  const EnvScope xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  const int stale = listenAt(SingleInstance::serverName());
  ASSERT_GE(stale, 0);
  ::close(stale);  // the file stays, nobody listens
  SingleInstance instance;
  ASSERT_TRUE(instance.listen());
  // A window that listens is not taken over.
  SingleInstance second;
  EXPECT_FALSE(second.listen());
}

}  // namespace
