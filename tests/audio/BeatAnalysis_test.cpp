// The beat analysis on generated drum songs whose beats are known.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "audio/BeatAnalysis.h"
#include "support/DrumSong.h"

namespace {

// The share of `wanted` times that have one of `found` within `tolerance`.
double shareMatched(const std::vector<double> &wanted, const std::vector<double> &found, double tolerance) {
  // An empty `wanted` gives 0. Each wanted time counts at most once, but one found time may match
  // several wanted times, and the tolerance is inclusive.
  if (wanted.empty()) return 0;
  size_t hit = 0;
  for (double w : wanted) {
    for (double f : found)
      if (std::abs(f - w) <= tolerance) {
        ++hit;
        break;
      }
  }
  return double(hit) / double(wanted.size());
}

// Each part is {bpm, bars}. Start times assume four beats to a bar.
struct TempoCase {
  const char *name;
  std::vector<qtest::TempoPart> parts;
  double mainBpm;  // the longest part's tempo
};

class BeatAccuracy : public testing::TestWithParam<TempoCase> {};

TEST_P(BeatAccuracy, FindsTheTempoAndTheBeats) {
  const TempoCase &c = GetParam();
  const qtest::DrumSong song = qtest::makeDrumSong(c.parts);
  // The samples are interleaved stereo, so the frame count is half the sample count.
  const auto grid = analyzeBeats(song.samples.data(), int64_t(song.samples.size() / 2), 44100);
  ASSERT_TRUE(grid);
  std::vector<double> found;
  for (const Beat &b : grid->beats) found.push_back(b.time);
  // Recall is the share of true beats with a found beat within ±30 ms. Precision is the share of
  // found beats that land on a true beat.
  const double recall = shareMatched(song.beats, found, 0.030);
  const double precision = shareMatched(found, song.beats, 0.030);
  double bias = 0;
  for (double w : song.beats) {
    // `bias` is the mean signed offset of the nearest grid beat from each true beat. It is only
    // printed, never asserted.
    const int k = grid->nearest(w);
    bias += grid->beats[size_t(k)].time - w;
  }
  bias /= double(song.beats.size());
  // Bar starts: flagged beats that fall on a bar's first beat.
  std::vector<double> bars, flagged;
  for (size_t i = 0; i < song.beats.size(); ++i)
    if (song.downbeats[i]) bars.push_back(song.beats[i]);
  for (const Beat &b : grid->beats)
    if (b.downbeat) flagged.push_back(b.time);
  // This is the share of flagged beats that fall on a true bar start. It does not require every
  // bar start to be flagged.
  const double barShare = shareMatched(flagged, bars, 0.030);
  std::printf(
      "[ accuracy ] %-14s tempo %.2f BPM (want %.0f)  beats within 30 ms %.1f %%  found beats on a beat %.1f "
      "%%"
      "  bar starts right %.1f %%  mean offset %+.1f ms  sections %zu\n",
      c.name, grid->tempo, c.mainBpm, 100 * recall, 100 * precision, 100 * barShare, 1000 * bias,
      grid->sections.size());
  EXPECT_NEAR(grid->tempo, c.mainBpm, 2.0);
  EXPECT_GE(recall, 0.95);
  EXPECT_GE(precision, 0.95);
  EXPECT_GE(barShare, 0.9);
  // Every part's tempo is found at its place.
  ASSERT_EQ(grid->sections.size(), c.parts.size());
  double start = song.beats.front();
  for (size_t s = 0; s < c.parts.size(); ++s) {
    EXPECT_NEAR(grid->sections[s].bpm, c.parts[s].bpm, 2.0) << "part " << s;
    if (s > 0) {
      EXPECT_NEAR(grid->sections[s].start, start, 0.030) << "part " << s;
    }
    // Adds each part's length to find where the next part starts. In the 100 → 130 case, 10 bars ×
    // 4 × 60 / 100 = 24 s after the first beat. The first part's start is not checked.
    start += c.parts[s].bars * 4 * 60.0 / c.parts[s].bpm;
  }
}

INSTANTIATE_TEST_SUITE_P(DrumSongs, BeatAccuracy,
                         testing::Values(TempoCase{"90 BPM", {{90, 12}}, 90},
                                         TempoCase{"120 BPM", {{120, 16}}, 120},
                                         TempoCase{"174 BPM", {{174, 24}}, 174},
                                         TempoCase{"100 -> 130 BPM", {{100, 10}, {130, 16}}, 130}),
                         [](const testing::TestParamInfo<TempoCase> &info) {
                           // Test names use the index because GoogleTest parameter names may hold
                           // only letters, digits and underscores, which rules out the case names'
                           // spaces and "->".
                           return std::to_string(info.index);
                         });

std::mt19937 &noise(int frame) {
  static std::mt19937 rng;
  // Reseeding at frame 0 makes the noise identical on every run. Each stereo frame calls this
  // twice, so frame 0 is reseeded for both channels, and later calls draw consecutive values.
  if (frame == 0) rng.seed(11);
  return rng;
}

// Sound without a pulse has no beats; nothing is made up.
TEST(BeatAnalysis, FindsNoBeatWhereThereIsNone) {
  struct Case {
    const char *name;
    double seconds;
    // A plain function pointer, so each case must be a captureless lambda.
    double (*sample)(int frame);
  };
  const Case cases[] = {
      {"silence", 10, [](int) { return 0.0; }},
      {"a steady tone", 10, [](int i) { return 0.5 * std::sin(2 * 3.14159265 * 220 * i / 44100.0); }},
      {"white noise", 10,
       [](int i) { return 0.3 * std::uniform_real_distribution<double>(-1, 1)(noise(i)); }},
      {"a tenth of a second", 0.1, [](int i) { return (i / 2205) % 2 ? 0.8 : -0.8; }},
  };
  for (const Case &c : cases) {
    std::vector<int16_t> samples(size_t(c.seconds * 44100) * 2);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = int16_t(std::lround(c.sample(int(i / 2)) * 32767));
    const auto grid = analyzeBeats(samples.data(), int64_t(samples.size() / 2), 44100);
    ASSERT_TRUE(grid) << c.name;
    // A grid is returned, but with no beats and a tempo of 0.
    EXPECT_TRUE(grid->empty()) << c.name << ": " << grid->beats.size() << " beats";
    EXPECT_EQ(grid->tempo, 0.0) << c.name;
  }
}

TEST(BeatAnalysis, StopsWhenCancelled) {
  const qtest::DrumSong song = qtest::makeDrumSong({{120, 4}});
  // The flag is already set, so the analysis must give up and return a false result.
  const std::atomic<bool> cancel{true};
  EXPECT_FALSE(analyzeBeats(song.samples.data(), int64_t(song.samples.size() / 2), 44100, &cancel));
}

TEST(BeatAnalysis, PlacesValuesEveryFewBeatsOrBars) {
  // Two bars of four beats at 0.5 s, the second bar starting at 2.0 s.
  BeatGrid grid;
  // Beats fall at 0.5 s to 4.0 s in half-second steps. Beats 0 and 4, at 0.5 s and 2.5 s, are
  // flagged as bar starts.
  for (int i = 0; i < 8; ++i) grid.beats.push_back({0.5 + 0.5 * i, i % 4 == 0});
  struct Case {
    double from;
    int count, every;
    bool bars;
    std::vector<double> want;
  };
  const Case cases[] = {
      {0.0, 3, 1, false, {0.5, 1.0, 1.5}},
      {1.2, 3, 2, false, {1.5, 2.5, 3.5}},
      {1.003, 2, 1, false, {1.0, 1.5}},  // a beat just behind the playhead counts
      {0.0, 5, 1, true, {0.5, 2.5}},     // only two bars: fewer times
      {0.6, 2, 1, true, {2.5}},
      {0.0, 2, 2, true, {0.5}},
      {9.0, 2, 1, false, {}},
      {0.0, 0, 1, false, {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(beatPlacement(grid, c.from, c.count, c.every, c.bars), c.want)
        << c.from << " " << c.count << " every " << c.every << (c.bars ? " bars" : " beats");
  // 1.2 is 0.2 from 1.0 and 0.3 from 1.5, so it snaps to 1.0. An empty grid returns the time
  // unchanged.
  EXPECT_EQ(snapToBeat(grid, 1.2), 1.0);
  EXPECT_EQ(snapToBeat(BeatGrid{}, 1.2), 1.2);
}

TEST(BeatAnalysis, NearestBeat) {
  BeatGrid grid;
  for (double t : {1.0, 1.5, 2.0}) grid.beats.push_back({t, false});
  // 1.25 lies exactly halfway and resolves to the earlier index 0. Times before the first beat or
  // after the last one clamp to the end indexes, and an empty grid gives -1.
  const std::pair<double, int> cases[] = {{-5, 0}, {1.2, 0}, {1.25, 0}, {1.26, 1}, {1.9, 2}, {99, 2}};
  for (const auto &[at, want] : cases) EXPECT_EQ(grid.nearest(at), want) << at;
  EXPECT_EQ(BeatGrid{}.nearest(1.0), -1);
}

}  // namespace
