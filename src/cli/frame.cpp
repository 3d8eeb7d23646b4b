// quorrel frame [--song FILE] [--theme N] [--state FILE] [--project NAME] [--for TARGET]
//               [--size WxH] [--fps 30|60] --at SECONDS -o frame.png
// Draws one frame of a theme for a song time and writes it as PNG. The frames
// before it are drawn first (from 0 at the movie's rate), because themes
// smooth their motion over frames: the picture is the one the movie shows
// there.
#include <QBuffer>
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
#include "export/ExportTarget.h"
#include "persistence/OwnFiles.h"
#include "persistence/SettingsStore.h"
#include "scene/Files.h"
#include "scene/OutputFile.h"
#include "themes/framework/ThemeManager.h"

namespace {

const char *kName = "frame";
constexpr int kMaxSide = 8192;

int run(const QStringList &args) {
  cli::SongThemeOptions options;
  std::optional<float> at;
  int width = 1280, height = 720;
  std::optional<ExportTarget> target;
  bool sizeGiven = false;
  int fps = 30;

  auto frameOption = [&](const QString &a, const QString &v) -> QString {
    bool ok = false;
    if (a == "--at") {
      const float t = v.toFloat(&ok);
      if (!ok || !std::isfinite(t) || t < 0)
        return "--at needs a song time in seconds (0 or more), got '" + v + "'";
      at = t;
    } else if (a == "--size") {
      const std::optional<Size> size = parseMovieSize(v);
      if (!size) return "--size needs WIDTHxHEIGHT, e.g. 1080x1920, got '" + v + "'";
      width = int(size->width);
      height = int(size->height);
      if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return QString("--size must be between 1x1 and %1x%1, got '%2'").arg(kMaxSide).arg(v);
      sizeGiven = true;
    } else if (a == "--for") {
      target = findExportTarget(v);
      if (!target) return "--for needs a target (see quorrel render --help), got '" + v + "'";
    } else if (a == "--fps") {
      fps = v.toInt(&ok);
      if (!ok || !isSupportedFrameRate(fps)) return "--fps needs 30 or 60, got '" + v + "'";
    }
    return {};
  };
  QString error;
  if (!cli::parseOptions(kName, args, {"--size", "--at", "--for", "--fps"}, frameOption, &options, &error))
    return cli::fail(kName, error, 2);
  // A target gives its movie's size unless --size is given too.
  if (target && !sizeGiven) {
    const MovieSpec spec = movieSpecFor(*target, SettingsStore::getQualityValue());
    width = spec.width;
    height = spec.height;
  }
  if (!at) return cli::fail(kName, "--at SECONDS is required", 2);
  if (options.outPath.isEmpty()) return cli::fail(kName, "-o FILE.png is required", 2);
  // The user's own files, named before a project's sandbox takes the
  // writable folder's place.
  output::Protection protection = ownfiles::protection();
  if (const QString why = output::refusal(options.outPath, protection); !why.isEmpty())
    return cli::fail(kName, "cannot write the frame: " + why, 2);
  if (const int code = cli::openProject(&options, &error)) return cli::fail(kName, error, code);

  // Parameters stored for another theme are not applied to this one.
  cli::ThemeChoice choice;
  if (!cli::chooseTheme(options, &choice, &error)) return cli::fail(kName, error);
  cli::noteUnusedState(kName, choice);
  const int themeId = choice.themeId;

  if (!cli::resolveSong(&options.songPath, &error)) return cli::fail(kName, error);
  if (sameFile(options.outPath, options.songPath))
    return cli::fail(kName, "'" + options.outPath + "' is the song itself; the frame needs another file", 2);
  auto engine = cli::loadSong(options.songPath, &error);
  if (!engine) return cli::fail(kName, error);
  const float total = engine->getTotalTime();
  if (*at > total)
    return cli::fail(kName, QString("--at %1 is past the end of the song (%2 s)").arg(*at).arg(total), 2);

  ThemePtr theme = cli::createTheme(choice, engine, Rect(0, 0, width, height), &error);
  if (!theme) return cli::fail(kName, error);

  // As a movie is drawn: readied for export at the movie's rate, then every
  // frame up to the one asked for.
  prepareForExport(*theme, Size{double(width), double(height)}, fps);
  const float rate = static_cast<float>(fps);
  for (int k = 0; static_cast<float>(k) / rate < *at; ++k) theme->drawFrame(static_cast<float>(k) / rate);
  const QImage image = theme->frameForTime(*at, Size{double(width), double(height)});
  if (image.isNull()) return cli::fail(kName, "the theme drew no picture");

  // Encoded first, then written as a whole: never over the song, the
  // program's own files or anything that is not a plain file.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return cli::fail(kName, "the frame could not be encoded as PNG");
  protection.files << options.songPath;
  QString writeError;
  if (!output::writeFile(options.outPath, png, protection, &writeError))
    return cli::fail(kName, "the frame was not written: " + writeError);
  std::printf("%s: theme %d \"%s\" at %.3f s, %dx%d\n", options.outPath.toLocal8Bit().constData(), themeId,
              ThemeManager::getNameForTheme(themeId).value_or(QString()).toLocal8Bit().constData(),
              static_cast<double>(*at), image.width(), image.height());
  return 0;
}

cli::Command::Register reg({kName, "draw one frame of a theme for a song time as PNG",
                            "usage: quorrel frame [--song FILE] [--theme N] [--state FILE] [--for TARGET]\n"
                            "                     [--size WxH] [--fps 30|60] --at SECONDS -o FRAME.png\n"
                            "       quorrel frame --project NAME [--for TARGET] [--size WxH] --at SECONDS\n"
                            "                     -o FRAME.png\n\n"
                            "Draws the frame a movie would show at SECONDS (the frames before it are drawn\n"
                            "first, as themes smooth their motion over frames) and writes it as PNG.\n\n" +
                                cli::songThemeOptionsHelp(17) +
                                "  --for TARGET   the size of that export target's movie (youtube,\n"
                                "                 instagram, reels, ...; see quorrel render --help)\n"
                                "  --size WxH     picture size in pixels (default 1280x720), any shape:\n"
                                "                 1920x1080, 1080x1080, 1080x1350, 1080x1920 ...\n"
                                "  --fps R        the movie's rate, 30 or 60: the frames before are drawn\n"
                                "                 at that rate (default 30)\n"
                                "  --at SECONDS   song time of the frame (required)\n"
                                "  -o FILE        the PNG to write (required)",
                            run});

}  // namespace
