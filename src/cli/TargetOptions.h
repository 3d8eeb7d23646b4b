#pragma once
// The export target options `render` and `frame` share: --for NAME, --size
// WxH, --fps 30|60 and --format mp4|mov, each given field overriding the
// target's.
#include <QString>
#include <optional>

#include "export/ExportTarget.h"

namespace cli {

struct TargetOptions {
  std::optional<ExportTarget> target;  // --for; none: the command's default
  TargetOverrides overrides;

  // The option names this reads.
  static QStringList names();
  // Takes one of names() with its value; returns the message for a bad
  // value (an unknown target, a size that is not WxH, a rate other than 30
  // or 60, an unknown format), or an empty text.
  QString take(const QString &name, const QString &value);
  // The movie of the chosen target (`fallback` when none was named) with
  // the overrides; nothing with *error when a given size cannot be a
  // movie's (odd, or a side outside 256 ... 4096).
  std::optional<MovieSpec> spec(const ExportTarget &fallback, int32_t quality, QString *error) const;
};

}  // namespace cli
