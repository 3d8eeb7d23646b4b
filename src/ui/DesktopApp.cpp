// The desktop application's entry point: `quorrel [SONG] [--screenshot FILE]`.
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

#include "audio/AudioEngine.h"
#include "persistence/ProjectStore.h"
#include "scene/Resources.h"
#include "ui/MainWindow.h"
#include "ui/SingleInstance.h"
#include "ui/widgets/DesktopLook.h"

namespace {

constexpr int kScreenshotTimeoutMs = 120000;

void usage(FILE *out) {
  std::fprintf(out,
               "usage: quorrel [SONG] [--screenshot FILE]\n\n"
               "Opens Quorrel's window on SONG (default: the last imported song, else the\n"
               "demo song).\n"
               "  --screenshot FILE  save a picture of the window (PNG, or JPEG for .jpg) as\n"
               "                     soon as the preview shows its first frame, then quit\n");
}

// SIGTERM, SIGINT and SIGHUP end the event loop like closing the window does,
// so the window saves its work and its socket file is removed.
int g_signalPipe[2] = {-1, -1};

void onEndSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

void quitOnEndSignals(QApplication *app) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
  auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, app);
  QObject::connect(notifier, &QSocketNotifier::activated, app, [notifier] {
    char byte = 0;
    [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
    notifier->setEnabled(false);
    QApplication::closeAllWindows();
    QApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

int runDesktopApp(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Quorrel");
  widgets::applyDesktopLook();
  QGuiApplication::setDesktopFileName("quorrel");
  const QString icon = scene::resourcePath("quorrel.png");
  if (!icon.isEmpty()) QApplication::setWindowIcon(QIcon(icon));

  QString song, screenshot;
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    if (a == "--screenshot" && i + 1 < args.size()) {
      screenshot = args[++i];
    } else if (!a.startsWith('-') && song.isEmpty()) {
      song = a;
    } else {
      usage(stderr);
      return 2;
    }
  }
  if (!song.isEmpty() && !QFileInfo(song).isFile()) {
    std::fprintf(stderr, "quorrel: no such song file '%s'\n", song.toLocal8Bit().constData());
    return 1;
  }

  // One window per user: a second `quorrel [SONG]` hands its song to the
  // open window and ends.
  const bool single = screenshot.isEmpty();
  if (single && SingleInstance::sendToRunning(song)) {
    std::printf("quorrel: %s the open window\n", song.isEmpty() ? "raised" : "sent the song to");
    return 0;
  }

  quitOnEndSignals(&app);
  // A project operation a killed process left half done is completed (or
  // undone) and its leftovers removed before the window reads the store.
  ProjectStore::recover();
  MainWindow window;
  SingleInstance instance;
  if (single) {
    instance.listen();
    QObject::connect(&instance, &SingleInstance::songReceived, &window, [&window](const QString &path) {
      if (window.isMinimized()) window.showNormal();
      window.raise();
      window.activateWindow();
      if (!path.isEmpty()) window.openSong(path);
    });
  }
  int status = 0;
  if (!screenshot.isEmpty()) {
    QObject::connect(&window, &MainWindow::firstFramePainted, &app, [&] {
      // After the paint that showed the frame has finished.
      QTimer::singleShot(0, &app, [&] {
        const QPixmap picture = window.grab();
        // The format follows the file's extension (PNG when it names none).
        const QString suffix = QFileInfo(screenshot).suffix().toLower();
        const bool jpeg = suffix == "jpg" || suffix == "jpeg";
        if (!picture.save(screenshot, jpeg ? "JPEG" : "PNG", jpeg ? 88 : -1)) {
          std::fprintf(stderr, "quorrel: cannot write '%s'\n", screenshot.toLocal8Bit().constData());
          status = 1;
        } else {
          std::printf("%s: %dx%d window\n", screenshot.toLocal8Bit().constData(), window.width(),
                      window.height());
        }
        app.quit();
      });
    });
    QObject::connect(window.controller(), &Controller::songFailed, &app, [&] {
      std::fprintf(stderr, "quorrel: the song could not be loaded; no screenshot\n");
      status = 1;
      app.quit();
    });
    QTimer::singleShot(kScreenshotTimeoutMs, &app, [&] {
      std::fprintf(stderr, "quorrel: no frame was shown in time; no screenshot\n");
      status = 1;
      app.quit();
    });
  }
  window.show();
  if (single && !song.isEmpty()) {
    // The song is imported like any other: the usual start, then the song.
    window.start();
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(window.controller(), &Controller::songLoaded, &window, [&window, song, once] {
      QObject::disconnect(*once);
      window.openSong(song);
    });
  } else {
    window.start(song);
  }
  const int rc = app.exec();
  return status ? status : rc;
}
