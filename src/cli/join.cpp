// quorrel join --song SONG -o OUT PART...
// Puts the parts of a movie rendered with `quorrel render --segment K/N`
// together, with the song's audio.
#include <QFileInfo>
#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

#include "audio/AudioEngine.h"
#include "cli/Command.h"
#include "cli/ThemeSetup.h"
#include "export/MovieJoiner.h"
#include "export/MovieWriter.h"

namespace {

// Each subcommand file keeps its name in kName, which it passes to cli::fail for error messages
// and to the registration at the end.
const char *kName = "join";

// Arguments are read here rather than by the shared option parser. --song and -o/--output take the
// next argument as their value, and a later one replaces an earlier one. Any other word that
// starts with '-', a lone "-" included, is refused with status 2. Every remaining word is a part
// path, kept in the order given.
int run(const QStringList &args) {
  QString song, out;
  QStringList parts;
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    if (a == "--song" || a == "-o" || a == "--output") {
      // A value flag given as the last argument has nothing to take; "join -o" stops here instead
      // of reading past the list.
      if (i + 1 >= args.size()) return cli::fail(kName, a + " needs a value", 2);
      (a == "--song" ? song : out) = args[++i];
    } else if (a.startsWith('-')) {
      return cli::fail(kName, "unknown option '" + a + "' (see quorrel join --help)", 2);
    } else {
      parts << a;
    }
  }
  if (out.isEmpty()) return cli::fail(kName, "name the movie to write with -o FILE", 2);
  if (parts.isEmpty()) return cli::fail(kName, "name the parts to join, in order", 2);
  QString error;
  if (!cli::resolveSong(&song, &error)) return cli::fail(kName, error);
  // The song's length decides the movie's frames, as for a render.
  auto engine = cli::loadSong(song, &error);
  if (!engine) return cli::fail(kName, error);
  const float total = engine->getTotalTime();
  // The loop after this makes frames the smallest count whose time, frames / kFramesPerSecond, is
  // not below the song's length. If that rate is 30, a 10.01 s song gives 301 frames, since 300 /
  // 30 = 10 is still short. A song of length 0 gives 0 frames.
  int64_t frames = 0;
  while (float(frames) / float(movie::kFramesPerSecond) < total) ++frames;
  // The song is loaded only to learn its length; joinParts works from the song's path.
  engine.reset();

  // Only libav errors are printed, so the join's output is the command's own lines.
  av_log_set_level(AV_LOG_ERROR);
  const movie::JoinResult r = movie::joinParts(parts, song, frames, out);
  if (!r.ok) return cli::fail(kName, r.error + "; nothing was written");
  // parts.size() is cast to long long to match %lld, whatever Qt's size type is.
  std::printf("%s: %lld frames from %lld parts with the sound of %s\n", out.toLocal8Bit().constData(),
              static_cast<long long>(r.frames), static_cast<long long>(parts.size()),
              QFileInfo(song).fileName().toLocal8Bit().constData());
  return 0;
}

cli::Command::Register reg({kName, "put the parts of a movie rendered with render --segment together",
                            "usage: quorrel join [--song FILE] -o FILE PART...\n\n"
                            "Joins the parts made by `quorrel render --segment K/N` (1/N ... N/N, given in\n"
                            "that order) into the whole movie: their video is copied as it is, not encoded\n"
                            "again, and the song's sound is added once. Parts that do not fit together\n"
                            "(missing, out of order, incomplete, of another song or encoded otherwise) are\n"
                            "refused with the reason, and nothing is written.\n\n"
                            "  --song FILE  the song the parts were rendered from (default: the demo song)\n"
                            "  -o FILE      the movie to write",
                            run});

}  // namespace
