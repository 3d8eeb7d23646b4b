/*
 * Works out what a frame or render command draws. parseOptions fills SongThemeOptions from
 * name-value pairs, and chooseTheme picks the theme id and stored parameter bytes from a state
 * file, the saved working state or neither. resolveSong and loadSong turn the song path into an
 * AudioEngine, which createTheme needs along with the ThemeChoice, so the song is loaded before
 * the theme is made.
 */
#include "cli/ThemeSetup.h"

#include <QFile>
#include <cstdio>
#include <vector>

#include <sys/stat.h>

#include "audio/AudioEngine.h"
#include "persistence/StateFile.h"
#include "persistence/WorkingState.h"
#include "scene/Resources.h"
#include "themes/framework/ThemeManager.h"

namespace cli {

std::string songThemeOptionsHelp(int column) {
  const std::string indent(column, ' ');
  // One option: its name, then its description's lines from `column` on.
  auto option = [&](std::string name, const std::vector<std::string> &lines) {
    // The name, indented by two, is padded with spaces to `column` so every description starts at
    // the same place.
    name = "  " + name;
    name.resize(column, ' ');
    std::string text;
    // The first line carries the name; later lines carry only the indent.
    for (const std::string &line : lines) text += (text.empty() ? name : indent) + line + "\n";
    return text;
  };
  // The themes as "N Name" pairs, wrapped before the 80th column.
  std::vector<std::string> theme = {
      "theme number (default: the saved working state's theme, else 0,",
      ThemeManager::getNameForTheme(0).value_or(QString()).toStdString() + "):"};
  std::string line;
  for (int i = 0; i < ThemeManager::getNumThemes(); ++i) {
    const std::string item = std::to_string(i) + " " +
                             ThemeManager::getNameForTheme(i).value_or(QString()).toStdString() +
                             (i + 1 < ThemeManager::getNumThemes() ? "," : "");
    // Wraps before an item that would pass column 80. With column 20, a 50-character line and a
    // 12-character item, 20+50+1+12=83 starts a new line. An empty line is never pushed, so an
    // over-long item still gets its own line.
    if (!line.empty() && column + line.size() + 1 + item.size() > 80) {
      theme.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + item;
  }
  theme.push_back(line);
  return option("--song FILE", {"the song (default: the demo song quo.aif)"}) + option("--theme N", theme) +
         option("--state FILE",
                {"stored parameter values: a project's state.dict or parameter", "array data"}) +
         option("--project NAME", {"a saved project: its song, theme, values, pictures and",
                                   "settings (the working files and settings stay as they are);",
                                   "with --song, that song instead of the project's"});
}

bool parseOptions(const char *command, const QStringList &args, const QStringList &extraOptions,
                  const OptionHandler &extra, SongThemeOptions *options, QString *error) {
  static const QStringList common = {"--song", "--theme", "--state", "--project", "-o", "--output"};
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    if (!common.contains(a) && !extraOptions.contains(a)) {
      *error = "unknown option '" + a + "' (see quorrel " + command + " --help)";
      return false;
    }
    if (i + 1 >= args.size()) {
      *error = a + " needs a value";
      return false;
    }
    // The pre-increment moves past the value so the loop resumes at the next name.
    const QString v = args[++i];
    if (a == "--song") {
      options->songPath = v;
    } else if (a == "--state") {
      options->statePath = v;
    } else if (a == "--project") {
      options->projectName = v;
    } else if (a == "-o" || a == "--output") {
      options->outPath = v;
    } else if (a == "--theme") {
      options->themeArg = ThemeManager::themeFromText(v);
      if (!options->themeArg) {
        *error = "--theme needs a theme number from " + ThemeManager::indexRange() + ", got '" + v + "'";
        return false;
      }
    } else {
      *error = extra(a, v);
      if (!error->isEmpty()) return false;
    }
  }
  return true;
}

bool chooseTheme(const SongThemeOptions &options, ThemeChoice *choice, QString *error) {
  if (!options.statePath.isEmpty()) {
    StateFile state;
    if (!readStateFile(options.statePath, &state, error)) return false;
    // A state file naming a theme that does not exist fails even when --theme picks a valid one.
    if (state.themeId && !ThemeManager::isTheme(*state.themeId)) {
      *error = QString("the state file '%1' names theme %2, which does not exist (%3)")
                   .arg(options.statePath)
                   .arg(*state.themeId)
                   .arg(ThemeManager::indexRange());
      return false;
    }
    choice->source = "the state file '" + options.statePath + "'";
    // --theme wins over the file's theme, which wins over 0. --theme 3 with a file saved for theme
    // 1 gives theme 3, no parameters and stateThemeId 1, while a file without a theme id lends its
    // values to whichever theme is chosen.
    choice->themeId = options.themeArg.value_or(state.themeId.value_or(0));
    // Stored values belong to the theme they were saved for: laid over
    // another theme's list they would set unrelated parameters.
    if (state.themeId && *state.themeId != choice->themeId)
      choice->stateThemeId = state.themeId;
    else
      choice->parameters = state.parameters;
  } else if (auto saved = WorkingState::getState()) {
    const int savedId = WorkingState::themeIdOf(*saved);
    // A missing saved theme is an error only when it would be used; when --theme names another
    // theme, the working state is ignored.
    if (!ThemeManager::isTheme(savedId) && (!options.themeArg || *options.themeArg == savedId)) {
      *error = QString("the saved working state names theme %1, which does not exist").arg(savedId);
      return false;
    }
    choice->source = "the saved working state";
    choice->themeId = options.themeArg.value_or(savedId);
    // Here a theme mismatch drops the values silently: stateThemeId is not set, so noteUnusedState
    // prints nothing.
    if (choice->themeId == savedId) choice->parameters = WorkingState::parametersOf(*saved);
  } else {
    // With no stored state, source and parameters are left untouched.
    choice->themeId = options.themeArg.value_or(0);
  }
  return true;
}

void noteUnusedState(const char *command, const ThemeChoice &choice) {
  if (choice.stateThemeId)
    std::fprintf(stderr, "quorrel %s: the state file is for theme %d; theme %d keeps its defaults\n", command,
                 *choice.stateThemeId, choice.themeId);
}

bool resolveSong(QString *songPath, QString *error) {
  if (songPath->isEmpty()) {
    *songPath = scene::resourcePath("quo.aif");
    if (songPath->isEmpty()) {
      *error = "the demo song \"quo.aif\" was not found among the resources";
      return false;
    }
  } else {
    // Only a regular file can be a song: opening a FIFO would wait forever,
    // a folder or a device is never one.
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes.
    if (::stat(QFile::encodeName(*songPath).constData(), &st) != 0) {
      *error = "no such song file '" + *songPath + "'";
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      *error = "'" + *songPath + "' is a folder, not a song file";
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      *error = "'" + *songPath + "' is not a regular file (a FIFO, socket or device), so not a song file";
      return false;
    }
  }
  return true;
}

ThemePtr createTheme(const ThemeChoice &choice, const std::shared_ptr<AudioEngine> &engine, const Rect &frame,
                     QString *error) {
  ThemePtr theme = ThemeManager::createThemeByIndex(choice.themeId, engine, frame,
                                                    choice.parameters ? &*choice.parameters : nullptr, error);
  if (!theme) {
    // The fallback message covers a failure that left *error empty.
    if (error->isEmpty()) *error = QString("no theme %1").arg(choice.themeId);
    return nullptr;
  }
  if (!theme->stateError().isEmpty()) {
    *error = "the stored values of " + choice.source + " cannot be used: " + theme->stateError();
    return nullptr;
  }
  return theme;
}

std::shared_ptr<AudioEngine> loadSong(const QString &songPath, QString *error) {
  auto engine = std::make_shared<AudioEngine>(songPath, nullptr);
  // Only an engine for which waitUntilLoaded reports true is returned; otherwise it is dropped and
  // null comes back.
  if (engine->waitUntilLoaded()) return engine;
  *error = "could not load the song '" + songPath + "'";
  return nullptr;
}

}  // namespace cli
