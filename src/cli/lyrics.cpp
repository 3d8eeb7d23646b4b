// quorrel lyrics import FILE --song SONG --theme N --param NAME [--state STATE] [--rest NAME]
// quorrel lyrics export FILE.srt --song SONG --theme N --param NAME [--state STATE]
// Lyrics (LRC or SRT) into a theme's text list, placed at their times in the
// song; or a text list out as SubRip subtitles.
#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <cstdio>
#include <limits>

#include "audio/AudioEngine.h"
#include "cli/Command.h"
#include "cli/ThemeSetup.h"
#include "parameters/Lyrics.h"
#include "parameters/PropertyList.h"
#include "persistence/PropertyListFile.h"
#include "persistence/StateFile.h"
#include "persistence/WorkingState.h"
#include "persistence/WritableFolder.h"
#include "themes/framework/ThemeManager.h"

namespace {

const char *kName = "lyrics";

// Reports that are not failures go to stderr with the command's prefix, so stdout stays empty.
void say(const QString &text) {
  std::fprintf(stderr, "quorrel lyrics: %s\n", text.toLocal8Bit().constData());
}

// Formats a song time as m:ss and drops the fraction: 125.7 s floors to 125, which gives "2:05".
// Minutes are not wrapped into hours, so 3725 s gives "62:05".
QString minutes(double seconds) {
  const int s = int(std::floor(seconds));
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// The theme's text list parameters, by name.
ThemeParameterPtr textList(const ThemePtr &theme, const QString &name) {
  // Only a list of strings whose name matches exactly is taken. The first match wins, and nullptr
  // means the theme has none.
  for (int i = 0; i < theme->getNumParameters(); ++i) {
    ThemeParameterPtr p = theme->getParameterWithIndex(i);
    if (p && p->type == ParameterTypeString && p->isList && p->parameterName == name) return p;
  }
  return nullptr;
}

// Quoted names for messages. except leaves out the list already chosen, so the suggestions for
// --rest never offer the --param list itself.
QStringList textListNames(const ThemePtr &theme, const QString &except = QString()) {
  QStringList names;
  for (int i = 0; i < theme->getNumParameters(); ++i) {
    ThemeParameterPtr p = theme->getParameterWithIndex(i);
    if (p && p->type == ParameterTypeString && p->isList && p->parameterName != except)
      names << "\"" + p->parameterName + "\"";
  }
  return names;
}

// Writes the theme's values back where they came from: the state file (a
// state dictionary keeps its other entries; bare parameter data stays bare),
// or the saved working state.
bool saveState(const QString &statePath, int themeId, const QByteArray &parameters, QString *error) {
  // With no --state, the values go to the working state under this theme id.
  if (statePath.isEmpty()) {
    if (WorkingState::saveState(themeId, parameters)) return true;
    *error = "the working state could not be saved";
    return false;
  }
  // The old file is read only to learn its shape. A file that cannot be opened is treated as
  // empty.
  QFile in(statePath);
  QByteArray old;
  if (in.open(QIODevice::ReadOnly)) old = in.readAll();
  in.close();
  QString notAList;
  const propertylist::Node root = propertylist::parse(old, propertylist::Form::Any, &notAList);
  // A dictionary root means a state file. It is read again as a map so that its other entries
  // survive, and only "parameters" and "themeId" are replaced. Anything else is overwritten with
  // the bare parameter data.
  const bool dictionary = root && plist_get_node_type(root.get()) == PLIST_DICT;
  if (dictionary) {
    std::optional<QVariantMap> dict = plistfile::read(statePath, error);
    if (!dict) return false;
    (*dict)["parameters"] = parameters;
    (*dict)["themeId"] = themeId;
    return plistfile::write(statePath, *dict, error);
  }
  // QSaveFile writes to a temporary file and replaces the real one only on commit(). A short write
  // or a failed commit leaves the old state file as it was.
  QSaveFile out(statePath);
  if (!out.open(QIODevice::WriteOnly) || out.write(parameters) != parameters.size() || !out.commit()) {
    *error = "cannot write the state file '" + statePath + "': " + out.errorString();
    return false;
  }
  return true;
}

int run(const QStringList &all) {
  // The first word picks the mode. Everything after the file name goes to the shared option
  // parser.
  if (all.isEmpty() || (all[0] != "import" && all[0] != "export"))
    return cli::fail(kName, "say import or export (see quorrel lyrics --help)", 2);
  const bool importing = all[0] == "import";
  // The second word must be the file. An option in its place means the file was left out, as in
  // "lyrics import --song x.wav".
  if (all.size() < 2 || all[1].startsWith("--"))
    return cli::fail(kName, importing ? "no lyrics file given" : "no subtitle file given", 2);
  const QString file = all[1];
  QString param, restParam;
  // The shared parser hands over the extra flags: --param names the target list. --rest is refused
  // on export, because only an import can overflow.
  auto extra = [&](const QString &a, const QString &v) -> QString {
    if (a == "--param") param = v;
    if (a == "--rest") {
      if (!importing) return "--rest is for import only";
      restParam = v;
    }
    return {};
  };
  cli::SongThemeOptions options;
  QString error;
  if (!cli::parseOptions(kName, all.mid(2), {"--param", "--rest"}, extra, &options, &error))
    return cli::fail(kName, error, 2);
  if (param.isEmpty()) return cli::fail(kName, "--param NAME is required", 2);
  // The shared parser accepts -o and --project for every command, but this one has no use for
  // either, so they are refused rather than ignored.
  if (!options.outPath.isEmpty() || !options.projectName.isEmpty())
    return cli::fail(kName, "-o and --project do not apply to lyrics", 2);

  // A malformed file is refused before anything else is touched.
  LyricsFile lyrics;
  if (importing) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
      return cli::fail(kName, "cannot read '" + file + "': " + in.errorString());
    // The whole file goes to parseLyrics as raw bytes. The lines, or an error text, come back in
    // the LyricsFile.
    lyrics = parseLyrics(in.readAll());
    if (!lyrics.ok) return cli::fail(kName, file + ": " + lyrics.error);
  }

  // The song the window plays when none is given.
  if (options.songPath.isEmpty()) {
    const QString imported = WritableFolder::getPathToFileInWritablePath("audio.wav");
    // If there is no writable path, or no audio.wav in it, songPath stays empty and resolveSong
    // chooses the song.
    if (!imported.isEmpty() && WritableFolder::fileExistAtPath(imported)) options.songPath = imported;
  }
  if (!cli::resolveSong(&options.songPath, &error)) return cli::fail(kName, error);
  std::shared_ptr<AudioEngine> engine = cli::loadSong(options.songPath, &error);
  if (!engine) return cli::fail(kName, error);
  // The song's length bounds placement on import and the last cue's end on export.
  const double length = engine->getTotalTime();

  cli::ThemeChoice choice;
  if (!cli::chooseTheme(options, &choice, &error)) return cli::fail(kName, error);
  // The theme is never drawn here; it is built only for its parameter list and serialize(), so a
  // small rectangle is enough.
  ThemePtr theme = cli::createTheme(choice, engine, Rect(0, 0, 400, 225), &error);
  if (!theme) return cli::fail(kName, error);
  const QString themeName = ThemeManager::getNameForTheme(choice.themeId).value_or(QString());
  ThemeParameterPtr target = textList(theme, param);
  if (!target)
    return cli::fail(kName, QString("%1 has no text list \"%2\"; its text lists are %3")
                                .arg(themeName, param, textListNames(theme).join(", ")));

  if (!importing) {
    const QByteArray srt = exportSubtitles(*target, length);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(srt) != srt.size() || !out.commit())
      return cli::fail(kName, "cannot write '" + file + "': " + out.errorString());
    // Every SRT cue has exactly one "-->" line, so counting arrows counts the cues written.
    say(QString("wrote %1 cues of \"%2\" to %3").arg(srt.count("-->")).arg(param, file));
    return 0;
  }

  ThemeParameterPtr second;
  if (!restParam.isEmpty()) {
    second = textList(theme, restParam);
    // The overflow list must exist and must not be the same parameter as the target, or the rest
    // would overwrite the lines just set.
    if (!second || second == target)
      return cli::fail(kName, QString("--rest needs another text list of %1: %2")
                                  .arg(themeName, textListNames(theme, param).join(", ")));
  }
  // When chooseTheme reports the state's own theme, the user is warned that saving replaces that
  // state with this theme, its defaults and the lyrics.
  if (choice.stateThemeId)
    say(QString("the state was for theme %1; it now holds %2 with its defaults and these lyrics")
            .arg(*choice.stateThemeId)
            .arg(themeName));
  // applyLyrics reports how many entries it set, how many lines fell after the song's end, and how
  // many did not fit, with those lines kept in rest.
  const LyricsImport result = applyLyrics(*target, lyrics.lines, length);
  say(QString("set %1 entries of \"%2\" (%3) from %4").arg(result.imported).arg(param, themeName, file));
  if (result.afterEnd)
    say(QString("%1 lines after the song's end (%2) were dropped").arg(result.afterEnd).arg(minutes(length)));
  if (result.leftOut) {
    if (second) {
      // The overflow lines go into the second list with the same placement rules. Lines that do
      // not fit there are only counted.
      const LyricsImport more = applyLyrics(*second, result.rest, length);
      say(QString("the %1 lines from %2 on went to \"%3\"")
              .arg(result.leftOut)
              .arg(minutes(result.rest.front().time), restParam));
      if (more.leftOut) say(QString("%1 lines did not fit there either and were left out").arg(more.leftOut));
    } else {
      say(QString("%1 lines from %2 on did not fit (the list holds %3) and were left out; "
                  "--rest NAME puts them into another text list (%4)")
              .arg(result.leftOut)
              .arg(minutes(result.rest.front().time))
              .arg(target->maxListItems)
              .arg(textListNames(theme, param).join(", ")));
    }
  }
  // The theme holds every value, held to range, as a theme restored from it.
  if (!saveState(options.statePath, choice.themeId, theme->serialize(), &error))
    return cli::fail(kName, error);
  // Reached only once the state is saved. Every report went to stderr, so a successful import
  // prints nothing on stdout.
  return 0;
}

// The help text states the 64-item limit and the defaults. The code reads the limit from
// maxListItems and leaves the defaults to the shared helpers.
cli::Command::Register reg(
    {kName, "import lyrics (LRC, SRT) into a text list, or export one as SRT",
     "Usage: quorrel lyrics import FILE [--song SONG] --theme N --param NAME [--state STATE] [--rest NAME]\n"
     "       quorrel lyrics export FILE.srt [--song SONG] --theme N --param NAME [--state STATE]\n\n"
     "import reads LRC ([mm:ss.xx] lines, several stamps per line, [offset:ms]) or SRT\n"
     "(numbered cues) in UTF-8 or UTF-16 and sets the text list NAME of theme N: one\n"
     "text per line, each placed at its time in SONG (an SRT cue's end clears the\n"
     "text unless the next cue starts then). Lines after the song's end are dropped;\n"
     "lines beyond the list's 64 go to the text list given with --rest, or are left\n"
     "out, as the command says. A malformed file is refused with its line number and\n"
     "changes nothing. The values are stored in STATE (a state file or parameter data),\n"
     "or in the working state the window opens with.\n\n"
     "export writes the list's texts with their times as SubRip subtitles.\n\n"
     "SONG defaults to the window's song (the imported audio.wav, else the demo song);\n"
     "N defaults to the state's theme.",
     run});

}  // namespace
