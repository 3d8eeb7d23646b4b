/*
 * Decodes a song on its own thread into a BufferPlayer and hands that player to the shared audio
 * output. It then answers transport calls and analysis queries (levels, peaks, spectra, raw
 * samples) by reading interleaved 16-bit stereo frames at 44100 per second. The load result is
 * published under loadMutex_ with a condition variable for waitUntilLoaded(), and the delegate is
 * told on the main thread. Queued callbacks reach the engine only through the shared Guard, which
 * the destructor clears before it joins the loader. The spectrum queries write into the engine's
 * own FFT buffers, which is why they are not const.
 */
#include "audio/AudioEngine.h"

#include <kissfft/kiss_fft.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audio/AudioOutput.h"
#include "audio/BufferPlayer.h"

// The reinterpret_casts in transformWindow need kiss_fft_cpx to hold two floats; this stops the
// build if kissfft is configured for another scalar type.
static_assert(sizeof(kiss_fft_scalar) == sizeof(float), "the transform works on 32-bit floats");

namespace {

// Process-wide and atomic, because load() reads it on the loader thread while setMaxSongSeconds
// may store it on another.
std::atomic<double> g_maxSongSeconds{1800.0};

// Both channels folded into one value. The sum stays in float and the scaling
// is done in double so results match the analysis tests bit for bit.
inline float monoValue(const StereoSample &s) {
  // For example, left 0.5 and right 0.5 give 1.0 × 0.707 = 0.707.
  return float(double(s.left + s.right) * 0.707);
}

// Runs `fn` on the main (Qt event loop) thread.
template <typename Fn>
void onMainThread(Fn fn) {
  QCoreApplication *app = QCoreApplication::instance();
  if (!app) return;  // no event loop: nobody to tell
  // Queued, so fn runs later from the event loop even when the caller is already on the main
  // thread.
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

}  // namespace

// Maps x quadratically onto the lower half of the bins, q = x² · h, and blends the two nearest
// bins by a quarter-circle phase. With N = 8: h = 4, so x = 0.5 gives q = 1 and returns A[1]
// exactly, and x = 0.75 gives q = 2.25, i = 2 and phi = 0.25 · π/2, mixing A[2] and A[3].
float sampleSpectrum(const std::vector<float> &A, float x) {
  const size_t N = A.size();
  if (N == 0) return 0.0f;
  const int h = static_cast<int>(static_cast<double>(N) * 0.5);
  float q = x * x * static_cast<float>(h);
  if (!(q >= 0.0f)) q = 0.0f;  // NaN
  // The upper bin would lie past the end: show the last bin alone.
  if (q >= static_cast<float>(N - 1)) return A[N - 1];
  const size_t i = static_cast<size_t>(q);
  const float a = A[i];
  const float b = A[std::min(static_cast<size_t>(q + 1.0f), N - 1)];
  const float phi = static_cast<float>((static_cast<double>(q) - std::floor(static_cast<double>(q))) *
                                       3.141592653589793 * 0.5);
  return a * std::cos(phi) + b * std::sin(phi);
}

// Frames are interleaved left/right int16 values scaled by 32767; time 1.0 reads frame 44100, that
// is data[88200] and data[88201].
StereoSample stereoSampleAtTime(const int16_t *data, int32_t frames, float time) {
  if (time < 0.0f || !data) return {};
  const float frame = time * 44100.0f;
  // Written so that NaN and huge times read as past the end.
  if (!(frame < float(frames))) return {};
  const int32_t index = int32_t(frame);
  // float(frames) can round upward for large counts, so the truncated index is checked against
  // frames again.
  if (index >= frames) return {};
  return {data[2 * index] / 32767.0f, data[2 * index + 1] / 32767.0f};
}

// Lets main-thread notifications find out whether their engine still exists.
struct AudioEngine::Guard {
  // Recursive, so that code reached on the same thread while a notification holds the lock, such
  // as this engine's destructor, can take the lock again without deadlocking.
  std::recursive_mutex mutex;
  AudioEngine *engine = nullptr;
};

AudioEngine::AudioEngine(const QString &path, AudioEngineDelegate *delegate) {
  fftBuffer_ = static_cast<Complex *>(std::calloc(kFFTSize, sizeof(Complex)));
  fftConfig_ = kiss_fft_alloc(kFFTSize, 0, nullptr, nullptr);
  fftOutput_ = static_cast<Complex *>(std::calloc(kFFTSize, sizeof(Complex)));
  audioData_ = nullptr;

  AudioOutput::instance().start();

  playing_ = false;
  delegate_ = delegate;
  path_ = path;
  position_ = 0.0f;

  guard_ = std::make_shared<Guard>();
  guard_->engine = this;
  // Started only after every field that load() reads has been set and the guard points to this
  // engine.
  loader_ = std::thread([this] { load(); });
}

AudioEngine::~AudioEngine() {
  {
    std::lock_guard<std::recursive_mutex> lock(guard_->mutex);
    // Cleared first, so callbacks already queued on the main thread find no engine; the loader is
    // then cancelled and joined.
    guard_->engine = nullptr;
  }
  cancel_.store(true);
  if (loader_.joinable()) loader_.join();
  if (player_) {
    // Taken off the shared output before this engine drops its own reference.
    AudioOutput::instance().removePlayer(player_.get());
    player_->setPlaying(false);
  }
  AudioOutput::instance().stop();
  player_.reset();
  audioData_ = nullptr;
  std::free(fftBuffer_);
  std::free(fftOutput_);
  kiss_fft_free(fftConfig_);
}

void AudioEngine::setMaxSongSeconds(double seconds) {
  // No usable limit (NaN, 0, negative, infinite): the default one.
  g_maxSongSeconds.store(std::isfinite(seconds) && seconds > 0 ? seconds : 1800.0);
}
double AudioEngine::getMaxSongSeconds() {
  return g_maxSongSeconds.load();
}

void AudioEngine::load() {
  QString error;
  // The limit is read when loading starts, so a later setMaxSongSeconds does not affect a load
  // already running.
  std::shared_ptr<BufferPlayer> player =
      BufferPlayer::load(path_, g_maxSongSeconds.load(), cancel_, &error);
  // A cancelled load publishes no result and sends no notification.
  if (cancel_.load()) return;
  // Failing to allocate the FFT buffers also counts as a failed load, even when decoding
  // succeeded.
  if (!player || !fftBuffer_ || !fftOutput_ || !fftConfig_) {
    qWarning("Audio convert Error");
    qWarning("  %s: %s", qUtf8Printable(path_), qUtf8Printable(error));
    {
      std::lock_guard<std::mutex> lock(loadMutex_);
      loadFinished_ = true;
      loadSucceeded_ = false;
      loadError_ = error.isEmpty() ? QStringLiteral("the decoder could not start") : error;
    }
    loadDone_.notify_all();
    notifyLoaded(false);
    return;
  }
  finishLoading(std::move(player));
}

void AudioEngine::finishLoading(std::shared_ptr<BufferPlayer> player) {
  player_ = std::move(player);
  player_->setVolume(1.0f);
  player_->setCurrentTime(0.0);
  player_->setPlaying(false);
  std::weak_ptr<Guard> weak = guard_;
  // The handler may be called off the main thread; it is bounced there, and its weak reference
  // keeps it from holding the guard alive or reaching a destroyed engine.
  player_->setEndHandler([weak] {
    onMainThread([weak] {
      std::shared_ptr<Guard> guard = weak.lock();
      if (!guard) return;
      std::lock_guard<std::recursive_mutex> lock(guard->mutex);
      if (guard->engine) guard->engine->handleReachedEnd();
    });
  });
  AudioOutput::instance().addPlayer(player_);
  audioData_ = player_->data();
  // Each frame is 4 bytes (two 16-bit channels), so 1,764,000 bytes make 441,000 frames, or 10 s.
  audioDataFrames_ = int32_t(player_->byteSize() / (2 * 2));
  // The envelope is built before loadFinished_ is published, so anyone woken by loadDone_ already
  // sees it.
  createPeakData();
  {
    std::lock_guard<std::mutex> lock(loadMutex_);
    loadFinished_ = true;
    loadSucceeded_ = true;
  }
  loadDone_.notify_all();
  notifyLoaded(true);
}

void AudioEngine::notifyLoaded(bool success) {
  std::weak_ptr<Guard> weak = guard_;
  onMainThread([weak, success] {
    std::shared_ptr<Guard> guard = weak.lock();
    if (!guard) return;
    std::lock_guard<std::recursive_mutex> lock(guard->mutex);
    AudioEngine *engine = guard->engine;
    if (engine && engine->delegate_) engine->delegate_->audioEngineLoadingFinished(engine, success);
  });
}

bool AudioEngine::waitUntilLoaded(int timeoutMs) {
  std::unique_lock<std::mutex> lock(loadMutex_);
  // A negative timeout waits with no limit; a timeout or a failed load returns false.
  if (timeoutMs < 0) {
    loadDone_.wait(lock, [this] { return loadFinished_; });
  } else {
    loadDone_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return loadFinished_; });
  }
  return loadFinished_ && loadSucceeded_;
}

bool AudioEngine::isLoaded() const {
  std::lock_guard<std::mutex> lock(loadMutex_);
  return loadFinished_ && loadSucceeded_;
}

QString AudioEngine::getLoadError() const {
  std::lock_guard<std::mutex> lock(loadMutex_);
  return loadError_;
}

void AudioEngine::setDelegate(AudioEngineDelegate *d) {
  delegate_ = d;
}
void AudioEngine::setTransportDelegate(AudioEngineTransportDelegate *d) {
  transportDelegate_ = d;
}

float AudioEngine::getTotalTime() const {
  return float(audioDataFrames_) / float(kSampleRate);
}

QString AudioEngine::getAudioPath() const {
  return path_;
}

// ---- Transport ----

void AudioEngine::setPosition(float seconds) {
  position_ = seconds;
  if (player_) player_->setCurrentTime(seconds);
}

float AudioEngine::getPosition() const {
  // While playing, the player's clock is the position; otherwise it is the one stored by
  // setPosition or stop.
  if (playing_ && player_) return float(player_->currentTime());
  return position_;
}

bool AudioEngine::isPlaying() const {
  return playing_;
}

void AudioEngine::play() {
  // Nothing to play before the song has loaded.
  if (!player_) return;
  playing_ = true;
  player_->setCurrentTime(position_);
  player_->setMuted(false);
  player_->setPlaying(true);
  player_->setCurrentTime(position_);
}

void AudioEngine::stop() {
  if (!playing_) return;
  playing_ = false;
  if (player_) {
    // Saves where playback stopped, so the next play() resumes there.
    position_ = float(player_->currentTime());
    player_->setPlaying(false);
  }
}

void AudioEngine::handleReachedEnd() {
  stop();
  setPosition(0.0f);
  if (transportDelegate_) transportDelegate_->audioEngineReachedEnd(this);
}

// ---- Analysis ----

void AudioEngine::createPeakData() {
  // Averages |left + right| over windows of w = n / 500 frames and keeps the fractional remainder
  // in c. With n = 1250, w = 2.5 and wi = 2, so the windows take alternately 3 and 2 frames and
  // give 500 entries in all. A song under 500 frames gives wi = 0, which c never equals after its
  // first step, so the envelope stays empty.
  std::vector<float> peaks;
  const int32_t n = audioDataFrames_;
  if (n >= 1 && audioData_) {
    peaks.reserve(kPeakEnvelopeSize);
    const float w = float(n) / 500.0f;
    const int wi = int(w);
    float c = 0.0f;
    float a = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
      const StereoSample s = stereoSampleAtTime(audioData_, n, float(i) / 44100.0f);
      a += std::fabs(s.left + s.right);
      c += 1.0f;
      if (int(c) == wi) {
        peaks.push_back(a / w);
        c -= w;
        a = 0.0f;
      }
    }
  }
  peakData_ = std::move(peaks);
}

float AudioEngine::getPeakForFactor(float factor) const {
  // Outside the envelope (factor < 0 or ≥ 1, a short envelope, nothing
  // loaded) the answer is silence.
  const float index = factor * 500.0f;
  // Factor 0.5 reads entry 250; NaN fails both tests and gives 0.
  if (!(index >= 0.0f) || !(index < float(peakData_.size()))) return 0.0f;
  const size_t i = size_t(index);
  return i < peakData_.size() ? peakData_[i] : 0.0f;
}

template <typename Level>
float AudioEngine::levelForTime(float time, Level level) const {
  if (!audioData_) return 0.0f;
  float best = 0.0f;
  // For each stride s from 1 to 22 frames, averages level over 64 samples spaced s frames apart
  // (0.015625 = 1/64) and keeps the largest mean; stride 22 reaches 1386 frames past time, and
  // samples past the end count as 0.
  for (int s = 1; s <= 22; ++s) {
    float sum = 0.0f;
    for (int j = 0; j < 64; ++j) {
      const float t = time + float(j * s) / 44100.0f;
      sum += level(stereoSampleAtTime(audioData_, audioDataFrames_, t));
    }
    const float mean = sum * 0.015625f;
    if (mean > best) best = mean;
  }
  return best;
}

float AudioEngine::getRMSForTime(float time) const {
  return levelForTime(time, [](const StereoSample &s) { return std::fabs(monoValue(s)); });
}

float AudioEngine::getRMSLeftForTime(float time) const {
  return levelForTime(time, [](const StereoSample &s) { return std::fabs(s.left); });
}

float AudioEngine::getRMSRightForTime(float time) const {
  return levelForTime(time, [](const StereoSample &s) { return std::fabs(s.right); });
}

float AudioEngine::getPeakForTime(float time, int frames) const {
  // The loudest |mono| over `frames` consecutive frames from time; no data or frames < 1 gives 0.
  if (!audioData_ || frames < 1) return 0.0f;
  float peak = 0.0f;
  for (int i = 0; i < frames; ++i) {
    const float t = time + float(i) / 44100.0f;
    const float m = std::fabs(monoValue(stereoSampleAtTime(audioData_, audioDataFrames_, t)));
    if (m > peak) peak = m;
  }
  return peak;
}

void AudioEngine::transformWindow(float time) {
  // Only the real parts are written; the imaginary parts keep the zeros from calloc, so the input
  // is real.
  for (int i = 0; i < kFFTSize; ++i) {
    const float t = time + float(i) / 44100.0f;
    fftBuffer_[i].r = monoValue(stereoSampleAtTime(audioData_, audioDataFrames_, t));
  }
  kiss_fft(fftConfig_, reinterpret_cast<const kiss_fft_cpx *>(fftBuffer_),
           reinterpret_cast<kiss_fft_cpx *>(fftOutput_));
  // Magnitudes replace the real parts in place, for the lower half of the bins only.
  for (int k = 0; k < kFFTSize / 2; ++k) {
    const float re = fftOutput_[k].r;
    const float im = fftOutput_[k].i;
    fftOutput_[k].r = std::sqrt(re * re + im * im);
  }
}

std::vector<float> AudioEngine::twoWindowSpectrum(float time) {
  std::vector<float> result(kSpectrumSize);
  transformWindow(time);
  // Bin k lands at k − 3, so bins 0, 1 and 2 are left out.
  for (int k = 3; k < kFFTSize / 2; ++k) result[k - 3] = fftOutput_[k].r;
  // A second window starting 0.011609977 s later; each bin keeps the larger of the two magnitudes.
  transformWindow(time + 0.011609977f);
  for (int k = 3; k < kFFTSize / 2; ++k) result[k - 3] = std::max(result[k - 3], fftOutput_[k].r);
  return result;
}

std::vector<float> AudioEngine::getUnnormalisedFFTForTime(float time) {
  if (!audioData_) return {};
  std::vector<float> result = twoWindowSpectrum(time);
  // A fixed divisor, unlike getFFTForTime, which scales by the loudest bin.
  for (float &v : result) v /= 10.0f;
  return result;
}

std::vector<float> AudioEngine::getFFTForTime(float time) {
  if (!audioData_) return {};
  std::vector<float> result = twoWindowSpectrum(time);
  // Scaled by the later window's loudest bin (bins 0-2 included), at least 1.
  float h = 0.0f;
  for (int k = 0; k < kFFTSize / 2; ++k) h = std::max(h, fftOutput_[k].r);
  if (h < 1.0f) h = 1.0f;
  for (float &v : result) v /= h;
  return result;
}

std::vector<float> AudioEngine::getAudioDataForTime(float time, int frames) const {
  if (!audioData_ || frames < 1) return {};
  std::vector<float> result(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    // The offset is summed in double here, whereas the channel overload sums in float, so for
    // large times the two can pick different frames.
    const float t = float(double(time) + i / 44100.0);
    result[size_t(i)] = monoValue(stereoSampleAtTime(audioData_, audioDataFrames_, t));
  }
  return result;
}

std::vector<float> AudioEngine::getAudioDataForTime(float time, int frames, int channel) const {
  if (!audioData_ || frames < 1) return {};
  std::vector<float> result(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const float t = time + float(i) / 44100.0f;
    const StereoSample s = stereoSampleAtTime(audioData_, audioDataFrames_, t);
    // Channel 1 reads the right channel; any other value reads the left.
    result[size_t(i)] = channel == 1 ? s.right : s.left;
  }
  return result;
}
