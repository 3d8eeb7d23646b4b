/*
 * Defines the named export targets and turns a target, the settings' quality and a user's
 * overrides into a MovieSpec. The table of targets is built once and shared by the lookup, the
 * help text and the dialog order. The size helpers parse and judge sizes separately, because
 * movieSpecFor applies no checks. The bit rate always scales by pixels per second from a reference
 * export in exportQuality, and the encoder effort is chosen from the final size and rate.
 */
#include "export/ExportTarget.h"

#include <QRegularExpression>
#include <cmath>

#include "export/ExportQuality.h"

namespace {

// The export quality (1080p) every named target's bit rate scales from.
constexpr int kReferenceQuality = 2;

}  // namespace

QString movieFormatTitle(MovieFormat format) {
  return format == MovieFormat::Mp4 ? QStringLiteral("MP4 (H.264 + AAC)")
                                    : QStringLiteral("QuickTime (H.264 + PCM)");
}

QString movieFormatKey(MovieFormat format) {
  return format == MovieFormat::Mp4 ? QStringLiteral("mp4") : QStringLiteral("mov");
}

std::optional<MovieFormat> movieFormatFromKey(const QString &key) {
  // Trimming and lowercasing let " MOV " match, and "quicktime" is accepted as an alias of "mov".
  const QString k = key.trimmed().toLower();
  if (k == "mp4") return MovieFormat::Mp4;
  if (k == "mov" || k == "quicktime") return MovieFormat::QuickTime;
  return std::nullopt;
}

const std::vector<ExportTarget> &exportTargets() {
  // Built on the first call only; every name is lowercase, which is what makes findExportTarget
  // case-insensitive, and master's 0 x 0 selects the settings' quality size.
  static const std::vector<ExportTarget> targets = {
      {{"youtube"}, "YouTube (16:9, 1080p)", 1920, 1080, 30, MovieFormat::Mp4},
      {{"youtube-4k"}, "YouTube 4K (16:9, 2160p)", 3840, 2160, 30, MovieFormat::Mp4},
      {{"instagram"}, "Instagram (square)", 1080, 1080, 30, MovieFormat::Mp4},
      {{"instagram-portrait"}, "Instagram portrait (4:5)", 1080, 1350, 30, MovieFormat::Mp4},
      {{"reels", "tiktok", "shorts"}, "Reels, TikTok, Shorts (9:16)", 1080, 1920, 30, MovieFormat::Mp4},
      {{"master"}, "Master (settings' video size, PCM audio)", 0, 0, 30, MovieFormat::QuickTime},
  };
  return targets;
}

std::optional<ExportTarget> findExportTarget(const QString &name) {
  const QString wanted = name.trimmed().toLower();
  for (const ExportTarget &t : exportTargets())
    if (t.names.contains(wanted)) return t;
  return std::nullopt;
}

QString defaultExportTargetName() {
  return QStringLiteral("youtube");
}

QString sizeText(int width, int height) {
  return QString("%1x%2").arg(width).arg(height);
}

QString movieSizeProblem(int width, int height) {
  const QString size = sizeText(width, height);
  // The range is checked before parity, so a size that is both too small and odd reports the
  // range.
  if (width < kMinMovieSide || height < kMinMovieSide || width > kMaxMovieSide || height > kMaxMovieSide)
    return QString("the movie size %1 is out of range: each side must be %2 to %3 pixels")
        .arg(size)
        .arg(kMinMovieSide)
        .arg(kMaxMovieSide);
  if (width % 2 != 0 || height % 2 != 0)
    return QString("the movie size %1 has an odd side: H.264 with 4:2:0 colour needs even widths and heights")
        .arg(size);
  return {};
}

std::optional<Size> parseMovieSize(const QString &text) {
  // At most six digits per side, so toInt cannot overflow; spaces and either case of x are
  // allowed, and "0x0" parses because ranges are left to movieSizeProblem.
  static const QRegularExpression pattern("^\\s*(\\d{1,6})\\s*[xX]\\s*(\\d{1,6})\\s*$");
  const auto m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;
  return Size{double(m.captured(1).toInt()), double(m.captured(2).toInt())};
}

int64_t scaledBitrate(int width, int height, int fps, int referenceWidth, int referenceHeight,
                      int64_t referenceBitrate) {
  // The reference is always taken at 30 fps; long double keeps the products of large sizes from
  // overflowing.
  const long double reference = static_cast<long double>(referenceWidth) * referenceHeight * 30;
  // A zero or negative reference area returns the reference bit rate unchanged instead of dividing
  // by it.
  if (!(reference > 0)) return referenceBitrate;
  const long double pixelsPerSecond = static_cast<long double>(width) * height * fps;
  // For example, 3840x2160 at 60 fps against 1920x1080 at 12000000 gives 4 × 2 = 8 times as much,
  // 96000000.
  return static_cast<int64_t>(
      std::llround(static_cast<long double>(referenceBitrate) * pixelsPerSecond / reference));
}

MovieSpec movieSpecFor(const ExportTarget &target, int32_t quality, const TargetOverrides &overrides) {
  MovieSpec spec;
  spec.framesPerSecond = overrides.framesPerSecond.value_or(target.framesPerSecond);
  spec.format = overrides.format.value_or(target.format);

  // The reference the bit rate scales from: the settings' quality for the
  // master, the 1080p30 export for every other target.
  const ExportQuality reference = exportQuality(target.usesQualitySize() ? quality : kReferenceQuality);
  if (target.usesQualitySize()) {
    spec.width = int(reference.size.width);
    spec.height = int(reference.size.height);
  } else {
    spec.width = target.width;
    spec.height = target.height;
  }
  // An override size wins even for master, and the bit rate still scales from the reference:
  // quality 1 overridden to 1920x1080 gets 6000000 × 2.25 = 13500000.
  if (overrides.size) {
    spec.width = int(overrides.size->width);
    spec.height = int(overrides.size->height);
  }
  spec.bitrate = scaledBitrate(spec.width, spec.height, spec.framesPerSecond, int(reference.size.width),
                               int(reference.size.height), reference.bitrate);
  // The effort follows the final size and frame rate, overrides included.
  spec.effort = encoderEffortFor(spec.width, spec.height, spec.framesPerSecond);
  return spec;
}

EncoderEffort encoderEffortFor(int width, int height, int fps) {
  const int64_t pixelsPerSecond = int64_t(width) * height * fps;
  // The threshold is 124416000 pixels per second; 4K at 30 fps is 248832000 and gets Fast, while
  // 1080p60 equals the threshold and stays Standard.
  return pixelsPerSecond > int64_t(1920) * 1080 * 60 ? EncoderEffort::Fast : EncoderEffort::Standard;
}

QString exportTargetsHelp() {
  QStringList lines;
  for (const ExportTarget &t : exportTargets()) {
    const QString size =
        t.usesQualitySize() ? QStringLiteral("the settings' size") : sizeText(t.width, t.height);
    lines << QString("  %1%2 %3 fps  %4")
                 .arg(t.names.join(", "), -24)
                 .arg(size, -19)
                 .arg(t.framesPerSecond)
                 .arg(movieFormatTitle(t.format));
  }
  return lines.join('\n');
}
