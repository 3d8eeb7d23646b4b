// The analysis queries on generated songs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "AudioTestUtil.h"
#include "support/TempDir.h"
#include "support/Wav.h"

using audiotest::kPi;

namespace {

constexpr int kSineBin = 40;  // 40 × 44100 / 1024 ≈ 1722.7 Hz, exactly periodic in a 1024 window
// Mono mix of two equal full-scale channels: (1 + 1) × 0.707 ≈ 1.414.
constexpr float kMonoFullScale = 2.0f * 0.707f;

class AnalysisTest : public ::testing::Test {
 protected:
  // Writes a stereo WAV from `sample(frame, channel)` and loads it synchronously. EXPECT is used
  // because the helper returns a value, so a failed load lets the test go on with an engine that
  // answers empty.
  std::shared_ptr<AudioEngine> song(const QString &name, int frames,
                                    const std::function<double(int, int)> &sample) {
    const QString path = home_.file(name);
    EXPECT_TRUE(qtest::writeStereoWav(path, frames, sample));
    auto engine = audiotest::load(path);
    EXPECT_TRUE(engine->isLoaded());
    return engine;
  }
  qtest::TempHome home_;
};

double sineAtBin(int frame) {
  return std::sin(2.0 * kPi * kSineBin * frame / 1024.0);
}

TEST_F(AnalysisTest, FullScaleSineShowsAtItsBin) {
  auto e = song("sine.wav", 44100 * 2, [](int i, int) { return sineAtBin(i); });
  EXPECT_FLOAT_EQ(e->getTotalTime(), 2.0f);
  ASSERT_EQ(e->getAudioDataFrames(), 88200);

  // 509 values. Index k holds bin k + 3, so the sine's bin 40 sits at index 37. The values are
  // scaled so a full-scale sine reads about 1.0.
  const std::vector<float> fft = e->getFFTForTime(0.5f);
  ASSERT_EQ(fft.size(), 509u);
  const size_t peak = size_t(std::max_element(fft.begin(), fft.end()) - fft.begin());
  EXPECT_EQ(peak, size_t(kSineBin - 3));
  EXPECT_NEAR(fft[kSineBin - 3], 1.0f, 0.02f);
  for (size_t k = 0; k < fft.size(); ++k) {
    // Bins 38 to 42 are spared from the spur check.
    const bool nearSine = k + 3 >= kSineBin - 2 && k + 3 <= kSineBin + 2;
    if (!nearSine) {
      // Lookups that land one frame early leave small spurs elsewhere.
      EXPECT_LT(fft[k], 0.1f) << "bin " << k + 3;
    }
  }

  // Unscaled transform of 1024 samples of amplitude 1.414: 1.414 × 512, then / 10.
  const std::vector<float> raw = e->getUnnormalisedFFTForTime(0.5f);
  ASSERT_EQ(raw.size(), 509u);
  // 1.414 × 512 / 10 ≈ 72.4, with a margin of ±1.
  EXPECT_NEAR(raw[kSineBin - 3], kMonoFullScale * 512.0f / 10.0f, 1.0f);

  EXPECT_NEAR(e->getPeakForTime(0.5f, 1024), kMonoFullScale, 0.01f);
  const float rms = e->getRMSForTime(0.5f);
  // The test takes "RMS" as mean |x|, so the mono level is about 1.414 × 2/π ≈ 0.900, and left
  // alone is that divided by 1.414, ≈ 0.637.
  EXPECT_GT(rms, 0.85f);
  EXPECT_LE(rms, kMonoFullScale);
  EXPECT_NEAR(e->getRMSLeftForTime(0.5f), rms / kMonoFullScale, 0.01f);

  // Each envelope entry is the mean |left + right| over its run: 2 × 2/π.
  const std::vector<float> &env = e->getPeakData();
  // 88200 frames / 500 entries = 176.4 frames per entry.
  ASSERT_EQ(env.size(), 500u);
  // (Runs of 176.4 frames are not whole sine periods, hence the margin.)
  for (float v : env) EXPECT_NEAR(v, 4.0 / kPi, 0.03);
  // The entry index is factor × 500 rounded down: 0.5 gives 250, and 0.999 gives 499.5, so 499.
  EXPECT_EQ(e->getPeakForFactor(0.5f), env[250]);
  EXPECT_EQ(e->getPeakForFactor(0.0f), env[0]);
  EXPECT_EQ(e->getPeakForFactor(0.999f), env[499]);
}

TEST_F(AnalysisTest, PeakForFactorOutsideTheEnvelopeIsZero) {
  auto e = song("sine.wav", 44100, [](int i, int) { return sineAtBin(i); });
  ASSERT_EQ(e->getPeakData().size(), 500u);
  // Only factors in [0, 1) read the envelope. Exactly 1.0, negatives, NaN, infinity and huge
  // values all give 0.
  for (float factor : {1.0f, 1.5f, -0.001f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), 1e30f})
    EXPECT_EQ(e->getPeakForFactor(factor), 0.0f) << factor;
}

TEST_F(AnalysisTest, SilenceGivesZeros) {
  auto e = song("silence.wav", 44100, [](int, int) { return 0.0; });
  const std::vector<float> fft = e->getFFTForTime(0.2f);
  // Even silence gives the full 509 bins, all zero, not an empty vector.
  EXPECT_EQ(fft, std::vector<float>(509, 0.0f));
  EXPECT_EQ(e->getUnnormalisedFFTForTime(0.2f), std::vector<float>(509, 0.0f));
  EXPECT_EQ(e->getRMSForTime(0.2f), 0.0f);
  EXPECT_EQ(e->getPeakForTime(0.2f, 2000), 0.0f);
  EXPECT_EQ(e->getPeakData(), std::vector<float>(500, 0.0f));
}

// Left channel: a ramp that rises by one step per frame, right channel silent.
double leftRamp(int frame, int channel) {
  // The ramp climbs to 19999/32767 ≈ 0.61, then wraps every 20000 frames. At frame 11025 the 256
  // values read below do not wrap.
  return channel == 0 ? (frame % 20000) / 32767.0 : 0.0;
}

TEST_F(AnalysisTest, ChannelSelectionAndLeftOnlyLevels) {
  auto e = song("left.wav", 44100, leftRamp);
  const float t = 0.25f;  // frame 11025
  EXPECT_EQ(e->getRMSRightForTime(t), 0.0f);
  // Left is about 11025/32767 ≈ 0.336, and mono is left × 0.707 because right is silent.
  EXPECT_GT(e->getRMSLeftForTime(t), 0.3f);
  EXPECT_NEAR(e->getRMSForTime(t), e->getRMSLeftForTime(t) * 0.707f, 0.002f);

  const float step = 1.0f / 32767.0f;
  // Channel indexes 0, 2, -1 and 7 all read the left channel; of those tried, only 1 selects the
  // right.
  for (int channel : {0, 2, -1, 7}) {
    const std::vector<float> v = e->getAudioDataForTime(t, 256, channel);
    ASSERT_EQ(v.size(), 256u) << channel;
    // A lookup may land one frame early: one ramp step.
    for (int i = 0; i < 256; ++i) EXPECT_NEAR(v[i], (11025 + i) * step, 1.5f * step) << channel << " " << i;
  }
  EXPECT_EQ(e->getAudioDataForTime(t, 256, 1), std::vector<float>(256, 0.0f));

  // With no channel given, the samples are the mono mix (left + right) × 0.707.
  const std::vector<float> mono = e->getAudioDataForTime(t, 256);
  ASSERT_EQ(mono.size(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_NEAR(mono[i], (11025 + i) * step * 0.707f, 1.5f * step) << i;
}

TEST_F(AnalysisTest, NegativeAndPastTheEndTimesReadSilence) {
  // A constant level of 0.5 in both channels: mono 0.707.
  auto e = song("dc.wav", 44100, [](int, int) { return 0.5; });
  const float mono = float(0.5 * 2 * 0.707);
  EXPECT_NEAR(e->getRMSForTime(0.1f), mono, 0.001f);
  // At -0.01 s (441 frames early) only strides of 8 and more reach the song;
  // the widest (22) has 43 of its 64 values inside.
  EXPECT_NEAR(e->getRMSForTime(-0.01f), mono * 43.0f / 64.0f, mono / 64.0f);
  EXPECT_EQ(e->getFFTForTime(-0.5f), std::vector<float>(509, 0.0f));
  EXPECT_EQ(e->getUnnormalisedFFTForTime(-0.5f), std::vector<float>(509, 0.0f));

  const float end = e->getTotalTime();
  // From the song's last instant on, including infinity, every query reads silence.
  for (float t : {end, end + 1.0f, 1e9f, std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(e->getRMSForTime(t), 0.0f) << t;
    EXPECT_EQ(e->getRMSLeftForTime(t), 0.0f) << t;
    EXPECT_EQ(e->getPeakForTime(t, 100), 0.0f) << t;
    EXPECT_EQ(e->getFFTForTime(t), std::vector<float>(509, 0.0f)) << t;
    EXPECT_EQ(e->getAudioDataForTime(t, 10), std::vector<float>(10, 0.0f)) << t;
  }
  // A window straddling the end is partly silent.
  const std::vector<float> tail = e->getAudioDataForTime(end - 100.0f / 44100.0f, 200, 0);
  ASSERT_EQ(tail.size(), 200u);
  EXPECT_NEAR(tail[50], 0.5f, 0.001f);
  EXPECT_EQ(tail[150], 0.0f);

  // A length or count of zero or below gives 0 or an empty vector instead of an error.
  EXPECT_EQ(e->getPeakForTime(0.1f, 0), 0.0f);
  EXPECT_EQ(e->getPeakForTime(0.1f, -5), 0.0f);
  EXPECT_TRUE(e->getAudioDataForTime(0.1f, 0).empty());
  EXPECT_TRUE(e->getAudioDataForTime(0.1f, -3, 1).empty());
}

TEST_F(AnalysisTest, SongShorterThan500FramesHasNoEnvelope) {
  // 300 frames is fewer than the 500 envelope entries, so there is no envelope. The spectrum still
  // has 509 bins even though the song is shorter than a 1024-frame window.
  auto e = song("short.wav", 300, [](int, int) { return 0.25; });
  EXPECT_EQ(e->getAudioDataFrames(), 300);
  EXPECT_FLOAT_EQ(e->getTotalTime(), 300.0f / 44100.0f);
  EXPECT_TRUE(e->getPeakData().empty());
  EXPECT_EQ(e->getPeakForFactor(0.0f), 0.0f);
  EXPECT_EQ(e->getPeakForFactor(0.5f), 0.0f);
  EXPECT_EQ(e->getFFTForTime(0.0f).size(), 509u);
  const std::vector<float> v = e->getAudioDataForTime(0.0f, 400, 1);
  EXPECT_NEAR(v[100], 0.25f, 0.001f);
  EXPECT_EQ(v[350], 0.0f);
}

TEST_F(AnalysisTest, MillionFrameSongHas500EnvelopeEntriesOf2000Frames) {
  // Each run of 2000 frames has its own level, split unevenly between channels.
  const auto level = [](int run) { return ((run * 61) % 1000) / 1000.0 * 0.45; };
  auto e = song("million.wav", 1000000,
                [&](int i, int c) { return (c == 0 ? 1.2 : 0.8) * level(i / 2000) * (i % 2 ? 1 : -1); });
  ASSERT_EQ(e->getAudioDataFrames(), 1000000);
  const std::vector<float> &env = e->getPeakData();
  ASSERT_EQ(env.size(), 500u);
  for (int k = 0; k < 500; ++k) {
    const double expected = 2.0 * std::lround(level(k) * 32767.0) / 32767.0;
    // Left and right quantise separately; a run boundary may be read one frame early.
    EXPECT_NEAR(env[k], expected, 0.002) << k;
  }
}

TEST_F(AnalysisTest, FailedEngineAnswersEmpty) {
  // A file that does not exist: the path is kept, every query answers zero or empty, and play()
  // does not start playback.
  auto e = audiotest::load(home_.file("missing.wav"));
  EXPECT_FALSE(e->isLoaded());
  EXPECT_EQ(e->getTotalTime(), 0.0f);
  EXPECT_EQ(e->getAudioPath(), home_.file("missing.wav"));
  EXPECT_EQ(e->getPeakForFactor(0.5f), 0.0f);
  EXPECT_EQ(e->getRMSForTime(0.0f), 0.0f);
  EXPECT_EQ(e->getRMSLeftForTime(0.0f), 0.0f);
  EXPECT_EQ(e->getRMSRightForTime(0.0f), 0.0f);
  EXPECT_EQ(e->getPeakForTime(0.0f, 100), 0.0f);
  EXPECT_TRUE(e->getFFTForTime(0.0f).empty());
  EXPECT_TRUE(e->getUnnormalisedFFTForTime(0.0f).empty());
  EXPECT_TRUE(e->getAudioDataForTime(0.0f, 100).empty());
  EXPECT_TRUE(e->getAudioDataForTime(0.0f, 100, 1).empty());
  EXPECT_TRUE(e->getPeakData().empty());
  e->play();
  EXPECT_FALSE(e->isPlaying());
  EXPECT_EQ(e->getPosition(), 0.0f);
}

TEST(StereoSampleAtTime, BoundsAndScale) {
  const int16_t data[6] = {32767, -32768, 0, 16384, -1, 1};
  // Three interleaved frames. Frame 0's left 32767 reads as exactly 1.0, while -32768/32767 falls
  // just below -1, with no clamp.
  EXPECT_EQ(stereoSampleAtTime(data, 3, 0.0f).left, 1.0f);
  EXPECT_LT(stereoSampleAtTime(data, 3, 0.0f).right, -1.0f);
  // 1.5 frames is truncated to frame 1, whose right sample is 16384.
  EXPECT_EQ(stereoSampleAtTime(data, 3, 1.5f / 44100.0f).right, 16384 / 32767.0f);
  // Negative time, frame 3 (one past the last), 1 s and NaN all read zeros.
  for (float t : {-1e-6f, -1.0f, 3.0f / 44100.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    const StereoSample s = stereoSampleAtTime(data, 3, t);
    EXPECT_EQ(s.left, 0.0f) << t;
    EXPECT_EQ(s.right, 0.0f) << t;
  }
}

TEST(Spectrum, SamplesAndGuards) {
  const std::vector<float> A{1, 2, 3, 4, 5, 6, 7, 8};  // h = 4
  EXPECT_FLOAT_EQ(sampleSpectrum(A, 0), 1);
  // q = x² × h, where h is half the bin count. For example, 0.5² × 4 = 1 selects A[1] = 2.
  EXPECT_FLOAT_EQ(sampleSpectrum(A, 0.5f), 2);                                     // q = 1
  // Between bins the weights are cos and sin of the fraction × π/2. At q = 1.5 that is 0.7071 for
  // both A[1] and A[2]. At q = 0.25 it gives 0.924 × A[0] + 0.383 × A[1].
  EXPECT_NEAR(sampleSpectrum(A, std::sqrt(0.375f)), (2 + 3) * 0.70710678f, 1e-4);  // q = 1.5
  EXPECT_NEAR(sampleSpectrum(A, 0.25f), 1 * 0.9238795f + 2 * 0.3826834f, 1e-4);    // q = 0.25
  EXPECT_NEAR(sampleSpectrum(A, -0.5f), 2, 1e-5);  // the square law ignores the sign
  EXPECT_FLOAT_EQ(sampleSpectrum(A, 1), 5);        // q = 4, still inside
  // q = 7.84 lies past the last index 7, so the last value is returned with no blend. So are 100
  // and infinity, while NaN returns the first value.
  EXPECT_FLOAT_EQ(sampleSpectrum(A, 1.4f), 8);     // q = 7.84: last bin
  EXPECT_FLOAT_EQ(sampleSpectrum(A, 100), 8);
  EXPECT_FLOAT_EQ(sampleSpectrum(A, std::numeric_limits<float>::infinity()), 8);
  EXPECT_FLOAT_EQ(sampleSpectrum(A, std::numeric_limits<float>::quiet_NaN()), 1);

  EXPECT_EQ(sampleSpectrum({}, 0.5f), 0);
  EXPECT_EQ(sampleSpectrum({3}, 0), 3);
  EXPECT_EQ(sampleSpectrum({3}, 0.9f), 3);
  const std::vector<float> two{1, 4};  // h = 1
  // Two bins: h = 1, so x = √0.5 gives q = 0.5 and an equal blend of both.
  EXPECT_NEAR(sampleSpectrum(two, std::sqrt(0.5f)), 1 * 0.70710678f + 4 * 0.70710678f, 1e-4);
  EXPECT_EQ(sampleSpectrum(two, 1), 4);
  // Odd counts: h = 2 for N = 5; every x in [0, 2) stays inside.
  const std::vector<float> five{1, 1, 1, 1, 1};
  // With all values 1, the blend cos + sin peaks at √2 ≈ 1.4142. Staying under 1.4143 for q up to
  // nearly 8 shows no read past the five values.
  for (float x = 0; x < 2; x += 0.01f) EXPECT_LE(sampleSpectrum(five, x), 1.4143f) << x;
}

}  // namespace
