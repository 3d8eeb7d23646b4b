#include "audio/BeatAnalysis.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int kWindow = 1024;
constexpr int kHop = 256;
// Spectrum bins kept for the harmony of each beat (up to about 1 kHz).
constexpr int kHarmonyBins = 24;
// Bins of the low band whose attacks mark kick drums (up to about 200 Hz).
constexpr int kLowBins = 5;
constexpr double kMinBpm = 40, kMaxBpm = 200;
// How strictly beats keep to the local period (larger: stricter).
constexpr double kTightness = 100;
// Seconds of each window of the local tempo, and their spacing.
constexpr double kTempoWindow = 8, kTempoStep = 1;
// How much of the onset strength must repeat at the beat period for a
// stretch of song to have a beat at all (noise and drones do not).
constexpr double kMinClarity = 0.2;
// The least deviation of the onset strength (flux of log(1 + 100 x
// magnitude), which hardly depends on loudness) that counts as onsets.
constexpr double kMinOnsetDeviation = 2.0;

bool cancelled(const std::atomic<bool> *cancel) {
  return cancel && cancel->load(std::memory_order_relaxed);
}

// What the analysis reads of the song, one entry per hop.
struct Features {
  double rate = 0;             // entries per second
  double offset = 0;           // seconds of entry 0
  std::vector<float> onset;    // onset strength, normalised
  std::vector<float> low;      // low-band energy rise
  std::vector<float> harmony;  // kHarmonyBins log magnitudes per entry
  size_t size() const { return onset.size(); }
  double time(double entry) const { return offset + entry / rate; }
};

// Runs aubio's phase vocoder over the mono mix: spectral flux of the log
// magnitudes as the onset strength, plus the low band and the harmony bins.
std::optional<Features> computeFeatures(const int16_t *data, int64_t frames, int rate,
                                        const std::atomic<bool> *cancel) {
  Features f;
  f.rate = double(rate) / kHop;
  // Entry i is the spectrum of the window that ends at sample (i + 1) * hop;
  // a rise shows once the attack is in the window's fuller part, about a
  // quarter window after it entered.
  f.offset = double(kHop - kWindow / 2) / rate;
  const int64_t hops = frames / kHop;
  f.onset.resize(size_t(hops));
  f.low.resize(size_t(hops));
  f.harmony.resize(size_t(hops) * kHarmonyBins);

  aubio_pvoc_t *pv = new_aubio_pvoc(kWindow, kHop);
  aubio_specdesc_t *flux = new_aubio_specdesc(const_cast<char_t *>("specflux"), kWindow);
  fvec_t *in = new_fvec(kHop);
  cvec_t *grain = new_cvec(kWindow);
  fvec_t *out = new_fvec(1);
  std::vector<float> lastLow(kLowBins, 0.0f);
  bool ok = pv && flux && in && grain && out;
  for (int64_t h = 0; ok && h < hops; ++h) {
    if ((h & 1023) == 0 && cancelled(cancel)) ok = false;
    const int16_t *s = data + 2 * h * kHop;
    for (int i = 0; i < kHop; ++i) in->data[i] = (float(s[2 * i]) + float(s[2 * i + 1])) * (0.5f / 32768.0f);
    aubio_pvoc_do(pv, in, grain);
    float rise = 0;
    for (int k = 1; k <= kLowBins; ++k) {
      const float e = std::log1p(100.0f * grain->norm[k]);
      rise += std::max(0.0f, e - lastLow[k - 1]);
      lastLow[k - 1] = e;
    }
    f.low[size_t(h)] = rise;
    for (int k = 0; k < kHarmonyBins; ++k)
      f.harmony[size_t(h) * kHarmonyBins + k] = std::log1p(100.0f * grain->norm[k + 1]);
    cvec_logmag(grain, 100.0f);
    aubio_specdesc_do(flux, grain, out);
    f.onset[size_t(h)] = out->data[0];
  }
  if (out) del_fvec(out);
  if (grain) del_cvec(grain);
  if (in) del_fvec(in);
  if (flux) del_aubio_specdesc(flux);
  if (pv) del_aubio_pvoc(pv);
  if (!ok) return std::nullopt;

  // The first windows are still filling: the sound's start is no onset.
  for (size_t i = 0; i < f.onset.size() && i < size_t(kWindow / kHop); ++i) f.onset[i] = 0;
  // Only rises above the local level count (a steady bed of sound is no
  // onset); then scaled to unit deviation.
  const int half = std::max(1, int(std::lround(0.2 * f.rate)));
  std::vector<double> prefix(f.onset.size() + 1, 0.0);
  for (size_t i = 0; i < f.onset.size(); ++i) prefix[i + 1] = prefix[i] + f.onset[i];
  std::vector<float> hp(f.onset.size());
  for (size_t i = 0; i < f.onset.size(); ++i) {
    const size_t a = i >= size_t(half) ? i - half : 0, b = std::min(f.onset.size(), i + half + 1);
    hp[i] = std::max(0.0f, f.onset[i] - float((prefix[b] - prefix[a]) / double(b - a)));
  }
  double sq = 0;
  for (float v : hp) sq += double(v) * v;
  const double sd = hp.empty() ? 0 : std::sqrt(sq / hp.size());
  // A steady sound (a held tone, hum) barely moves the flux; what moves it
  // is rounding, however regular.
  if (sd < kMinOnsetDeviation)
    std::fill(hp.begin(), hp.end(), 0.0f);
  else
    for (float &v : hp) v = float(v / sd);
  f.onset = std::move(hp);
  return f;
}

// Autocorrelation of onset[from, to) for lags minLag ... maxLag.
std::vector<double> autocorrelation(const std::vector<float> &onset, size_t from, size_t to, int minLag,
                                    int maxLag) {
  std::vector<double> acf(size_t(maxLag + 1), 0.0);
  for (int lag = minLag; lag <= maxLag; ++lag) {
    double sum = 0;
    for (size_t i = from + lag; i < to; ++i) sum += double(onset[i]) * onset[i - lag];
    acf[size_t(lag)] = sum / double(std::max<size_t>(1, to - from));
  }
  return acf;
}

// The lag of the largest value in [lo, hi], refined between entries.
double peakLag(const std::vector<double> &acf, int lo, int hi) {
  lo = std::max(lo, 1);
  hi = std::min(hi, int(acf.size()) - 2);
  if (hi < lo) return 0;
  int best = lo;
  for (int l = lo; l <= hi; ++l)
    if (acf[size_t(l)] > acf[size_t(best)]) best = l;
  const double a = acf[size_t(best - 1)], b = acf[size_t(best)], c = acf[size_t(best + 1)];
  const double d = a - 2 * b + c;
  return d < 0 ? best + 0.5 * (a - c) / d : best;
}

// The autocorrelation's best lag in the tempo range; 0 when nothing
// repeats. A lag scores with its half and its double (a true beat period also
// repeats at the bar and splits into even eighths, a dotted one does not),
// with a broad preference for moderate tempos (centred on 120 BPM, an octave
// wide).
double bestLag(const Features &f, size_t from, size_t to, int minLag, int maxLag) {
  const int lo = std::max(1, minLag / 2), hi = 2 * maxLag + 2;
  const std::vector<double> acf = autocorrelation(f.onset, from, to, lo, hi);
  auto at = [&](double lag) {
    const size_t i = size_t(lag);
    const double t = lag - double(i);
    return i + 1 < acf.size() ? acf[i] * (1 - t) + acf[i + 1] * t : 0.0;
  };
  std::vector<double> weighted(size_t(maxLag) + 2, 0.0);
  for (int l = minLag; l <= maxLag; ++l) {
    const double r = std::log2(60.0 * f.rate / l / 120.0);
    weighted[size_t(l)] = (acf[size_t(l)] + 0.5 * (at(l / 2.0) + at(2.0 * l))) * std::exp(-0.5 * r * r);
  }
  const double lag = peakLag(weighted, minLag, maxLag);
  // The share of the strength's variance that repeats at the lag.
  double sum = 0, energy = 0;
  for (size_t i = from; i < to; ++i) {
    sum += f.onset[i];
    energy += double(f.onset[i]) * f.onset[i];
  }
  const double n = double(std::max<size_t>(1, to - from)), mean = sum / n;
  const double variance = energy / n - mean * mean;
  const double repeat = lag > 0 ? acf[size_t(std::lround(lag))] * n / (n - lag) - mean * mean : 0;
  const double clarity = variance > 0 ? repeat / variance : 0;
  return clarity > kMinClarity ? lag : 0;
}

// The beat period (in entries) at every entry: the best lag of windows a few
// seconds long, moved by octaves onto the level most windows agree on,
// smoothed and interpolated between the windows' centres. Empty when
// cancelled; zeros when nothing repeats.
std::vector<double> localPeriods(const Features &f, const std::atomic<bool> *cancel) {
  const size_t n = f.size();
  const int minLag = int(std::floor(60.0 / kMaxBpm * f.rate)),
            maxLag = int(std::ceil(60.0 / kMinBpm * f.rate));
  const size_t window = std::min(n, size_t(std::lround(kTempoWindow * f.rate)));
  const size_t step = size_t(std::lround(kTempoStep * f.rate));
  std::vector<double> centres, periods;
  for (size_t from = 0; from + window <= n; from += step) {
    if (cancelled(cancel)) return {};
    const double lag = bestLag(f, from, from + window, minLag, maxLag);
    if (lag <= 0) continue;
    centres.push_back(double(from) + double(window) / 2.0);
    periods.push_back(lag);
    if (from + window == n) break;
  }
  if (periods.empty()) return std::vector<double>(n, 0.0);
  std::vector<double> sorted = periods;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double level = sorted[sorted.size() / 2];
  for (double &p : periods) {
    while (p > level * M_SQRT2 && p / 2 >= minLag) p /= 2;
    while (p < level / M_SQRT2 && p * 2 <= maxLag) p *= 2;
  }
  // Median of three windows: a single odd window does not move the beat.
  std::vector<double> smooth(periods.size());
  for (size_t i = 0; i < periods.size(); ++i) {
    const double a = periods[i ? i - 1 : i], b = periods[i], c = periods[i + 1 < periods.size() ? i + 1 : i];
    smooth[i] = std::max(std::min(a, b), std::min(std::max(a, b), c));
  }
  std::vector<double> out(n);
  size_t w = 0;
  for (size_t i = 0; i < n; ++i) {
    while (w + 1 < centres.size() && centres[w + 1] <= double(i)) ++w;
    if (double(i) <= centres.front() || w + 1 >= centres.size()) {
      out[i] = double(i) <= centres.front() ? smooth.front() : smooth.back();
    } else {
      const double t = (double(i) - centres[w]) / (centres[w + 1] - centres[w]);
      out[i] = smooth[w] + t * (smooth[w + 1] - smooth[w]);
    }
  }
  return out;
}

// The best sequence of beats: each beat scores its onset strength, each gap
// loses by how far it strays from the local period (log-squared).
std::vector<size_t> trackBeats(const std::vector<float> &onset, const std::vector<double> &period,
                               const std::atomic<bool> *cancel) {
  const size_t n = onset.size();
  std::vector<double> score(n);
  std::vector<int64_t> back(n, -1);
  for (size_t t = 0; t < n; ++t) {
    if ((t & 4095) == 0 && cancelled(cancel)) return {};
    const double p = period[t];
    const int64_t from = int64_t(t) - int64_t(std::lround(2 * p));
    const int64_t to = int64_t(t) - int64_t(std::lround(p / 2));
    double best = 0;
    int64_t arg = -1;
    for (int64_t s = std::max<int64_t>(0, from); s <= to; ++s) {
      const double r = std::log(double(int64_t(t) - s) / p);
      const double v = score[size_t(s)] - kTightness * r * r;
      if (arg < 0 || v > best) {
        best = v;
        arg = s;
      }
    }
    score[t] = onset[t] + (arg >= 0 ? std::max(0.0, best) : 0.0);
    back[t] = arg >= 0 && best > 0 ? arg : -1;
  }
  if (n == 0) return {};
  // The last beat: the best score within the last period.
  const size_t tail = size_t(std::lround(period.back()));
  size_t end = n - 1;
  for (size_t t = n > tail ? n - tail : 0; t < n; ++t)
    if (score[t] > score[end]) end = t;
  std::vector<size_t> beats;
  for (int64_t t = int64_t(end); t >= 0; t = back[size_t(t)]) beats.push_back(size_t(t));
  std::reverse(beats.begin(), beats.end());
  return beats;
}

// The strongest onset within `reach` entries of `at`.
float strengthNear(const std::vector<float> &v, double at, int reach) {
  float best = 0;
  const int64_t c = std::llround(at);
  for (int64_t i = c - reach; i <= c + reach; ++i)
    if (i >= 0 && i < int64_t(v.size())) best = std::max(best, v[size_t(i)]);
  return best;
}

double mean(const std::vector<double> &v) {
  return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

// Beats per minute over a run of beats: the slope of a straight line through
// their times.
double bpmOf(const std::vector<double> &times, size_t from, size_t to) {
  const size_t n = to - from;
  if (n < 2) return 0;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = from; i < to; ++i) {
    const double x = double(i - from), y = times[i];
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  return slope > 0 ? 60.0 / slope : 0;
}

// Splits the beats where the gap between them settles at a new length.
std::vector<TempoSection> tempoSections(const std::vector<double> &times) {
  std::vector<TempoSection> sections;
  if (times.size() < 2) return sections;
  std::vector<double> gaps(times.size() - 1);
  for (size_t i = 0; i + 1 < times.size(); ++i) gaps[i] = times[i + 1] - times[i];
  // Median of five gaps: one beat pushed off its place splits nothing.
  std::vector<double> smooth(gaps.size());
  for (size_t i = 0; i < gaps.size(); ++i) {
    std::vector<double> w;
    for (size_t j = i >= 2 ? i - 2 : 0; j <= std::min(gaps.size() - 1, i + 2); ++j) w.push_back(gaps[j]);
    std::nth_element(w.begin(), w.begin() + w.size() / 2, w.end());
    smooth[i] = w[w.size() / 2];
  }
  std::vector<size_t> starts{0};
  double sum = smooth[0];
  size_t count = 1;
  for (size_t i = 1; i < smooth.size(); ++i) {
    const double ref = sum / count;
    if (std::abs(smooth[i] - ref) > 0.04 * ref && i - starts.back() >= 4) {
      // The new section begins at the first gap of the new length.
      size_t at = i;
      while (at > starts.back() + 1 && std::abs(gaps[at - 1] - smooth[i]) < 0.04 * smooth[i]) --at;
      starts.push_back(at);
      sum = 0;
      count = 0;
      for (size_t j = at; j <= i; ++j) {
        sum += smooth[j];
        ++count;
      }
    } else {
      sum += smooth[i];
      ++count;
    }
  }
  starts.push_back(times.size() - 1);
  for (size_t s = 0; s + 1 < starts.size(); ++s) {
    const double bpm = bpmOf(times, starts[s], starts[s + 1] + 1);
    if (!sections.empty() && std::abs(bpm - sections.back().bpm) < 0.02 * bpm) continue;
    sections.push_back({s == 0 ? 0.0 : times[starts[s]], bpm});
  }
  return sections;
}

// Marks every fourth beat as a bar start, at the phase where the low
// spectrum changes most and low attacks are strongest.
void markDownbeats(const Features &f, const std::vector<double> &entries, std::vector<Beat> &beats) {
  const size_t n = entries.size();
  if (n < 8) {
    for (size_t i = 0; i < n; i += 4) beats[i].downbeat = true;
    return;
  }
  // The mean harmony of each beat's span.
  std::vector<std::vector<double>> spans(n, std::vector<double>(kHarmonyBins, 0.0));
  for (size_t i = 0; i < n; ++i) {
    const size_t a = size_t(std::max(0.0, std::round(entries[i])));
    const size_t b = i + 1 < n ? size_t(std::round(entries[i + 1]))
                               : std::min(f.size(), a + (a - size_t(std::round(entries[i - 1]))));
    size_t count = 0;
    for (size_t e = a; e < b && e < f.size(); ++e, ++count)
      for (int k = 0; k < kHarmonyBins; ++k) spans[i][size_t(k)] += f.harmony[e * kHarmonyBins + k];
    if (count)
      for (double &v : spans[i]) v /= double(count);
  }
  std::vector<double> change(n, 0.0), attack(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    if (i >= 2 && i + 2 <= n) {
      double d = 0;
      for (int k = 0; k < kHarmonyBins; ++k) {
        const double after =
            spans[i][size_t(k)] + (i + 1 < n ? spans[i + 1][size_t(k)] : spans[i][size_t(k)]);
        const double before = spans[i - 1][size_t(k)] + spans[i - 2][size_t(k)];
        d += (after - before) * (after - before);
      }
      change[i] = std::sqrt(d);
    }
    attack[i] = strengthNear(f.low, entries[i], 2);
  }
  const double mc = std::max(1e-9, mean(change)), ma = std::max(1e-9, mean(attack));
  int best = 0;
  double bestScore = -1;
  for (int phase = 0; phase < 4; ++phase) {
    std::vector<double> v;
    for (size_t i = size_t(phase); i < n; i += 4) v.push_back(change[i] / mc + attack[i] / ma);
    const double s = mean(v);
    if (s > bestScore) {
      bestScore = s;
      best = phase;
    }
  }
  for (size_t i = size_t(best); i < n; i += 4) beats[i].downbeat = true;
}

}  // namespace

int BeatGrid::nearest(double seconds) const {
  if (beats.empty()) return -1;
  const auto it = std::lower_bound(beats.begin(), beats.end(), seconds,
                                   [](const Beat &b, double s) { return b.time < s; });
  if (it == beats.end()) return int(beats.size()) - 1;
  if (it == beats.begin()) return 0;
  const auto prev = it - 1;
  return int((seconds - prev->time <= it->time - seconds ? prev : it) - beats.begin());
}

double snapToBeat(const BeatGrid &grid, double seconds) {
  const int k = grid.nearest(seconds);
  return k < 0 ? seconds : grid.beats[size_t(k)].time;
}

std::vector<double> beatPlacement(const BeatGrid &grid, double from, int count, int every, bool bars) {
  std::vector<double> times;
  if (count <= 0 || every <= 0) return times;
  // A beat a few milliseconds before the playhead is the one it stands on.
  constexpr double kSlack = 0.005;
  int step = every;  // counts beats (or bar starts) since the last one taken
  for (const Beat &b : grid.beats) {
    if (b.time < from - kSlack || (bars && !b.downbeat)) continue;
    if (!times.empty() && ++step < every) continue;
    times.push_back(b.time);
    step = 0;
    if (int(times.size()) == count) break;
  }
  return times;
}

std::optional<BeatGrid> analyzeBeats(const int16_t *data, int64_t frames, int sampleRate,
                                     const std::atomic<bool> *cancel) {
  BeatGrid grid;
  if (!data || frames < int64_t(kWindow) * 4 || sampleRate <= 0) return grid;
  std::optional<Features> features = computeFeatures(data, frames, sampleRate, cancel);
  if (!features) return std::nullopt;
  const Features &f = *features;

  std::vector<double> periods = localPeriods(f, cancel);
  if (periods.empty()) return std::nullopt;
  if (periods.front() <= 0) return grid;

  std::vector<size_t> found;
  // Two rounds at most: when the low instruments (bass, kick, the snare's
  // body) play halfway between the beats about as strongly as on them, the
  // pulse is twice as fast; hats alone between the beats do not count.
  for (int round = 0; round < 2; ++round) {
    found = trackBeats(f.onset, periods, cancel);
    if (cancelled(cancel)) return std::nullopt;
    const double fastest = *std::min_element(periods.begin(), periods.end());
    if (round == 1 || found.size() < 4 || 60.0 * f.rate / (fastest / 2) > kMaxBpm) break;
    std::vector<double> on, mid;
    for (size_t i = 0; i + 1 < found.size(); ++i) {
      on.push_back(strengthNear(f.low, double(found[i]), 2));
      mid.push_back(strengthNear(f.low, 0.5 * double(found[i] + found[i + 1]), 2));
    }
    if (mean(mid) < 0.5 * mean(on)) break;
    for (double &p : periods) p /= 2;
  }

  // Each beat on its onset's peak (between entries), leading and trailing
  // beats without an onset (silence before or after the music) dropped.
  std::vector<double> entries;
  std::vector<float> strength;
  for (size_t e : found) {
    double at = double(e);
    if (e > 0 && e + 1 < f.size()) {
      const double a = f.onset[e - 1], b = f.onset[e], c = f.onset[e + 1];
      const double d = a - 2 * b + c;
      if (b >= a && b >= c && d < 0) at += std::clamp(0.5 * (a - c) / d, -0.5, 0.5);
    }
    entries.push_back(at);
    strength.push_back(strengthNear(f.onset, double(e), 1));
  }
  std::vector<float> sorted = strength;
  std::sort(sorted.begin(), sorted.end());
  const float floor = sorted.empty() ? 0 : 0.2f * sorted[sorted.size() / 2];
  size_t first = 0, last = entries.size();
  while (first < last && (strength[first] <= floor || f.time(entries[first]) < 0)) ++first;
  while (last > first && strength[last - 1] <= floor) --last;
  entries = std::vector<double>(entries.begin() + first, entries.begin() + last);
  if (entries.size() < 2) return grid;

  std::vector<double> times;
  for (double e : entries) {
    times.push_back(f.time(e));
    grid.beats.push_back({times.back(), false});
  }
  markDownbeats(f, entries, grid.beats);
  grid.sections = tempoSections(times);
  double longest = -1;
  for (size_t s = 0; s < grid.sections.size(); ++s) {
    const double end = s + 1 < grid.sections.size() ? grid.sections[s + 1].start : times.back();
    if (end - grid.sections[s].start > longest) {
      longest = end - grid.sections[s].start;
      grid.tempo = grid.sections[s].bpm;
    }
  }
  return grid;
}
