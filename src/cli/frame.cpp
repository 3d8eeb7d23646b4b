// quorrel frame [--song FILE] [--theme N] [--state FILE] [--size WxH] --at SECONDS -o frame.png
// Draws one frame of a theme for a song time and writes it as PNG. The frames
// before it are drawn first (from 0 at 30 per second), because themes smooth
// their motion over frames: the picture is the one the movie shows there.
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "audio/AudioEngine.h"
#include "cli/Command.h"
#include "cli/StateFile.h"
#include "persistence/WorkingState.h"
#include "scene/Resources.h"
#include "themes/framework/ThemeManager.h"

namespace {

const char *kName = "frame";
constexpr int kMaxSide = 8192;
constexpr float kFrameRate = 30;

int run(const QStringList &args) {
  QString songPath, statePath, outPath;
  std::optional<int> themeArg;
  std::optional<float> at;
  int width = 1280, height = 720;

  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    const bool takesValue = a == "--song" || a == "--theme" || a == "--state" || a == "--size" ||
                            a == "--at" || a == "-o" || a == "--output";
    if (!takesValue) return cli::fail(kName, "unknown option '" + a + "' (see quorrel frame --help)", 2);
    if (i + 1 >= args.size()) return cli::fail(kName, a + " needs a value", 2);
    const QString v = args[++i];
    bool ok = false;
    if (a == "--song") {
      songPath = v;
    } else if (a == "--state") {
      statePath = v;
    } else if (a == "-o" || a == "--output") {
      outPath = v;
    } else if (a == "--theme") {
      const int n = v.toInt(&ok);
      if (!ok || n < 0 || n >= ThemeManager::getNumThemes())
        return cli::fail(kName,
                         QString("--theme needs a theme number from 0 to %1, got '%2'")
                             .arg(ThemeManager::getNumThemes() - 1)
                             .arg(v),
                         2);
      themeArg = n;
    } else if (a == "--at") {
      const float t = v.toFloat(&ok);
      if (!ok || !std::isfinite(t) || t < 0)
        return cli::fail(kName, "--at needs a song time in seconds (0 or more), got '" + v + "'", 2);
      at = t;
    } else if (a == "--size") {
      const auto m = QRegularExpression("^(\\d{1,5})[xX](\\d{1,5})$").match(v);
      if (!m.hasMatch())
        return cli::fail(kName, "--size needs WIDTHxHEIGHT, e.g. 1280x720, got '" + v + "'", 2);
      width = m.captured(1).toInt();
      height = m.captured(2).toInt();
      if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return cli::fail(kName,
                         QString("--size must be between 1x1 and %1x%1, got '%2'").arg(kMaxSide).arg(v), 2);
    }
  }
  if (!at) return cli::fail(kName, "--at SECONDS is required", 2);
  if (outPath.isEmpty()) return cli::fail(kName, "-o FILE.png is required", 2);

  // Which theme with which parameter values: --theme, else the state file's
  // theme, else the saved working state's, else Horizon (0). Stored parameters
  // apply only to the theme they were saved for.
  std::optional<QByteArray> parameters;
  int themeId = 0;
  if (!statePath.isEmpty()) {
    cli::StateFile state;
    QString error;
    if (!cli::readStateFile(statePath, &state, &error)) return cli::fail(kName, error);
    themeId = themeArg.value_or(state.themeId.value_or(0));
    if (state.themeId && *state.themeId != themeId)
      std::fprintf(stderr, "quorrel frame: the state file is for theme %d; theme %d keeps its defaults\n",
                   *state.themeId, themeId);
    else
      parameters = state.parameters;
  } else if (auto saved = WorkingState::getState()) {
    const int savedId = WorkingState::themeIdOf(*saved);
    themeId = themeArg.value_or(savedId);
    if (themeId == savedId) parameters = WorkingState::parametersOf(*saved);
  } else {
    themeId = themeArg.value_or(0);
  }

  if (songPath.isEmpty()) {
    songPath = scene::resourcePath("quo.aif");
    if (songPath.isEmpty())
      return cli::fail(kName, "the demo song \"quo.aif\" was not found among the resources");
  } else if (!QFileInfo(songPath).isFile()) {
    return cli::fail(kName, "no such song file '" + songPath + "'");
  }
  auto engine = std::make_shared<AudioEngine>(songPath, nullptr);
  if (!engine->waitUntilLoaded()) return cli::fail(kName, "could not load the song '" + songPath + "'");
  const float total = engine->getTotalTime();
  if (*at > total)
    return cli::fail(kName, QString("--at %1 is past the end of the song (%2 s)").arg(*at).arg(total), 2);

  QString error;
  ThemePtr theme = ThemeManager::createThemeByIndex(themeId, engine, Rect(0, 0, width, height),
                                                    parameters ? &*parameters : nullptr, &error);
  if (!theme) return cli::fail(kName, error);

  // Export order: the first frame, a clean start, then every frame up to the
  // one asked for.
  theme->drawForTime(0);
  theme->reset();
  for (int k = 0; static_cast<float>(k) / kFrameRate < *at; ++k) theme->drawForTime(k / kFrameRate);
  const QImage image = theme->frameForTime(*at, Size{double(width), double(height)});
  if (image.isNull()) return cli::fail(kName, "the theme drew no picture");

  QImageWriter writer(outPath, "png");
  if (!writer.write(image))
    return cli::fail(kName, "cannot write '" + outPath + "': " + writer.errorString());
  std::printf("%s: theme %d \"%s\" at %.3f s, %dx%d\n", outPath.toLocal8Bit().constData(), themeId,
              ThemeManager::getNameForTheme(themeId).value_or(QString()).toLocal8Bit().constData(),
              static_cast<double>(*at), image.width(), image.height());
  return 0;
}

cli::Command::Register reg({kName, "draw one frame of a theme for a song time as PNG",
                            "usage: quorrel frame [--song FILE] [--theme N] [--state FILE] [--size WxH]\n"
                            "                     --at SECONDS -o FRAME.png\n\n"
                            "Draws the frame a movie would show at SECONDS (the frames before it are drawn\n"
                            "first, as themes smooth their motion over frames) and writes it as PNG.\n\n"
                            "  --song FILE    the song (default: the demo song quo.aif)\n"
                            "  --theme N      theme number 0-11 (default: the saved working state's theme,\n"
                            "                 else 0, Horizon)\n"
                            "  --state FILE   stored parameter values: a project's state.dict or parameter\n"
                            "                 array data\n"
                            "  --size WxH     picture size in pixels (default 1280x720)\n"
                            "  --at SECONDS   song time of the frame (required)\n"
                            "  -o FILE        the PNG to write (required)",
                            run});

}  // namespace
