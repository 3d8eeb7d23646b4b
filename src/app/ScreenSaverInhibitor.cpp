#include "app/ScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const char *kService = "org.freedesktop.ScreenSaver";
const char *kPath = "/org/freedesktop/ScreenSaver";
const char *kInterface = "org.freedesktop.ScreenSaver";

}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject *parent) : QObject(parent) {}

ScreenSaverInhibitor::ScreenSaverInhibitor(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), bus_(bus) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
  // The service also drops our inhibition when we leave the bus; say it
  // anyway so it ends with the job, not with the process.
  if (cookie_) sendUninhibit(cookie_);
}

QDBusConnection ScreenSaverInhibitor::bus() const {
  return bus_ ? *bus_ : QDBusConnection::sessionBus();
}

void ScreenSaverInhibitor::inhibit(const QString &reason) {
  if (wanted_) return;
  wanted_ = true;
  if (!bus().isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
  call << QStringLiteral("Quorrel") << reason;
  // Asynchronous: a slow or missing service must not hold up the window.
  waiting_ = true;
  auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(call, 5000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
    w->deleteLater();
    waiting_ = false;
    QDBusPendingReply<uint> reply = *w;
    if (reply.isError()) {
      emit refused(reply.error().message());
      return;
    }
    const uint cookie = reply.value();
    if (!wanted_) {
      // Released before the answer came: give it back at once.
      sendUninhibit(cookie);
      return;
    }
    cookie_ = cookie;
    emit granted(cookie);
  });
}

void ScreenSaverInhibitor::release() {
  if (!wanted_) return;
  wanted_ = false;
  if (cookie_) {
    sendUninhibit(cookie_);
    cookie_ = 0;
  }
  emit released();
}

void ScreenSaverInhibitor::sendUninhibit(uint cookie) {
  if (!bus().isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit");
  call << cookie;
  bus().asyncCall(call, 5000);
}
