/*
 * Checks the export targets a user picks by name. Each must resolve to a movie spec with the
 * expected size, frame rate, container, bit rate and encoder effort. Overrides of size, rate or
 * container must replace only their own field, and the bit rate and effort are worked out again
 * from the result. The file also checks the size rules (256 to 4096, even) and the parsing of
 * "WxH" text. Finally it checks that the master target follows the export quality settings.
 */
#include "export/ExportTarget.h"

#include <gtest/gtest.h>

#include "export/ExportQuality.h"

namespace {

// One row of expected values; effort defaults to Standard, so only the rows that expect Fast name
// it.
struct Expected {
  const char *name;
  int width, height, fps;
  MovieFormat format;
  int64_t bitrate;
  EncoderEffort effort = EncoderEffort::Standard;
};

}  // namespace

// Every name a user may type, what it makes, and the bit rate scaled by
// pixels x frame rate from 12 Mbit/s at 1920x1080, 30 fps.
TEST(ExportTarget, EveryTargetMakesItsMovie) {
  // Worked bit rate: instagram's 1080×1080 = 1,166,400 pixels is 0.5625 of 1920×1080 = 2,073,600,
  // so 12 Mbit/s × 0.5625 = 6,750,000. For instagram-portrait, 1080×1350 is 0.703125 of 1080p,
  // giving 8,437,500.
  const Expected table[] = {
      {"youtube", 1920, 1080, 30, MovieFormat::Mp4, 12000000},
      {"youtube-4k", 3840, 2160, 30, MovieFormat::Mp4, 48000000, EncoderEffort::Fast},
      {"instagram", 1080, 1080, 30, MovieFormat::Mp4, 6750000},
      {"instagram-portrait", 1080, 1350, 30, MovieFormat::Mp4, 8437500},
      {"reels", 1080, 1920, 30, MovieFormat::Mp4, 12000000},
      {"tiktok", 1080, 1920, 30, MovieFormat::Mp4, 12000000},
      {"Shorts", 1080, 1920, 30, MovieFormat::Mp4, 12000000},
      // The master is today's export at the settings' quality (1 here).
      {"master", 1280, 720, 30, MovieFormat::QuickTime, 6000000},
  };
  for (const Expected &e : table) {
    SCOPED_TRACE(e.name);
    const std::optional<ExportTarget> target = findExportTarget(e.name);
    ASSERT_TRUE(target);
    // The quality argument decides the master's size and bit rate, as the next test shows.
    const MovieSpec spec = movieSpecFor(*target, 1);
    EXPECT_EQ(spec.width, e.width);
    EXPECT_EQ(spec.height, e.height);
    EXPECT_EQ(spec.framesPerSecond, e.fps);
    EXPECT_EQ(spec.format, e.format);
    EXPECT_EQ(spec.bitrate, e.bitrate);
    EXPECT_EQ(spec.effort, e.effort);
  }
  // Unknown and empty names yield no target at all, not a fallback; the default name must resolve
  // to an MP4 target.
  EXPECT_FALSE(findExportTarget("vimeo"));
  EXPECT_FALSE(findExportTarget(""));
  EXPECT_EQ(findExportTarget(defaultExportTargetName())->format, MovieFormat::Mp4);
}

TEST(ExportTarget, TheMasterFollowsEveryQualityExactly) {
  // Each quality level is compared field by field with exportQuality's own result, so the master
  // can never drift from it.
  for (const int32_t quality : {0, 1, 2, 7}) {
    SCOPED_TRACE(quality);
    const ExportQuality q = exportQuality(quality);
    const MovieSpec spec = movieSpecFor(*findExportTarget("master"), quality);
    EXPECT_EQ(spec.width, int(q.size.width));
    EXPECT_EQ(spec.height, int(q.size.height));
    EXPECT_EQ(spec.bitrate, q.bitrate);
    EXPECT_EQ(spec.format, MovieFormat::QuickTime);
  }
}

// Each given field replaces the target's; the bit rate follows the result.
TEST(ExportTarget, OverridesReplaceOnlyTheirField) {
  struct Case {
    const char *target;
    TargetOverrides overrides;
    int width, height, fps;
    MovieFormat format;
    int64_t bitrate;
  };
  // Worked numbers: youtube at 60 fps doubles the pixel rate, giving 24,000,000. Instagram at
  // 720×720 = 518,400 pixels is a quarter of 1080p, giving 3,000,000. The master at 640×360 is a
  // quarter of 1280×720 at twice the rate, so 6,000,000 × 0.25 × 2 = 3,000,000.
  const Case cases[] = {
      {"youtube", {std::nullopt, 60, std::nullopt}, 1920, 1080, 60, MovieFormat::Mp4, 24000000},
      {"youtube-4k",
       {std::nullopt, 60, MovieFormat::QuickTime},
       3840,
       2160,
       60,
       MovieFormat::QuickTime,
       96000000},
      {"instagram", {Size{720, 720}, std::nullopt, std::nullopt}, 720, 720, 30, MovieFormat::Mp4, 3000000},
      {"reels",
       {std::nullopt, std::nullopt, MovieFormat::QuickTime},
       1080,
       1920,
       30,
       MovieFormat::QuickTime,
       12000000},
      // The master scales from its quality's rate (1280x720 at 6 Mbit/s).
      {"master", {Size{640, 360}, 60, MovieFormat::Mp4}, 640, 360, 60, MovieFormat::Mp4, 3000000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.target);
    // Overrides go in after the quality; the bit rate is computed from the size and rate that
    // result.
    const MovieSpec spec = movieSpecFor(*findExportTarget(c.target), 1, c.overrides);
    EXPECT_EQ(spec.width, c.width);
    EXPECT_EQ(spec.height, c.height);
    EXPECT_EQ(spec.framesPerSecond, c.fps);
    EXPECT_EQ(spec.format, c.format);
    EXPECT_EQ(spec.bitrate, c.bitrate);
  }
}

TEST(ExportTarget, SizesOutsideTheRangeOrOddAreRefusedWithTheReason) {
  struct Case {
    int width, height;
    const char *says;  // nullptr: accepted
  };
  // The bounds are inclusive: 256 and 4096 pass, 254 and 4098 fail on range, and 1081 or 1351 fail
  // for being odd. A refusal must quote both the rule and the size given.
  const Case cases[] = {
      {256, 256, nullptr},         {4096, 4096, nullptr}, {1080, 1920, nullptr}, {254, 720, "256 to 4096"},
      {1280, 4098, "256 to 4096"}, {0, 0, "256 to 4096"}, {1081, 1920, "odd"},   {1080, 1351, "odd"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(sizeText(c.width, c.height).toStdString());
    const QString problem = movieSizeProblem(c.width, c.height);
    if (!c.says) {
      EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    } else {
      EXPECT_TRUE(problem.contains(c.says)) << problem.toStdString();
      EXPECT_TRUE(problem.contains(sizeText(c.width, c.height))) << problem.toStdString();
    }
  }
  // The separator may be a lower or upper case x.
  EXPECT_EQ(parseMovieSize("1080x1920"), (Size{1080, 1920}));
  EXPECT_EQ(parseMovieSize("640X360"), (Size{640, 360}));
  // Input with a missing side, a negative side, a third side or no digits is rejected.
  for (const char *bad : {"1080", "1080x", "x1920", "-2x4", "1080x1920x3", "big"})
    EXPECT_FALSE(parseMovieSize(bad)) << bad;
}

// Only movies of more pixels per second than 1080p60 get the faster encoding;
// the effort follows the overrides as the bit rate does.
TEST(ExportTarget, TheFastEncodingIsForMoreThan1080pAt60) {
  struct Case {
    int width, height, fps;
    EncoderEffort effort;
  };
  // The threshold is the pixel rate of 1920×1080×60 = 124,416,000 per second. 1922×1080×60 =
  // 124,545,600 is above it and gets Fast. 1080×1920 at 60 is equal to it and stays Standard.
  // 3840×2160×30 = 248,832,000 gets Fast, while 2560×1440×30 = 110,592,000 stays Standard.
  const Case cases[] = {
      {1920, 1080, 60, EncoderEffort::Standard}, {1080, 1920, 60, EncoderEffort::Standard},
      {1922, 1080, 60, EncoderEffort::Fast},     {3840, 2160, 30, EncoderEffort::Fast},
      {2560, 1440, 30, EncoderEffort::Standard}, {2560, 1440, 60, EncoderEffort::Fast},
      {4096, 4096, 60, EncoderEffort::Fast},     {256, 256, 30, EncoderEffort::Standard},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "@" + std::to_string(c.fps));
    EXPECT_EQ(encoderEffortFor(c.width, c.height, c.fps), c.effort);
  }
  // Effort is recomputed after overrides: youtube raised to 3840×2160 becomes Fast, and youtube-4k
  // lowered to 1920×1080 becomes Standard.
  TargetOverrides overrides;
  overrides.size = Size{3840, 2160};
  EXPECT_EQ(movieSpecFor(*findExportTarget("youtube"), 1, overrides).effort, EncoderEffort::Fast);
  overrides.size = Size{1920, 1080};
  EXPECT_EQ(movieSpecFor(*findExportTarget("youtube-4k"), 1, overrides).effort, EncoderEffort::Standard);
}
