// quorrel frame [--song FILE] [--theme N] [--state FILE] [--project NAME] [--size WxH] --at SECONDS
//               -o frame.png
// Draws one frame of a theme for a song time and writes it as PNG. The frames
// before it are drawn first (from 0 at 30 per second), because themes smooth
// their motion over frames: the picture is the one the movie shows there.
#include <QImageWriter>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "audio/AudioEngine.h"
#include "cli/Command.h"
#include "cli/ProjectSandbox.h"
#include "cli/ThemeSetup.h"
#include "export/ExportPreparation.h"
#include "themes/framework/ThemeManager.h"

namespace {

const char *kName = "frame";
constexpr int kMaxSide = 8192;
constexpr float kFrameRate = 30;

int run(const QStringList &args) {
  cli::SongThemeOptions options;
  std::optional<float> at;
  int width = 1280, height = 720;

  auto frameOption = [&](const QString &a, const QString &v) -> QString {
    bool ok = false;
    if (a == "--at") {
      const float t = v.toFloat(&ok);
      if (!ok || !std::isfinite(t) || t < 0)
        return "--at needs a song time in seconds (0 or more), got '" + v + "'";
      at = t;
    } else if (a == "--size") {
      const auto m = QRegularExpression("^(\\d{1,5})[xX](\\d{1,5})$").match(v);
      if (!m.hasMatch()) return "--size needs WIDTHxHEIGHT, e.g. 1280x720, got '" + v + "'";
      width = m.captured(1).toInt();
      height = m.captured(2).toInt();
      if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return QString("--size must be between 1x1 and %1x%1, got '%2'").arg(kMaxSide).arg(v);
    }
    return {};
  };
  QString error;
  if (!cli::parseOptions(kName, args, {"--size", "--at"}, frameOption, &options, &error))
    return cli::fail(kName, error, 2);
  if (!at) return cli::fail(kName, "--at SECONDS is required", 2);
  if (options.outPath.isEmpty()) return cli::fail(kName, "-o FILE.png is required", 2);
  if (const int code = cli::openProject(&options, &error)) return cli::fail(kName, error, code);

  // Parameters stored for another theme are not applied to this one.
  cli::ThemeChoice choice;
  if (!cli::chooseTheme(options, &choice, &error)) return cli::fail(kName, error);
  if (choice.stateThemeId)
    std::fprintf(stderr, "quorrel frame: the state file is for theme %d; theme %d keeps its defaults\n",
                 *choice.stateThemeId, choice.themeId);
  const int themeId = choice.themeId;

  if (!cli::resolveSong(&options.songPath, &error)) return cli::fail(kName, error);
  auto engine = cli::loadSong(options.songPath, &error);
  if (!engine) return cli::fail(kName, error);
  const float total = engine->getTotalTime();
  if (*at > total)
    return cli::fail(kName, QString("--at %1 is past the end of the song (%2 s)").arg(*at).arg(total), 2);

  ThemePtr theme = cli::createTheme(choice, engine, Rect(0, 0, width, height), &error);
  if (!theme) return cli::fail(kName, error);

  // As a movie is drawn: readied for export, then every frame up to the one
  // asked for.
  prepareForExport(*theme, Size{double(width), double(height)});
  for (int k = 0; static_cast<float>(k) / kFrameRate < *at; ++k) theme->drawFrame(k / kFrameRate);
  const QImage image = theme->frameForTime(*at, Size{double(width), double(height)});
  if (image.isNull()) return cli::fail(kName, "the theme drew no picture");

  QImageWriter writer(options.outPath, "png");
  if (!writer.write(image))
    return cli::fail(kName, "cannot write '" + options.outPath + "': " + writer.errorString());
  std::printf("%s: theme %d \"%s\" at %.3f s, %dx%d\n", options.outPath.toLocal8Bit().constData(), themeId,
              ThemeManager::getNameForTheme(themeId).value_or(QString()).toLocal8Bit().constData(),
              static_cast<double>(*at), image.width(), image.height());
  return 0;
}

cli::Command::Register reg({kName, "draw one frame of a theme for a song time as PNG",
                            "usage: quorrel frame [--song FILE] [--theme N] [--state FILE] [--size WxH]\n"
                            "                     --at SECONDS -o FRAME.png\n"
                            "       quorrel frame --project NAME [--size WxH] --at SECONDS -o FRAME.png\n\n"
                            "Draws the frame a movie would show at SECONDS (the frames before it are drawn\n"
                            "first, as themes smooth their motion over frames) and writes it as PNG.\n\n"
                            "  --song FILE    the song (default: the demo song quo.aif)\n"
                            "  --theme N      theme number 0-11 (default: the saved working state's theme,\n"
                            "                 else 0, Horizon)\n"
                            "  --state FILE   stored parameter values: a project's state.dict or parameter\n"
                            "                 array data\n"
                            "  --project NAME a saved project: its song, theme, values, pictures and\n"
                            "                 settings (the working files and settings stay as they are);\n"
                            "                 with --song, that song instead of the project's\n"
                            "  --size WxH     picture size in pixels (default 1280x720)\n"
                            "  --at SECONDS   song time of the frame (required)\n"
                            "  -o FILE        the PNG to write (required)",
                            run});

}  // namespace
