#include "support/DrumSong.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "support/Wav.h"

namespace qtest {

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Adds a mono sound starting at `start` seconds to both channels.
template <typename Voice>
void addSound(std::vector<float> &mix, double start, double length, Voice voice) {
  const int64_t first = std::llround(start * kRate);
  const int64_t count = std::llround(length * kRate);
  for (int64_t i = 0; i < count; ++i) {
    const int64_t at = first + i;
    if (at < 0 || at >= int64_t(mix.size())) continue;
    mix[size_t(at)] += float(voice(double(i) / kRate));
  }
}

}  // namespace

DrumSong makeDrumSong(const std::vector<TempoPart> &parts, double lead, double tail, unsigned seed) {
  DrumSong song;
  double t = lead;
  for (const TempoPart &part : parts) {
    const double beat = 60.0 / part.bpm;
    for (int b = 0; b < part.bars * 4; ++b) {
      song.beats.push_back(t);
      song.downbeats.push_back(b % 4 == 0);
      t += beat;
    }
  }
  song.seconds = t + tail;
  std::vector<float> mix(size_t(std::ceil(song.seconds * kRate)), 0.0f);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> noise(kRate);
  for (float &v : noise) v = uniform(rng);
  auto noiseAt = [&](double s, int salt) {
    return noise[size_t(int64_t(s * kRate) * 7 + salt * 977) % noise.size()];
  };

  // Bass roots of a four-bar progression (A, F, C, G), an octave below the staff.
  const double roots[] = {55.0, 43.65, 65.41, 49.0};
  for (size_t i = 0; i < song.beats.size(); ++i) {
    const double at = song.beats[i];
    const double next = i + 1 < song.beats.size() ? song.beats[i + 1] : at + (at - song.beats[i - 1]);
    const double beat = next - at;
    const int position = int(i % 4);
    if (position == 0 || position == 2) {
      // Kick: a sine falling from 120 to 45 Hz.
      addSound(mix, at, 0.3, [](double s) {
        const double phase = 2 * kPi * (45 * s + 75 * 0.04 * (1 - std::exp(-s / 0.04)));
        return 0.7 * std::exp(-s / 0.09) * std::sin(phase);
      });
    } else {
      // Snare: a noise burst over a 190 Hz tone.
      addSound(mix, at, 0.2, [&](double s) {
        return 0.35 * std::exp(-s / 0.05) * noiseAt(s, int(i)) +
               0.2 * std::exp(-s / 0.04) * std::sin(2 * kPi * 190 * s);
      });
    }
    // Hats on the beat and halfway to the next one: noise made bright by
    // differencing, very short.
    for (int half = 0; half < 2; ++half) {
      addSound(mix, at + half * beat / 2, 0.05, [&](double s) {
        return 0.12 * std::exp(-s / 0.012) *
               (noiseAt(s, int(i) * 2 + half) - noiseAt(s + 1.0 / kRate, int(i) * 2 + half));
      });
    }
    // Bass: the bar's root, a few harmonics, held for most of the beat.
    const double f = roots[(i / 4) % 4];
    addSound(mix, at, beat * 0.9, [&](double s) {
      const double env = std::min(1.0, s / 0.01) * std::exp(-s / 0.4);
      double v = 0;
      for (int h = 1; h <= 4; ++h) v += std::sin(2 * kPi * f * h * s) / h;
      return 0.18 * env * v;
    });
  }
  // A quiet bed of noise over the whole song.
  std::normal_distribution<float> gauss(0.0f, 0.02f);
  for (float &v : mix) v += gauss(rng);

  song.samples.resize(mix.size() * 2);
  for (size_t i = 0; i < mix.size(); ++i) {
    const auto s = int16_t(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
    song.samples[2 * i] = s;
    song.samples[2 * i + 1] = s;
  }
  return song;
}

bool writeDrumSong(const QString &path, const DrumSong &song) {
  return writeWav(path, song.samples, 2, kRate);
}

}  // namespace qtest
