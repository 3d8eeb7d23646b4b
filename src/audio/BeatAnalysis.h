#pragma once
// The song's beat: its tempo, the time of every beat and which beats start a
// bar, found offline over the whole decoded song.
//
// How: aubio's spectral-flux onset strength (of log magnitudes) is computed
// over the whole song; the tempo comes from the autocorrelation of that
// strength, overall and in windows of a few seconds (so a tempo change is
// followed); the beats are the best-scoring sequence of onsets spaced by the
// local beat period, found by dynamic programming; each beat is then set on
// its onset's peak. Bar starts assume four beats to the bar: of the four
// possible phases, the one whose beats show the largest change of the low
// spectrum (a new bass note or chord, averaged over half a bar on either
// side) and the strongest low-frequency attacks (kick drums) is taken.
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

struct Beat {
  double time = 0;  // seconds
  bool downbeat = false;
};

// A stretch of the song played at one tempo, from `start` seconds to the next
// section's start.
struct TempoSection {
  double start = 0;
  double bpm = 0;
};

struct BeatGrid {
  double tempo = 0;  // BPM of the longest section; 0 when no beat was found
  std::vector<Beat> beats;
  std::vector<TempoSection> sections;

  bool empty() const { return beats.empty(); }
  // The beat nearest to `seconds`; -1 when there are none.
  int nearest(double seconds) const;
};

// The time of the beat nearest to `seconds`, or `seconds` itself when there
// are no beats.
double snapToBeat(const BeatGrid &grid, double seconds);

// Times for `count` values placed from `from` seconds on: the first beat (or,
// with `bars`, bar start) at or after it, then every `every` beats or bars.
// Fewer times when the song runs out of beats.
std::vector<double> beatPlacement(const BeatGrid &grid, double from, int count, int every, bool bars);

// Analyses interleaved 16-bit stereo audio. Runs for a second or so per few
// minutes of song; `cancel` (may be null) is checked along the way and makes
// it return nothing. A song with no steady onsets (silence, a drone) gives an
// empty grid.
std::optional<BeatGrid> analyzeBeats(const int16_t *interleavedStereo, int64_t frames, int sampleRate,
                                     const std::atomic<bool> *cancel = nullptr);
