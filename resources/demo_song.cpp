// The demo song "quo.aif": about 40 seconds of music made by a small
// synthesizer (drums, bass, chords and a lead over Am-F-C-G at 120 BPM), with
// quiet and loud passages and different content left and right, so every
// theme has something to react to. Written as AIFF, 44.1 kHz 16-bit stereo.
// Deterministic: the noise comes from our own generator.
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "resgen.h"

namespace {

// Renders the demo song sample by sample into two float buffers and writes it as an AIFF file.
// synthesize walks the bars, asks sectionForBar how loud each part plays, and calls the add*
// voices; each voice mixes one hit or note into the shared Stereo buffer from a start frame and
// stops at the buffer's end. Snare and hats draw from one shared Noise generator in call order, so
// the result depends on that order. The mix is then normalised, encodeAiff packs it big-endian,
// and writeDemoSong writes it through QSaveFile, so a failed write leaves no partial file.
constexpr int kRate = 44100;
constexpr double kBpm = 120.0;
// 0.5 s per beat, so a four-beat bar is 2 s; 20 bars plus the 1 s tail give 41 s, which is
// 1,808,100 frames.
constexpr double kBeat = 60.0 / kBpm;  // seconds
constexpr int kBars = 20;
constexpr double kTailSeconds = 1.0;
constexpr double kPi = 3.14159265358979323846;

// xorshift32: fast, deterministic noise in -1 ... 1.
struct Noise {
  // The state must start nonzero, because an xorshift state of zero stays zero forever.
  uint32_t state = 0x9E3779B9u;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Dividing the 32-bit state by 2^31 gives a value from 0 to just under 2; subtracting 1 moves
    // that into -1 ... 1.
    return float(state) / 2147483648.0f - 1.0f;
  }
};

// Equal temperament with note 69 at 440 Hz: note 57 gives 220 Hz, and note 45 gives 110 Hz.
double midiToHz(int note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

struct Stereo {
  std::vector<float> left, right;
  // Both channels start zero-filled, so the voices can simply add into any frame; frames() reads
  // only the left channel because both channels have the same length.
  explicit Stereo(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
  size_t frames() const { return left.size(); }
};

// How loud each part plays in a bar (0 = silent).
struct Section {
  float drums, hats, bass, chords, lead;
};

// Covers bars 0-19: intro 0-3, groove 4-7, full 8-11, breakdown 12-13, build-up 14-15, finale
// 16-19.
Section sectionForBar(int bar) {
  if (bar < 4) return {0.0f, 0.35f, 0.0f, 0.55f, 0.0f};  // intro: pad and hats
  if (bar < 8) return {0.8f, 0.6f, 0.8f, 0.6f, 0.0f};    // groove
  if (bar < 12) return {1.0f, 0.8f, 1.0f, 0.7f, 0.9f};   // full, lead enters
  if (bar < 14) return {0.0f, 0.0f, 0.0f, 0.45f, 0.5f};  // breakdown, quiet
  if (bar < 16) return {0.5f, 0.5f, 0.6f, 0.55f, 0.6f};  // build-up
  return {1.0f, 0.9f, 1.0f, 0.8f, 1.0f};                 // finale, loud
}

// Chord of each bar: root (bass) and three chord tones (MIDI notes).
struct Chord {
  int root;
  int tones[3];
};
// Indexed by bar % 4, so the four-chord cycle repeats five times over the 20 bars.
const Chord kChords[4] = {{45, {57, 60, 64}},   // A minor
                          {41, {57, 60, 65}},   // F major
                          {48, {55, 60, 64}},   // C major
                          {43, {55, 59, 62}}};  // G major

// Lead melody: one note per eighth over a 2-bar phrase (-1 = rest).
const int kMelody[16] = {76, -1, 74, 72, 74, -1, 72, 69, 72, 74, 76, -1, 79, 76, 74, -1};

// The pitch falls from 135 Hz toward 45 Hz while the level decays with exp(-9t). The phase is
// accumulated per sample rather than computed as freq * t, so the sweep stays continuous.
void addKick(Stereo &out, size_t start, float gain) {
  const size_t length = size_t(0.35 * kRate);
  double phase = 0.0;
  for (size_t i = 0; i < length && start + i < out.frames(); ++i) {
    const double t = double(i) / kRate;
    const double freq = 45.0 + 90.0 * std::exp(-t * 30.0);
    phase += 2.0 * kPi * freq / kRate;
    const float v = float(std::sin(phase) * std::exp(-t * 9.0)) * gain;
    out.left[start + i] += v;
    out.right[start + i] += v;
  }
}

// Each snare uses 11,025 noise draws from the shared generator, so adding or moving a snare
// changes the noise of every later hat and snare.
void addSnare(Stereo &out, Noise &noise, size_t start, float gain) {
  const size_t length = size_t(0.25 * kRate);
  double phase = 0.0;
  for (size_t i = 0; i < length && start + i < out.frames(); ++i) {
    const double t = double(i) / kRate;
    phase += 2.0 * kPi * 185.0 / kRate;
    const float body = float(std::sin(phase) * std::exp(-t * 25.0)) * 0.5f;
    const float rattle = noise.next() * float(std::exp(-t * 14.0)) * 0.6f;
    const float v = (body + rattle) * gain;
    out.left[start + i] += v * 0.8f;  // a little right of centre
    out.right[start + i] += v;
  }
}

void addHat(Stereo &out, Noise &noise, size_t start, float gain, bool open) {
  const size_t length = size_t((open ? 0.18 : 0.05) * kRate);
  float low = 0.0f;
  for (size_t i = 0; i < length && start + i < out.frames(); ++i) {
    const double t = double(i) / kRate;
    const float n = noise.next();
    // low is a one-pole low-pass of the noise; subtracting it from n leaves only the hiss above
    // it.
    low += 0.35f * (n - low);
    const float v = (n - low) * float(std::exp(-t * (open ? 18.0 : 70.0))) * gain * 0.35f;
    out.left[start + i] += v;  // hats sit on the left
    out.right[start + i] += v * 0.3f;
  }
}

void addBassNote(Stereo &out, size_t start, size_t length, int note, float gain) {
  const double freq = midiToHz(note);
  double phase = 0.0;
  float filtered = 0.0f;
  for (size_t i = 0; i < length && start + i < out.frames(); ++i) {
    const double t = double(i) / kRate;
    phase += freq / kRate;
    // The phase is kept in cycles and wrapped to [0, 1), so 2 * phase - 1 is a sawtooth from -1 to
    // 1.
    phase -= std::floor(phase);
    const float saw = float(2.0 * phase - 1.0);
    // The cutoff starts at 0.16 and settles toward 0.04, so the filter opens at the note start and
    // closes, giving a pluck.
    const float cutoff = 0.04f + 0.12f * float(std::exp(-t * 12.0));
    filtered += cutoff * (saw - filtered);
    // Full level after 5 ms (t * 200 reaches 1), then decays with exp(-3t).
    const float env = float(std::min(1.0, t * 200.0) * std::exp(-t * 3.0));
    const float v = filtered * env * gain * 0.55f;
    out.left[start + i] += v;
    out.right[start + i] += v;
  }
}

void addChord(Stereo &out, size_t start, size_t length, const Chord &chord, float gain) {
  // Three voices, each two slightly detuned triangles: one panned left, one right.
  for (int v = 0; v < 3; ++v) {
    const double freq = midiToHz(chord.tones[v]);
    // For A3 at 220 Hz, the left oscillator runs at 219.34 Hz and the right at 220.88 Hz, so the
    // two sides beat slowly against each other.
    const double detune[2] = {0.997, 1.004};
    for (int side = 0; side < 2; ++side) {
      std::vector<float> &channel = side == 0 ? out.left : out.right;
      // Different start phases per voice and side (voice 0 left 0.13 up to voice 2 right 0.78)
      // keep the six oscillators from starting in step.
      double phase = 0.13 * (v + 1) * (side + 1);
      const double step = freq * detune[side] / kRate;
      for (size_t i = 0; i < length && start + i < out.frames(); ++i) {
        const double t = double(i) / kRate;
        phase += step;
        phase -= std::floor(phase);
        const float tri = float(4.0 * std::fabs(phase - 0.5) - 1.0);
        const double attack = std::min(1.0, t * 8.0);
        // i < length keeps length - i positive; the last 0.05 s (2205 frames) fades linearly to
        // zero, after a 125 ms attack.
        const double release = std::min(1.0, double(length - i) / (0.05 * kRate));
        channel[start + i] += tri * float(attack * release) * gain * 0.09f;
      }
    }
  }
}

void addLeadNote(Stereo &out, size_t start, size_t length, int note, float gain) {
  const double freq = midiToHz(note);
  double phase = 0.0;
  float filtered = 0.0f;
  // 0.375 s, which is 16,537 frames.
  const size_t echo = size_t(kBeat * 0.75 * kRate);  // dotted-eighth echo on the left
  // After the note ends the envelope falls to zero over 0.03 s and the break below ends the loop,
  // so length + echo is only an upper bound.
  for (size_t i = 0; i < length + echo && start + i < out.frames(); ++i) {
    const double t = double(i) / kRate;
    const double vibrato = 1.0 + 0.004 * std::sin(2.0 * kPi * 5.5 * t) * std::min(1.0, t * 4.0);
    phase += freq * vibrato / kRate;
    phase -= std::floor(phase);
    const float square = phase < 0.5 ? 0.6f : -0.6f;
    filtered += 0.2f * (square - filtered);
    const double env = std::min(1.0, t * 100.0) * std::exp(-t * 2.5) *
                       (i < length ? 1.0 : std::max(0.0, 1.0 - double(i - length) / (0.03 * kRate)));
    if (i >= length && env <= 0.0) break;
    const float v = filtered * float(env) * gain * 0.22f;
    out.right[start + i] += v;
    out.left[start + i] += v * 0.35f;
    // Each sample is copied 0.375 s later into the left channel at 0.45, but only if that frame
    // lies inside the buffer.
    if (start + i + echo < out.frames()) out.left[start + i + echo] += v * 0.45f;
  }
}

Stereo synthesize() {
  const double barSeconds = 4.0 * kBeat;
  const size_t frames = size_t((kBars * barSeconds + kTailSeconds) * kRate);
  Stereo out(frames);
  Noise noise;
  // Converts seconds to a frame index by truncation; an eighth is 11,025 frames.
  const auto at = [](double seconds) { return size_t(seconds * kRate); };
  const size_t eighth = at(kBeat / 2.0);

  for (int bar = 0; bar < kBars; ++bar) {
    const Section s = sectionForBar(bar);
    const Chord &chord = kChords[bar % 4];
    const double barStart = bar * barSeconds;
    if (s.chords > 0) addChord(out, at(barStart), at(barSeconds), chord, s.chords);
    for (int e = 0; e < 8; ++e) {
      const double t = barStart + e * kBeat / 2.0;
      // Off-beat hats play at 70%, and only the last eighth of the bar (e == 7) is an open hat.
      if (s.hats > 0) addHat(out, noise, at(t), s.hats * (e % 2 ? 0.7f : 1.0f), e == 7);
      // The bass repeats the root on every eighth and jumps an octave up on the seventh eighth (e
      // == 6).
      if (s.bass > 0) addBassNote(out, at(t), eighth, chord.root + (e == 6 ? 12 : 0), s.bass);
      if (s.lead > 0) {
        // bar % 2 picks which half of the two-bar phrase plays; note > 0 skips the -1 rests, and
        // the finale bars play an octave up.
        const int note = kMelody[(bar % 2) * 8 + e];
        if (note > 0) addLeadNote(out, at(t), eighth, note + (bar >= 16 ? 12 : 0), s.lead);
      }
    }
    if (s.drums > 0) {
      for (int beat = 0; beat < 4; ++beat) {
        const double t = barStart + beat * kBeat;
        if (beat == 0 || beat == 2) addKick(out, at(t), s.drums);
        if (beat == 1 || beat == 3) addSnare(out, noise, at(t), s.drums * 0.8f);
      }
      // The last bar of each four-bar cycle gets an extra, softer kick half a beat before the next
      // bar.
      if (bar % 4 == 3) addKick(out, at(barStart + 3.5 * kBeat), s.drums * 0.7f);
    }
  }
  // Final hit rings into the tail.
  addKick(out, at(kBars * barSeconds), 1.0f);
  addChord(out, at(kBars * barSeconds), at(kTailSeconds), kChords[0], 0.6f);

  // Normalise to about -1 dBFS.
  float peak = 0.0f;
  for (size_t i = 0; i < frames; ++i)
    peak = std::max({peak, std::fabs(out.left[i]), std::fabs(out.right[i])});
  // 0.89 is about -1 dBFS (20 log10 0.89 ≈ -1.01); a silent buffer is left unscaled instead of
  // dividing by zero.
  const float scale = peak > 0.0f ? 0.89f / peak : 1.0f;
  for (size_t i = 0; i < frames; ++i) {
    out.left[i] *= scale;
    out.right[i] *= scale;
  }
  return out;
}

// AIFF stores every number big-endian, most significant byte first.
void putBE16(QByteArray &b, uint16_t v) {
  b.append(char(v >> 8));
  b.append(char(v & 0xFF));
}
void putBE32(QByteArray &b, uint32_t v) {
  putBE16(b, uint16_t(v >> 16));
  putBE16(b, uint16_t(v & 0xFFFF));
}

// IEEE 754 80-bit extended, as AIFF stores the sample rate.
void putExtended(QByteArray &b, double value) {
  uint16_t exponent = 0;
  uint64_t mantissa = 0;
  // Zero or negative input leaves every field zero.
  if (value > 0) {
    int e = 0;
    const double m = std::frexp(value, &e);  // value = m × 2^e, m in [0.5, 1)
    // The 80-bit format wants 1.xxx × 2^(e-1) with an explicit leading one and a bias of 16383.
    // For 44100, m ≈ 0.6729 and e = 16, so the exponent field is 16398.
    exponent = uint16_t(16383 + e - 1);
    // Because m < 1, m × 2^64 fits in 64 bits, and m ≥ 0.5 sets bit 63 as the explicit integer
    // bit.
    mantissa = uint64_t(std::ldexp(m, 64));
  }
  putBE16(b, exponent);
  putBE32(b, uint32_t(mantissa >> 32));
  putBE32(b, uint32_t(mantissa & 0xFFFFFFFFu));
}

QByteArray encodeAiff(const Stereo &song) {
  const uint32_t frames = uint32_t(song.frames());
  // Each frame takes 4 bytes: two channels of 16 bits.
  const uint32_t dataBytes = frames * 4;
  QByteArray b;
  b.reserve(int(dataBytes + 64));
  b.append("FORM");
  // The FORM size counts everything after its own field: the AIFF tag (4), the COMM header and
  // body (8 + 18), the SSND header with offset and block size (8 + 8), and the samples.
  putBE32(b, 4 + (8 + 18) + (8 + 8 + dataBytes));
  b.append("AIFF");
  b.append("COMM");
  // The 18 bytes are channels (2), frame count (4), sample size (2) and the 10-byte rate.
  putBE32(b, 18);
  putBE16(b, 2);  // channels
  putBE32(b, frames);
  putBE16(b, 16);  // bits per sample
  putExtended(b, kRate);
  b.append("SSND");
  putBE32(b, 8 + dataBytes);
  putBE32(b, 0);  // offset
  putBE32(b, 0);  // block size
  const auto sample = [](float v) {
    // The value is clamped, scaled to ±32767 and rounded; going through int16_t turns negatives
    // into the two's-complement bit pattern that putBE16 writes.
    return uint16_t(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
  };
  // Samples are interleaved: left then right for each frame.
  for (uint32_t i = 0; i < frames; ++i) {
    putBE16(b, sample(song.left[i]));
    putBE16(b, sample(song.right[i]));
  }
  return b;
}

bool writeDemoSong(const QString &folder) {
  QSaveFile file(folder + "quo.aif");
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = encodeAiff(synthesize());
  if (file.write(bytes) != bytes.size()) {
    // On a short write the temporary file is discarded, and any existing quo.aif stays as it was.
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

static resgen::Register demoSong("quo.aif", writeDemoSong);

}  // namespace
