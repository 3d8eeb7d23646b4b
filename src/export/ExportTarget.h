#pragma once
// Where a movie is going: the named export targets (a size, a frame rate and
// a file format each), the overrides a user may put on top of one, and the
// video bit rate that follows from them. The export dialog, the command line
// and the renderer all read this one table.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "scene/Geometry.h"

enum class MovieFormat {
  // H.264 High profile with AAC-LC stereo audio at 256 kbit/s, MP4 container:
  // what upload sites take.
  Mp4,
  // H.264 with the song as 16-bit stereo PCM, QuickTime container: the
  // lossless-audio master.
  QuickTime,
};

// "MP4 (H.264 + AAC)" or "QuickTime (H.264 + PCM)".
QString movieFormatTitle(MovieFormat format);
// "mp4" or "mov", as the command line spells it.
QString movieFormatKey(MovieFormat format);
std::optional<MovieFormat> movieFormatFromKey(const QString &key);

struct ExportTarget {
  // The names a user types (`--for NAME`); the first is the target's own.
  QStringList names;
  // What the export dialog shows.
  QString title;
  // Pixels; 0 x 0 means "the settings' export quality".
  int width = 0;
  int height = 0;
  int framesPerSecond = 30;
  MovieFormat format = MovieFormat::Mp4;

  QString name() const { return names.value(0); }
  bool usesQualitySize() const { return width == 0 || height == 0; }
};

// youtube, youtube-4k, instagram, instagram-portrait, reels (tiktok, shorts),
// master, in the order the dialog lists them.
const std::vector<ExportTarget> &exportTargets();
// By any of its names; case matters not. Nothing for an unknown name.
std::optional<ExportTarget> findExportTarget(const QString &name);
// The target a new desktop user starts with ("youtube").
QString defaultExportTargetName();

// Frame rates a movie can have.
inline bool isSupportedFrameRate(int fps) {
  return fps == 30 || fps == 60;
}

// Sides a movie given by size may have: even, kMinMovieSide ... kMaxMovieSide.
constexpr int kMinMovieSide = 256;
constexpr int kMaxMovieSide = 4096;
// Why width x height cannot be a movie's size, or an empty string when it can.
QString movieSizeProblem(int width, int height);
// "WxH" (or "WXH") as two numbers; nothing when it does not read so.
std::optional<Size> parseMovieSize(const QString &text);

// How much work the H.264 encoder spends on each frame.
enum class EncoderEffort {
  // libx264's "superfast" preset: at the export bit rates it looks the same
  // as the slower presets and leaves most of the cores to the theme.
  Standard,
  // Movies of more pixels per second than 1080p at 60 fps (4K): about half
  // of Standard's encoding work, so that such a movie still exports at the
  // song's pace on an 8-core machine. At the same bit rate the busiest
  // pictures come out slightly softer (see movie::encoderSettings).
  Fast,
};

// The effort a movie of width x height at fps is encoded with.
EncoderEffort encoderEffortFor(int width, int height, int fps);

// What one export writes.
struct MovieSpec {
  int width = 0;
  int height = 0;
  int framesPerSecond = 30;
  MovieFormat format = MovieFormat::Mp4;
  int64_t bitrate = 0;  // video, bits per second
  EncoderEffort effort = EncoderEffort::Standard;
};

// A user's changes to a target; each set field replaces the target's.
struct TargetOverrides {
  std::optional<Size> size;
  std::optional<int> framesPerSecond;
  std::optional<MovieFormat> format;
};

// The video bit rate for a movie of width x height at fps: the rate
// `referenceBitrate` has at referenceWidth x referenceHeight and 30 fps,
// scaled by pixels per second (so a 4K movie gets four times, and 60 fps
// twice, the bits of its 1080p30 counterpart).
int64_t scaledBitrate(int width, int height, int fps, int referenceWidth, int referenceHeight,
                      int64_t referenceBitrate);

// The movie a target makes with the overrides applied. `quality` is the
// settings' export quality (its size and bit rate are the master's, and the
// reference of its bit rate); the other targets scale from the 1920 x 1080,
// 30 fps, 12 Mbit/s export. Sizes are not checked here (movieSizeProblem).
MovieSpec movieSpecFor(const ExportTarget &target, int32_t quality, const TargetOverrides &overrides = {});

// "1920x1080" and so on, for messages and help texts.
QString sizeText(int width, int height);
// The targets as a help text: one line per target with its size, rate and
// format ("youtube  1920x1080  30 fps  MP4 (H.264 + AAC)").
QString exportTargetsHelp();
