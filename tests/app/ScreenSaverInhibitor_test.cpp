/*
 * Runs the screen-saver inhibitor against a private dbus-daemon that the fixture starts for each
 * test, with a fake screensaver service exported only when a test calls offerService. The fake
 * records each Inhibit and UnInhibit call and answers with a fixed cookie. The tests check that a
 * request is sent once while held and that its cookie is returned on release, even when release
 * comes before the answer. With no service or no bus, the inhibitor still reports held and its
 * cookie stays 0.
 */
#include "app/ScreenSaverInhibitor.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// Bounds every wait on the daemon and on replies, so a silent bus fails the test instead of
// hanging it.
constexpr int kWaitMs = 10000;

// The desktop's screensaver service as the inhibitor sees it.
class FakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  QStringList inhibits;
  QList<uint> uninhibits;

 public slots:
  // Joins application and reason so the test can see the name the inhibitor sends. The fixed
  // cookie 4711 lets the tests match it against cookie() and UnInhibit.
  uint Inhibit(const QString &application, const QString &reason) {
    inhibits << application + ": " + reason;
    return 4711;
  }
  void UnInhibit(uint cookie) { uninhibits << cookie; }
};

// A private message bus for one test, with the fake service on it when asked.
class PrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty())
      GTEST_SKIP() << "dbus-daemon is not installed (apt install dbus): no bus to test on";
    // With --print-address=1 the daemon writes its address as the first stdout line, which is read
    // below. With --nofork it stays this QProcess's child, so kill() in TearDown ends it.
    bus.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    ASSERT_TRUE(bus.waitForStarted(kWaitMs));
    ASSERT_TRUE(bus.waitForReadyRead(kWaitMs));
    address = QString::fromUtf8(bus.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "inhibitor-client"));
    ASSERT_TRUE(client->isConnected());
  }
  void TearDown() override {
    // The connections are closed by the same names they were opened under.
    client.reset();
    QDBusConnection::disconnectFromBus("inhibitor-client");
    QDBusConnection::disconnectFromBus("screensaver-service");
    bus.kill();
    bus.waitForFinished(kWaitMs);
  }
  void offerService() {
    QDBusConnection service = QDBusConnection::connectToBus(address, "screensaver-service");
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(
        service.registerObject("/org/freedesktop/ScreenSaver", &fake, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.ScreenSaver"));
  }

  QProcess bus;
  QString address;
  std::unique_ptr<QDBusConnection> client;
  FakeScreenSaver fake;
};

TEST_F(PrivateBus, InhibitsWhileHeldAndGivesTheCookieBack) {
  offerService();
  ScreenSaverInhibitor inhibitor(*client);
  QSignalSpy granted(&inhibitor, &ScreenSaverInhibitor::granted);
  inhibitor.inhibit("Rendering movie");
  inhibitor.inhibit("Rendering movie");  // held already: not asked twice
  ASSERT_TRUE(granted.wait(kWaitMs));
  EXPECT_EQ(fake.inhibits, QStringList{"Quorrel: Rendering movie"});
  EXPECT_EQ(inhibitor.cookie(), 4711u);
  inhibitor.release();
  EXPECT_FALSE(inhibitor.isHeld());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.uninhibits.isEmpty(); }, kWaitMs));
  EXPECT_EQ(fake.uninhibits, QList<uint>{4711});
}

// The cookie arrives after release, so the inhibitor must still send UnInhibit and never emit
// granted.
TEST_F(PrivateBus, ReleasedBeforeTheAnswerStillGivesTheCookieBack) {
  offerService();
  ScreenSaverInhibitor inhibitor(*client);
  QSignalSpy granted(&inhibitor, &ScreenSaverInhibitor::granted);
  inhibitor.inhibit("Rendering movie");
  inhibitor.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.uninhibits.isEmpty(); }, kWaitMs));
  EXPECT_EQ(fake.uninhibits, QList<uint>{4711});
  EXPECT_TRUE(granted.isEmpty());
  EXPECT_EQ(inhibitor.cookie(), 0u);
}

TEST_F(PrivateBus, WithoutTheServiceNothingHappens) {
  ScreenSaverInhibitor inhibitor(*client);
  QSignalSpy granted(&inhibitor, &ScreenSaverInhibitor::granted);
  QSignalSpy refused(&inhibitor, &ScreenSaverInhibitor::refused);
  inhibitor.inhibit("Rendering movie");
  // Held turns true as soon as the request is made, before any answer.
  EXPECT_TRUE(inhibitor.isHeld());
  ASSERT_TRUE(refused.wait(kWaitMs));  // the bus answers "no such service"
  EXPECT_TRUE(granted.isEmpty());
  EXPECT_EQ(inhibitor.cookie(), 0u);
  inhibitor.release();
  EXPECT_FALSE(inhibitor.isHeld());
}

TEST(ScreenSaverInhibitor, WithoutABusNothingHappens) {
  // No connection was ever opened under this name, so it is not connected.
  ScreenSaverInhibitor inhibitor(QDBusConnection("no-such-connection"));
  inhibitor.inhibit("Rendering movie");
  EXPECT_TRUE(inhibitor.isHeld());
  EXPECT_EQ(inhibitor.cookie(), 0u);
  inhibitor.release();
  EXPECT_FALSE(inhibitor.isHeld());
}

}  // namespace

#include "ScreenSaverInhibitor_test.moc"
