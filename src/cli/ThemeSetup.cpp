#include "cli/ThemeSetup.h"

#include <QFileInfo>

#include "audio/AudioEngine.h"
#include "persistence/StateFile.h"
#include "persistence/WorkingState.h"
#include "scene/Resources.h"
#include "themes/framework/ThemeManager.h"

namespace cli {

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
      bool ok = false;
      const int n = v.toInt(&ok);
      if (!ok || n < 0 || n >= ThemeManager::getNumThemes()) {
        *error = QString("--theme needs a theme number from 0 to %1, got '%2'")
                     .arg(ThemeManager::getNumThemes() - 1)
                     .arg(v);
        return false;
      }
      options->themeArg = n;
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
    choice->themeId = options.themeArg.value_or(state.themeId.value_or(0));
    // Stored values belong to the theme they were saved for: laid over
    // another theme's list they would set unrelated parameters.
    if (state.themeId && *state.themeId != choice->themeId)
      choice->stateThemeId = state.themeId;
    else
      choice->parameters = state.parameters;
  } else if (auto saved = WorkingState::getState()) {
    const int savedId = WorkingState::themeIdOf(*saved);
    choice->themeId = options.themeArg.value_or(savedId);
    if (choice->themeId == savedId) choice->parameters = WorkingState::parametersOf(*saved);
  } else {
    choice->themeId = options.themeArg.value_or(0);
  }
  return true;
}

bool resolveSong(QString *songPath, QString *error) {
  if (songPath->isEmpty()) {
    *songPath = scene::resourcePath("quo.aif");
    if (songPath->isEmpty()) {
      *error = "the demo song \"quo.aif\" was not found among the resources";
      return false;
    }
  } else if (!QFileInfo(*songPath).isFile()) {
    *error = "no such song file '" + *songPath + "'";
    return false;
  }
  return true;
}

std::shared_ptr<AudioEngine> loadSong(const QString &songPath, QString *error) {
  auto engine = std::make_shared<AudioEngine>(songPath, nullptr);
  if (engine->waitUntilLoaded()) return engine;
  *error = "could not load the song '" + songPath + "'";
  return nullptr;
}

}  // namespace cli
