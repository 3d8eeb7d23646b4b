/*
 * Turns the shared export options into a movie spec: take() gets one option name and value at a
 * time and records a named target or a per-field override. Later, spec() checks any given size and
 * then combines the target, or the caller's fallback, with those overrides.
 */
#include "cli/TargetOptions.h"

namespace cli {

QStringList TargetOptions::names() {
  return {"--for", "--size", "--fps", "--format"};
}

// A name outside names() falls through every branch and is accepted with an empty message.
QString TargetOptions::take(const QString &name, const QString &value) {
  if (name == "--for") {
    target = findExportTarget(value);
    if (!target) {
      QStringList known;
      // The message lists every name of every known target.
      for (const ExportTarget &t : exportTargets()) known << t.names;
      return "--for needs one of " + known.join(", ") + ", got '" + value + "'";
    }
  } else if (name == "--size") {
    const std::optional<Size> size = parseMovieSize(value);
    if (!size) return "--size needs WIDTHxHEIGHT, e.g. 1080x1920, got '" + value + "'";
    overrides.size = size;
  } else if (name == "--fps") {
    bool ok = false;
    const int fps = value.toInt(&ok);
    if (!ok || !isSupportedFrameRate(fps)) return "--fps needs 30 or 60, got '" + value + "'";
    overrides.framesPerSecond = fps;
  } else if (name == "--format") {
    const std::optional<MovieFormat> format = movieFormatFromKey(value);
    if (!format) return "--format needs mp4 or mov, got '" + value + "'";
    overrides.format = format;
  }
  return {};
}

std::optional<MovieSpec> TargetOptions::spec(const ExportTarget &fallback, int32_t quality,
                                             QString *error) const {
  // Only a size given with --size is checked here; fields left unset come from the target.
  if (overrides.size) {
    const QString problem = movieSizeProblem(int(overrides.size->width), int(overrides.size->height));
    if (!problem.isEmpty()) {
      *error = "--size: " + problem;
      return std::nullopt;
    }
  }
  return movieSpecFor(target.value_or(fallback), quality, overrides);
}

}  // namespace cli
