// Per-frame audio queries and song loading.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/AudioEngine.h"

namespace {

// A stereo WAV of `seconds` of tones and noise in the temp folder.
QString makeSong(double seconds) {
  // The name carries the process id and the length, so concurrent benchmark processes and songs of
  // different lengths get separate files in the temp folder.
  const QString path =
      QDir::tempPath() +
      QString("/quorrel-bench-%1-%2s.wav").arg(QCoreApplication::applicationPid()).arg(seconds);
  // Whole stereo frames at 44100 per second, truncated: 60.0 s gives 2,646,000 frames.
  const uint32_t frames = uint32_t(seconds * 44100);
  QByteArray b;
  // Appends a 16-bit value little-endian, low byte first, as WAV fields require.
  const auto put16 = [&](uint16_t v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
  };
  // Writes a 32-bit value as two 16-bit halves, low half first, so the result is little-endian
  // too.
  const auto put32 = [&](uint32_t v) {
    put16(uint16_t(v & 0xFFFF));
    put16(uint16_t(v >> 16));
  };
  b.append("RIFF");
  // RIFF chunk size: the 36 header bytes after this field plus 4 data bytes per frame (2 channels
  // × 2 bytes).
  put32(36 + frames * 4);
  b.append("WAVEfmt ");
  // fmt chunk: size 16, PCM format 1, 2 channels, 44100 Hz, byte rate 44100 × 4, block align 4, 16
  // bits per sample.
  put32(16);
  put16(1);
  put16(2);
  put32(44100);
  put32(44100 * 4);
  put16(4);
  put16(16);
  b.append("data");
  put32(frames * 4);
  // A linear congruential step with a fixed seed, so every run writes the same samples.
  uint32_t noise = 1;
  for (uint32_t i = 0; i < frames; ++i) {
    noise = noise * 1664525u + 1013904223u;
    // Reading the state as signed and dividing by 2^31 gives a value in [-1, 1), scaled to ±0.1;
    // the 3000 factor below then adds at most about ±300 to a sample.
    const double n = (int32_t(noise) / 2147483648.0) * 0.1;
    // Left and right get sines with different per-sample phase steps; peaks stay under about
    // 12300, inside the int16 range.
    put16(uint16_t(int16_t(12000 * std::sin(i * 0.0627) + 3000 * n)));
    put16(uint16_t(int16_t(9000 * std::sin(i * 0.1711) + 3000 * n)));
  }
  QFile f(path);
  // Any open failure or short write yields an empty path.
  if (!f.open(QIODevice::WriteOnly) || f.write(b) != b.size()) return {};
  return path;
}

// Built once on first use and shared by every query benchmark, so loading is not counted in their
// timings.
std::shared_ptr<AudioEngine> &engine() {
  static std::shared_ptr<AudioEngine> e = [] {
    auto en = std::make_shared<AudioEngine>(makeSong(60.0), nullptr);
    en->waitUntilLoaded();
    // The temporary WAV is deleted once waitUntilLoaded has returned; the query benchmarks only
    // call the engine.
    QFile::remove(en->getAudioPath());
    return en;
  }();
  return e;
}

// Steps by 1/30 s and wraps after 1700 steps: i = 1705 gives 5/30 ≈ 0.167 s, and the latest time
// is 1699/30 ≈ 56.6 s, inside the 60 s song.
float timeAt(int64_t i) {
  return float(i % 1700) / 30.0f;
}

void BM_FFTForTime(benchmark::State &state) {
  auto &e = engine();
  int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(e->getFFTForTime(timeAt(i++)));
}
BENCHMARK(BM_FFTForTime);

void BM_UnnormalisedFFTForTime(benchmark::State &state) {
  auto &e = engine();
  int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(e->getUnnormalisedFFTForTime(timeAt(i++)));
}
BENCHMARK(BM_UnnormalisedFFTForTime);

void BM_RMSForTime(benchmark::State &state) {
  auto &e = engine();
  int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(e->getRMSForTime(timeAt(i++)));
}
BENCHMARK(BM_RMSForTime);

void BM_RMSLeftAndRight(benchmark::State &state) {
  auto &e = engine();
  int64_t i = 0;
  for (auto _ : state) {
    const float t = timeAt(i++);
    // Summing both channels gives DoNotOptimize one value that depends on both calls.
    benchmark::DoNotOptimize(e->getRMSLeftForTime(t) + e->getRMSRightForTime(t));
  }
}
BENCHMARK(BM_RMSLeftAndRight);

void BM_PeakForTime1536(benchmark::State &state) {
  auto &e = engine();
  int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(e->getPeakForTime(timeAt(i++), 1536));
}
BENCHMARK(BM_PeakForTime1536);

void BM_AudioData1536Mono(benchmark::State &state) {
  auto &e = engine();
  int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(e->getAudioDataForTime(timeAt(i++), 1536));
}
BENCHMARK(BM_AudioData1536Mono);

void BM_AudioData1536Channel(benchmark::State &state) {
  auto &e = engine();
  int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(e->getAudioDataForTime(timeAt(i++), 1536, 1));
}
BENCHMARK(BM_AudioData1536Channel);

void BM_LoadFiveMinuteSong(benchmark::State &state) {
  const QString path = makeSong(300.0);
  for (auto _ : state) {
    // A new engine per iteration, so each measured iteration includes a full load of the same
    // file.
    AudioEngine e(path, nullptr);
    if (!e.waitUntilLoaded()) state.SkipWithError("loading failed");
  }
  QFile::remove(path);
}
// Three fixed iterations, since each one loads five minutes of audio.
BENCHMARK(BM_LoadFiveMinuteSong)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  // The static engine is released before benchmark::Shutdown and while the QCoreApplication still
  // exists, instead of during static destruction after main returns.
  engine().reset();
  benchmark::Shutdown();
  return 0;
}
