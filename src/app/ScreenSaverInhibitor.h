#pragma once
// Keeps the screen from blanking and the session from going idle while a
// long job (a movie export) runs, through the desktop's
// org.freedesktop.ScreenSaver service on the session bus. Without a session
// bus or that service it does nothing.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>

class ScreenSaverInhibitor : public QObject {
  Q_OBJECT

 public:
  // On the session bus.
  explicit ScreenSaverInhibitor(QObject *parent = nullptr);
  // On another bus connection (tests run a private bus).
  explicit ScreenSaverInhibitor(const QDBusConnection &bus, QObject *parent = nullptr);
  // Lets go of a held inhibition.
  ~ScreenSaverInhibitor() override;

  // Asks for the screen to stay on, with a reason the desktop may show.
  // Asking again while held changes nothing.
  void inhibit(const QString &reason);
  // Lets the screen blank again (also when the answer to inhibit is still
  // on its way).
  void release();

  // Whether an inhibition is asked for (granted or still being answered).
  bool isHeld() const { return wanted_; }
  // The cookie the service gave, 0 when none is held.
  uint cookie() const { return cookie_; }

 signals:
  // The service granted an inhibition (tests wait for it).
  void granted(uint cookie);
  // The bus answered with an error (no such service, say); nothing is held
  // on the desktop's side.
  void refused(const QString &why);
  void released();

 private:
  void sendUninhibit(uint cookie);

  // The session bus is looked up only when first needed.
  QDBusConnection bus() const;
  std::optional<QDBusConnection> bus_;
  bool wanted_ = false;
  bool waiting_ = false;
  uint cookie_ = 0;
};
