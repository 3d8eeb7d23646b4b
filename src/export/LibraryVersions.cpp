/*
 * Lists the media libraries for the About box. FFmpeg's version and licence are read from the
 * linked library at run time. x264's build number is taken from its header when that header was
 * available at compile time.
 */
#include "export/LibraryVersions.h"

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
}
#if __has_include(<x264.h>)
#include <x264.h>
#endif

std::vector<LibraryVersion> mediaLibraryVersions() {
  std::vector<LibraryVersion> libraries;
  // FFmpeg's licence follows how it was built (GPL when built with x264).
  libraries.push_back(
      {QStringLiteral("FFmpeg"), QString::fromUtf8(av_version_info()), QString::fromUtf8(avcodec_license())});
#ifdef X264_BUILD
  const QString x264 = QStringLiteral("build %1").arg(X264_BUILD);
#else
  const QString x264 = QStringLiteral("through FFmpeg's libx264 encoder");
#endif
  libraries.push_back({QStringLiteral("x264"), x264, QStringLiteral("GPL version 2 or later")});
  return libraries;
}
