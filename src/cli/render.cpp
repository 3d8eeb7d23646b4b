// quorrel render [--song FILE] [--theme N] [--state FILE] [--project NAME] [--for TARGET]
//                [--size WxH] [--fps 30|60] [--format mp4|mov] [--quality 0|1|2] [--preset NAME]
//                [-o FILE]
// Renders the movie of a song and a theme without a window, as the export of
// the application does, with a progress line on stderr. Ctrl-C cancels.
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

extern "C" {
#include <libavutil/log.h>
}

#include "audio/AudioEngine.h"
#include "cli/Clock.h"
#include "cli/Command.h"
#include "cli/Interrupt.h"
#include "cli/ProjectSandbox.h"
#include "cli/TargetOptions.h"
#include "cli/ThemeSetup.h"
#include "export/ExportPreparation.h"
#include "export/MovieWriter.h"
#include "export/VideoRenderer.h"
#include "persistence/OwnFiles.h"
#include "persistence/SettingsStore.h"
#include "persistence/WritableFolder.h"
#include "scene/Files.h"
#include "themes/framework/ThemeManager.h"

namespace {

const char *kName = "render";

// The renderer reports to this delegate. It prints progress and records how the render ended, and
// it quits run's event loop on finish, failure or cancel, so run can read the outcome afterwards.
class CliDelegate : public VideoRendererDelegate {
 public:
  // tty_ picks the progress style: a line redrawn in place on a terminal, or one line per ten
  // percent when stderr is a file or pipe.
  CliDelegate(Size size, int frames, QEventLoop *loop)
      : size_(size), frames_(frames), loop_(loop), tty_(isatty(fileno(stderr))) {
    timer_.start();
  }

  // Each call counts one drawn frame. The float argument is ignored, and progress comes from
  // drawn_ against frames_.
  void videoRendererProgress(float) override {
    ++drawn_;
    const qint64 ms = timer_.elapsed();
    // With 450 of 900 frames drawn this gives 50. With frames_ at 0 it gives 100 instead of
    // dividing by zero.
    const int percent = frames_ > 0 ? int(100LL * drawn_ / frames_) : 100;
    if (tty_) {
      // On a terminal the line is redrawn at most every 100 ms, but the last frame always prints,
      // so the line ends at 100%.
      if (ms - lastPrintMs_ < 100 && drawn_ < frames_) return;
    } else {
      // Off a terminal, a line is printed only when the tens digit changes. lastDecile_ starts at
      // -1, so the first frame prints, and then 10%, 20% … 100% each print once.
      if (percent / 10 == lastDecile_) return;
      lastDecile_ = percent / 10;
    }
    lastPrintMs_ = ms;
    // fps is the average since the delegate was made. The time left is remaining frames divided by
    // fps, or -1 before any time has passed; cli::clock turns it into text.
    const double fps = ms > 0 ? drawn_ * 1000.0 / double(ms) : 0;
    const double left = fps > 0 ? (frames_ - drawn_) / fps : -1;
    const QString line = QString("rendering %1%  frame %2/%3  %4 fps  %5 left")
                             .arg(percent, 3)
                             .arg(drawn_)
                             .arg(frames_)
                             .arg(fps, 0, 'f', 1)
                             .arg(cli::clock(left));
    // "\r" goes back to the start of the line, and "\033[K" clears what a longer earlier line left
    // behind.
    std::fprintf(stderr, tty_ ? "\r%s\033[K" : "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
  }
  void videoRendererFinished(std::optional<QString> file) override {
    // A finish callback without a file counts as a failure.
    outcome_ = file ? Outcome::Finished : Outcome::Failed;
    file_ = file.value_or(QString());
    end();
  }
  void videoRendererCancelled() override {
    outcome_ = Outcome::Cancelled;
    end();
  }
  Size videoRendererGetOutputSize() override { return size_; }

  enum class Outcome { None, Finished, Failed, Cancelled };
  Outcome outcome() const { return outcome_; }
  QString file() const { return file_; }
  int drawn() const { return drawn_; }
  double seconds() const { return timer_.elapsed() / 1000.0; }

 private:
  // If a progress line was left open on a terminal, a newline ends it so the next output starts
  // cleanly. Quitting the loop lets run go on.
  void end() {
    if (tty_ && lastPrintMs_ >= 0) std::fprintf(stderr, "\n");
    loop_->quit();
  }

  Size size_;
  int frames_;
  QEventLoop *loop_;
  bool tty_;
  QElapsedTimer timer_;
  int drawn_ = 0;
  // -1 means nothing has been printed yet. end() checks it so that it adds no empty line.
  qint64 lastPrintMs_ = -1;
  int lastDecile_ = -1;
  Outcome outcome_ = Outcome::None;
  QString file_;
};

int run(const QStringList &args) {
  cli::SongThemeOptions options;
  QString preset;
  std::optional<int> quality;
  cli::TargetOptions targetOptions;
  // part and parts stay 0 for a whole movie; every branch on segments tests parts.
  int part = 0, parts = 0;  // --segment K/N

  auto renderOption = [&](const QString &a, const QString &v) -> QString {
    bool ok = false;
    // The target flags are parsed and checked by TargetOptions itself. Its message, or an empty
    // one, is returned as it is.
    if (cli::TargetOptions::names().contains(a)) return targetOptions.take(a, v);
    if (a == "--preset") {
      static const QStringList presets = {"ultrafast", "superfast", "veryfast", "faster",  "fast",
                                          "medium",    "slow",      "slower",   "veryslow"};
      if (!presets.contains(v)) return "--preset needs one of " + presets.join(", ") + ", got '" + v + "'";
      preset = v;
    } else if (a == "--segment") {
      const QStringList kn = v.split('/');
      // "3/4" gives k=3 and n=4. "3" or "1/2/3" does not split into two pieces, so ok stays false
      // and the value is refused below.
      const int k = kn.size() == 2 ? kn[0].toInt(&ok) : 0;
      bool okN = false;
      const int n = kn.size() == 2 ? kn[1].toInt(&okN) : 0;
      if (!ok || !okN || n < 1 || k < 1 || k > n)
        return "--segment needs K/N with 1 <= K <= N (the K-th of N equal parts), got '" + v + "'";
      part = k;
      parts = n;
    } else if (a == "--quality") {
      const int q = v.toInt(&ok);
      if (!ok || q < 0 || q > 2) return "--quality needs 0, 1 or 2, got '" + v + "'";
      quality = q;
    }
    return {};
  };
  QString error;
  if (!cli::parseOptions(kName, args,
                         QStringList{"--quality", "--preset", "--segment"} + cli::TargetOptions::names(),
                         renderOption, &options, &error))
    return cli::fail(kName, error, 2);
  // The user's own files, named before a project's sandbox takes the
  // writable folder's place.
  const output::Protection protection = ownfiles::protection();
  // Without --for the movie is the master, as the settings' quality makes it;
  // --quality picks a size and bit rate without changing the saved quality.
  const std::optional<MovieSpec> spec = targetOptions.spec(
      *findExportTarget("master"), quality.value_or(SettingsStore::getQualityValue()), &error);
  // The spec is built from the master target, the chosen quality and any target flags. A
  // conflicting combination is refused with status 2.
  if (!spec) return cli::fail(kName, error, 2);
  // Parts are joined into a 30 fps movie (quorrel join).
  if (parts && spec->framesPerSecond != 30)
    return cli::fail(kName, "--segment renders 30 fps parts only; --fps 60 movies are rendered whole", 2);
  // A nonzero return from openProject is both the failure and the exit status to use.
  if (const int code = cli::openProject(&options, &error)) return cli::fail(kName, error, code);

  // Parameters stored for another theme are not applied to this one.
  cli::ThemeChoice choice;
  if (!cli::chooseTheme(options, &choice, &error)) return cli::fail(kName, error);
  cli::noteUnusedState(kName, choice);
  const int themeId = choice.themeId;

  QString songPath = options.songPath, outPath = options.outPath;
  if (!cli::resolveSong(&songPath, &error)) return cli::fail(kName, error);
  // With no -o, the movie goes to output.mp4 in the writable folder. That folder is checked first
  // so the error can say what went wrong.
  if (outPath.isEmpty()) {
    if (!WritableFolder::isWritablePathUsable())
      return cli::fail(kName,
                       "the writable folder " + WritableFolder::getWritablePath() +
                           " cannot be used, so output.mp4 has nowhere to go; name the movie with -o FILE");
    outPath = WritableFolder::getOutputVideoFilePath();
  }
  if (sameFile(outPath, songPath))
    return cli::fail(kName, "'" + outPath + "' is the song itself; the movie needs another file");
  // Never over the program's own files, nor over a folder, FIFO or device.
  if (const QString why = output::refusal(outPath, protection); !why.isEmpty())
    return cli::fail(kName, "the movie cannot be written: " + why, 2);

  const Size size{double(spec->width), double(spec->height)};
  const int64_t bitrate = spec->bitrate;
  const int fps = spec->framesPerSecond;

  auto engine = cli::loadSong(songPath, &error);
  if (!engine) return cli::fail(kName, error);

  const Rect frame(0, 0, size.width, size.height);
  ThemePtr theme = cli::createTheme(choice, engine, frame, &error);
  if (!theme) return cli::fail(kName, error);
  // prepareForExport readies the theme for this size and rate and returns the movie's frame count,
  // which the segments below divide.
  const int frames = prepareForExport(*theme, size, fps);
  const float total = theme->getTotalTime();
  // A part: frames [first, end) of the movie, after the theme's warm-up.
  const int64_t first = parts ? int64_t(frames) * (part - 1) / parts : 0;
  // Integer division splits the frames into parts that meet end to end. For 1000 frames in 3
  // parts: [0,333), [333,666) and [666,1000). No frame is lost or repeated, and int64_t keeps
  // frames × part from overflowing.
  const int64_t end = parts ? int64_t(frames) * part / parts : frames;
  // Only a part needs this: the theme draws the time before `first`, so that its smoothed motion
  // is where the whole movie would have it.
  if (parts) theme->warmUpBefore(first, fps);

  // This object lives for the rest of run, so Ctrl-C or SIGTERM is caught during the whole render
  // and polled by the timer below.
  const cli::InterruptWatch interrupts;
  // libx264 and the muxer report only real problems.
  av_log_set_level(AV_LOG_ERROR);
  std::fprintf(stderr,
               "rendering theme %d \"%s\", %.0fx%.0f at %d fps, %s, %.2f Mbit/s, %.2f s of %s to %s\n",
               themeId, ThemeManager::getNameForTheme(themeId).value_or(QString()).toLocal8Bit().constData(),
               size.width, size.height, fps, movieFormatTitle(spec->format).toLocal8Bit().constData(),
               double(bitrate) / 1e6, double(total), songPath.toLocal8Bit().constData(),
               outPath.toLocal8Bit().constData());

  QEventLoop loop;
  // The delegate counts only the part's frames, so its percentages and time left refer to the
  // part.
  auto delegate = std::make_shared<CliDelegate>(size, int(end - first), &loop);
  VideoRenderer renderer;
  renderer.setOutputPath(outPath);
  renderer.setOutputProtection(protection);
  renderer.setBitrate(bitrate);
  renderer.setFramesPerSecond(fps);
  renderer.setFormat(spec->format);
  renderer.setEncoderEffort(spec->effort);
  if (!preset.isEmpty()) renderer.setPreset(preset);
  // The part's number and its frame range are written into the part as metadata (K/N, then first,
  // end and the movie's total).
  if (parts) {
    // What `quorrel join` checks before it puts the parts together.
    renderer.setPart(first, end,
                     {{"quorrel_part", QString("%1/%2").arg(part).arg(parts).toUtf8()},
                      {"quorrel_frames", QString("%1 %2 %3").arg(first).arg(end).arg(frames).toUtf8()}});
    std::fprintf(stderr, "part %d of %d: frames %lld to %lld of %d, video only\n", part, parts,
                 static_cast<long long>(first), static_cast<long long>(end - 1), frames);
  }
  // For the export benchmarks: how many cores the encoder gets (see
  // VideoRenderer::setEncoderCores).
  if (const QByteArray cores = qgetenv("QUORREL_ENCODER_CORES"); !cores.isEmpty())
    renderer.setEncoderCores(cores.toInt());

  // The renderer is cancelled from the event loop, not from the signal handler. The timer checks
  // the interrupt flag every 50 ms, and `cancelling` makes sure cancelRendering is called only
  // once.
  QTimer watch;
  bool cancelling = false;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (cli::InterruptWatch::interrupted() && !cancelling) {
      cancelling = true;
      renderer.cancelRendering();
    }
  });
  watch.start(50);

  renderer.renderWithProvider(theme, delegate);
  // If the renderer has already reported by the time it returns, exec is skipped. A quit() issued
  // before exec starts would be lost, and the loop would wait forever.
  if (delegate->outcome() == CliDelegate::Outcome::None) loop.exec();
  watch.stop();

  switch (delegate->outcome()) {
    case CliDelegate::Outcome::Finished: {
      const double took = delegate->seconds();
      // The speed is song time over wall time: a 180 s song rendered in 60 s shows 3.00x.
      std::printf("%s: %.0fx%.0f, %d frames, %.2f s of song in %.2f s (%.2fx real time)\n",
                  delegate->file().toLocal8Bit().constData(), size.width, size.height, delegate->drawn(),
                  double(total), took, took > 0 ? double(total) / took : 0.0);
      // For the export benchmarks: which side of the pipeline held the other
      // back.
      if (qEnvironmentVariableIsSet("QUORREL_PIPELINE_WAITS")) {
        const VideoRenderer::Waits waits = renderer.lastWaits();
        std::fprintf(stderr, "pipeline waits: encoder for frames %.3f s, drawing for room %.3f s\n",
                     waits.encoderForFrames, waits.drawingForRoom);
      }
      return 0;
    }
    case CliDelegate::Outcome::Cancelled:
      std::fprintf(stderr, "quorrel render: cancelled; '%s' was not written\n",
                   outPath.toLocal8Bit().constData());
      // 130 is the usual shell status for a process ended by SIGINT (128 + 2), and the help text
      // promises it for a cancel.
      return 130;
    // Both Failed and None land here; the renderer's own message has already been printed.
    default:
      return cli::fail(kName, "the movie could not be written (see the message above)");
  }
}

// The help text joins the target list and the shared option help, and it is built once, on the
// first call.
const std::string &helpText() {
  static const std::string text =
      ("usage: quorrel render [--song FILE] [--theme N] [--state FILE] [--for TARGET]\n"
       "                      [--size WxH] [--fps 30|60] [--format mp4|mov] [--quality 0|1|2]\n"
       "                      [--preset NAME] [--segment K/N] [-o FILE]\n"
       "       quorrel render --project NAME [--song FILE] [--for TARGET] [...] [-o FILE]\n\n"
       "Renders the movie the application's export makes, for a target (default: master,\n"
       "H.264 at 30 frames per second and the song as 16-bit stereo PCM, in a QuickTime\n"
       "file). Progress goes to stderr; Ctrl-C or SIGTERM cancels (exit status 130). The\n"
       "movie is written beside FILE under a temporary name and takes FILE's place only\n"
       "when complete, so a cancel or a failure leaves a movie already at FILE as it was.\n\n"
       "Targets (--for):\n" +
       exportTargetsHelp() +
       "\nMP4 is H.264 High profile with AAC-LC stereo audio at 256 kbit/s. The video bit\n"
       "rate is 12 Mbit/s at 1920x1080 and 30 fps (the master: its quality's), scaled by\n"
       "pixels and frame rate. Movies of more pixels per second than 1920x1080 at 60 fps\n"
       "(4K) are encoded with a faster setting, so that they too export at the song's pace.\n\n" +
       QString::fromStdString(cli::songThemeOptionsHelp(18)) +
       "  --for TARGET    where the movie goes (see above; default master)\n"
       "  --size WxH      the movie's size instead of the target's: even sides of\n"
       "                  256 to 4096 pixels\n"
       "  --fps R         30 or 60 frames per second instead of the target's\n"
       "  --format F      mp4 (H.264 + AAC) or mov (H.264 + PCM) instead of the target's\n"
       "  --quality Q     the master's size: 0: 848x478 at 3 Mbit/s, 1: 1280x720 at\n"
       "                  6 Mbit/s, 2: 1920x1080 at 12 Mbit/s (default: the settings')\n"
       "  --preset NAME   libx264's preset, as it is, instead of the movie's own setting:\n"
       "                  ultrafast, superfast, veryfast, faster, fast, medium, slow,\n"
       "                  slower or veryslow (slower presets: better pictures, longer)\n"
       "  --segment K/N   only the K-th of N equal parts of the movie, video only, for\n"
       "                  `quorrel join` to put together (a long song on several\n"
       "                  machines; 30 fps only); the theme first draws the four seconds\n"
       "                  before the part (Snow replays its flakes from the start) so\n"
       "                  the part's frames are those of the whole movie\n"
       "  -o FILE         the movie to write (default: output.mp4 in the writable folder)")
          .toStdString();
  return text;
}

// The help text is built while this registration is constructed, before main runs.
cli::Command::Register reg({kName, "render the movie of a song and a theme", helpText(), run});

}  // namespace
