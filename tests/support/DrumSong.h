#pragma once
// Generated songs with a known beat: kick on beats 1 and 3, snare on 2 and 4,
// closed hats on every eighth, a bass line that plays the bar's root note on
// every beat (a new root each bar) and a bed of noise, four beats to the bar.
#include <QString>
#include <cstdint>
#include <vector>

namespace qtest {

struct TempoPart {
  double bpm = 120;
  int bars = 8;
};

struct DrumSong {
  std::vector<int16_t> samples;  // interleaved stereo, 44100 Hz
  std::vector<double> beats;     // seconds of every beat played
  std::vector<bool> downbeats;   // beats[i] starts a bar
  double seconds = 0;
};

// The parts follow one another; the first beat falls at `lead` seconds and the
// song ends `tail` seconds after the last bar.
DrumSong makeDrumSong(const std::vector<TempoPart> &parts, double lead = 0.5, double tail = 1.0,
                      unsigned seed = 7);
bool writeDrumSong(const QString &path, const DrumSong &song);

}  // namespace qtest
