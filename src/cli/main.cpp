// quorrel — turn a song into an audio-reactive music video.
//
//   quorrel [SONG] [--screenshot FILE]   the desktop application (when built
//                                        with the UI)
//   quorrel COMMAND ...                  headless subcommands (render, frame,
//                                        analyze, ...)
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "app/ThemeSettingsSnapshot.h"
#include "audio/AudioEngine.h"
#include "cli/Command.h"
#include "persistence/ProjectStore.h"
#include "persistence/SettingsStore.h"
#include "themes/framework/ThemeManager.h"

#ifdef QUORREL_HAVE_UI
int runDesktopApp(int argc, char **argv);
#endif

namespace cli {
std::vector<Command> &Command::all() {
  static std::vector<Command> commands;
  return commands;
}

int fail(const std::string &command, const QString &message, int code) {
  std::fprintf(stderr, "quorrel %s: %s\n", command.c_str(), message.toLocal8Bit().constData());
  return code;
}
}  // namespace cli

static void printHelp(FILE *out) {
  std::fprintf(out, "Quorrel " QUORREL_VERSION_STRING
                    " - turn a song into an audio-reactive music video.\n\n"
                    "Usage:\n"
                    "  quorrel [SONG]           open the window (on SONG)\n"
                    "  quorrel --screenshot FILE  open the window, save a picture of it, quit\n"
                    "  quorrel COMMAND [ARGS]   run a headless command\n"
                    "  quorrel COMMAND --help   show a command's options\n\n"
                    "Commands:\n");
  auto commands = cli::Command::all();
  std::sort(commands.begin(), commands.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
  for (const auto &c : commands) std::fprintf(out, "  %-10s %s\n", c.name.c_str(), c.summary.c_str());
  if (commands.empty()) std::fprintf(out, "  (none)\n");
}

int main(int argc, char **argv) {
  if (argc < 2) {
#ifdef QUORREL_HAVE_UI
    return runDesktopApp(argc, argv);
#else
    printHelp(stdout);
    return 0;
#endif
  }
  const char *first = argv[1];
  if (!std::strcmp(first, "--help") || !std::strcmp(first, "-h") || !std::strcmp(first, "help")) {
    printHelp(stdout);
    return 0;
  }
  if (!std::strcmp(first, "--version")) {
    std::printf("quorrel %s\n", QUORREL_VERSION_STRING);
    return 0;
  }
  for (const auto &c : cli::Command::all()) {
    if (c.name != first) continue;
    // Headless: never needs a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Outside a desktop session (a server, a container, cron) there is no
    // runtime folder; give Qt the private one it would fall back to, so the
    // command's output is not preceded by a warning about it.
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
      const QByteArray runtime = "/tmp/runtime-" + QByteArray::number(static_cast<qulonglong>(getuid()));
      struct stat st {};
      if ((::mkdir(runtime.constData(), 0700) == 0 || errno == EEXIST) &&
          ::lstat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
          (st.st_mode & 0777) == 0700)
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    // The longest song the user lets the engine decode into memory.
    AudioEngine::setMaxSongSeconds(SettingsStore::getMaxSongSeconds());
    // Themes draw with the user's saved settings.
    setThemeSettingsSource(&themeSettingsFromStore);
    // Projects name one of the registered themes.
    ProjectStore::setThemeCount(&ThemeManager::getNumThemes);
    // A project operation a killed process left half done is completed (or
    // undone) and its leftovers removed before anything reads the store.
    ProjectStore::recover();
    QStringList args;
    for (int i = 2; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (args.contains("--help") || args.contains("-h")) {
      std::printf("%s\n", c.usage.c_str());
      return 0;
    }
    return c.run(args);
  }
#ifdef QUORREL_HAVE_UI
  // Not a command: a song to open, or the window's own options.
  struct stat st {};
  if (!std::strcmp(first, "--screenshot") || (first[0] != '-' && ::stat(first, &st) == 0))
    return runDesktopApp(argc, argv);
#endif
  std::fprintf(stderr, "quorrel: unknown command '%s'\n\n", first);
  printHelp(stderr);
  return 2;
}
