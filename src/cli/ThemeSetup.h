#pragma once
// What `frame` and `render` share: their common options, the song to play and
// the theme with its stored parameter values.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "themes/framework/ThemeBase.h"

namespace cli {

// --song, --theme, --state, --project and -o/--output.
struct SongThemeOptions {
  QString songPath;   // empty: the demo song
  QString statePath;  // empty: the saved working state, if there is one
  QString outPath;
  std::optional<int> themeArg;
  QString projectName;  // a saved project to use instead (see ProjectSandbox.h)
};

// Checks and takes the value of one command-specific option; returns the
// message for a bad value, or an empty text when the value is taken.
using OptionHandler = std::function<QString(const QString &name, const QString &value)>;

// The help lines of --song, --theme (with every theme by number), --state and
// --project, each ending in a newline; `column` is where the descriptions
// start.
std::string songThemeOptionsHelp(int column);

// Reads "NAME VALUE" pairs: the common options go into *options, the names in
// extraOptions to `extra`. On an unknown option, a missing value or a bad
// value returns false with the message in *error (a usage error, exit
// status 2).
bool parseOptions(const char *command, const QStringList &args, const QStringList &extraOptions,
                  const OptionHandler &extra, SongThemeOptions *options, QString *error);

struct ThemeChoice {
  int themeId = 0;
  std::optional<QByteArray> parameters;  // stored values, if there are any
  // The theme a --state file was saved for, when that is not themeId; its
  // values are then not used (parameters stays empty).
  std::optional<int> stateThemeId;
  // Where the stored values come from, for messages.
  QString source;
};

// Which theme with which parameter values: --theme, else the state file's
// theme, else the saved working state's, else Horizon (0). The working
// state's values are taken only for the theme they were saved for. False
// with *error when the state file cannot be read or a state names a theme
// that does not exist.
bool chooseTheme(const SongThemeOptions &options, ThemeChoice *choice, QString *error);

// Tells on stderr ("quorrel COMMAND: ...") that the state file's values are
// not used because they were saved for another theme; nothing otherwise.
void noteUnusedState(const char *command, const ThemeChoice &choice);

// The chosen theme with its stored values; null with *error when it can't be
// made or its stored values are rejected (rather than drawing the defaults).
ThemePtr createTheme(const ThemeChoice &choice, const std::shared_ptr<AudioEngine> &engine, const Rect &frame,
                     QString *error);

// The song to play: *songPath as given, or the demo song "quo.aif" when it is
// empty. False with *error when there is no such file or it is not a regular
// file (a folder, a FIFO, a device).
bool resolveSong(QString *songPath, QString *error);

// Loads and analyses the song; null with *error when it cannot be loaded.
std::shared_ptr<AudioEngine> loadSong(const QString &songPath, QString *error);

}  // namespace cli
