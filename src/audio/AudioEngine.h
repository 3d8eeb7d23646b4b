#pragma once
// One song, decoded completely into memory (44100 Hz, interleaved signed
// 16-bit stereo), with the analysis queries every theme draws from and the
// transport for the real-time preview.
//
// Engines are held in std::shared_ptr; themes keep a std::weak_ptr. Loading
// starts in the constructor and runs on a background thread; the delegate is
// told on the main (Qt event loop) thread. Until loading has succeeded every
// query answers 0 or an empty list.
//
// The queries may run on any thread (the export runs them on its own queue),
// but never concurrently on one engine: the spectrum queries use the engine's
// transform buffers as scratch space. Per-frame queries allocate nothing but
// their result.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct kiss_fft_state;
class AudioEngine;
class BufferPlayer;

class AudioEngineDelegate {
 public:
  virtual ~AudioEngineDelegate() = default;
  // Loading has ended; success false means the engine stays empty.
  virtual void audioEngineLoadingFinished(AudioEngine *engine, bool success) = 0;
};

class AudioEngineTransportDelegate {
 public:
  virtual ~AudioEngineTransportDelegate() = default;
  // Playback ran to the end of the song; the engine is stopped and rewound to 0.
  virtual void audioEngineReachedEnd(AudioEngine *engine) = 0;
};

// Left and right sample of one frame, each s / 32767.
struct StereoSample {
  float left = 0.0f;
  float right = 0.0f;
};

// The frame at `time` seconds of an interleaved 16-bit stereo buffer, or
// silence for negative times and times at or past the end.
StereoSample stereoSampleAtTime(const int16_t *data, int32_t frames, float time);

// Reads spectrum A at position x (0 <= x < 1) on a square law, blending two
// neighbouring bins with sine/cosine weights. Never reads outside A: an empty A
// gives 0; a position whose lower bin is the last bin or beyond (x >= 1 on a
// short array, N < 2, an infinite x) gives the last bin alone; a NaN position
// reads as 0.
float sampleSpectrum(const std::vector<float> &A, float x);

class AudioEngine {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kFFTSize = 1024;
  static constexpr int kSpectrumSize = 509;  // bins 3 ... 511
  static constexpr int kPeakEnvelopeSize = 500;

  // Starts loading `path` in the background and returns at once. The delegate
  // (not owned; may be null) hears audioEngineLoadingFinished on the main
  // thread, unless the engine has been destroyed before.
  AudioEngine(const QString &path, AudioEngineDelegate *delegate);
  ~AudioEngine();
  Q_DISABLE_COPY(AudioEngine)

  // Blocks until loading has ended (timeoutMs < 0: no limit). Returns true
  // when the song is loaded. For the command line, tests and the export; the
  // delegate is still told on the main thread.
  bool waitUntilLoaded(int timeoutMs = -1);
  bool isLoaded() const;
  // Why loading failed, in the decoder's words ("" while loading or after a
  // success).
  QString getLoadError() const;

  // Songs longer than this many seconds are refused (memory is bounded); a
  // limit that is not a finite number above 0 sets the default, 1800.
  static void setMaxSongSeconds(double seconds);
  static double getMaxSongSeconds();

  void setDelegate(AudioEngineDelegate *delegate);
  void setTransportDelegate(AudioEngineTransportDelegate *delegate);

  float getTotalTime() const;
  QString getAudioPath() const;

  // Transport.
  void setPosition(float seconds);
  float getPosition() const;
  bool isPlaying() const;
  void play();
  void stop();

  // Analysis.
  float getPeakForFactor(float factor) const;
  float getRMSForTime(float time) const;
  float getRMSLeftForTime(float time) const;
  float getRMSRightForTime(float time) const;
  float getPeakForTime(float time, int frames) const;
  std::vector<float> getFFTForTime(float time);
  std::vector<float> getUnnormalisedFFTForTime(float time);
  std::vector<float> getAudioDataForTime(float time, int frames) const;
  // channel 1 is the right channel, any other value the left one.
  std::vector<float> getAudioDataForTime(float time, int frames, int channel) const;

  // Rebuilds the peak envelope from the decoded song (the loader runs it once).
  void createPeakData();
  const std::vector<float> &getPeakData() const { return peakData_; }

  // The decoded song, null/0 until loaded.
  const int16_t *getAudioData() const { return audioData_; }
  int32_t getAudioDataFrames() const { return audioDataFrames_; }

 private:
  struct Guard;
  void load();
  void finishLoading(std::shared_ptr<BufferPlayer> player);
  void notifyLoaded(bool success);
  void handleReachedEnd();
  // Magnitudes of bins 0 ... 511 of the 1024 frames from `time`, left in the
  // real slots of fftOutput_.
  void transformWindow(float time);
  // Per bin from bin 3 on, the larger magnitude of the windows at `time` and
  // 512 frames later; fftOutput_ keeps the later window.
  std::vector<float> twoWindowSpectrum(float time);
  template <typename Level>
  float levelForTime(float time, Level level) const;

  float position_ = 0.0f;
  bool playing_ = false;
  const int16_t *audioData_ = nullptr;
  struct Complex {
    float r, i;
  };
  Complex *fftBuffer_ = nullptr;
  int32_t audioDataFrames_ = 0;
  kiss_fft_state *fftConfig_ = nullptr;
  Complex *fftOutput_ = nullptr;
  std::vector<float> peakData_;
  AudioEngineTransportDelegate *transportDelegate_ = nullptr;
  std::shared_ptr<BufferPlayer> player_;
  QString path_;
  AudioEngineDelegate *delegate_ = nullptr;

  std::shared_ptr<Guard> guard_;
  std::thread loader_;
  std::atomic<bool> cancel_{false};
  mutable std::mutex loadMutex_;
  std::condition_variable loadDone_;
  bool loadFinished_ = false;
  bool loadSucceeded_ = false;
  QString loadError_;
};
